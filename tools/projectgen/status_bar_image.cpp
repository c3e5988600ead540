// pl3_projectgen statusbar <out.png> <width> board|schematic <text>...: the
// frame's status bar as the program paints it, drawn off screen: the parts
// of a board window (right edges 300, 450, 750 and the rest of the bar) or of
// a schematic's (300, 700 and the rest) holding the texts given, one a part,
// in a bar <width> pixels wide, at the bottom of a picture 60 pixels high.
// The window checks compare a part of a screenshot with the same part of
// this picture, so that they read the text a part shows, not merely whether
// it shows any.
#include "tools/projectgen/status_bar_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/commctrl.h"
#include "platform/user.h"

namespace projectgen {

namespace {

constexpr int kBoardParts[] = {300, 450, 750, -1};
constexpr int kSchematicParts[] = {300, 700, -1};
constexpr int kWindowHeight = 60;

}  // namespace

int WriteStatusBarImage(const char* file, int width, const char* kind, int count, char** texts) {
  // Only a picture is wanted: no window on the display.
  setenv("PL3_BACKEND", "headless", 1);
  const bool schematic = std::strcmp(kind, "schematic") == 0;
  const int* parts = schematic ? kSchematicParts : kBoardParts;
  const int partCount = schematic ? 3 : 4;
  if ((!schematic && std::strcmp(kind, "board") != 0) || width < 760 || width > 8000 || count < 1 ||
      count > partCount) {
    std::fprintf(stderr,
                 "pl3_projectgen: statusbar wants \"board\" or \"schematic\", a width of 760 to 8000 pixels and a "
                 "text for each part of the bar at most\n");
    return 2;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = "StatusBarImage";
  RegisterClassA(&wc);
  // A borderless window: its client area is all of its picture, as wide as
  // the frame's bar.
  HWND parent = CreateWindowExA(0, "StatusBarImage", "", WS_POPUP | WS_VISIBLE, 0, 0, width, kWindowHeight, nullptr,
                                nullptr, nullptr, nullptr);
  HWND bar = parent ? CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent, 1) : nullptr;
  if (!bar) {
    std::fprintf(stderr, "pl3_projectgen: no status bar could be made\n");
    return 1;
  }
  SendMessageA(bar, SB_SETPARTS, static_cast<WPARAM>(partCount), reinterpret_cast<LPARAM>(parts));
  for (int i = 0; i < count; ++i) SendMessageA(bar, SB_SETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(texts[i]));
  UpdateWindow(parent);
  UpdateWindow(bar);
  if (!pl3::SaveWindowPng(parent, file)) {
    std::fprintf(stderr, "pl3_projectgen: cannot write %s\n", file);
    return 1;
  }
  DestroyWindow(parent);
  return 0;
}

}  // namespace projectgen
