// The Query key of a board, end to end in the program: "Q" over a track
// opens the Info dialog with the track's net and layer lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/object_information.h"
#include "app/win_main.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "pcb/new_pcb_dialog.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// Kept in a global because the hook's lambda captures nothing and so cannot carry the body itself.
std::function<void(HWND)> gBody;

// Runs the whole program once around the body. The close is posted, not sent, so it is handled
// after the hook has returned. A failed ASSERT in the body leaves only the body, and the program
// still closes.
void RunProgram(std::function<void(HWND)> body) {
  gBody = std::move(body);
  FrameReadyHook = [](HWND frame) {
    gBody(frame);
    pl3::ClearDialogHooks();
    // The body's dialog hooks are gone by now, so No is queued up to four times for questions
    // asked while closing.
    for (int i = 0; i < 4; ++i) pl3::PushButtonAnswer(IDNO);
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  FrameReadyHook = nullptr;
  gBody = nullptr;
}

TEST(QueryKey, QOverATrackOpensInfoWithItsNetAndLayer) {
  // Static, so that the captureless dialog hook can fill them and they can be read after the
  // program has ended.
  static std::string title;
  static std::vector<std::string> lines;
  RunProgram([](HWND frame) {
    // The hook must stand before the command is sent, since SendMessage does not return until a
    // modal dialog is answered.
    pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kNewPcbLayersId, "2");
      pl3::ClickDialogButton(dialog, IDOK);
    });
    SendMessageA(frame, WM_COMMAND, 284, 0);
    HWND view = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(view, nullptr);
    CurrentWindowData* w = ActiveWindowData;
    ASSERT_NE(w, nullptr);
    // A track across client pixel (100, 100).
    const std::int32_t zoom = static_cast<std::int32_t>(w->Zoom);
    // Turns a client pixel into design units. With a zoom of 100 and the origin at 0, pixel 100
    // gives 10000, and the track then runs from 6000 to 14000 with a width of 300.
    const std::int32_t x = (100 + w->ViewOriginX) * zoom, y = (100 + w->ViewOriginY) * zoom;
    pl3::TrackLayout track{};
    track.head.layer = Layer_Top;
    track.head.transform = pl3::kIdentityTransform;
    track.width = 3 * zoom;
    track.x1 = x - 40 * zoom;
    track.y1 = y;
    track.x2 = x + 40 * zoom;
    track.y2 = y;
    Tower* t = InsertEntity(w->design, sizeof track, Type_Track, &track);
    PutEntityOnDisplayList(static_cast<DisplayList*>(w->Display), t);
    ReleaseTower(&t);
    // No mouse moves in this test, so the cursor is put on the track's middle directly.
    w->Cursor = {x, y};
    pl3::SetDialogHook(kInfoDialogId, [](HWND dialog) {
      char text[128] = {};
      GetWindowTextA(dialog, text, sizeof text);
      title = text;
      HWND list = GetDlgItem(dialog, kInfoList);
      for (int i = 0; i < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) {
        char line[256] = {};
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
        lines.emplace_back(line);
      }
      pl3::ClickDialogButton(dialog, IDOK);
    });
    SetFocus(view);
    SendMessageA(view, WM_KEYDOWN, 'Q', 0);
  });
  // Checked after the exit: had the Info dialog never opened, the title would still be empty and
  // fail here.
  EXPECT_EQ(title, "Query Track");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Net : (none)");
  EXPECT_EQ(lines[1].substr(0, 8), "Layer : ");
}

}  // namespace
