// Removing a check run's markers takes their items off the display list in
// one pass: the items left, in every list and in their order, are those that
// removing the markers one at a time leaves (that removal is kept here as the
// reference), on a board of many markers among copper.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "objects/display_list_seams.h"
#include "objects/info_boxes.h"
#include "tests/draw/one_by_one_removal.h"
#include "tests/drc/drc_fixture.h"

namespace markerremoval {
namespace {

using namespace drctest;
using onebyone::Lists;
using onebyone::Snapshot;
const auto OldRemoval = onebyone::Removal;

class MarkerRemoval : public DrcTest {
 protected:
  // Tracks, vias and markers of kinds 1, 3 and 4 (each with its text, two
  // points and its label) interleaved, so that each list holds items of
  // markers kept and markers removed in turn.
  void Board(int markers) {
    for (int k = 0; k < markers; ++k) {
      const std::int32_t x = (k % 40) * 3 * M, y = (k / 40) * 3 * M;
      PutTrack(1, x, y, x + 2 * M, y, M / 4);
      if (k % 3 == 0) PutVia(x + M, y + M, M / 3, M / 2);
      const std::uint32_t kind = std::array{1u, 1u, 3u, 4u}[k % 4];
      Tower* box = Own(CreateInfoBox(design, ("violation " + std::to_string(k)).c_str(), kind));
      AddInfoBoxPoint(box, x, y);
      AddInfoBoxPoint(box, x + 2 * M, y + M);
      PlaceInfoBoxLabel(box);
      Put(box);
      boxes.push_back({box, kind});
    }
  }
  std::vector<const Tower*> OfKinds(std::initializer_list<std::uint32_t> kinds) {
    std::vector<const Tower*> chosen;
    for (const auto& [box, kind] : boxes)
      if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) chosen.push_back(box);
    return chosen;
  }
  std::size_t Markers() { return Snapshot(List())[DisplayList_Markers].size(); }
  std::vector<std::pair<Tower*, std::uint32_t>> boxes;
};

TEST_F(MarkerRemoval, RemovingInfoBoxesOfAFilterLeavesWhatRemovingThemOneByOneLeft) {
  struct Case {
    int filter;
    std::initializer_list<std::uint32_t> removedKinds;
  };
  for (const Case& c : {Case{1, {1}}, Case{-3, {1, 4}}, Case{0, {1, 3, 4}}}) {
    SCOPED_TRACE(c.filter);
    Board(300);
    ASSERT_GT(Markers(), 300u);
    const Lists expected = OldRemoval(List(), OfKinds(c.removedKinds));
    ASSERT_LT(expected[DisplayList_Markers].size(), Markers());
    EXPECT_EQ(RemoveInfoBoxes(design, c.filter, 1), static_cast<int>(OfKinds(c.removedKinds).size()));
    EXPECT_EQ(Snapshot(List()), expected);
    DeleteInfoBoxes(design, 0);
    boxes.clear();
  }
}

TEST_F(MarkerRemoval, RemovingEntitiesOfSeveralTypesAtOnceLeavesWhatOneByOneLeft) {
  Board(120);
  // Every fifth track, every via and the markers of kind 3: three lists.
  std::vector<const Tower*> doomed = OfKinds({3});
  int k = 0;
  for (const DisplayNode* n = List()->lists[DisplayList_General]; n; n = n->next)
    if (n->item->kind == Type_Track && k++ % 5 == 0) doomed.push_back(n->item->entity);
  for (const DisplayNode* n = List()->lists[DisplayList_Holes]; n; n = n->next)
    if (n->item->kind == 17) doomed.push_back(n->item->entity);
  const Lists expected = OldRemoval(List(), doomed);
  const Lists before = Snapshot(List());
  for (int index : {DisplayList_General, DisplayList_Holes, DisplayList_Markers})
    ASSERT_LT(expected[index].size(), before[index].size()) << index;
  // The items' own Towers go with them: hold copies while the lists are changed.
  std::vector<Tower*> held;
  for (const Tower* t : doomed) held.push_back(DuplicateTower(t));
  RemoveEntitiesFromDisplayList(List(), held.data(), held.size());
  EXPECT_EQ(Snapshot(List()), expected);
  for (Tower*& t : held) ReleaseTower(&t);
}

}  // namespace
}  // namespace markerremoval
