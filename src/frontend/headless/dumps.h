#pragma once
// What a scripted run leaves behind: the visible screen as text, as
// attribute bytes and as a picture.
#include <string>

#include "platform/pc.h"

namespace frontend {

// The visible text grid, one line per text row, each ended by '\n': 80
// characters per line, code page 437 mapped to Unicode, written as UTF-8,
// trailing blanks kept.  In text mode the visible page (25 lines); in a
// graphics mode the characters written on the graphics screen (60, 43 or
// 25 lines).  The character 0 shows as a blank, as on the PC.
std::string ScreenDumpText(const platform::VirtualPC& pc);

// The same grid as attribute bytes, two lowercase hex digits per cell (160
// per line): bit 7 blink, bits 4-6 background, bits 0-3 foreground, such as
// "07" grey on black, "70" black on grey, "8f" blinking white.  In a
// graphics mode, where characters have no background of their own, each
// cell shows its foreground colour on background 0 ("0e" yellow; in the
// two-colour mode "01"); cells nothing was written to show "00".
std::string AttrDumpText(const platform::VirtualPC& pc);

// Writes text to a file as it stands; false (with errno set) when the file
// cannot be written.
bool WriteTextFile(const std::string& path, const std::string& text, bool append = false);

// Writes the visible screen as a PNG image (the graphics framebuffer, or
// the text page drawn with the 8x16 font, without the cursor); false when
// the file cannot be written.
bool WriteScreenPng(const platform::VirtualPC& pc, const std::string& path);

// The visible screen as an SVG picture: what the program left as vectors
// for the screen as it stands (the plotter's drawing in plotter units, the
// printer's dots of the rows shown), else the picture --png writes as
// rectangles of runs of one colour, pixel for pixel.
std::string ScreenSvgText(const platform::VirtualPC& pc);

// Writes it under a temporary name beside the file and puts it in place
// only once it is whole, so an older file is never left half replaced;
// false (with errno set) when it cannot be written.
bool WriteScreenSvg(const platform::VirtualPC& pc, const std::string& path);

}  // namespace frontend
