// A PCB window's view painted for picks: a raster plane of the given pixels
// at a zoom, an owner window for the popups a pick shows, and the scripted
// choice of the next popup. Tests of the picks and of the tools that pick
// keep one as a member and open it after their window block is made.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "platform/dialog_hooks.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "tests/geometry/raster_fixture.h"
#include "tests/support/test_windows.h"

namespace edittest {

struct PickWindow {
  void Open(CurrentWindowData& w, std::int32_t zoom, int width, int height, const char* className) {
    w.Zoom = zoom;
    plane = std::make_unique<geomtest::Plane>(width, height);
    UpdateViewGlobals();
    owner = MakeTestParentWindow(className);
    w.Window = owner;
  }
  void Close() {
    pl3::ClearMenuHook();
    pl3::ClearDialogHooks();
    DestroyWindow(owner);
    pl3::g_raster.view = nullptr;
    plane.reset();
  }
  // Chooses line `index` (from 0) of the next popup, or dismisses it when
  // the popup has no such line; its lines are kept as "id text".
  void ChooseLine(UINT index) {
    pl3::SetMenuHook([this, index](HMENU menu, HWND shownOwner) {
      shown.clear();
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[120]{};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        shown.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text);
      }
      POINT p{1, 1};
      RECT r{};
      if (static_cast<int>(index) < GetMenuItemCount(menu) && GetMenuItemRect(shownOwner, menu, index, &r))
        p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
  }

  std::unique_ptr<geomtest::Plane> plane;
  HWND owner = nullptr;
  std::vector<std::string> shown;
};

}  // namespace edittest
