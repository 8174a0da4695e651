#pragma once
// The shortest text that reads back as the same float, byte for byte what
// std::to_chars(float) writes, formed the quick way for the magnitudes a
// survey's numbers have.
namespace batch {

// Writes the text at p (room for 32 bytes) and returns its end.
char* ShortestFloatText(char* p, float v);

}  // namespace batch
