/*
 * Turns the editing engine's live state into the small structs and texts the status bar prints.
 * RegisterEngineStatusSources stores these functions in StatusSources, and the status bar reaches
 * them through those slots. The int readers that fill a struct answer 1 with the struct filled or
 * 0 when there is nothing to tell. Selection records are resolved to their working copy or
 * original first, while pending items come from the active window or the block handed in.
 * Designator texts may point into static strings that the next call overwrites, so a caller that
 * keeps one must copy it.
 */
#include "edit/status_sources.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit/edit_modes.h"
#include "edit/measure_tool.h"
#include "edit/payload_sizes.h"
#include "edit/status_bar.h"
#include "edit/symbol_by_name.h"
#include "edit/symbol_insertion.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/group_texts.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// Designator Info (233, 310) flags: the size is the font list's entry, and
// the explicit size was brought in with the item (a loaded definition's or
// an imported design's) and is kept whatever the list holds.
constexpr std::uint16_t kInfoSizeIndexed = 0x1;
constexpr std::uint16_t kInfoImportedSize = 0x2;
// The same bit in a pad label's own flags: when set, the label's sizeIndex names the size; when
// clear, ReadPendingTextSize reports a user-defined size.
constexpr std::uint16_t kPadLabelSizeIndexed = 0x1;

// The types whose size is an entry of one of the window's size lists.
bool HasSizeList(std::uint16_t type) {
  // A type outside this list keeps sized, importedSize and sizeIndex as ReadSelectionItem cleared
  // them, so its size flags are not looked at.
  switch (type) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 10: case 19: case 20: case 28: case 29: case 34: case 35:
    case 37: case 46: case 47:
      return true;
    default:
      return false;
  }
}

// The item a record stands for: its working copy, else its original.
const Tower* RecordItem(const SelectionInfo* record) {
  // The result is borrowed from the record and must not be released by the caller. A working copy
  // counts when its Tower stands on an entity; otherwise the original is used.
  if (!record) return nullptr;
  return TowerEntity(record->workingCopy) ? record->workingCopy : record->original;
}

// Without an active window the answer is -1, the same value ReadSelectionItem starts from for an
// item with no layer.
std::int32_t SideLayer(bool otherSide) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return -1;
  return otherSide ? w->BottomLayer : w->TopLayer;
}

// A missing or too short info record counts as the top side.
bool SymbolOnOtherSide(const Tower* instance) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  return info && (reinterpret_cast<const SymbolInstanceInfo*>(info)->flags & kSymbolInstanceOtherSide);
}

// The flags byte is the last one needed, so the least length asked for is its offset plus one.
// Without the link record the symbol counts as not mirrored.
bool Pl2SymbolMirrored(const Tower* symbol) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, kTypeTextGroupLink, kTextGroupLinkFlagsOffset + 1);
  return link && (link[kTextGroupLinkFlagsOffset] & kTextGroupMirrored);
}

// As for placed symbols, a pad without a full info record counts as lying on the top side.
bool PadOnOtherSide(const Tower* pad) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(pad, Type_PadStackInfo, sizeof(PadStackInfoRecord));
  return info && (reinterpret_cast<const PadStackInfoRecord*>(info)->flags & kPadStackOtherSide);
}

