#include "objects/item_picking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "command_seam_fakes.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/frame_seams.h"
#include "objects/type_codes.h"
#include "platform/menus.h"
#include "platform/user.h"

using editorfakes::calls;

namespace {

// What the hit-test walk saw of each visit.
struct Seen {
  std::uint16_t code;
  std::uint32_t tag;
  std::uint32_t filter;
  std::uint8_t target;
};
std::vector<Seen> gSeen;

// Draws each item as one view pixel at its point (payload words 60 and 64),
// which in the nearest-hit mode measures the item's distance.
std::int32_t DrawAsPoint(const pl3::Transform*, Tower* entity, void*, std::uint8_t, std::uint8_t, std::int32_t*) {
  const std::uint8_t* p = TowerPayload(entity);
  std::int32_t x, y;
  std::memcpy(&x, p + 60, 4);
  std::memcpy(&y, p + 64, 4);
  gSeen.push_back({TowerEntity(entity)->typeCode, walktest::TagOf(TowerEntity(entity)), ActiveWindowData->ViewFlags,
                   pl3::g_raster.spanTarget});
  pl3::WorldToView(x, y);
  pl3::EmitHorizontalRun(x, x, y);
  return 1;
}

class ItemPicking : public commandtest::CommandTest {
 protected:
  void SetUp() override {
    commandtest::CommandTest::SetUp();
    gSeen.clear();
    WalkHandlers.drawWalkedEntity = &DrawAsPoint;
    RegisterPickingWalkHandlers();  // the hit test measures through the drawing
    UpdateViewGlobals();  // zoom 1000: one view pixel is 1,000 world units
  }
  // An item of the code at a world point, tagged.
  Tower* At(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint32_t tag) {
    std::vector<std::uint8_t> p = walktest::Item(tag, 96);
    std::memcpy(p.data() + 60, &x, 4);
    std::memcpy(p.data() + 64, &y, 4);
    return Own(InsertEntity(design, static_cast<std::uint32_t>(p.size()), code, p.data()));
  }
  std::uint32_t Pick(std::int32_t x, std::int32_t y, int keepFilter = 1) {
    Tower* t = PickClosestItem(x, y, keepFilter);
    const std::uint32_t tag = t ? walktest::TagOf(TowerEntity(t)) : 0;
    ReleaseTower(&t);
    return tag;
  }
  std::uint32_t PreviousTag() {
    return window->PreviousPick ? walktest::TagOf(TowerEntity(window->PreviousPick)) : 0;
  }
  void TearDown() override {
    ReleaseTower(&window->PreviousPick);
    commandtest::CommandTest::TearDown();
  }
};

TEST_F(ItemPicking, TheNearestPlaneWithinTheApertureIsPicked) {
  At(Type_Plane, 1'000'000, 1'000'000, 1);
  At(Type_Plane, 1'020'000, 1'000'000, 2);
  At(Type_Track, 1'001'000, 1'000'000, 3);  // only planes take part
  EXPECT_EQ(Pick(1'018'000, 1'000'000), 2u);
  EXPECT_EQ(PreviousTag(), 2u);
  EXPECT_EQ(Pick(1'003'000, 1'000'000), 1u);
  EXPECT_EQ(pl3::g_raster.spanTarget, pl3::kTargetPlane);
  EXPECT_EQ(pl3::g_raster.bestEntity, nullptr);
  for (const Seen& s : gSeen) {
    EXPECT_EQ(s.code, Type_Plane);
    EXPECT_EQ(s.target, pl3::kTargetNearestHit);
  }
}

TEST_F(ItemPicking, NothingWithinTheApertureKeepsThePreviousPick) {
  At(Type_Plane, 1'000'000, 1'000'000, 1);
  EXPECT_EQ(Pick(1'000'000, 1'000'000), 1u);
  // 40 pixels of 1,000 units: a hit must be nearer than 40,000 units.
  EXPECT_EQ(Pick(1'040'000, 1'000'000), 0u);
  EXPECT_EQ(PreviousTag(), 1u);
  EXPECT_EQ(Pick(1'039'000, 1'000'000), 1u);
  PickDistance = 2;
  EXPECT_EQ(Pick(1'002'000, 1'000'000), 0u);
}

TEST_F(ItemPicking, RepeatedPicksStepThroughOverlappingItems) {
  At(Type_Plane, 1'000'000, 1'000'000, 1);
  At(Type_Plane, 1'000'000, 1'000'000, 2);
  At(Type_Plane, 1'000'000, 1'000'000, 3);
  std::vector<std::uint32_t> picks;
  for (int i = 0; i < 4; ++i) picks.push_back(Pick(1'000'000, 1'000'000));
  EXPECT_EQ(picks, (std::vector<std::uint32_t>{3, 2, 1, 3}));  // newest first, then onward, then round
}

TEST_F(ItemPicking, AnInvalidPreviousPickIsDroppedAndTheFlagsRestored) {
  Tower* gone = At(Type_Plane, 1'000'000, 1'000'000, 1);
  At(Type_Plane, 1'000'000, 1'000'000, 2);
  window->PreviousPick = DuplicateTower(gone);
  DeleteEntity(gone);
  window->ViewFlags = 0x40 | 0x8;
  window->WalkFlags = 0x40000;  // a drawing flag that filters nothing
  EXPECT_EQ(Pick(1'000'000, 1'000'000, 0), 2u);
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen[0].filter, 0x8u | 0x100u) << "bit 6 cleared, bit 8 set without keep-filter";
  EXPECT_EQ(window->ViewFlags, 0x48u);
  EXPECT_EQ(window->WalkFlags, 0x40000u);

