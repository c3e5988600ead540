// The status bar picture of the window checks (tools/projectgen/status_bar_image.cpp).
#pragma once

namespace projectgen {

// Draws the status bar of a board window ("board": four parts) or of a
// schematic ("schematic": three), `width` pixels wide, holding the texts (one
// a part, part 0 first) and writes it as a PNG file. 0, or 1 or 2 after a
// message.
int WriteStatusBarImage(const char* file, int width, const char* kind, int count, char** texts);

}  // namespace projectgen
