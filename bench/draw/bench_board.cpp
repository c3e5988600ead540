/*
 * Builds one design tree in memory, once per process, and hands the same instance to every caller.
 * InsertEntity adds a node under its parent and yields a handle, released here after its last use
 * except for the design's own, which the Board keeps. Links from pad to stack, layer entry to
 * shape and instance to definition are stored as 32-bit references, so the target has to be
 * inserted before the record that names it. The window is shared too: a zoom, origin or surface
 * set by one benchmark is still there for the next.
 */
#include "bench/draw/bench_board.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "bench/empty_board.h"
#include "draw/display_builders.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "pcb/board_generator.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace drawbench {
namespace {

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// For leaf records that get no children: the handle is released at once, so the caller has nothing
// to free.
template <typename T>
void Put(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

pl3::TrackLayout Track(std::uint8_t layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return MakeTrackRecord(layer, {x1, y1}, {x2, y2}, 200000);
}

// A definition with a silkscreen line and one through-hole pad of Xref 1.
Tower* Definition(const Tower* design) {
  Tower* definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  Put(definition, Type_Track, Track(Layer_TopSilkscreen, 0, 0, kInch / 10, 0));
  Tower* stack = InsertEntity(definition, 0, Type_PadStackDefinition, nullptr);
  // The transform starts at offset 4 and has the remaining 24 bytes; the layer entry (20 of 44)
  // and the pad (12 of 36) leave it the same room.
  std::uint8_t stackInfo[28] = {};
  std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  Put(stack, Type_PadStackDefinitionInfo, stackInfo);
  Put(stack, Type_BoundingBox, pl3::Box{-1000000, -1000000, 1000000, 1000000});
  Tower* shape = InsertEntity(stack, 0, Type_ShapeDefinition, nullptr);
  Put(shape, Type_Track, Track(Layer_Top, -500000, 0, 500000, 0));
  std::uint8_t entry[44] = {};
  entry[4] = Layer_Top;
  const std::uint32_t shapeRef = RefOf(shape);
  std::memcpy(entry + 8, &shapeRef, 4);
  std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  Put(stack, Type_PadStackLayerInfo, entry);
  Tower* pad = InsertEntity(definition, 0, Type_PadStackInstanceHier, nullptr);
  std::uint8_t padInfo[36] = {};
  const std::uint32_t xref = 1, stackRef = RefOf(stack);
  std::memcpy(padInfo + 4, &xref, 4);
  std::memcpy(padInfo + 8, &stackRef, 4);
  std::memcpy(padInfo + 12, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  Put(pad, Type_PadStackInfo, padInfo);
  // Releases through the loop's copy, so the three locals keep their old values and are dead from
  // here on. The definition stays held for the caller to release.
  for (Tower* t : {stack, shape, pad}) ReleaseTower(&t);
  return definition;
}

}  // namespace

Board& TheBoard() {
  static std::unique_ptr<Board> board = [] {
    pl3::ResetGlobalStateForTests();
    auto b = std::make_unique<Board>();
    b->window.Zoom = 10000;
    Tower* top = OpenEmptyBoard(b->window, 40);
    b->design = top;
    RegisterProgramWalkHandlers();
    // The tracks and vias are the board generator's: short tracks and
    // routing vias over a square about the middle of the world.
    b->window.sizeTable = LoadSizeTableForEditor(kEditorPcb, "").release();
    // RebuildDisplayListOfBoard expects exactly 12,200 display items, so a changed count here or
    // in the loops below needs the same change there.
    BoardRequest request;
    request.tracks = 6000;
    request.vias = 2000;
    request.layers = 32;
    std::string error;
    if (!GenerateBoardItems(b->window, request, &error)) std::abort();
    const std::int32_t origin = 10 * kInch;
    // One record serves all the squares: the head and count are set once, and the loop rewrites
    // the corners and triangles.
    std::vector<std::uint8_t> polygon(PolygonStoredSize(4), 0);
    auto* p = reinterpret_cast<pl3::PolygonLayout*>(polygon.data());
    p->head.layer = 1;
    p->head.transform = pl3::kIdentityTransform;
    p->count = 4;
    const std::uint8_t triangles[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 1000; ++i) {
      // Forty squares to a row, so i = 41 lands in column 1 of row 1. The product is formed before
      // the division and fits 32 bits only up to column 58.
      const std::int32_t x = origin + (i % 40) * kInch / 4, y = origin + (i / 40) * kInch / 4;
      const pl3::Point corners[4] = {{x, y}, {x + kInch / 8, y}, {x + kInch / 8, y + kInch / 8}, {x, y + kInch / 8}};
      std::memcpy(pl3::PolygonPoints(p), corners, sizeof corners);
      std::memcpy(pl3::PolygonTriangles(p), triangles, sizeof triangles);
      Tower* t = InsertEntity(top, static_cast<std::uint32_t>(polygon.size()), Type_Polygon, polygon.data());
      ReleaseTower(&t);
    }
    for (int i = 0; i < 900; ++i) {
      pl3::CircleLayout c{};
      // Cycles through layers 1 to 32: i = 31 gives 32 and i = 32 gives 1 again.
      c.head.layer = static_cast<std::uint8_t>(1 + i % 32);
      c.head.transform = pl3::kIdentityTransform;
      c.size = 400000;
      c.centreX = origin + (i % 30) * kInch / 3;
      c.centreY = origin + (i / 30) * kInch / 3;
      Put(top, Type_Circle, c);
    }
    Tower* definition = Definition(top);
    for (int i = 0; i < 100; ++i) {
      Tower* instance = InsertEntity(top, 0, Type_SymbolInstance, nullptr);
      const std::uint32_t info[2] = {0, RefOf(definition)};
      Put(instance, Type_SymbolInstanceInfo, info);
      pl3::Transform at = pl3::kIdentityTransform;
      at.tx = origin + (i % 10) * kInch;
      at.ty = origin + (i / 10) * kInch;
      Put(instance, Type_Transform, at);
      PadStackInstanceInfo pin{};
      // Matches the xref of the definition's only pad.
      pin.xref = 1;
      Put(instance, Type_PadStackInstanceInfo, pin);
      ReleaseTower(&instance);
    }
    ReleaseTower(&definition);
    return b;
  }();
  // Outside the initialiser because a view may have pointed this elsewhere, or cleared it, since
  // the last call.
  ActiveWindowData = &board->window;
  return *board;
}


}  // namespace drawbench
