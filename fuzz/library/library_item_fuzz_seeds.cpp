// Writes the library item fuzz target's seeds into the folder named on the
// command line: new items of the four kinds as their editors make them (saved
// view state included), and the broken ones the target must survive: a
// schematic symbol whose pins carry no cross-reference and whose function
// table names one function twice, a pad stack without its origin, and a
// mechanical PCB symbol with board outlines, a named pad and a pad whose
// definition reference points at nothing, a shape without its saved view
// state, a shape whose polygon counts more points than it holds, and a pad
// stack whose layer entries name a shape it holds and one that is nowhere. Each file is the kind byte, then
// the item stream.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/attribute_services.h"
#include "objects/new_documents.h"
#include "objects/pad_names.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/reset_hooks.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kSchematicSymbolKind = 0, kShapeKind = 1, kPadStackKind = 2, kPcbSymbolKind = 3;

void Put(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}

void SaveViewState(const CurrentWindowData& block) {
  Tower* group = OpenChildTower(block.design, Type_DontReloadGroup);
  if (!group) group = InsertEmptyEntity(block.design, Type_DontReloadGroup);
  WriteSavedState(group, block);
  ReleaseTower(&group);
}

bool Write(const std::string& folder, const char* name, std::uint8_t kind, const Tower* item) {
  std::vector<std::uint8_t> bytes{kind};
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(item));
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  const std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

using Creator = CurrentWindowData* (*)(void*, NewObjectInfo*);
CurrentWindowData* Create(Creator create) {
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  CurrentWindowData* block = create(nullptr, info);
  if (block) SaveViewState(*block);
  return block;
}

void Free(CurrentWindowData* block) {
  DeleteEntity(block->design);
  ReleaseTower(&block->design);
  FreeWindowData(*block);
  delete block;
}

constexpr pl3::TrackLayout kTrack = [] {
  pl3::TrackLayout t{};
  t.head.layer = 1;
  t.head.transform = pl3::kIdentityTransform;
  t.width = 127000;
  t.x1 = -1270000;
  t.x2 = 1270000;
  return t;
}();

// A track, a circle and a rectangle, and a polygon whose point count runs
// past its payload.
void AddGraphics(const Tower* design) {
  Put(design, Type_Track, &kTrack, sizeof kTrack);
  pl3::CircleLayout circle{};
  circle.head = kTrack.head;
  circle.size = 635000;
  Put(design, Type_Circle, &circle, sizeof circle);
  pl3::RectangleLayout rectangle{};
  rectangle.head = kTrack.head;
  rectangle.corners[0] = {-635000, -635000};
  rectangle.corners[1] = {635000, -635000};
  rectangle.corners[2] = {635000, 635000};
  rectangle.corners[3] = {-635000, 635000};
  Put(design, Type_Rectangle, &rectangle, sizeof rectangle);
  std::vector<std::uint8_t> polygon(sizeof(pl3::PolygonLayout) + 3 * sizeof(pl3::Point));
  pl3::PolygonLayout head{};
  head.head = kTrack.head;
  head.count = 200;
  std::memcpy(polygon.data(), &head, sizeof head);
  Put(design, Type_Polygon, polygon.data(), static_cast<std::uint32_t>(polygon.size()));
}

void AddLayerEntry(const Tower* padStack, std::uint8_t layer, std::uint32_t shape) {
  const PadStackLayerRecord entry{
      .word = 1, .layer = layer, .padKind = kPadKindPlain, .shape = shape, .transform = pl3::kIdentityTransform};
  Put(padStack, Type_PadStackLayerInfo, &entry, sizeof entry);
}

// A pad stack's definition under the symbol, with an instance of it at (x, 0).
Tower* AddPad(const Tower* symbol, const Tower* definition, std::int32_t x, std::uint32_t xref, std::uint32_t ref) {
  Tower* pad = InsertEmptyEntity(symbol, Type_PadStackInstanceHier);
  PadStackInfoRecord info{};
  info.xref = xref;
  info.definition = ref ? ref : NodeRefOf(TowerEntity(definition));
  info.transform = pl3::kIdentityTransform;
  info.transform.tx = x;
  Put(pad, Type_PadStackInfo, &info, sizeof info);
  return pad;
}

