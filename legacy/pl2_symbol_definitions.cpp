// The conversion of an earlier-generation symbol definition into a
// generated PCB symbol: silkscreen, designator place, pins, the copper of
// its pads as generated pad stacks, and the checksum by which the user's
// answer to "Import PL2 Symbol" is remembered.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/time_stamp_record.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_sizes.h"
#include "legacy/pl2_symbols.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/item_sides.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "platform/dialogs.h"
#include "store/tower.h"

namespace {

// Reads one definition's body completely, then builds the symbol from it in file order: line
// groups, items, pads. The three loops share a running checksum and sort what they meet:
// silkscreen goes straight under the definition, while copper lines and pads gather in one
// primitive array. Once the array is complete the import choice is settled, and the copper is then
// grouped by contact and turned into pad stacks. Pins are also recorded in the context's entry for
// the symbol, where the grouping step reads them back, so that entry must exist before the loops
// run.
constexpr std::uint32_t kErrorMask = 0x00A18064;
// Differs from kErrorMask only in the cleared bit 0x20. With both kinds of pad 0x40 goes too, so
// 0x00A18064 becomes 0x00A18024 and 0x00A18044 becomes 0x00A18004.
constexpr std::uint32_t kErrorMaskBothSides = 0x00A18044;
constexpr std::uint32_t kMixedPadsClear = 0x40;
constexpr std::uint32_t kWarningMask = 0x031E0808;
constexpr std::uint32_t kBodyHeadSize = 16;
constexpr std::uint8_t kPinKind = 15;
constexpr std::uint8_t kAttrFlatten = 0x10;      // pad attribute bit 4
constexpr std::uint8_t kAttrSurfaceMount = 0x40;  // pad attribute bit 6
constexpr std::uint32_t kLeftJustified = 4;
constexpr std::uint32_t kLegacyFont = 3;
constexpr std::uint32_t kImportMessageKind = 2;
constexpr std::uint32_t kConsoleFailure = 1;
constexpr std::uint32_t kNoValue = 0xFFFFFFFF;

// ---- The body, read whole before anything is made ----------------------------------------

struct BodySegment {
  std::int16_t x0, y0, x1, y1;
  std::uint8_t width, layer;
};
struct BodyGroup {
  std::uint8_t k;
  std::vector<BodySegment> segments;
};
struct BodyItem {
  std::uint8_t m;
  std::int16_t x, y;
  std::uint8_t attributes, kind;
  std::uint64_t data;  // where its m bytes start in the buffer
};
// A pad: 8 bytes.
struct BodyPad {
  std::int16_t x, y;
  std::uint8_t layer, attributes, size1, size2;
};
struct SymbolBody {
  // One byte longer than the file's field and zero-filled, so a name that fills the field is still
  // terminated.
  char name[kPl2SymbolNameSize + 1] = {};
  std::uint16_t groupCount = 0, itemCount = 0, padCount = 0, padTable = 0;
  std::vector<BodyGroup> groups;
  std::vector<BodyItem> items;
  std::vector<BodyPad> pads;
};

bool I16(Pl2Cursor& c, std::int16_t* v) {
  std::uint16_t u = 0;
  if (!c.U16(&u)) return false;
  *v = static_cast<std::int16_t>(u);
  return true;
}

// Reads definition n within its own body; false for a missing record or a
// body whose counts and offsets do not fit it.
bool ReadSymbolBody(const Pl2ImportContext& context, std::uint32_t n, SymbolBody* body) {
  if (n >= context.symbolCount || n >= kPl2MaxSymbols) return false;
  Pl2Cursor head = MakePl2Cursor(context.buffer, context.symbolRecordOffsets[n]);
  std::uint16_t length = 0;
  if (!head.Bytes(body->name, kPl2SymbolNameSize) || !head.U16(&length)) return false;
  // Offsets in the body, such as padTable, count from here, after the name and the length.
  const std::uint64_t start = head.position;
  if (length > head.Left()) return false;
  // A cursor that ends where the body ends.
  Pl2Cursor c{context.buffer.data(), start + length, start};
  if (!c.U16(&body->groupCount) || !c.U16(&body->itemCount) || !c.U16(&body->padCount) || !c.U16(&body->padTable) ||
      !c.Seek(start + kBodyHeadSize))
    return false;
  for (std::uint32_t g = 0; g < body->groupCount; ++g) {
    BodyGroup group;
    if (!c.U8(&group.k)) return false;
    std::int16_t px = 0, py = 0;
    std::uint8_t pw = 0, pl = 0;
    // The bound is inclusive because k segments need k + 1 points: k = 3 reads four points, while
    // k = 0 reads one and makes no segment. Each segment takes width and layer from its starting
    // point, so those of the last point are read but unused.
    for (std::uint32_t j = 0; j <= group.k; ++j) {
      std::int16_t x = 0, y = 0;
      std::uint8_t w = 0, l = 0;
      if (!I16(c, &x) || !I16(c, &y) || !c.U8(&w) || !c.U8(&l)) return false;
      if (j > 0) group.segments.push_back({px, py, x, y, pw, pl});
      px = x, py = y, pw = w, pl = l;
    }
    body->groups.push_back(std::move(group));
  }
  for (std::uint32_t i = 0; i < body->itemCount; ++i) {
    BodyItem item{};
    if (!c.U8(&item.m) || !I16(c, &item.x) || !I16(c, &item.y) || !c.U8(&item.attributes) || !c.U8(&item.kind))
      return false;
    // Only the position is kept. The skip that follows checks that all m bytes lie in the body, so
    // the converter can later copy them straight from the buffer.
    item.data = c.position;
    if (!c.Skip(item.m)) return false;
    body->items.push_back(item);
  }
  if (!c.Seek(start + body->padTable)) return false;
  for (std::uint32_t i = 0; i < body->padCount; ++i) {
    BodyPad pad{};
    if (!I16(c, &pad.x) || !I16(c, &pad.y) || !c.U8(&pad.layer) || !c.U8(&pad.attributes) || !c.U8(&pad.size1) ||
        !c.U8(&pad.size2))
      return false;
    body->pads.push_back(pad);
  }
  return true;
}

// ---- Making the definition's items ----------------------------------------------------

std::int32_t X(std::int32_t v) { return Pl2Length(v); }
// Upward on the board; a length saturated at the bottom of the range turns
// into the top of it.
std::int32_t Y(std::int32_t v) { return pl3::Saturate(-static_cast<std::int64_t>(Pl2Length(v))); }
std::int32_t Centred(std::int32_t v) { return pl3::WrappedAdd(v, kPl2SymbolCentre); }

// Stores one silkscreen segment as a track with a custom width and grows the caller's box by its
// extent. Copper does not come through here, so the symbol's bounding box covers the silkscreen
// lines alone.
void AddTrack(const Tower* definition, const BodySegment& s, std::uint8_t layer, pl3::Box* box) {
  const std::int32_t w = Pl2HalfSize(s.width);
  auto record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Track, &pl3::kIdentityTransform, layer);
  auto& t = record->as<LinePayload>();
  t.head.sizeFlags = kSizeCustom;
  t.width = w;
  t.x1 = Centred(X(s.x0));
  t.y1 = Centred(Y(s.y0));
  t.x2 = Centred(X(s.x1));
  t.y2 = Centred(Y(s.y1));
  Tower* stored = StoreGraphicRecord(definition, record.get(), 0);
  ReleaseTower(&stored);
  // The extent as the import primitives measure it: ends widened by the half-width.
  const ImportPrimitive extent = MakeImportLine(t.x1, t.y1, t.x2, t.y2, w, 0, 0, 0, 0, 0);
  pl3::Box own{};
  ImportPrimitiveBox(extent, &own);
  pl3::UnionBox(box, &own);
}

