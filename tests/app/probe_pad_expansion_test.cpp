// The probe pick of Find Complimentary Object over real placed parts, and the
// program's own pad expansion that the probe and the query share: a placed
// part in the hit list is followed by its pad under the point, found where
// the part's placement puts it; a cursor a few pixels beside a pad finds it
// in the probe's wider second pass.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/find_component.h"
#include "app/object_information.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "pcb/board_generator.h"
#include "geometry/view_mapping.h"
#include "tests/draw/display_fixture.h"
#include "tests/geometry/raster_fixture.h"

namespace {

constexpr std::int32_t kZoom = 1000;  // world units per pixel

// Two parts of one two-pad definition: pads 40,000 apart, each 20,000 long
// and 40,000 wide. The view is 300 x 200 pixels.
class ProbePadExpansion : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    window->Zoom = kZoom;
    plane = std::make_unique<geomtest::Plane>(300, 200);
    UpdateViewGlobals();
    definition = Own(GeneratePadDefinition(design, {{-40'000, 0}, {40'000, 0}}));
    parts[0] = Own(GeneratePlacedSymbol(design, definition, 80'000, 60'000, {{1, 1}, {1, 2}}));
    parts[1] = Own(GeneratePlacedSymbol(design, definition, 200'000, 140'000, {{2, 1}, {2, 2}}));
  }
  void TearDown() override {
    CurrentHitList = FreeHitList(CurrentHitList);
    pl3::g_raster.view = nullptr;
    plane.reset();
    DisplayTest::TearDown();
  }
  // "part k pad n" for a placed pad, "part k" for a placed part.
  std::string Describe(const Tower* item) {
    const Entity* e = TowerEntity(item);
    for (int k = 0; k < 2; ++k) {
      if (e == TowerEntity(parts[k])) return "part " + std::to_string(k);
      Tower* owner = GetEnclosingTower(item, Type_SymbolInstance);
      const bool mine = owner && TowerEntity(owner) == TowerEntity(parts[k]);
      ReleaseTower(&owner);
      if (mine && e->typeCode == Type_PadStackInstanceInfo)
        return "part " + std::to_string(k) + " pad " +
               std::to_string(ReadU32(EntityPayload(e), offsetof(PadStackInstanceInfo, xref)));
    }
    return "code " + std::to_string(e->typeCode);
  }
  // What the probe takes at the point, "nothing" for none.
  std::string Probe(pl3::Point at) {
    Tower* found = PickProbeCandidate(nullptr, at);
    EXPECT_EQ(CurrentHitList, nullptr);
    const std::string text = found ? Describe(found) : "nothing";
    ReleaseTower(&found);
    return text;
  }
  // The hit list after the expansion at the point, one entry per line.
  std::string Expanded(pl3::Point at) {
    ExpandSymbolPads(at);
    std::string text;
    for (const HitEntry* h = CurrentHitList; h; h = h->next) text += (text.empty() ? "" : ", ") + Describe(h->item);
    CurrentHitList = FreeHitList(CurrentHitList);
    return text;
  }
  std::unique_ptr<geomtest::Plane> plane;
  Tower* definition = nullptr;
  Tower* parts[2] = {};
};

TEST_F(ProbePadExpansion, APlacedPartGivesThePadUnderTheCursorWherePlaced) {
  struct Case {
    pl3::Point at;
    const char* found;
  } cases[] = {
      {{40'000, 60'000}, "part 0 pad 1"},
      {{120'000, 60'000}, "part 0 pad 2"},
      {{165'000, 143'000}, "part 1 pad 1"},
      {{240'000, 140'000}, "part 1 pad 2"},
      // Where the definition's pads are before placing: nothing there.
      {{-40'000 + 150'000, 20'000}, "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(Probe(c.at), c.found) << c.at.x << ", " << c.at.y;
}

// Each pad is 40,000 square (40 pixels): the first part's first pad spans
// x 20,000 to 60,000 and y 40,000 to 80,000.
TEST_F(ProbePadExpansion, ACursorAFewPixelsBesideAPadFindsItInTheSecondPass) {
  struct Case {
    pl3::Point at;
    const char* found;
  } cases[] = {
      {{40'000, 87'000}, "part 0 pad 1"},   // 7 pixels below it
      {{14'000, 60'000}, "part 0 pad 1"},   // 6 pixels left of it
      {{40'000, 100'000}, "nothing"},       // 20 pixels below it
  };
  for (const Case& c : cases) EXPECT_EQ(Probe(c.at), c.found) << c.at.x << ", " << c.at.y;
}

// The expansion itself, on placed parts in the hit list: each is followed by
// its pad under the point, found where the part's placement puts it.
TEST_F(ProbePadExpansion, APlacedPartInTheHitsIsFollowedByItsPadUnderThePoint) {
  struct Case {
    std::vector<int> hits;  // the parts in the hit list
    pl3::Point at;
    const char* expanded;
  } cases[] = {
      {{0}, {40'000, 60'000}, "part 0, part 0 pad 1"},
      {{0}, {120'000, 60'000}, "part 0, part 0 pad 2"},
      {{0, 1}, {240'000, 140'000}, "part 0, part 1, part 1 pad 2"},
      {{0}, {80'000, 60'000}, "part 0"},   // between its pads
      {{0}, {-40'000, 0}, "part 0"},       // where its definition has pad 1
      {{1}, {40'000, 60'000}, "part 1"},   // another part's pad
  };
  for (const Case& c : cases) {
    for (int k : c.hits) CurrentHitList = AppendHit(CurrentHitList, parts[k]);
    EXPECT_EQ(Expanded(c.at), c.expanded) << c.at.x << ", " << c.at.y;
  }
  // As the query's pick over the window's display list finds a part.
  window->editorKind = kEditorPcb;
  Put(parts[0]);
  std::int32_t x = 120'000, y = 60'000;
  pl3::WorldToView(x, y);
  CurrentHitList = CollectHitsAt(x, y);
  EXPECT_EQ(Expanded({120'000, 60'000}), "part 0, part 0 pad 2");
}

}  // namespace
