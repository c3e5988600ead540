// Ghost symbols: the conversion of one earlier-generation symbol definition
// into plain entities, and the "PL2 Ghost..." command that places one.
#include "legacy/pl2_ghost_symbols.h"

#include <algorithm>
#include <cstring>

#include "app/core_utilities.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_symbols.h"
#include "legacy/select_symbol_dialog.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/item_sides.h"
#include "objects/pl2_ghost_records.h"
#include "objects/type_codes.h"
#include "platform/dialogs.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

// Text heights in file units, picked by the low three bits of a text's attribute byte and scaled
// by Pl2Length.
constexpr std::int32_t kTextHeights[8] = {12, 21, 30, 36, 54, 72, 108, 144};
constexpr std::uint8_t kPinKind = 15;
constexpr std::uint32_t kLeftJustified = 4;

std::int32_t FileX(std::int16_t v) { return Pl2Length(v); }
// Flips the y axis. The value is widened before it is negated, so -32768 becomes 32768 and does
// not overflow 16 bits.
std::int32_t FileY(std::int16_t v) { return Pl2Length(-static_cast<std::int32_t>(v)); }

// Stores one line segment as a track under the target. The record is set up with the window's
// placement transform, or the identity without a window, and then gets a custom size and its end
// points.
void StoreTrack(const Tower* target, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t halfWidth, std::uint8_t layer) {
  auto record = NewEntityRecord();
  const pl3::Transform placement = ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::kIdentityTransform;
  InitialiseEntityRecord(record.get(), Type_Track, &placement, layer);
  auto& line = record->as<LinePayload>();
  line.head.sizeFlags = kSizeCustom;
  line.width = halfWidth;
  line.x1 = x1;
  line.y1 = y1;
  line.x2 = x2;
  line.y2 = y2;
  Tower* stored = StoreGraphicRecord(target, record.get(), 0);
  ReleaseTower(&stored);
}

// Field 0 holds the pin's name and field 2 its x and y as two 16-bit values. The record starts
// zeroed and the copy stops at kPl2PinNameLength, so the byte after the longest name stays a
// terminator.
void AddPin(const Tower* target, const Pl2FieldBlock& fields) {
  Pl2PinRecord pin{};
  std::int16_t px = 0, py = 0;
  std::memcpy(&px, fields.fields[2], 2);
  std::memcpy(&py, fields.fields[2] + 2, 2);
  pin.x = FileX(px);
  pin.y = FileY(py);
  std::memcpy(pin.name, fields.fields[0], strnlen(fields.fields[0], kPl2PinNameLength));
  Tower* t = InsertEntity(target, sizeof pin, Type_Pl2Pin, &pin);
  ReleaseTower(&t);
}

