// The program's stand-in for the rubber-band ghost that Shift redraws
// (app/pending_services.h) until the editing engine defines it.
#include "app/pending_services.h"

void UpdateRubberBandGhost(HWND) {}
