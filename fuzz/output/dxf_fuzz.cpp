// Bytes as a DXF file through the import into a scratch PCB symbol: whatever
// the groups say (truncated pairs, huge counts in group 90, NaN and huge
// doubles, negative radii, codes of newer writers), nothing may crash, every
// stored line lies inside the world (no coordinate below 0) and every arc has a
// radius, and the import's counts match what it stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "output/dxf_import.h"
#include "store/text_reader.h"
#include "store/tower.h"

namespace {

std::uint32_t CountChildren(const Tower* design, std::uint16_t code) {
  std::uint32_t n = 0;
  Tower* t = GetChildTower(design, code);
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_SymbolDefinition;
  InsertAtLastLevel(design, 0);
  CurrentWindowData block(kEditorPcbSymbol);
  block.design = design;
  block.CoordinateOrigin = {1'000'000, 1'000'000};
  ActiveWindowData = &block;

  TextReaderPtr reader = OpenTextReaderFromMemory(data, size);
  const DXFImportResult r = ImportDXF(design, block.CoordinateOrigin, *reader);
  if (!r.opened) std::abort();
  if (CountChildren(design, Type_BoardOutlineLine) != r.lines) std::abort();
  if (CountChildren(design, Type_BoardOutlineArc) != r.arcs) std::abort();
  if (r.stored.size() != r.lines + r.arcs) std::abort();
  Tower* lines = GetChildTower(design, Type_BoardOutlineLine);
  while (lines && FindNextEntity(lines)) {
    const auto& l = *reinterpret_cast<const LinePayload*>(TowerPayload(lines));
    for (std::int32_t v : {l.x1, l.y1, l.x2, l.y2})
      if (v < kDXFWorldLow) std::abort();
  }
  ReleaseTower(&lines);
  Tower* arcs = GetChildTower(design, Type_BoardOutlineArc);
  while (arcs && FindNextEntity(arcs)) {
    const auto& a = *reinterpret_cast<const ArcPayload*>(TowerPayload(arcs));
    if (a.radius < 1) std::abort();
  }
  ReleaseTower(&arcs);

  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
  return 0;
}