// A graphic item: its layer byte, its size and, for a locator, its kind.
int ReadGraphicItem(const Entity* e, StatusItem* item) {
  // A payload shorter than the shared head still returns 1: the item is counted by its type, with
  // layer -1 and no size.
  const std::uint8_t* payload = PayloadOfAtLeast(const_cast<Entity*>(e), sizeof(GraphicHead));
  if (!payload) return 1;
  const auto& head = *reinterpret_cast<const GraphicHead*>(payload);
  item->layer = head.layer;
  if (e->typeCode == Type_Hole) {
    // The length is checked again for the whole hole record, since the first check covered just
    // the shared head. A hole flagged as a via then changes its reported type.
    const auto* hole = reinterpret_cast<const HolePayload*>(PayloadOfAtLeast(const_cast<Entity*>(e), sizeof(HolePayload)));
    if (hole && (hole->hole.flags & kHoleIsVia)) item->type = Type_Via;
  }
  if (HasSizeList(e->typeCode)) {
    // By-index set and custom clear gives sized 1, importedSize 0. Both set gives 1 and 1, so the
    // size is in the table but still counts as imported. By-index clear gives 0 and 1.
    item->sized = (head.sizeFlags & kSizeByIndex) ? 1 : 0;
    item->importedSize = (!item->sized || (head.sizeFlags & kSizeCustom)) ? 1 : 0;
    item->sizeIndex = head.sizeIndex;
  }
  // Comes after the size list step, so that the importedSize written here is the one that stays.
  if (e->typeCode == Type_AttributeLocator) {
    if (const auto* l = reinterpret_cast<const LocatorPayload*>(PayloadOfAtLeast(const_cast<Entity*>(e), sizeof(LocatorPayload)))) {
      item->locatorKind = static_cast<std::uint8_t>(l->kind);
      item->fontSize = l->textSize;
      // A locator's own size is its text's: a point size, never imported.
      item->importedSize = 0;
    }
  }
  return 1;
}

// The text size of a designator or attribute text by its info (233, 310).
// A size given in points that the font list holds is that entry's size, and
// is named as the list names it; only a size the list does not hold is
// "Custom Size".
int InfoTextSize(const Tower* copy, std::uint16_t infoCode, StatusTextSizeKind imported, StatusTextSize* out) {
  // Returns 0 with the output untouched when the text has no full info record. Otherwise the
  // output is cleared and its kind set, along with the points or the index where that kind carries
  // one.
  const std::uint8_t* p = ChildPayloadOfAtLeast(copy, infoCode, sizeof(DesignatorInfo));
  if (!p) return 0;
  DesignatorInfo info;
  std::memcpy(&info, p, sizeof info);
  *out = {};
  // Tested before the index bit, so flags 0x3 report the imported size in points and not the font
  // list's entry.
  if (info.flags & kInfoImportedSize) {
    out->kind = imported;
    out->points = info.explicitSize;
  } else if (!(info.flags & kInfoSizeIndexed)) {
    // A negative entry means the list does not hold the size. If 8 points is entry 3 of the list,
    // an explicit size of 8 becomes Table with sizeIndex 3.
    const std::int32_t entry = FontEntryOfPoints(info.explicitSize);
    out->kind = entry < 0 ? StatusTextSizeKind::Custom : StatusTextSizeKind::Table;
    if (entry >= 0) out->sizeIndex = static_cast<std::uint32_t>(entry);
  } else {
    out->kind = StatusTextSizeKind::Table;
    out->sizeIndex = info.sizeIndex;
  }
  return 1;
}

// The designator a definition being placed will receive: the one the
// placing was begun with (the netlist's component, Place From Schematic),
// else the one the designator question will offer.
const char* DesignatorToReceive(const Tower* definition) {
  // Static so that the returned pointer outlives the call; the next call replaces its text.
  static std::string offered;
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return nullptr;
  const Entity* prepared = TowerEntity(w->TemporaryEntity);
  // These are the same two type codes that TakePreparedDesignator accepts when the symbol is
  // inserted. Keep both tests in step, or the bar would announce another designator than the
  // symbol gets.
  if (prepared && (prepared->typeCode == Type_DesignatorString || prepared->typeCode == kTypePendingDesignator)) {
    const auto* text = reinterpret_cast<const char*>(EntityPayload(prepared));
    // The length is bounded by the payload size, so a text that fills its payload without a NUL is
    // not read past its end.
    offered.assign(text, strnlen(text, prepared->payloadSize));
    return offered.c_str();
  }
  // The child Tower has to be stepped onto its first entity before the text can be read. A
  // definition without a designator, or with an empty one, falls back to the default prefix.
  Tower* own = GetChildTower(definition, Type_Designator);
  const char* ownText = own && FindNextEntity(own) ? GetDesignatorText(own) : nullptr;
  char* next = FindNextDesignatorString(ownText && *ownText ? ownText : kDefaultDesignatorPrefix, w->design);
  ReleaseTower(&own);
  offered = next ? next : "";
  // The text found is a heap text owned here; it has been copied into the static string by now.
  std::free(next);
  return offered.c_str();
}

}  // namespace

