// A dragged rectangle over a board of tracks, vias and placed symbols
// leaves the same selection, entity marks and display list as selecting each
// found item in turn with its display items taken off at once (the way it
// was made before the removals were gathered into one pass).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "draw/display_list.h"
#include "draw/walk_actions.h"
#include "edit/key_command_seams.h"
#include "edit/picking.h"
#include "edit/pick_hits.h"
#include "edit/placing_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/store/tower_test_support.h"

int SelectObject(const Tower* item, std::uint8_t add);

namespace {

constexpr int kSide = 512;
constexpr std::int32_t kZoom = 1000;

// A PCB window of its own over a board laid the same way every time.
struct Board {
  std::unique_ptr<CurrentWindowData> window = std::make_unique<CurrentWindowData>(kEditorPcb);
  Tower* root = nullptr;
  std::vector<std::uint32_t> words, colours;
  pl3::ViewClip clip{};

  Board() : words(kSide * kSide), colours(words.size()) {
    towertest::EnsureStoreStarted();
    root = towertest::NewTopLevelEntity(Type_PCB);
    for (std::uint8_t layer : {Layer_Top, Layer_Bottom}) {
      LayerRecord& r = window->layerTable.layers[layer];
      r.flags = kLayerPresent | kLayerVisible;
      r.kind = LayerKind_Copper;
      r.planeBit = layer == Layer_Top ? 1u : 2u;
    }
    window->design = root;
    window->Zoom = kZoom;
    window->TopLayer = Layer_Top;
    window->BottomLayer = Layer_Bottom;
    Activate();
    RegisterSymbolWalkHandlers();
    RegisterDrawWalkHandlers();
    window->Display = NewDisplayList();
    Lay();
  }
  ~Board() {
    Activate();
    while (window->SelectionList) RemoveSelectionInfo(&window->SelectionList, window->SelectionList);
    std::free(window->OriginalBlockOrigin);
    window->OriginalBlockOrigin = nullptr;
    std::free(window->Grids);  // the window's grid set, taken by the first select's snap
    window->Grids = nullptr;
    FreeDisplayList(static_cast<DisplayList*>(window->Display));
    window->Display = nullptr;
    pl3::g_raster.plane = nullptr;
    pl3::g_raster.colourBuffer = nullptr;
    pl3::g_raster.clip = nullptr;
    pl3::g_raster.view = nullptr;
    ActiveWindowData = nullptr;
    DeleteEntity(root);
    ReleaseTower(&root);
  }
  void Activate() {
    ActiveWindowData = window.get();
    clip = {0, 0, kSide - 1, kSide - 1, kSide, kSide};
    pl3::g_raster.plane = words.data();
    pl3::g_raster.colourBuffer = colours.data();
    pl3::g_raster.width = kSide;
    pl3::g_raster.height = kSide;
    pl3::g_raster.clip = &clip;
    UpdateViewGlobals();
  }
  void Put(Tower* t) {
    PutEntityOnDisplayList(window->Display, t);
    ReleaseTower(&t);
  }
  // Tracks on both copper layers, vias, and rows of placed symbols of
  // eight pads each, over a grid 400 pixels square.
  void Lay() {
    for (int i = 0; i < 300; ++i) {
      const std::int32_t x = (i % 20) * 20000 + 10000, y = (i / 20) * 25000 + 10000;
      const std::uint8_t layer = i % 3 ? Layer_Top : Layer_Bottom;
      const pl3::TrackLayout t = displaytest::Track(layer, x, y, x + 9000 + (i % 7) * 1000, y + (i % 4) * 3000, 2000);
      Put(InsertEntity(root, sizeof t, Type_Track, &t));
      if (i % 10 == 3) {
        const HolePayload via = displaytest::Hole(x + 15000, y + 12000, 3000, 6000, kHoleIsVia | kHolePlated);
        Put(InsertEntity(root, sizeof via, Type_Hole, &via));
      }
    }
    std::vector<pl3::Point> pads;
    for (int k = 0; k < 8; ++k) pads.push_back({k * 10000, 0});
    Tower* definition = GeneratePadDefinition(root, pads);
    for (int row = 0; row < 6; ++row) {
      std::vector<GeneratedPin> pins(8, GeneratedPin{0, 0});
      Put(GeneratePlacedSymbol(root, definition, 20000 + (row % 2) * 200000, 100000 + row * 45000, pins));
    }
    ReleaseTower(&definition);
  }