// The group is made by the first designator item and reused by later ones, so they all add their
// shown copies to one designator. If it cannot be inserted, group stays empty, this item is
// dropped and the next one tries again.
void AddDesignatorPlace(const Tower* definition, const BodyItem& item, OwnedTower& group) {
  if (!group) {
    group.reset(InsertEmptyEntity(definition, Type_Designator));
    if (!group) return;
    AddPlacedText(group.get(), Type_DesignatorString, "DES");
  }
  // Bits 0-2 are the size index, bits 3-4 the quarter turns and bit 5 the mirror: 0x2B gives size
  // 3, one turn, mirrored.
  const std::uint32_t size = item.attributes & 7u, turns = (item.attributes >> 3) & 3u;
  const bool mirror = (item.attributes & 0x20) != 0;
  std::int32_t x = Centred(X(item.x)), y = Centred(Y(item.y));
  // 'D' is the first letter of "DES", just as ordinary texts pass their own first character. The
  // origin must be settled before the transform below takes it.
  AdjustTextOrigin(&x, &y, 'D', size, turns, mirror);
  const pl3::Transform transform = Pl2TextTransform(turns, mirror, x, y);
  DesignatorInfo info{};
  info.flags = 2;
  info.display = static_cast<std::uint16_t>(kLeftJustified);
  info.layer = 0;
  info.explicitSize = Pl2TextHeight(size);
  info.font = kLegacyFont;
  AddShownCopyRecords(group.get(), Type_DesignatorData, Type_DesignatorInfo, &transform, &info);
}

