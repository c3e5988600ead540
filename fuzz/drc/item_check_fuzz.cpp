// A library item from a file: a shape, pad stack, PCB symbol or schematic
// symbol built from bytes, its object list collected, its check run and the
// list freed; no object may stay behind. The first byte picks the item;
// then records follow as a selector byte, a length byte and that many
// payload bytes. Records of up to 12 bytes keep their exact size, so every
// reader must stop at the payload's end. The references of pad-stack layer
// entries and pads are pointed at the newest shape and pad stack, so the
// walks through pads are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drc/drc_objects.h"
#include "drc/library_item_checks.h"
#include "edit/window_data.h"
#include "fuzz/drc/fuzz_records.h"
#include "fuzz/fuzz_input.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kItems[] = {Type_ShapeDefinition, Type_PadStackDefinition, Type_SymbolDefinition, 25};
constexpr std::uint32_t kEditors[] = {kEditorShape, kEditorPadStack, kEditorPcbSymbol, kEditorSchematicSymbol};
constexpr std::uint16_t kCodes[] = {1,   2,   3,   4,   5,   6,   7,   10,  11,  19, 37, 46, 47, 20,
                                    26,  31,  111, 112, 115, 116, 118, 109, 141, 128, 234, 248, 106, 113};

Tower* Insert(const Tower* parent, std::uint16_t code, const std::uint8_t* bytes, std::uint32_t length) {
  return InsertFuzzRecord(parent, code, bytes, length);
}

struct Places {
  Tower* design = nullptr;
  Tower* stack = nullptr;  // the newest pad stack (or the design)
  Tower* shape = nullptr;  // the newest shape
  Tower* pad = nullptr;    // the newest pad or pin
  ~Places() {
    ReleaseTower(&stack);
    ReleaseTower(&shape);
    ReleaseTower(&pad);
  }
};

void Keep(Tower** slot, Tower* t) {
  ReleaseTower(slot);
  *slot = t;
}

void WriteRef(Tower* t, const Tower* target) {
  Entity* e = TowerEntity(t);
  if (!e || !target || e->payloadSize < 12) return;
  const NodeRef ref = LastLevel(target).entity;
  std::memcpy(EntityPayload(e) + 8, &ref, sizeof ref);
}

void AddRecord(Places& p, std::uint8_t selector, const std::uint8_t* bytes, std::uint32_t length) {
  const std::uint16_t code = kCodes[selector % (sizeof kCodes / sizeof kCodes[0])];
  switch (code) {
    case Type_PadStackDefinition: Keep(&p.stack, Insert(p.design, code, bytes, length)); return;
    case Type_ShapeDefinition: Keep(&p.shape, Insert(selector & 0x80 ? p.stack : p.design, code, bytes, length)); return;
    case Type_PadStackInstanceHier:
    case 26:
    case Type_SymbolInstance: Keep(&p.pad, Insert(p.design, code, bytes, length)); return;
    case Type_PadStackLayerInfo: {
      Tower* t = Insert(selector & 0x80 ? p.stack : p.design, code, bytes, length);
      WriteRef(t, p.shape);
      ReleaseTower(&t);
      return;
    }
    case Type_PadStackInfo:
    case Type_Attribute:
    case Type_Origin:
    case Type_SymbolInstanceInfo: {
      Tower* t = Insert(p.pad && (selector & 0x80) ? p.pad : p.design, code, bytes, length);
      if (code == Type_PadStackInfo) WriteRef(t, p.stack);
      ReleaseTower(&t);
      return;
    }
    default: {
      const Tower* parent = (selector & 0x80) && p.shape ? p.shape : p.design;
      Tower* t = Insert(code == Type_PadStackDefinitionInfo ? p.stack : parent, code, bytes, length);
      ReleaseTower(&t);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  FuzzInput in{data, size};
  const std::uint8_t choice = in.Byte();
  const int kind = choice % 4;
  Places p;
  p.design = NewTower(0);
  LastLevel(p.design).typeCode = kItems[kind];
  InsertAtLastLevel(p.design, 0);
  p.stack = DuplicateTower(p.design);
  while (in.size >= 2) {
    const std::uint8_t selector = in.Byte();
    std::uint32_t length = in.Byte();
    if (length > in.size) length = static_cast<std::uint32_t>(in.size);
    AddRecord(p, selector, in.data, length);
    in.data += length;
    in.size -= length;
  }

  CurrentWindowData block(kEditors[kind], p.design, 0);
  block.SurfaceMount = choice >> 7;
  block.KindOptions = &block.SurfaceMount;
  ActiveWindowData = &block;
  CollectDRCObjects(p.design);
  FreeDRCObjects(p.design);
  if (CountDRCObjects(p.design) != 0) std::abort();
  switch (kItems[kind]) {
    case Type_ShapeDefinition: CheckShapeItem(); break;
    case Type_PadStackDefinition: CheckPadStackItem(); break;
    case Type_SymbolDefinition: CheckPCBSymbolItem(); break;
    default: CheckSchematicSymbolItem(); break;
  }
  if (CountDRCObjects(p.design) != 0) std::abort();

  ActiveWindowData = nullptr;
  DeleteEntity(p.design);
  ReleaseTower(&p.design);
  return 0;
}