// The entity's type code goes in first and is then replaced where the status bar has a code of its
// own. Returns 0 just when the record leads to no entity or there is no output; an unknown kind
// still counts, with layer -1.
int ReadSelectionItem(const SelectionInfo* record, StatusItem* item) {
  const Tower* t = RecordItem(record);
  const Entity* e = TowerEntity(t);
  if (!e || !item) return 0;
  *item = {};
  item->layer = -1;
  item->type = e->typeCode;
  // Reading the record is allowed here, because a null record gave no entity above.
  item->primary = (record->flags & kSelectionPrimary) ? 1 : 0;
  item->tower = t;
  switch (e->typeCode) {
    case Type_SymbolInstance:
      item->layer = SideLayer(SymbolOnOtherSide(t));
      return 1;
    case Type_Pl2Symbol:
      item->type = kStatusPl2Symbol;
      item->layer = SideLayer(Pl2SymbolMirrored(t));
      return 1;
    case Type_PadStackInstanceHier:
      item->layer = SideLayer(PadOnOtherSide(t));
      return 1;
    case kTypeSchematicSymbol:
      item->type = kStatusSchematicSymbol;
      return 1;
    case Type_SymbolPin:
      item->type = kStatusPin;
      return 1;
    default:
      break;
  }
  // Codes below Type_NotUsed not handled in the switch are read as graphic items, whose payload
  // starts with the shared head. Higher codes are reported by type alone.
  if (e->typeCode < Type_NotUsed) return ReadGraphicItem(e, item);
  return 1;
}

// Another kind of item leaves the struct cleared and returns 0.
int ReadStatusSymbol(const Tower* symbol, StatusSymbol* out) {
  const Entity* e = TowerEntity(symbol);
  if (!e || !out) return 0;
  *out = {};
  if (e->typeCode == Type_SymbolInstance) {
    out->mechanical = GetInstanceDefinitionFlag(symbol) ? 1 : 0;
    out->mirrored = SymbolOnOtherSide(symbol) ? 1 : 0;
    out->designator = GetInstanceDesignatorText(symbol);
    return 1;
  }
  if (e->typeCode == Type_SymbolDefinition) {
    const CurrentWindowData* w = ActiveWindowData;
    out->mechanical = (GetSymbolOptions(symbol) & 0x1) ? 1 : 0;
    // A definition in hand has no side yet. The window flag read here is the one InsertSymbol
    // writes into the new instance's info.
    out->mirrored = w && (w->ViewFlags & kViewDrawOtherSide) ? 1 : 0;
    // A mechanical symbol gets no designator when placed, so none is offered.
    if (!out->mechanical) out->designator = DesignatorToReceive(symbol);
    return 1;
  }
  return 0;
}

// The designator field is never null after a return of 1: a symbol without a text record gives an
// empty string.
int ReadStatusPl2Symbol(const Tower* symbol, StatusSymbol* out) {
  const Entity* e = TowerEntity(symbol);
  if (!out || !e || e->typeCode != Type_Pl2Symbol) return 0;
  *out = {};
  out->mirrored = Pl2SymbolMirrored(symbol) ? 1 : 0;
  // The name is the text of its first text record (its designator).
  static std::string name;
  name.clear();
  Tower* texts = GetChildTower(symbol, Type_Text);
  constexpr std::uint32_t kTextAt = offsetof(TextPayload, text);
  if (Entity* text = texts ? FindNextEntity(texts) : nullptr) {
    // Asking for one byte past the text's offset keeps the subtraction below from wrapping; a
    // payload of exactly that size lets strnlen look at one byte.
    if (const std::uint8_t* p = PayloadOfAtLeast(text, kTextAt + 1)) {
      const auto* chars = reinterpret_cast<const char*>(p + kTextAt);
      name.assign(chars, strnlen(chars, text->payloadSize - kTextAt));
    }
  }
  ReleaseTower(&texts);
  out->designator = name.c_str();
  return 1;
}

