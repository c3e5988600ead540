// Conversion of vias and free pads.
#include <cstring>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "legacy/import_primitives.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_sizes.h"
#include "objects/console_seams.h"
#include "objects/entity_record.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// Turns the pad entries of an import buffer into objects of the active window's design.
// ConvertPl2Vias registers sixteen via sizes, then decodes the five-byte entries and sends vias
// either to MakePl2ViaObject or to MakeDiscretePadObjects, while free pads become polygons or cut
// lines directly. The discrete path expands a pad shape about its transformed centre, turns its
// parts and stores them layer by layer, linking them to a console message when one was added.
constexpr std::uint32_t kImportMessageKind = 2;
constexpr std::uint32_t kConsoleInformation = 4;
// These flags share a byte with other fields. For a via the low four bits are its type, so 0x02
// means square only once the free pad bit is found set; bit 7 is the lowest bit of the size index.
constexpr std::uint8_t kAttrSquare = 0x02;
constexpr std::uint8_t kAttrFreePad = 0x10;
constexpr std::uint8_t kAttrLinePad = 0x20;
constexpr std::uint8_t kAttrSurfaceMount = 0x40;

const char kSurfaceMountVia[] = "Via is surface mount and may require the manual addition of plane connections.";
const char kUnsupportedVia[] = "Unsupported via type (%d) has been imported as discrete objects.";
const char kUnsupportedSurfaceMountVia[] =
    "Unsupported via type (%d) has been imported as discrete objects. (Via is also surface mount and may require the "
    "manual addition of plane connections).";

// Turns a primitive's points about (cx, cy) by the linear part of `rotation`.
void Rotate(ImportPrimitive& p, const pl3::Transform& rotation, std::int32_t cx, std::int32_t cy) {
  auto turn = [&](std::int32_t& x, std::int32_t& y) {
    std::int32_t dx = x - cx, dy = y - cy;
    pl3::TransformVector(&rotation, dx, dy);
    x = cx + dx;
    y = cy + dy;
  };
  if (p.kind == kImportLine) {
    auto& l = p.as<LinePayload>();
    turn(l.x1, l.y1);
    turn(l.x2, l.y2);
  } else if (p.kind == kImportRectangle) {
    auto& r = p.as<RectanglePayload>().rect;
    for (pl3::Point& c : r.corners) turn(c.x, c.y);
  }
}

// Overwrites the layer byte of the caller's primitive, so one primitive can be stored repeatedly
// on different layers. The stored tower is attached to the console line only if storing succeeded
// and both line and console exist.
void StoreOnLayer(const Tower* design, ImportPrimitive& p, std::uint8_t layer, ConsoleLine* line) {
  p.payload[0] = layer;
  Tower* stored = StoreImportPrimitive(design, p, 0);
  if (stored && line && ActiveWindowData && ActiveWindowData->Console)
    AttachConsoleMessageData(static_cast<ConsolePane*>(ActiveWindowData->Console), line, stored);
  ReleaseTower(&stored);
}

// Pad and hole size codes, paired by index.
struct ViaSizes {
  std::uint8_t pad[16];
  std::uint8_t hole[16];
};

// Builds a via as a tree: a symbol entity holding its info, transform and origin, with a pad group
// below it that holds the pad info and shape.
void MakePl2ViaObject(const Tower* design, pl3::Point at, std::uint32_t type, bool surfaceMount,
                      std::uint32_t layerCode, std::int32_t r, std::int32_t h) {
  Tower* via = InsertEmptyEntity(design, Type_Pl2Symbol);
  if (!via) return;
  const std::uint32_t info[2] = {0, 0};
  Tower* t = InsertEntity(via, sizeof info, Type_Pl2SymbolInfo, info);
  ReleaseTower(&t);
  const pl3::Transform placement = ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::kIdentityTransform;
  t = InsertEntity(via, sizeof placement, Type_Transform, &placement);
  ReleaseTower(&t);
  SetTowerOrigin(via, at.x, at.y);
  Tower* shape = InsertEmptyEntity(via, Type_Pl2PadGroup);
  if (shape) {
    const std::uint32_t shapeInfo[2] = {surfaceMount ? 1u : 0u, layerCode};
    t = InsertEntity(shape, sizeof shapeInfo, Type_Pl2PadInfo, shapeInfo);
    ReleaseTower(&t);
    // The shape is centred on 0, 0 because the via's own origin already carries the position.
    MakePadShapeEntities(shape, type, 0, 0, r, h, 1);
  }
  ReleaseTower(&shape);
  ReleaseTower(&via);
}

}  // namespace

