// The body height dialog as the begin-insert handlers ask for it; a file of
// its own, so that tests faking it still link the dialogs.
#include "app/small_dialogs.h"
#include "edit/insertion_seams.h"

int RunBodyHeightDialog(HWND, std::int32_t* height) { return ShowBodyHeightDialog(height) == 1 ? 1 : 0; }