void TrimName(char* name) {
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = '\0';
}

// The import choice of a definition with both kinds of pad: remembered, or asked.
std::uint32_t AskOrRecall(Pl2ImportContext* context, const Tower* definition, const ImportPrimitiveArray& copper,
                          std::uint32_t key, std::uint32_t proposed) {
  // The key covers the symbol's content as well as its name, so an edited symbol is normally asked
  // about again.
  if (const ImportSettingEntry* known = FindImportSetting(*context, key))
    return static_cast<std::uint32_t>(known->choice);
  ImportSymbolOptions options;
  options.context = context;
  options.symbol = definition;
  options.primitives = copper.data();
  options.count = copper.size();
  options.choice = proposed;
  HWND owner = ActiveWindowData ? static_cast<HWND>(ActiveWindowData->Window) : nullptr;
  // The dialog ends only by OK; closing it otherwise keeps the proposal,
  // which is remembered like an answer.
  DialogBoxParamA(nullptr, kImportSymbolOptionsTemplate, owner, &ImportSymbolOptionsDlgProc,
                  reinterpret_cast<LPARAM>(&options));
  // The file's lines scan the name up to a blank: trailing blanks go.
  char name[kPl2SymbolNameSize + 1];
  std::memcpy(name, context->currentSymbolName, sizeof name);
  TrimName(name);
  AddImportSetting(context, name, key, static_cast<std::int32_t>(options.choice));
  return options.choice;
}


bool HasChild(const Tower* t, std::uint16_t code) {
  Tower* children = GetChildTower(t, code);
  const bool found = children && FindNextEntity(children);
  ReleaseTower(&children);
  return found;
}

}  // namespace

