// Calls and comments mention CountItems(HWND, int) and DrawMarker(HWND, Point*)
// without defining them.
#include "app/view_seams.h"

namespace {
// A helper of this file with a stand-in helper's name.
void Refuse() {}
static int LocalHelper() { return 1; }
}  // namespace

int Total(HWND window) {
  Refuse();
  DrawMarker(window, nullptr);
  return CountItems(window, 1) + CountItems(window, 2) + LocalHelper();
}
