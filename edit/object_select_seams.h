// What SelectObject asks of the program's options, which are built
// elsewhere; tests link fakes. The pad-label check of a picked pad is the
// design objects' (objects/pad_names.h), the schematic's symbol selection the
// schematic editor's.
#pragma once

struct Tower;

// The program's automatic pad naming option (the frame's "Auto Name &Pads"):
// non-zero when a newly placed pad takes the next free pin name.
int AutomaticPadNamingOn();