Tower* ConvertPl2SymbolDefinition(Pl2ImportContext* context, std::uint32_t n, const Tower* parent) {
  if (!context || !parent) return nullptr;
  SymbolBody body;
  // Everything is read and checked first, so a malformed body leaves no half-made definition and
  // no list entry, only the console line.
  if (!ReadSymbolBody(*context, n, &body)) {
    auto* pane = ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr;
    char name[kPl2SymbolNameSize + 1];
    GetPl2SymbolName(*context, n, name);
    AddConsoleMessage(pane, kImportMessageKind, 0, 0, 0, kConsoleFailure,
                      "Symbol definition %u (\"%s\") is malformed and has not been imported.", n + 1, name);
    return nullptr;
  }

  // Steps 1-3: the definition, its entry, the name.
  OwnedTower definition(InsertEmptyEntity(parent, Type_SymbolDefinition));
  if (!definition) return nullptr;
  AddVersionRecord(definition.get(), kPcbSymbolDesignVersion);
  SetTowerOrigin(definition.get(), kPl2SymbolCentre, kPl2SymbolCentre);
  const NodeRef owner = NodeRefOf(TowerEntity(definition.get()));
  GeneratedSymbolEntry fresh;
  // The list gets its own duplicate, so its handle outlasts the one returned to the caller.
  fresh.tower.reset(DuplicateTower(definition.get()));
  fresh.index = static_cast<std::uint16_t>(n);
  context->generatedSymbols.push_back(std::move(fresh));
  // Kept as an index, because a reference into the vector would dangle if the list grew.
  const std::size_t entryIndex = context->generatedSymbols.size() - 1;
  std::memcpy(context->currentSymbolName, body.name, sizeof body.name);

  // Step 4: the checksum, in file order.
  std::uint32_t key = FormatChecksum(0xFFFFFFFFu, "%s %d %d %d", context->currentSymbolName, body.groupCount,
                                     body.itemCount, body.padCount);

  // Step 5: line groups.
  ImportPrimitiveArray copper;
  pl3::Box box = {-1, -1, 0, 0};
  // Set once a track has widened the box. If it stays false, the starting value is replaced at the
  // end by a box of no size at the centre.
  bool boxed = false;
  for (const BodyGroup& g : body.groups) {
    // The formats and the order in which records feed the key are part of it: changing either
    // gives unchanged symbols new keys, and answers saved in the settings file are no longer
    // found.
    key = FormatChecksum(key, "%d", g.k);
    for (const BodySegment& s : g.segments) {
      key = FormatChecksum(key, "%d %d %d %d %d %d", s.x0, s.y0, s.x1, s.y1, s.width, s.layer);
      // File layers 0 and 9 are silkscreen, stored as layers 0 and 33. The rest is copper,
      // numbered one lower than in the file: 1 becomes 0, the top, and 8 becomes 7, the bottom.
      if (s.layer == 0 || s.layer == 9) {
        AddTrack(definition.get(), s, s.layer == 0 ? 0 : 33, &box);
        boxed = true;
        continue;
      }
      const std::int32_t x0 = Centred(X(s.x0)), y0 = Centred(Y(s.y0)), x1 = Centred(X(s.x1)), y1 = Centred(Y(s.y1));
      // The line's values are its midpoint less the centre, as a pad's are
      // its position, so a pad stack it starts is placed where it lies.
      const auto midX = static_cast<std::uint32_t>((std::int64_t{x0} + x1) / 2 - kPl2SymbolCentre);
      const auto midY = static_cast<std::uint32_t>((std::int64_t{y0} + y1) / 2 - kPl2SymbolCentre);
      AppendImportPrimitive(copper, MakeImportLine(x0, y0, x1, y1, Pl2HalfSize(s.width), s.layer - 1u, midX, midY,
                                                   kImportOnPadLayer, kNoValue));
    }
  }

  // Step 6: items.
  OwnedTower designator;
  for (const BodyItem& item : body.items) {
    key = FormatChecksum(key, "%d %d %d %d %d", item.m, item.x, item.y, item.attributes, item.kind);
    GeneratedSymbolEntry& entry = context->generatedSymbols[entryIndex];
    if (item.kind == kPinKind) {
      // ReadFieldRecord reads at the context's cursor, so that must first be set to this item's
      // bytes.
      context->cursor = item.data;
      std::unique_ptr<Pl2FieldBlock> fields = ReadFieldRecord(context, item.m, SymbolFieldTable);
      if (!fields) continue;
      std::int16_t px = 0, py = 0;
      std::memcpy(&px, fields->fields[2], 2);
      std::memcpy(&py, fields->fields[2] + 2, 2);
      const std::uint8_t number = static_cast<std::uint8_t>(fields->fields[5][0]);
      key = FormatChecksum(key, "%d %d %d %s", px, py, number, fields->fields[0]);
      Pl2SymbolPin pin;
      pin.x = X(px);
      pin.y = Y(py);
      // Stored from 0, so file number 1 becomes 0 and file number 0 becomes -1, meaning none.
      pin.number = static_cast<std::int32_t>(number) - 1;
      std::snprintf(pin.name, sizeof pin.name, "%.16s", fields->fields[0]);
      entry.pins.push_back(pin);
      if (fields->fields[1][0]) {
        Pl2PinLabel label;
        label.x = Centred(pin.x);
        label.y = Centred(pin.y);
        std::snprintf(label.text, sizeof label.text, "%.16s", fields->fields[1]);
        entry.pinLabels.push_back(label);
      }
    } else if (item.kind > 9) {
      // Any kind above 9 other than the pin kind lands here, so the pin test must come first. The
      // fixed word goes into the key; the item's own bytes do not.
      key = FormatChecksum(key, "DES");
      AddDesignatorPlace(definition.get(), item, designator);
    } else {
      char text[256] = {};
      // m is one byte, so at most 255 characters are copied and the zero-filled buffer keeps its
      // terminator.
      std::memcpy(text, context->buffer.data() + item.data, item.m);
      key = FormatChecksum(key, "%s", text);
      const std::uint32_t size = item.attributes & 7u, turns = (item.attributes >> 3) & 3u;
      const bool mirror = (item.attributes & 0x20) != 0;
      std::int32_t x = Centred(X(item.x)), y = Centred(Y(item.y));
      if (item.kind == 0 || item.kind == 9) {
        if (text[0]) AdjustTextOrigin(&x, &y, static_cast<unsigned char>(text[0]), size, turns, mirror);
        Tower* stored = MakeGhostText(definition.get(), x, y, Pl2TextHeight(size), item.kind == 0 ? 0 : 33, text, turns,
                                      mirror, kLeftJustified, 0);
        ReleaseTower(&stored);
      } else {
        // Kinds 1 to 8 are copper texts. They wait in the context with this definition as owner,
        // on layer kind - 1, and their origin is passed on unadjusted.
        context->copperTexts.push_back(Pl2DiscretePad{
            MakeImportText(x, y, Pl2TextHeight(size), item.kind - 1u, text, turns, mirror, kLeftJustified), owner});
      }
    }
  }
  designator.reset();

  // Step 7: pads.
  std::uint32_t through = 0, surface = 0;
  bool surfaceTop = false, surfaceBottom = false;
  for (std::size_t i = 0; i < body.pads.size(); ++i) {
    const BodyPad& p = body.pads[i];
    key = FormatChecksum(key, "%d %d %d %d %d %d", p.x, p.y, p.layer, p.attributes, p.size1, p.size2);
    const std::uint32_t code = p.attributes & 0x0Fu;
    // Shape codes 1, 3, 5 and 7 have a hole and count as through pads; any other code counts as a
    // surface pad.
    const bool holed = code == 1 || code == 3 || code == 5 || code == 7;
    std::uint32_t layer = p.layer & 7u;
    std::uint8_t flags = (p.attributes & kAttrSurfaceMount) ? 5 : 4;
    if (holed) {
      ++through;
    } else {
      ++surface;
      surfaceTop = surfaceTop || layer == 0;
      surfaceBottom = surfaceBottom || layer == 7;
    }
    const std::int32_t x = X(p.x), y = Y(p.y);
    const std::int32_t r = Pl2HalfSize(p.size1), h = Pl2HalfSize(p.size2);
    const auto v1 = static_cast<std::uint32_t>(x), v2 = static_cast<std::uint32_t>(y);
    const auto index = static_cast<std::uint32_t>(i);
    if (!holed && !(p.attributes & kAttrSurfaceMount)) {
      // A surface pad not marked as such stands on every layer: copies on
      // each, and the pad itself as a top pad.
      for (std::uint32_t code8 = 0; code8 < 8; ++code8)
        ExpandDiscretePad(context, owner, code, Centred(x), Centred(y), r, code8, 4, v1, v2, index);
      flags = 5;
      layer = 0;
      surfaceTop = true;
    }
    // A flattened pad stays out of the copper array, so it takes no part in the grouping. With
    // flags 5 it is expanded as a discrete pad instead; with flags 4 only its record in the entry
    // is made.
    if (flags == 5 && (p.attributes & kAttrFlatten))
      ExpandDiscretePad(context, owner, code, Centred(x), Centred(y), r, layer, 0x20, v1, v2, index);
    if (!(p.attributes & kAttrFlatten))
      ExpandPadShape(copper, code, Centred(x), Centred(y), r, h, layer, flags, v1, v2, index);
    Pl2SymbolPad pad;
    pad.x = x;
    pad.y = y;
    pad.layer = static_cast<std::uint8_t>(layer);
    pad.flags = flags;
    pad.attributes = p.attributes;
    pad.halfSize1 = r;
    pad.halfSize2 = h;
    context->generatedSymbols[entryIndex].pads.push_back(pad);
  }

  // Step 8: the choice.
  std::uint32_t choice = kChoiceNoPads;
  // Only a mix of both kinds needs an answer. The proposal follows the majority, with ties going
  // to through: 8 through and 4 surface pads propose 2, while 2 through and 6 surface propose 9.
  if (through && surface)
    choice = AskOrRecall(context, definition.get(), copper, key, surface <= through ? 2u : 9u);
  else if (through)
    choice = kChoiceThroughHoleSplit;
  else if (surface)
    choice = kChoiceSurfaceMountSplit;

  // Step 9: the copper becomes pads.
  GroupSymbolCopper(context, n, copper);
  // Runs between the other two steps on purpose: the pad ids have been given out by now, and the
  // primitives have not yet been made into stacks.
  MoveUnreferencedPads(context, owner, copper, choice);
  GeneratePadStacks(context, n, definition.get(), copper);

  // Steps 10-13: masks, box, names, options.
  std::uint32_t errorMask = surfaceTop && surfaceBottom ? kErrorMaskBothSides : kErrorMask;
  if (through && surface) errorMask &= ~kMixedPadsClear;
  AddPlacedRecord(definition.get(), Type_CompletionMaskB, errorMask);
  AddPlacedRecord(definition.get(), Type_CompletionMaskA, kWarningMask);
  if (!boxed) box = {kPl2SymbolCentre, kPl2SymbolCentre, kPl2SymbolCentre, kPl2SymbolCentre};
  AddPlacedRecord(definition.get(), Type_BoundingBox, box);
  Tower* stamp = AddTimeStampRecord(definition.get());
  ReleaseTower(&stamp);
  char name[kPl2SymbolNameSize + 1];
  std::memcpy(name, body.name, sizeof name);
  TrimName(name);
  AddPlacedText(definition.get(), Type_FileName, name);
  AddPlacedText(definition.get(), Type_LibraryName, context->fileName.empty() ? "" : context->fileName.data());
  // Must come after GeneratePadStacks, whose result decides the value: 0 when the definition holds
  // a pad stack, 1 when it holds none.
  const std::uint32_t options = HasChild(definition.get(), Type_PadStackDefinition) ? 0u : 1u;
  AddPlacedRecord(definition.get(), Type_SymbolOptions, options);
  return definition.release();
}

