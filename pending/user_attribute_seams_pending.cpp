// The program's stand-in for the inheritance of a symbol's user attributes
// by its package instance until the schematic editor's symbol placement
// lands: a beep, and the package keeps its attributes.
#include "app/frame_operation_seams.h"
#include "platform/user.h"

void CopyUserAttributes(const Tower*, const Tower*) { MessageBeep(0); }
