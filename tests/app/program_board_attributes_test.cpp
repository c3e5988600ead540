// F7 on a board edits the attributes of the part under the cursor, not of a
// part that stands where the cursor's coordinates would be traded (a
// program run of its own, on the board of tests/app/escape_board.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "app/attribute_dialogs.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/app/escape_board.h"

namespace escapetest {
namespace {

// Whether the part's stored records hold the text (an attribute's value,
// whatever case its name was stored in).
bool Holds(const Tower* part, const std::string& text) {
  const std::vector<std::uint8_t> bytes = WriteRecordStream(TowerEntity(part));
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A second part of the board's one definition, placed at the point.
Tower* PlacePartLike(Board& b, const Tower* like, pl3::Point at) {
  const auto* info = static_cast<const std::uint32_t*>(GetEntityData(like, Type_SymbolInstanceInfo));
  if (!info) return nullptr;
  Tower* part = InsertEntity(b.w->design, 0, Type_SymbolInstance, nullptr);
  const std::uint32_t copied[2] = {info[0], info[1]};
  Tower* stored = InsertEntity(part, sizeof copied, Type_SymbolInstanceInfo, copied);
  ReleaseTower(&stored);
  pl3::Transform placed = pl3::kIdentityTransform;
  placed.tx = at.x, placed.ty = at.y;
  stored = InsertEntity(part, sizeof placed, Type_Transform, &placed);
  ReleaseTower(&stored);
  PutEntityOnDisplayList(static_cast<DisplayList*>(b.w->Display), part);
  return part;
}

// F7 over the board's part, a new attribute VALUE of 220n, OK: that part
// carries it; a part standing at the cursor's point with its x and y traded
// does not.
TEST(ProgramBoardAttributes, F7EditsThePartUnderTheCursor) {
  OnBoardWithItems([](Board& b) {
    Tower* first = NewestChildTower(b.w->design, Type_SymbolInstance);
    ASSERT_NE(first, nullptr);
    // The hand comes to a point of the view from elsewhere; a part of the
    // board's definition is placed where the view sees it, another where
    // that point's coordinates are traded.
    MouseTo(b, 500, 240);
    MouseTo(b, 620, 100);
    const pl3::Point at = b.w->Button.MouseWorld;
    ASSERT_GT(std::abs(at.x - at.y), b.Pixels(100)) << "the traded point must lie away from the part";
    Tower* under = PlacePartLike(b, first, at);
    Tower* traded = PlacePartLike(b, first, {at.y, at.x});
    ASSERT_NE(under, nullptr);
    ASSERT_NE(traded, nullptr);
    static int opened;
    opened = 0;
    pl3::SetDialogHook(kEnterNewAttributeDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kNewAttributeName, "VALUE");
      pl3::TypeDialogText(dialog, kNewAttributeValue, "220n");
      pl3::ClickDialogButton(dialog, IDOK);
    });
    pl3::SetDialogHook(kEditAttributesDialogId, [](HWND dialog) {
      ++opened;
      pl3::ClickDialogButton(dialog, kNewAttributeButton);
      pl3::ClickDialogButton(dialog, kAttributesOk);
    });
    Press(b, VK_F7);
    pl3::SetDialogHook(kEditAttributesDialogId, nullptr);
    pl3::SetDialogHook(kEnterNewAttributeDialogId, nullptr);
    EXPECT_EQ(opened, 1) << "F7 over the part opened no attributes dialog";
    EXPECT_TRUE(Holds(under, "220n")) << "the part under the cursor did not take the value";
    EXPECT_FALSE(Holds(traded, "220n")) << "the part at the traded point took the value";
    EXPECT_FALSE(Holds(first, "220n")) << "the board's other part took the value";
    for (Tower** t : {&traded, &under, &first}) ReleaseTower(t);
  });
}

}  // namespace
}  // namespace escapetest
