// Stand-ins of a view not built yet.
#include "app/view_seams.h"

namespace {
void Refuse() { MessageBeep(0); }
}  // namespace

static int LocalHelper() { return 0; }

void DrawMarker(HWND, Point*) { Refuse(); }

int CountItems(HWND window,
               int kind)
{
  (void)window;
  (void)kind;
  Refuse();
  return LocalHelper();
}

namespace pl3 {
void ShowPath(const char*) { Refuse(); }
}  // namespace pl3