bool WriteSeeds(const std::string& folder) {
  bool ok = true;
  CurrentWindowData* shape = Create(&CreateShapeData);
  ok = ok && shape && Write(folder, "new_shape", kShapeKind, shape->design);
  if (shape) {
    AddGraphics(shape->design);
    ok = ok && Write(folder, "shape_with_graphics_and_short_polygon", kShapeKind, shape->design);
  }
  // Without its saved view state the window cannot be made: the item is told
  // about and dropped.
  if (shape) {
    DeleteChildEntities(shape->design, Type_DontReloadGroup);
    ok = ok && Write(folder, "shape_without_saved_state", kShapeKind, shape->design);
  }

  CurrentWindowData* pad = Create(&CreatePadStackData);
  ok = ok && pad && Write(folder, "new_pad_stack", kPadStackKind, pad->design);
  if (pad) {
    // Layer entries on a shape the pad stack holds and on one it does not.
    Tower* held = InsertEmptyEntity(pad->design, Type_ShapeDefinition);
    Tower* track = InsertEntity(held, sizeof(pl3::TrackLayout), Type_Track, &kTrack);
    AddLayerEntry(pad->design, 1, NodeRefOf(TowerEntity(held)));
    AddLayerEntry(pad->design, 34, 0x7ABCDE);
    ok = ok && Write(folder, "pad_stack_with_layer_shapes_and_a_dangling_one", kPadStackKind, pad->design);
    DeleteChildEntities(pad->design, Type_PadStackLayerInfo);
    DeleteChildEntities(pad->design, Type_ShapeDefinition);
    ReleaseTower(&track);
    ReleaseTower(&held);
    DeleteChildEntities(pad->design, Type_Origin);
    ok = ok && Write(folder, "pad_stack_without_origin", kPadStackKind, pad->design);
  }

  CurrentWindowData* symbol = Create(&CreateSymbolData);
  ok = ok && symbol && Write(folder, "new_pcb_symbol", kPcbSymbolKind, symbol->design);
  if (symbol) {
    Tower* definition = InsertEmptyEntity(symbol->design, Type_PadStackDefinition);
    const std::int32_t origin[2] = {0, 0};
    Put(definition, Type_Origin, origin, sizeof origin);
    Tower* named = AddPad(symbol->design, definition, 0, 1, 0);
    SetPadLabel(named, "1");
    Tower* stale = AddPad(symbol->design, definition, 3657600, 2, 0x7ABCDE);
    const std::int32_t line[4] = {-3657600, -3657600, 3657600, -3657600};
    Put(symbol->design, Type_BoardOutlineLine, line, sizeof line);
    const std::int32_t arc[6] = {0, 0, 3657600, 0, 3657600, 0};
    Put(symbol->design, Type_BoardOutlineArc, arc, sizeof arc);
    const std::uint32_t mechanical = 1;
    DeleteChildEntities(symbol->design, 10318);
    Put(symbol->design, 10318, &mechanical, sizeof mechanical);
    ok = ok && Write(folder, "mechanical_symbol_with_outline_and_named_pads", kPcbSymbolKind, symbol->design);
    ReleaseTower(&named);
    ReleaseTower(&stale);
    ReleaseTower(&definition);
  }

  // A schematic symbol: the shape editor's view state under a symbol item,
  // two pins without a cross-reference and a function named twice.
  if (shape) {
    Tower* item = NewTower(0);
    LastLevel(item).typeCode = 25;
    InsertAtLastLevel(item, 0);
    Tower* shapeDesign = shape->design;
    shape->design = item;
    shape->editorKind = kEditorSchematicSymbol;
    SaveViewState(*shape);
    shape->design = shapeDesign;
    shape->editorKind = kEditorShape;
    for (int k = 0; k < 2; ++k) {
      Tower* pin = InsertEmptyEntity(item, Type_SymbolPin);
      Tower* name = InsertAttributeWithId(pin, 4, k ? "B" : "A", 0, 0);
      ReleaseTower(&name);
      ReleaseTower(&pin);
    }
    Tower* table = InsertEmptyEntity(item, 5000);
    for (const char* function : {"GPIO", "GPIO"}) {
      Tower* attribute = InsertAttributeWithId(table, 5, function, 0, 0);
      ReleaseTower(&attribute);
    }
    ReleaseTower(&table);
    ok = ok && Write(folder, "schematic_symbol_pins_without_xref", kSchematicSymbolKind, item);
    DeleteEntity(item);
    ReleaseTower(&item);
  }
  for (CurrentWindowData* block : {shape, pad, symbol})
    if (block) Free(block);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  pl3::ResetGlobalStateForTests();
  if (!WriteSeeds(argv[1])) {
    std::fprintf(stderr, "could not write the seeds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
