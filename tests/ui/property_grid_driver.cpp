// Shows a property grid in a window of its own on the window backend, for the
// check on a private X server (xvfb_property_grid_check.sh). The grid holds a
// folded category "Tool" with the text "Diameter" (0.8 mm) and the choice
// "Shape" (Round, Square, Oblong; Round chosen), and an open category
// "Output" with the action "Run". Prints "Property Grid shown" once the
// window is up, then "changed FULLNAME VALUE" for every change the grid
// reports and "action FULLNAME" for a double-clicked action.
#include <cstdio>

#include "draw/ui_colours.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "ui/property_grid.h"

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* item = reinterpret_cast<const PropertyItem*>(wParam);
  switch (message) {
    case kPropertyGridChanged:
      if (item->kind == kPropertyChoice)
        std::printf("changed %s %s\n", item->fullName, item->choices[item->currentChoice].text);
      else
        std::printf("changed %s %s\n", item->fullName, item->value);
      std::fflush(stdout);
      return 0;
    case kPropertyGridActionNotify:
      std::printf("action %s\n", item->fullName);
      std::fflush(stdout);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  pl3::SetProgramArguments(argc, argv);
  if (!pl3::StartWindowBackend()) {
    std::fputs(pl3::WindowBackendError(), stderr);
    return 2;
  }
  InitUIColours();
  RegisterPropertyGridClasses(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &HostProc;
  wc.lpszClassName = "PropertyGridHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, "PropertyGridHost", "Property Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 360,
                              300, nullptr, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(host, &client);
  HWND grid = CreateWindowExA(0, "PROPERTYGRID", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, host,
                              nullptr, nullptr, nullptr);
  PropertyItem* tool = AddPropertyCategory(grid, nullptr, "Tool", 1, 0);
  AddPropertyText(grid, tool, "Diameter", "0.8 mm", 2, 0);
  PropertyItem* shape = NewPropertyItem(kPropertyChoice, tool, "Shape", 3, 0);
  const char* const shapes[] = {"Round", "Square", "Oblong"};
  SetPropertyChoices(shape, shapes, 3, 0);
  SendMessageA(grid, kPropertyGridAdd, reinterpret_cast<WPARAM>(shape), 0);
  PropertyItem* output = AddPropertyCategory(grid, nullptr, "Output", 4, kPropertyExpanded);
  AddPropertyAction(grid, output, "Run", "now", 5, 0);
  UpdateWindow(host);
  std::printf("Property Grid shown\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