// Reads the body of definition n into the target; false when the body is cut
// short (what came before the cut stays).
bool ConvertBody(Pl2ImportContext* context, std::uint32_t n, const Tower* target) {
  Pl2ImportContext& x = *context;
  GetPl2SymbolName(x, n, x.currentSymbolName);
  Pl2Cursor c = MakePl2Cursor(x.buffer);
  std::uint16_t length = 0, groups = 0, items = 0, pads = 0, padTable = 0;
  // Both limits on n are tested before it indexes the offset table. The record at that offset is
  // the name, a 16-bit body length, then the body.
  if (n >= x.symbolCount || n >= kPl2MaxSymbols || !c.Seek(x.symbolRecordOffsets[n] + kPl2SymbolNameSize) ||
      !c.U16(&length))
    return false;
  const std::uint64_t body = c.position;
  // Narrows the cursor to this body, so that a wrong count fails at its end and does not read into
  // the next definition. A body at 1000 with length 200 ends at 1200, or at the end of the buffer
  // if that comes first.
  c.size = std::min<std::uint64_t>(c.size, body + length);
  if (!c.U16(&groups) || !c.U16(&items) || !c.U16(&pads) || !c.U16(&padTable) || !c.Seek(body + 16)) return false;

  // A group's leading byte is its point count less one: 3 means four points and three tracks, 0 a
  // single point and no track. A track takes its width from the point it starts at and its layer
  // from the point it ends at.
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint8_t k = 0;
    if (!c.U8(&k)) return false;
    std::int16_t px = 0, py = 0;
    std::uint8_t width = 0, layer = 0;
    for (std::uint32_t j = 0; j <= k; ++j) {
      std::uint16_t ux = 0, uy = 0;
      std::uint8_t w = 0, l = 0;
      if (!c.U16(&ux) || !c.U16(&uy) || !c.U8(&w) || !c.U8(&l)) return false;
      const auto qx = static_cast<std::int16_t>(ux), qy = static_cast<std::int16_t>(uy);
      if (j > 0) StoreTrack(target, FileX(px), FileY(py), FileX(qx), FileY(qy), Pl2HalfSize(width), l);
      px = qx;
      py = qy;
      width = w;
      layer = l;
    }
    (void)layer;
  }

  for (std::uint32_t i = 0; i < items; ++i) {
    std::uint8_t m = 0, attributes = 0, kind = 0;
    std::uint16_t ux = 0, uy = 0;
    // m is the length of the data after the item's seven-byte header. Testing it against what is
    // left here lets the branches below use m bytes without another check.
    if (!c.U8(&m) || !c.U16(&ux) || !c.U16(&uy) || !c.U8(&attributes) || !c.U8(&kind) || m > c.Left()) return false;
    if (kind == kPinKind) {
      // ReadFieldRecord reads through the context's own cursor, so the position is handed over and
      // c itself stays at the start of the data.
      x.cursor = c.position;
      if (auto fields = ReadFieldRecord(context, m, SymbolFieldTable)) AddPin(target, *fields);
    } else if (kind <= 9) {
      // m is one byte, at most 255, so the zeroed 256-byte buffer keeps a terminator. The cursor
      // is then set back by m, because the Skip below moves past the data for every kind,
      // including those that are not converted.
      char text[256] = {};
      c.Bytes(text, m);
      c.position -= m;
      // With attributes 0x2A the low three bits pick height 30, bits 3 and 4 give 1, and bit 5 is
      // set. Unlike a placed designator, the text passes a scaled height and not a font index.
      Tower* stored = MakeGhostText(target, FileX(static_cast<std::int16_t>(ux)), FileY(static_cast<std::int16_t>(uy)),
                                    Pl2Length(kTextHeights[attributes & 7]), kind, text, (attributes >> 3) & 3u,
                                    (attributes & 0x20) != 0, kLeftJustified, 0);
      ReleaseTower(&stored);
    }
    c.Skip(m);
  }

  // padTable is an offset from the start of the body. If it cannot be reached, the definition
  // still counts as complete as long as it declares no pads.
  if (!c.Seek(body + padTable)) return pads == 0;
  for (std::uint32_t i = 0; i < pads; ++i) {
    std::uint16_t ux = 0, uy = 0;
    std::uint8_t layer = 0, attributes = 0, size1 = 0, size2 = 0;
    if (!c.U16(&ux) || !c.U16(&uy) || !c.U8(&layer) || !c.U8(&attributes) || !c.U8(&size1) || !c.U8(&size2))
      return false;
    Tower* group = InsertEmptyEntity(target, Type_Pl2PadGroup);
    // The pad's eight bytes are already consumed, so skipping a pad whose group could not be made
    // leaves the cursor on the next one.
    if (!group) continue;
    const std::uint32_t info[2] = {(attributes & 0x40) ? kPl2PadSurfaceMount : 0u, layer};
    Tower* t = InsertEntity(group, sizeof info, Type_Pl2PadInfo, info);
    ReleaseTower(&t);
    MakePadShapeEntities(group, attributes & 0x0Fu, FileX(static_cast<std::int16_t>(ux)),
                         FileY(static_cast<std::int16_t>(uy)), Pl2HalfSize(size1), Pl2HalfSize(size2), 1);
    ReleaseTower(&group);
  }
  return true;
}

}  // namespace

void ConvertPl2GhostSymbol(Pl2ImportContext* context, std::uint32_t n, const Tower* parent) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  // A given parent is duplicated so that the release at the end drops this function's own tower
  // and leaves the caller's usable.
  Tower* target = parent ? DuplicateTower(parent) : design ? InsertEmptyEntity(design, Type_Pl2SymbolDefinition) : nullptr;
  if (!target) return;
  ConvertBody(context, n, target);
  // The Xref is how FindGhostDefinition later matches a component's symbol number to this
  // definition, so it is stored even if the body was cut short.
  const std::uint32_t xref = n;
  Tower* t = InsertEntity(target, sizeof xref, Type_Xref, &xref);
  ReleaseTower(&t);
  pl3::Box box{};
  // The box is measured from the items already under the target, so this must follow ConvertBody.
  // Without a box to report, no bounding box entity is stored.
  if (GetPl2SymbolItemsBox(target, &box, 1)) {
    t = InsertEntity(target, sizeof box, Type_BoundingBox, &box);
    ReleaseTower(&t);
  }
  ReleaseTower(&target);
}

