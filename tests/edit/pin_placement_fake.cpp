// The library editor's pin placement (edit/insert_pin_seams.h) for engine
// tests that place no pin: the frame's Insert Pin dialog can come along in
// their link, and the real placement would bring the whole engine with it,
// over these tests' own fakes. Nothing is placed.
#include "edit/insert_pin_seams.h"

int PlacePinAtCursor(HWND, const pl3::Point*, const Tower*) { return 0; }