const char* ReadShapeName(const Tower* selection) { return GetNewestChildText(selection, Type_FileName); }

// The text in hand is found by the edit mode. Designators and attribute texts hang in
// TemporaryEntity and differ in their info record's type, while pad names live in PadLabelInHand.
int ReadPendingTextSize(const CurrentWindowData& block, StatusTextSize* out) {
  if (!out) return 0;
  switch (block.EditMode) {
    case Mode_PlaceDesignator:
      return InfoTextSize(block.TemporaryEntity, Type_DesignatorInfo, StatusTextSizeKind::ImportedDesignator, out);
    case Mode_PlaceAttributeLocator:
      return InfoTextSize(block.TemporaryEntity, kTypeAttributeLocatorInfo, StatusTextSizeKind::ImportedText, out);
    case 32:
    case Mode_MovePadName: {
      const PadLabelHead* label = block.PadLabelInHand;
      // AcceptPadName sets this pointer to null once the label is stored, and from then on no size
      // is reported.
      if (!label) return 0;
      *out = {};
      out->kind = (label->flags & kPadLabelSizeIndexed) ? StatusTextSizeKind::Table : StatusTextSizeKind::UserDefined;
      out->sizeIndex = label->sizeIndex;
      return 1;
    }
    default:
      return 0;
  }
}

// Follows the same rule as importedSize in ReadGraphicItem. The pending record must be one whose
// payload begins with the shared graphic head, since its type is not tested here.
int PendingRecordImportedSize(const CurrentWindowData& block) {
  const EntityRecord* pending = block.PendingRecord;
  if (!pending) return 0;
  const auto& head = *reinterpret_cast<const GraphicHead*>(pending->payload);
  return (!(head.sizeFlags & kSizeByIndex) || (head.sizeFlags & kSizeCustom)) ? 1 : 0;
}

// 0 stands both for another kind of item and for a locator whose payload is too short.
int ReadGrabbedLocatorKind(const SelectionInfo* record) {
  const Entity* e = TowerEntity(RecordItem(record));
  if (!e || e->typeCode != Type_AttributeLocator) return 0;
  const auto* l = reinterpret_cast<const LocatorPayload*>(PayloadOfAtLeast(const_cast<Entity*>(e), sizeof(LocatorPayload)));
  return l ? l->kind : 0;
}

// On 0 the output is left untouched, so the caller must test the result before using the fields.
int ReadStatusMeasurement(StatusMeasurement* out) {
  const CurrentWindowData* w = ActiveWindowData;
  const MeasuringPayload* m = w && out ? MeasuringOf(w->PendingRecord) : nullptr;
  if (!m) return 0;
  out->dx = m->dx;
  out->dy = m->dy;
  out->distance = static_cast<std::int32_t>(m->distance);
  out->angle = m->angle;
  return 1;
}

int ReadArcToolRadius(std::int32_t* radius) {
  const CurrentWindowData* w = ActiveWindowData;
  const EntityRecord* pending = w ? w->PendingRecord : nullptr;
  // The type test has to come before the payload is read as an arc; on 0 the radius keeps its old
  // value.
  if (!radius || !pending || pending->header.recordType != Type_Arc) return 0;
  *radius = reinterpret_cast<const ArcPayload*>(pending->payload)->radius;
  return 1;
}

// Writes nine slots and leaves the others of StatusSources alone, so the order against other
// registrations matters only where they set the same slots.
void RegisterEngineStatusSources() {
  StatusSources.readSelection = &ReadSelectionItem;
  StatusSources.readSymbol = &ReadStatusSymbol;
  StatusSources.readPl2Symbol = &ReadStatusPl2Symbol;
  StatusSources.shapeName = &ReadShapeName;
  StatusSources.readPendingTextSize = &ReadPendingTextSize;
  StatusSources.pendingImportedSize = &PendingRecordImportedSize;
  StatusSources.grabbedLocatorKind = &ReadGrabbedLocatorKind;
  StatusSources.readMeasurement = &ReadStatusMeasurement;
  StatusSources.readArcRadius = &ReadArcToolRadius;
}
