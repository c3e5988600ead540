// The program's stand-in for the body height dialog of the begin-insert
// handlers (edit/insertion_seams.h) until the dialog lands: it answers
// Cancel, so nothing is inserted.
#include "edit/insertion_seams.h"

int RunBodyHeightDialog(HWND, std::int32_t*) { return 0; }
