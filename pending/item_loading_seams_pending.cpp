// The program's stand-ins for choosing and loading what is placed
// (edit/placing_seams.h) until the PCB editor and the library editors land:
// nothing is chosen, so nothing is placed.
#include "edit/placing_seams.h"

Tower* LoadShapeForInsertion(HWND, const Tower*, const char*) { return nullptr; }
void ReloadShapeInsertion(const Tower*) {}
