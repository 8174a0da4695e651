#pragma once
// What the window shows, worked out without SDL: the picture of the
// screen (with blinking and the cursor), where it goes in the window, and
// when the blinking next changes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace frontend {

// ---- blinking
// As on a VGA at 70 frames a second: the cursor is on for 8 frames and off
// for 8, blinking characters show for 16 frames and hide for 16.
constexpr uint64_t kCursorBlinkMs = 114;
constexpr uint64_t kTextBlinkMs = 229;

struct BlinkPhase {
  bool text_on = true;    // blinking characters show their foreground
  bool cursor_on = true;  // the cursor's underline is drawn
  bool operator==(const BlinkPhase&) const = default;
};

// The phase at a time in milliseconds (from any fixed start).
BlinkPhase BlinkPhaseAt(uint64_t ms);
// Milliseconds from `ms` to the next change of what is watched (the text
// blink, the cursor blink or both); 0 when nothing is watched.
uint64_t MsToNextBlink(uint64_t ms, bool text, bool cursor);

// ---- the picture
// Pixels as 0xAARRGGBB, row by row from the top.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// Paints what the screen shows: in text mode the visible page with the
// 8x16 font (640x400), blinking characters (attribute bit 7) shown in the
// phase's state and the cursor, when it is on, as an underline in the
// cell's foreground colour (pixel rows 14 and 15); in a graphics mode the
// framebuffer at its own size (mode 2: colour 1 white on black).  With the
// phase all on it is the same picture as platform::RenderScreen(screen,
// true).
void PaintFrame(const platform::Screen& screen, BlinkPhase phase, Frame& frame);

// Paints a question over the picture: the lines (code page 437 text)
// centred in a double-lined box, white on red, in the 8x16 font, in the
// middle of the frame.  For asking the person something that is not the
// program's business (whether to close the window) where no message box of
// the desktop can be shown.
void PaintQuestion(Frame& frame, const std::vector<std::string>& lines);

// What of the current picture can blink: blinking cells on the visible text
// page, and the cursor (text mode, cursor shown).
struct BlinkUse {
  bool text = false;
  bool cursor = false;
};
BlinkUse BlinkUsed(const platform::Screen& screen);

// ---- the layout
struct Placement {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Placement&) const = default;
};

// Where a picture of src_w x src_h goes in an output of out_w x out_h,
// centred with black around it.  Every picture pixel becomes a block of
// sx x sy output pixels, both whole numbers, as large as fits, with sy/sx
// near the pixel shape the PC's 4:3 monitor gave the mode (640x480: 1,
// 640x400 text: 1.2, 640x350: 1.37, 640x200: 2.4); 200-line pictures are
// at least doubled, as a VGA shows them.  An output too small for even one
// block per pixel gets the picture shrunk to fit, in the same shape.
Placement PlacePicture(int src_w, int src_h, int out_w, int out_h);

// The window size for a scale: 640x480 pixel blocks of scale x scale (the
// size every mode fits in at that scale).
constexpr int kWindowBaseWidth = 640;
constexpr int kWindowBaseHeight = 480;
// The largest scale (at least 1) whose window, with the window manager's
// frame around it (frame_w, frame_h: the frame's total width and height),
// fits in the usable desktop area (the desktop without its panels).
int FittingScale(int usable_w, int usable_h, int frame_w = 0, int frame_h = 0);

}  // namespace frontend