  // The state a selection leaves, in terms that two boards laid alike share.
  using Item = std::tuple<std::uint16_t, std::uint16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  struct Picture {
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint8_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::vector<std::uint8_t>>>
        records;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> marks;  // type, flags of every entity of the design
    std::vector<std::vector<Item>> lists;                        // kind, layer, box of every display item
    bool operator==(const Picture&) const = default;
  };
  Picture Take() const {
    Picture p;
    for (const SelectionInfo* s = window->SelectionList; s; s = s->next) {
      const Entity* e = TowerEntity(s->original ? s->original : s->workingCopy);
      const Entity* copy = TowerEntity(s->workingCopy);
      std::vector<std::uint8_t> bytes(EntityPayload(copy), EntityPayload(copy) + copy->payloadSize);
      p.records.emplace_back(e->typeCode, s->grabbedPart, s->flags, s->grabPoint.x, s->grabPoint.y,
                             s->currentPoint.x, s->currentPoint.y, std::move(bytes));
    }
    for (std::uint16_t type : {Type_Track, Type_Hole, Type_SymbolInstance}) {
      Tower* all = GetChildTower(root, type);
      while (all && FindNextEntity(all)) p.marks.emplace_back(type, TowerEntity(all)->flags);
      ReleaseTower(&all);
    }
    const auto* list = static_cast<const DisplayList*>(window->Display);
    for (const DisplayNode* head : list->lists) {
      p.lists.emplace_back();
      for (const DisplayNode* n = head; n; n = n->next)
        p.lists.back().emplace_back(n->item->kind, n->item->layer, n->item->box.xmin, n->item->box.ymin,
                                    n->item->box.xmax, n->item->box.ymax);
    }
    return p;
  }
  std::size_t Displayed() const {
    std::size_t n = 0;
    for (const DisplayNode* head : static_cast<const DisplayList*>(window->Display)->lists)
      for (const DisplayNode* k = head; k; k = k->next) ++n;
    return n;
  }
};

// The rectangle selection as it was made item by item: every hit the
// rectangle offers selected in turn, its display items taken off at once.
void SelectOneByOne(const pl3::Box& area) {
  int count = 0;
  HitEntry* hits = CountSelectableHits(CollectDisplayHitsInArea(area, nullptr), &count);
  for (const HitEntry* h = hits; h; h = h->next) SelectObject(h->item, 1);
  FreeHitList(hits);
  UpdateMovingPoints();
  RefreshRatsnestLines();
}

class RectangleSelection : public testing::TestWithParam<pl3::Box> {};

TEST_P(RectangleSelection, LeavesWhatSelectingEachItemInTurnLeaves) {
  const pl3::Box area = GetParam();
  Board reference;
  const std::size_t before = reference.Displayed();
  SelectOneByOne(area);
  const Board::Picture expected = reference.Take();
  ASSERT_GT(expected.records.size(), 0u);
  ASSERT_LT(reference.Displayed(), before);  // the originals left the display list

  Board board;
  const RECT r{area.xmin, area.ymin, area.xmax, area.ymax};
  EXPECT_EQ(SelectItemsInRectangle(&r), 1);
  const Board::Picture got = board.Take();
  EXPECT_EQ(got.records.size(), expected.records.size());
  EXPECT_TRUE(got.records == expected.records);
  EXPECT_TRUE(got.marks == expected.marks);
  for (std::size_t k = 0; k < got.lists.size(); ++k) EXPECT_EQ(got.lists[k], expected.lists[k]) << "list " << k;
}

// View pixels at 1000 world units a pixel: everything, a block of tracks
// and vias, one holding placed symbols and tracks, and a thin strip.
INSTANTIATE_TEST_SUITE_P(Areas, RectangleSelection,
                         testing::Values(pl3::Box{0, 0, 510, 510}, pl3::Box{5, 5, 150, 120},
                                         pl3::Box{0, 90, 300, 400}, pl3::Box{100, 0, 130, 510}));

}  // namespace