namespace {

void ShowError(const char* text) { MessageBox(FrameWindow, text, "Error", MB_OK); }

// The placed ghost symbol of definition n at the window's coordinate origin,
// with a flag at each of its pins.
void PlaceChosenDefinition(Pl2ImportContext* context, std::uint32_t n) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  Tower* symbol = InsertEmptyEntity(w->design, Type_Pl2Symbol);
  if (!symbol) return;
  // The items are converted straight under the placed object, with no separate definition. That is
  // why the info record below holds 0 as its reference, where PlaceGhostSymbol stores a node
  // reference.
  ConvertPl2GhostSymbol(context, n, symbol);
  const std::uint32_t info[2] = {0, 0};
  Tower* t = InsertEntity(symbol, sizeof info, Type_Pl2SymbolInfo, info);
  ReleaseTower(&t);
  t = InsertEntity(symbol, sizeof(pl3::Transform), Type_Transform, &pl3::kIdentityTransform);
  ReleaseTower(&t);
  const pl3::Point origin = w->CoordinateOrigin;
  // The origin record is x, y and four bytes left at zero.
  std::uint8_t originRecord[12] = {};
  std::memcpy(originRecord, &origin.x, 4);
  std::memcpy(originRecord + 4, &origin.y, 4);
  t = InsertEntity(symbol, sizeof originRecord, Type_Origin, originRecord);
  ReleaseTower(&t);
  Tower* pins = GetChildTower(symbol, Type_Pl2Pin);
  // Pins are stored relative to the symbol, and its transform is the identity, so adding the
  // origin gives the flag's position. Payloads too short for a pin record are skipped, and the
  // name is terminated in the local copy before it is used as text.
  while (Entity* e = pins ? FindNextEntity(pins) : nullptr) {
    if (e->payloadSize < sizeof(Pl2PinRecord)) continue;
    Pl2PinRecord pin{};
    std::memcpy(&pin, EntityPayload(e), sizeof pin);
    pin.name[kPl2PinNameLength] = 0;
    Tower* flag = CreateInfoBox(w->design, pin.name, 0);
    AddInfoBoxPoint(flag, origin.x + pin.x, origin.y + pin.y);
    PlaceInfoBoxLabel(flag);
    ReleaseTower(&flag);
  }
  ReleaseTower(&pins);
  ReleaseTower(&symbol);
}

}  // namespace

void ImportPl2Symbols(const char* path) {
  Pl2ImportContext context;
  std::string why;
  if (!ReadPl2File(&context, path, &why)) {
    // A file that cannot be opened ends the command silently; one that is
    // there but refused (too large, not a file) says why.
    if (!why.empty()) ShowError((pl3::DisplayPath(path) + " cannot be read: " + why + ".").c_str());
    return;
  }
  // The first four bytes decide which reader fills the context. A shorter file leaves magic at 0.
  std::uint32_t magic = 0;
  if (context.buffer.size() >= 4) std::memcpy(&magic, context.buffer.data(), 4);
  if (magic == kPl2LibraryMagic) {
    if (LoadPl2LibraryDirectory(&context) != Pl2Read_Ok || context.symbolCount == 0) {
      ShowError("Library is empty.");
      return;
    }
  } else if (magic == kPl2PcbMagic) {
    if (ParsePl2Header(&context) != Pl2Read_Ok || context.symbolCount == 0) {
      ShowError("PCB contains no symbol definitions.");
      return;
    }
  } else {
    ShowError("Not a known file type!");
    return;
  }
  // The dialog works on this local context, which outlives it because the call is modal. Its
  // result is the definition's number from 0; a negative or too large result ends the command
  // without a message.
  const INT_PTR chosen = DialogBoxParamA(nullptr, kSelectSymbolDefinitionTemplate, FrameWindow,
                                         &SelectSymbolDefinitionDlgProc, reinterpret_cast<LPARAM>(&context));
  if (chosen < 0 || static_cast<std::uint64_t>(chosen) >= context.symbolCount) return;
  PlaceChosenDefinition(&context, static_cast<std::uint32_t>(chosen));
}
