// The probe pick over a board drawn into the area pick: a placed part under
// the cursor, or a few pixels beside it, is expanded into its pad (the
// expansion is the test's).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/find_component.h"
#include "app/object_information.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "objects/pad_stacks.h"
#include "tests/draw/display_fixture.h"
#include "tests/geometry/raster_fixture.h"

namespace {
int gExpansions = 0;
const Tower* gPartPad = nullptr;  // the pad that the part's drawing stands for
}  // namespace

// The board's box search reports what it draws of a placed part (here the
// track of its definition); the expansion follows each such hit with the
// part's pad, as the real one adds the pads under the box.
void ExpandSymbolPads(pl3::Point) {
  ++gExpansions;
  for (HitEntry* h = CurrentHitList; h; h = h->next) {
    if (!gPartPad || TowerEntity(h->item)->typeCode != Type_Track) continue;
    h->next = new HitEntry{DuplicateTower(gPartPad), h->next};
    h = h->next;
  }
}

namespace {

using namespace displaytest;

constexpr std::int32_t kZoom = 1000;  // world units per pixel

// A board of one part whose definition holds a short track; the part's one
// pad is the candidate. The view is 200 x 120 pixels.
class ProbePick : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    gExpansions = 0;
    window->Zoom = kZoom;
    plane = std::make_unique<geomtest::Plane>(200, 120);
    UpdateViewGlobals();
    definition = Own(InsertEntity(design, 8, Type_SymbolDefinition, std::vector<std::uint8_t>(8).data()));
    Add(definition, Type_Track, Track(Layer_Top, -5000, 0, 5000, 0, 2000));
    part = Own(InsertEntity(design, 4, Type_SymbolInstance, "\0\0\0"));
    const std::uint32_t info[2] = {0, NodeRefOf(TowerEntity(definition))};
    Add(part, Type_SymbolInstanceInfo, info);
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = 100'000;
    t.ty = 60'000;
    Add(part, Type_Transform, t);
    PadStackInstanceInfo pad{};
    pad.xref = 1;
    this->pad = Add(part, Type_PadStackInstanceInfo, pad);
    gPartPad = this->pad;
  }
  void TearDown() override {
    CurrentHitList = FreeHitList(CurrentHitList);
    gPartPad = nullptr;
    pl3::g_raster.view = nullptr;
    plane.reset();
    DisplayTest::TearDown();
  }
  std::unique_ptr<geomtest::Plane> plane;
  Tower* definition = nullptr;
  Tower* part = nullptr;
  Tower* pad = nullptr;
};

TEST_F(ProbePick, ThePadOfThePartUnderTheCursorIsTakenAtOnce) {
  Tower* found = PickProbeCandidate(nullptr, {100'000, 60'000});
  EXPECT_EQ(TowerEntity(found), TowerEntity(pad));
  EXPECT_EQ(gExpansions, 1);
  EXPECT_EQ(CurrentHitList, nullptr);
  ReleaseTower(&found);
}

TEST_F(ProbePick, ACursorAFewPixelsOffFindsThePartInTheWiderSecondPass) {
  Tower* found = PickProbeCandidate(nullptr, {100'000, 67'000});  // 7 pixels below the track
  EXPECT_EQ(TowerEntity(found), TowerEntity(pad));
  EXPECT_EQ(gExpansions, 2);
  EXPECT_EQ(CurrentHitList, nullptr);
  ReleaseTower(&found);
}

TEST_F(ProbePick, NothingWithinTheSecondPassAndNoCandidateNearbyFindsNothing) {
  EXPECT_EQ(PickProbeCandidate(nullptr, {100'000, 80'000}), nullptr);  // 20 pixels off
  EXPECT_EQ(gExpansions, 2);
  EXPECT_EQ(CurrentHitList, nullptr);
}

}  // namespace
