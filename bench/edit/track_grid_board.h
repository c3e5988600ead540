// A PCB window over a board of horizontal top-layer tracks in a grid, every
// track on the display list, drawn into a plane of its own: the board of the
// picking and rectangle-selection benchmarks.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/walk_actions.h"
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
#include "store/tower.h"

namespace benchboard {

// Builds a complete board in the constructor and takes it apart in the destructor, so a benchmark
// only has to keep the object alive while it picks or selects. The object lends its members to
// ActiveWindowData and to the global raster state, so two boards must not be alive at once.
constexpr std::int32_t kPitch = 200000;   // between tracks
constexpr std::int32_t kLength = 100000;  // a track's length
constexpr std::int32_t kWidth = 20000;
constexpr int kPlaneSide = 2048;

struct TrackGridBoard {
  std::unique_ptr<CurrentWindowData> window = std::make_unique<CurrentWindowData>(kEditorPcb);
  Tower* root = nullptr;
  // Declaration order matters: colours takes its size from words.size(), so words has to be
  // constructed first. Each holds 2048 * 2048 = 4,194,304 entries.
  std::vector<std::uint32_t> words, colours;
  pl3::ViewClip clip{};

  // `count` tracks in rows of `columns`, the view at `zoom` world units a pixel.
  TrackGridBoard(std::uint32_t count, std::int32_t columns, std::int32_t zoom)
      : words(kPlaneSide * kPlaneSide), colours(words.size()) {
    if (!RootGroup()) InitTowerStore();
    root = NewTower(0);
    LastLevel(root).typeCode = Type_PCB;
    InsertAtLastLevel(root, 0);
    LayerRecord& top = window->layerTable.layers[Layer_Top];
    top.flags = kLayerPresent | kLayerVisible;
    top.kind = LayerKind_Copper;
    top.planeBit = 1;
    window->design = root;
    window->Zoom = zoom;
    ActiveWindowData = window.get();
    RegisterSymbolWalkHandlers();
    RegisterDrawWalkHandlers();
    window->Display = NewDisplayList();
    for (std::uint32_t i = 0; i < count; ++i) {
      // With 100 columns, i = 4050 gives column 50 and row 40, so x = 10,200,000 and y =
      // 8,200,000. The column count divides here and must be above zero.
      const std::int32_t x = static_cast<std::int32_t>(i % columns) * kPitch + kPitch;
      const std::int32_t y = static_cast<std::int32_t>(i / columns) * kPitch + kPitch;
      const pl3::TrackLayout line = MakeTrackRecord(Layer_Top, {x, y}, {x + kLength, y}, kWidth);
      Tower* t = InsertEntity(root, sizeof line, Type_Track, &line);
      PutEntityOnDisplayList(window->Display, t);
      ReleaseTower(&t);
    }
    // The first four values end at the last pixel index, 2047; the last two are the full side,
    // 2048.
    clip = {0, 0, kPlaneSide - 1, kPlaneSide - 1, kPlaneSide, kPlaneSide};
    pl3::g_raster.plane = words.data();
    pl3::g_raster.colourBuffer = colours.data();
    pl3::g_raster.width = kPlaneSide;
    pl3::g_raster.height = kPlaneSide;
    pl3::g_raster.clip = &clip;
    UpdateViewGlobals();
  }
  ~TrackGridBoard() {
    while (window->SelectionList) RemoveSelectionInfo(&window->SelectionList, window->SelectionList);
    std::free(window->OriginalBlockOrigin);
    window->OriginalBlockOrigin = nullptr;
    FreeDisplayList(static_cast<DisplayList*>(window->Display));
    window->Display = nullptr;
    // The raster globals point into words, colours and clip, which die with the object, so they
    // are cleared here.
    pl3::g_raster.plane = nullptr;
    pl3::g_raster.colourBuffer = nullptr;
    pl3::g_raster.clip = nullptr;
    pl3::g_raster.view = nullptr;
    ActiveWindowData = nullptr;
    DeleteEntity(root);
    ReleaseTower(&root);
  }
  // Globals hold the addresses of this object's members, and the destructor deletes root, so the
  // board must stay where it was built and have one owner.
  TrackGridBoard(const TrackGridBoard&) = delete;
  TrackGridBoard& operator=(const TrackGridBoard&) = delete;
};

}  // namespace benchboard