  gSeen.clear();
  EXPECT_EQ(Pick(1'000'000, 1'000'000, 1), 2u);  // the one plane, from the valid previous pick
  EXPECT_EQ(gSeen[0].filter, 0x8u | 0x20u) << "bit 5 while the previous pick leads the walk";
  EXPECT_EQ(window->ViewFlags, 0x48u);
}

// Walk action 15 measures each item against the pick point: the walk's
// result is the best squared distance in view pixels and the nearest item
// is kept; with a non-zero mode the walk stops at an item the point lies on
// (mode 1 names no entity of its own: a pad's walk inside its stack).
// Outside a nearest-hit search it measures nothing.
TEST_F(ItemPicking, ActionFifteenMeasuresTheClosestItem) {
  // Oldest first; the walk meets them newest first. 1,000 units a pixel.
  At(Type_Track, 1'003'000, 1'000'000, 1);  // 3 pixels away
  At(Type_Track, 1'000'000, 1'004'000, 2);  // 4
  Tower* onPoint = At(Type_Track, 1'000'000, 1'000'000, 3);  // on the point
  At(Type_Track, 1'005'000, 1'000'000, 4);  // 5
  const struct {
    std::uint8_t mode;
    std::int32_t result;
    std::uint32_t nearest;
    std::size_t visited;
  } cases[] = {{0, 0, 3, 4}, {1, 0, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    gSeen.clear();
    const NearestHitSearch search = BeginNearestHitSearch(1'000'000, 1'000'000);
    FillNetFlagTable(0);
    WalkTypeFlags[Type_Track] = 1;
    pl3::Box box = search.box;
    EXPECT_EQ(PerformTowerAction(&pl3::kIdentityTransform, design, &box, c.mode, WalkAction_MeasureClosest,
                                 kNothingMeasured),
              c.result);
    Tower* nearest = EndNearestHitSearch(search);
    EXPECT_EQ(nearest ? walktest::TagOf(TowerEntity(nearest)) : 0u, c.nearest);
    ReleaseTower(&nearest);
    EXPECT_EQ(gSeen.size(), c.visited);
  }
  // Without the item on the point: the best is 3 pixels, 9 squared.
  DeleteEntity(onPoint);
  const NearestHitSearch search = BeginNearestHitSearch(1'000'000, 1'000'000);
  WalkTypeFlags[Type_Track] = 1;
  pl3::Box box = search.box;
  EXPECT_EQ(PerformTowerAction(&pl3::kIdentityTransform, design, &box, 0, WalkAction_MeasureClosest, kNothingMeasured),
            9);
  Tower* nearest = EndNearestHitSearch(search);
  EXPECT_EQ(nearest ? walktest::TagOf(TowerEntity(nearest)) : 0u, 1u);
  ReleaseTower(&nearest);
  // Out of the aperture (40 pixels) nothing is measured.
  const NearestHitSearch far = BeginNearestHitSearch(2'000'000, 2'000'000);
  box = far.box;
  EXPECT_EQ(PerformTowerAction(&pl3::kIdentityTransform, design, &box, 0, WalkAction_MeasureClosest, kNothingMeasured),
            kNothingMeasured);
  EXPECT_EQ(EndNearestHitSearch(far), nullptr);
  // Drawing into the plane, the action measures and draws nothing.
  gSeen.clear();
  EXPECT_EQ(PerformTowerAction(&pl3::kIdentityTransform, design, &box, 0, WalkAction_MeasureClosest, 123), 123);
  EXPECT_TRUE(gSeen.empty());
}

// PickClosestItem measures each item through walk action 15; the searches
// of FindClosestSymbol and FindClosestTrack draw in the nearest-hit mode
// (action 0), as the box search of a near-point pick does. Both find the item.
int gMeasured = 0;
std::int32_t CountingMeasure(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                             std::uint8_t action, std::int32_t* result) {
  ++gMeasured;
  return MeasureClosestEntity(transform, entity, param, mode, action, result);
}

TEST_F(ItemPicking, EachPickerWalksWithTheActionOfItsSearch) {
  WalkHandlers.measureClosestEntity = &CountingMeasure;
  At(Type_Plane, 1'002'000, 1'000'000, 1);
  At(Type_Track, 1'001'000, 1'000'000, 2);
  const struct {
    const char* name;
    Tower* (*pick)();
    std::uint32_t tag;
    bool measured;
  } cases[] = {
      {"PickClosestItem", [] { return PickClosestItem(1'000'000, 1'000'000, 1); }, 1, true},
      {"FindClosestOfCodes", [] { return FindClosestOfCodes(1'000'000, 1'000'000, 1, {Type_Track}); }, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gMeasured = 0;
    Tower* found = c.pick();
    EXPECT_EQ(found ? walktest::TagOf(TowerEntity(found)) : 0u, c.tag);
    ReleaseTower(&found);
    ReleaseTower(&window->PreviousPick);
    EXPECT_EQ(gMeasured > 0, c.measured);
  }
}

class OverlapMenu : public commandtest::CommandTest {
 protected:
  void SetUp() override {
    commandtest::CommandTest::SetUp();
    for (std::uint16_t code : {Type_Track, Type_Arc, Type_Circle}) commandfakes::candidates.push_back(Own(InsertEntity(design, 68, code, nullptr)));
  }
  // Shows the menu, keeps its entries and picks the entry at `position` (-1 dismisses).
  Tower* Choose(int position) {
    pl3::SetMenuHook([this, position](HMENU menu, HWND owner) {
      shown = menu;
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        entries.push_back(text);
        ids.push_back(GetMenuItemID(menu, i));
      }
      if (position < 0) {
        pl3::InjectKeyStroke(VK_ESCAPE);
        return;
      }
      RECT r{};
      ASSERT_TRUE(GetMenuItemRect(owner, menu, static_cast<UINT>(position), &r));
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
    return Own(ChooseOverlappingItem(hwnd));
  }
  HMENU shown = nullptr;
  std::vector<std::string> entries;
  std::vector<UINT> ids;
};

TEST_F(OverlapMenu, ACandidateWithoutADescriptionKeepsItsId) {
  commandfakes::descriptions = {{Type_Track, "Track [T1] - Top"}, {Type_Circle, "Circle"}};
  Tower* chosen = Choose(1);
  EXPECT_EQ(entries, (std::vector<std::string>{"Track [T1] - Top", "Circle"}));
  EXPECT_EQ(ids, (std::vector<UINT>{2050, 2052}));
  ASSERT_NE(chosen, nullptr);
  EXPECT_NE(chosen, commandfakes::candidates[2]) << "a copy";
  EXPECT_EQ(TowerEntity(chosen), TowerEntity(commandfakes::candidates[2]));
  EXPECT_FALSE(IsMenu(shown)) << "the menu is destroyed";
}

TEST_F(OverlapMenu, DismissingChoosesNothing) {
  commandfakes::descriptions = {{Type_Track, "Track"}, {Type_Arc, "Arc"}};
  EXPECT_EQ(Choose(-1), nullptr);
  EXPECT_EQ(ids, (std::vector<UINT>{2050, 2051}));
  EXPECT_FALSE(IsMenu(shown));
}

}  // namespace
