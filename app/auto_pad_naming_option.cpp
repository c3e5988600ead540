// The frame's "Auto Name &Pads" setting as the editing engine reads it
// (edit/object_select_seams.h).
#include "app/frame_command_hub.h"
#include "edit/object_select_seams.h"

// Kept here, not with the hub that flips it, so that the engine reads it
// without linking the frame.
std::uint8_t AutoNamePads = 0;

int AutomaticPadNamingOn() { return AutoNamePads != 0; }