void GroupSymbolCopper(Pl2ImportContext* context, std::uint32_t n, ImportPrimitiveArray& primitives) {
  for (ImportPrimitive& p : primitives) p.visited = 0;
  for (std::uint32_t i = 0; i < primitives.size(); ++i) {
    if (primitives[i].visited) continue;
    // The counter is not reset here, so ids keep rising from one symbol to the next and clusters
    // of different symbols do not share one.
    primitives[i].padId = ImportPadCounter++;
    primitives[i].visited = 1;
    FloodPadId(primitives, i);
  }
  // The first pass left its marks on the copper; they are cleared so the floods from the pins can
  // cross it again.
  for (ImportPrimitive& p : primitives) p.visited = 0;

  const GeneratedSymbolEntry* entry = nullptr;
  // Looked up by the definition's number, since a malformed definition adds no entry and list
  // positions can fall behind. With no match the copper is still grouped and sorted but gets no
  // pin names.
  for (const GeneratedSymbolEntry& e : context->generatedSymbols)
    if (e.index == n) entry = &e;
  if (entry) {
    for (std::size_t k = 0; k < entry->pins.size(); ++k) {
      const Pl2SymbolPin& pin = entry->pins[k];
      ImportPrimitive point =
          MakeImportCircle(Centred(pin.x), Centred(pin.y), 0, 0, static_cast<std::uint32_t>(pin.x),
                           static_cast<std::uint32_t>(pin.y), 0, static_cast<std::uint32_t>(pin.number));
      point.padId = ImportPadCounter++;
      point.nameIndex = static_cast<std::int32_t>(k);
      point.visited = 1;
      AppendImportPrimitive(primitives, point);
      FloodPadIdAndName(primitives, static_cast<std::uint32_t>(primitives.size() - 1), static_cast<std::int32_t>(k));
    }
  }
  // A stable sort keeps primitives that compare equal in the order they were added. Indexes into
  // the array taken before this line no longer hold.
  std::stable_sort(primitives.begin(), primitives.end(), ImportByPadCopperThenValues);
}
