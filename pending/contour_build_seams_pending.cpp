// The program's stand-in for the contour build (output/contour_state.h) until
// its owner lands: the contour view opens with no copper and no drills, with
// a beep; sizes are shown in millimetres.
#include "output/contour_state.h"
#include "platform/user.h"

bool BuildContour(ContourState*) {
  MessageBeep(0);
  return false;
}

void WorldToLengthValue(double worldUnits, pl3::LengthValue* out) {
  if (out) *out = {worldUnits / 1440000.0, pl3::Unit_Millimetre};
}