// Stores a pad as separate primitives rather than as one object. The position is taken before the
// transform is applied; a null line means no message is linked to the parts.
void MakeDiscretePadObjects(ConsoleLine* line, std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t h,
                            std::uint32_t layerCode, std::uint8_t attributes, bool mirror,
                            const pl3::Transform& transform, bool maskCopies) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design) return;
  pl3::TransformPoint(&transform, x, y);
  // The centre has already been moved by the full transform, so the translation is cleared and the
  // parts are only turned about that centre.
  pl3::Transform rotation = transform;
  rotation.tx = 0;
  rotation.ty = 0;
  std::uint8_t first = Pl2PadLayer(layerCode);
  if (mirror) first = GetMirrorLayer(first);
  const std::uint32_t code = attributes & 0x0F;
  const bool surfaceMount = (attributes & kAttrSurfaceMount) != 0;

  ImportPrimitiveArray shape;
  ExpandPadShape(shape, code, x, y, r, h, layerCode, 0, 0, 0, 0);
  ImportPrimitiveArray parts;
  for (const ImportPrimitive& p : shape) {
    // A through pad of code 1 is its plated hole alone, which carries the ring.
    if (code == 1 && !surfaceMount && p.kind != kImportHole) continue;
    // Holes are rebuilt as plated holes at the centre with both h and r, and need no turning.
    if (p.kind == kImportHole) {
      parts.push_back(MakeImportPlatedHole(x, y, h, r, 0, 0, 0, 0));
      continue;
    }
    ImportPrimitive turned = p;
    Rotate(turned, rotation, x, y);
    parts.push_back(turned);
  }

  // A surface mount pad goes on its one layer; a through pad is repeated on layers 1 to 32. Holes
  // are stored once, outside the layer loop.
  const std::uint8_t last = surfaceMount ? first : 32;
  const std::uint8_t from = surfaceMount ? first : 1;
  for (ImportPrimitive& p : parts) {
    if (p.kind == kImportHole) {
      Tower* stored = StoreImportPrimitive(design, p, 0);
      ReleaseTower(&stored);
      continue;
    }
    for (std::uint32_t layer = from; layer <= last; ++layer) StoreOnLayer(design, p, static_cast<std::uint8_t>(layer), line);
    // The extra copies are made for single-layer pads only: layer 1 adds 36 and 34, layer 32 adds
    // 37 and 35, and other layers add none.
    if (!maskCopies || from != last) continue;
    if (first == 1) {
      StoreOnLayer(design, p, 36, line);
      StoreOnLayer(design, p, 34, line);
    } else if (first == 32) {
      StoreOnLayer(design, p, 37, line);
      StoreOnLayer(design, p, 35, line);
    }
  }
}

