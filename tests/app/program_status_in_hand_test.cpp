// The status bar follows what is in hand: a part taken by its body and
// flipped by Space names the bottom layer at once, and the top again after
// a second Space, without the mouse moving. On a real board, linked as the
// program is linked (no fakes), with the keys reaching the view as real
// input does.
#include <gtest/gtest.h>

#include <string>

#include "edit/edit_modes.h"
#include "edit/status_seams.h"
#include "platform/commctrl.h"
#include "tests/app/escape_board.h"

namespace escapetest {
namespace {

std::string BarPartText(int part) {
  char text[256] = {};
  SendMessageA(FrameStatusBar(), SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  return text;
}
std::string BarLayerText() { return BarPartText(1); }

TEST(ProgramStatusInHand, APartFlippedBySpaceNamesItsSideAtOnce) {
  OnBoardWithItems([](Board& b) {
    PickAt(b, 562, 282);  // the part's body over the plane
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    const std::string top = BarLayerText();
    EXPECT_FALSE(top.empty());
    Press(b, VK_SPACE);
    const std::string bottom = BarLayerText();
    EXPECT_NE(bottom, top) << "the bar still names the side the part left";
    EXPECT_EQ(bottom, b.w->layerTable.layers[b.w->BottomLayer].name);
    Press(b, VK_SPACE);
    EXPECT_EQ(BarLayerText(), top);
    Press(b, VK_ESCAPE);
  });
}

}  // namespace
}  // namespace escapetest
