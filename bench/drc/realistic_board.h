// A realistic generated board for the scale benchmarks of the rule check
// and the 3D view: four copper layers, of `items` items 80% tracks, 10%
// routing vias and 10% pads in placed symbols (rows of eight of one
// definition, which has a body outline over its row), planes on the top and
// bottom layers, and one net per 100 items (the pads dealt out over them in
// turn). The same seed gives the same board. The program's start-up
// (InitialiseApplication) must have run.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"

namespace realboard {

constexpr std::int32_t kThou = 36576;

// A body outline over a row of eight pads at 100 thou: 760 by 80 thou about
// the row, 3 mm tall.
inline void AddBodyOutline(const Tower* definition) {
  const std::int32_t x0 = -60 * kThou, x1 = 760 * kThou, y0 = -40 * kThou, y1 = 40 * kThou;
  const pl3::Point corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<std::uint8_t> o(PolygonStoredSize(4), 0);
  o[0] = 0;  // top silkscreen
  o[48] = 4;
  for (int i = 0; i < 4; ++i) {
    WriteI32(o.data(), 68 + 8 * i, corners[i].x);
    WriteI32(o.data(), 72 + 8 * i, corners[i].y);
  }
  const std::uint8_t triangles[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) o[68 + 32 + i] = triangles[i];
  WriteU32(o.data(), 20, 3 * 1440000);
  Tower* t = InsertEntity(definition, static_cast<std::uint32_t>(o.size()), Type_ComponentBodyOutline, o.data());
  ReleaseTower(&t);
}

// A new board in its own window data, made the active window, with its
// display list built; `dense` pads of a grid array at the clearance limit
// beside it (BoardRequest::dense) make its copper dense in one region.
inline CurrentWindowData* Make(std::uint64_t items, std::uint64_t seed = 97, std::uint64_t dense = 0) {
  CurrentWindowData* block = NewGeneratedBoard(4);
  if (!block) std::abort();
  BoardRequest request = RealisticBoardRequest(items, seed);
  if (!request.nets) request.nets = 1;
  request.dense = dense;
  std::string error;
  if (!GenerateBoardItems(*block, request, &error)) std::abort();
  Tower* definition = GetChildTower(block->design, Type_SymbolDefinition);
  while (definition && FindNextEntity(definition)) AddBodyOutline(definition);
  ReleaseTower(&definition);
  ActiveWindowData = block;
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  return block;
}

}  // namespace realboard