// Registers the via sizes, then converts the pad entries in file order until they run out, a read
// fails or the import is stopped. Objects already stored remain in the design.
void ConvertPl2Vias(Pl2ImportContext* context, std::uint32_t mode) {
  Pl2ImportContext& x = *context;
  ViaSizes sizes{};
  // The first eight bytes of the size block are the line sizes that ConvertPl2Tracks reads;
  // sixteen pad codes and then sixteen hole codes follow.
  Pl2Cursor block = MakePl2Cursor(x.buffer, std::uint64_t{x.sizeBlockOffset} + 8);
  block.Bytes(sizes.pad, 16);
  block.Bytes(sizes.hole, 16);
  for (std::uint32_t n = 1; n <= 16; ++n) {
    char name[32];
    FormatPl2SizeName(name, n);
    AppendViaSize(sizes.hole[n - 1], sizes.pad[n - 1], name);
  }
  CurrentWindowData* w = ActiveWindowData;
  const Tower* design = w ? w->design : nullptr;
  if (!design) return;
  auto* pane = static_cast<ConsolePane*>(w->Console);
  Pl2Cursor entries = MakePl2Cursor(x.buffer, x.padsOffset);
  for (std::int32_t i = 0; i < x.padCount; ++i) {
    if (!Pl2ImportGoesOn(context)) return;
    std::uint16_t w0 = 0, w1 = 0;
    std::uint8_t attributes = 0;
    if (!entries.U16(&w0) || !entries.U16(&w1) || !entries.U8(&attributes)) return;
    const pl3::Point at = Pl2ToWorld(w0 & 0x1FFFu, w1 & 0x1FFFu);
    const std::uint32_t layerCode = w0 >> 13;
    // Three high bits from w1 and one from the attributes give an index from 0 to 15, which fits
    // the size arrays. With w1 = 0xA000 and bit 7 set it is 5 * 2 + 1 = 11.
    const std::uint32_t sizeIndex = (w1 >> 13) * 2u + (attributes >> 7);
    const std::int32_t r = Pl2Radius(sizes.pad[sizeIndex]);
    const std::int32_t h = Pl2Radius(sizes.hole[sizeIndex]);
    const std::uint8_t layer = Pl2PadLayer(layerCode);

    if (!(attributes & kAttrFreePad)) {
      const std::uint32_t type = attributes & 0x0F;
      const bool surfaceMount = (attributes & kAttrSurfaceMount) != 0;
      // The mask drops bit 7, which belongs to the size index. What is left equals 1 only for a
      // type 1 via with no other flag, and that one is stored as discrete objects in every mode;
      // 0x41, its surface mount form, becomes a via object unless the mode is
      // kPl2ModeGeneratedSymbols.
      if (mode != kPl2ModeGeneratedSymbols && (attributes & 0x7F) != 1) {
        MakePl2ViaObject(design, at, type, surfaceMount, layerCode, r, h);
        continue;
      }
      // Stays null for a type 1 through via, which needs no message.
      ConsoleLine* line = nullptr;
      const std::uint32_t flags = kConsoleInformation;
      if (type == 1 && surfaceMount)
        line = AddConsoleMessage(pane, kImportMessageKind, at.x, at.y, 0, flags, "%s", kSurfaceMountVia);
      else if (type != 1 && !surfaceMount)
        line = AddConsoleMessage(pane, kImportMessageKind, at.x, at.y, 0, flags, kUnsupportedVia, static_cast<int>(type));
      else if (type != 1)
        line = AddConsoleMessage(pane, kImportMessageKind, at.x, at.y, 0, flags, kUnsupportedSurfaceMountVia,
                                 static_cast<int>(type));
      MakeDiscretePadObjects(line, at.x, at.y, r, h, layerCode, attributes, false, w->PlacementTransform, false);
      continue;
    }
    if (!(attributes & kAttrLinePad)) {
      if (attributes & kAttrSquare)
        AddSquarePolygon(design, at.x - r, at.y - r, at.x + r, at.y + r, layer);
      else
        AddLinkedCutLine(design, at.x, at.y, at.x, at.y, r, layer);
      continue;
    }
    // A line pad: its other end is the next entry's point, which it consumes.
    pl3::Point end = at;
    std::uint16_t e0 = 0, e1 = 0;
    std::uint8_t ignored = 0;
    // When this is the last entry, end keeps the value of at and the line has zero length.
    // Otherwise the extra step of i keeps the loop from converting the consumed entry as a pad of
    // its own; its attributes are ignored.
    if (i + 1 < x.padCount && entries.U16(&e0) && entries.U16(&e1) && entries.U8(&ignored)) {
      end = Pl2ToWorld(e0 & 0x1FFFu, e1 & 0x1FFFu);
      ++i;
    }
    AddLinkedCutLine(design, at.x, at.y, end.x, end.y, r, layer);
  }
}
