// The program's stand-in for the pad-label check of a picked pad stack
// (edit/object_select_seams.h) until the design objects define it: no
// label asks for a redraw.
#include "edit/object_select_seams.h"

int CheckPadLabelOnSelect(const Tower*) { return 0; }
