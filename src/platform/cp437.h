#pragma once
// Code page 437 <-> Unicode, one table for both directions.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of a code page 437 byte (0x00-0x1F are the PC's glyphs:
// smileys, card suits, arrows; 0x7F is the house).
char32_t Cp437ToUnicode(uint8_t byte);

// UTF-8 text of a code page 437 byte string.
std::string Cp437ToUtf8(std::string_view bytes);

// Byte for a code point, or -1 when code page 437 has no such character.
// Printable ASCII maps to itself.
int UnicodeToCp437(char32_t cp);

// Converts UTF-8 text to code page 437 bytes; characters without a code page
// 437 form become '?'.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace platform
