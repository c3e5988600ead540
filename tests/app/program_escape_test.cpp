// Escape puts back what an edit in hand changed: on a real board, linked as
// the program is linked (no fakes), something is picked with Space, moved,
// turned, flipped, resized or copied with the mouse and the keys, or a tool
// is taken up and its item moved, and Escape then leaves the board's records
// byte for byte as they were. The one edit Escape keeps is a polygon's point:
// on the one polygon-like item selected, Escape is Accept Polygon.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "platform/dialog_hooks.h"
#include "tests/app/escape_board.h"
#include "ui/size_dialogs.h"

namespace escapetest {

struct EscapeCase {
  const char* edit;
  std::function<void(const Board&)> act;  // everything up to the Escape
};

const std::vector<EscapeCase>& Cases() {
  static const std::vector<EscapeCase> cases = {
      {"a track moved whole", [](const Board& b) { PickAt(b, 130, 60); Drag(b, 130, 60, 240, 170); }},
      {"a track's end moved", [](const Board& b) { PickAt(b, 61, 60); Drag(b, 61, 60, 170, 170); }},
      {"a via moved", [](const Board& b) { PickAt(b, 300, 60); Drag(b, 300, 60, 410, 170); }},
      {"a circle moved", [](const Board& b) { PickAt(b, 310, 200); Drag(b, 310, 200, 420, 310); }},
      {"a rectangle moved", [](const Board& b) { PickAt(b, 80, 110); Drag(b, 80, 110, 190, 220); }},
      {"a part over the plane moved by its body",
       [](const Board& b) { PickAt(b, 562, 282); Drag(b, 562, 282, 452, 172); }},
      {"a part turned", [](const Board& b) { PickAt(b, 562, 282); Press(b, 0xBE); }},
      {"a track's layer flipped", [](const Board& b) { PickAt(b, 130, 60); Press(b, VK_SPACE); }},
      {"a track's size set",
       [](const Board& b) {
         pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) {
           SendDlgItemMessage(dialog, kSelectSizeList, LB_SETCURSEL, 10, 0);
           pl3::ClickDialogButton(dialog, IDOK);
         });
         PickAt(b, 130, 60);
         Press(b, 'W');
       }},
      {"a track copied and moved",
       [](const Board& b) { PickAt(b, 130, 60); Press(b, VK_INSERT); Drag(b, 130, 60, 240, 170); }},
      {"a track pasted and moved",
       [](const Board& b) {
         PickAt(b, 130, 60);
         PressWithCtrl(b, 'C');
         Press(b, VK_ESCAPE);
         MouseTo(b, 130, 300);
         PressWithCtrl(b, 'V');
         Drag(b, 130, 300, 240, 360);
       }},
      {"a track being drawn",
       [](const Board& b) {
         SendMessageA(b.frame, WM_COMMAND, 251, 0);
         Click(b, 60, 300);
         Drag(b, 60, 300, 200, 360);
       }},
      {"a via being placed",
       [](const Board& b) {
         MouseTo(b, 200, 300);
         Press(b, 'V');
         Drag(b, 200, 300, 320, 360);
       }},
  };
  return cases;
}

TEST(ProgramEscape, EscapeAfterEachEditInHandLeavesTheBoardAsItWas) {
  OnBoardWithItems([](Board& b) {
    for (const EscapeCase& c : Cases()) {
      SCOPED_TRACE(c.edit);
      const std::vector<std::uint8_t> before = b.Bytes();
      c.act(b);
      EXPECT_NE(b.w->EditMode, Mode_Idle) << "the edit is in hand";
      Press(b, VK_ESCAPE);
      // The track and via tools stay taken up after their item went.
      if (b.w->EditMode != Mode_Idle) Press(b, VK_ESCAPE);
      EXPECT_EQ(b.w->EditMode, Mode_Idle);
      EXPECT_EQ(b.w->SelectionList, nullptr);
      EXPECT_TRUE(b.Bytes() == before) << "the board's records changed";
      pl3::ClearDialogHooks();
    }
  });
}

// The same edits put down with a click where the mouse stands change the
// board: each row of the table above has something for Escape to put back.
TEST(ProgramEscape, AClickAfterEachEditInHandChangesTheBoard) {
  for (const EscapeCase& c : Cases()) {
    SCOPED_TRACE(c.edit);
    static const EscapeCase* current;
    current = &c;
    OnBoardWithItems([](Board& b) {
      const std::vector<std::uint8_t> before = b.Bytes();
      current->act(b);
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(b.view, &at);
      Click(b, at.x, at.y);
      EXPECT_FALSE(b.Bytes() == before) << "nothing changed";
    });
  }
}

}  // namespace escapetest
