/*
 * Builds the child records of a placed symbol: plain records and texts, shown copies of
 * designators and attributes, attribute groups filled from an imported symbol, and new imported
 * symbols. The larger functions write through the small record and text helpers, which release the
 * Tower they get from the insertion and leave the record under its parent. Boxes flow upwards: a
 * shown copy is measured once its placement and info are stored, its box is returned, and the
 * attribute walk unites it into a running box that the caller owns.
 */
#include "edit/placed_symbol_parts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/text_layout.h"
#include "edit/status_seams.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/symbol_seams.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "store/tower.h"

namespace {

// Only these two exact patterns count as empty. A box such as {-5, -5, 0, 0} also ends at the
// origin but is a real extent.
bool IsEmptyBox(const pl3::Box& b) {
  return b.xmax == 0 && b.ymax == 0 && ((b.xmin == 0 && b.ymin == 0) || (b.xmin == -1 && b.ymin == -1));
}

}  // namespace

void AddPlacedRecord(const Tower* parent, std::uint16_t code, const void* payload, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, payload);
  ReleaseTower(&t);
}

void AddPlacedText(const Tower* parent, std::uint16_t code, const std::string& text) {
  // The size counts the terminating NUL, so "R1" is stored as 3 bytes.
  AddPlacedRecord(parent, code, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

std::string PlacedChildText(const Tower* parent, std::uint16_t code) {
  Tower* child = NewestChildTower(parent, code);
  const Entity* e = TowerEntity(child);
  std::string text;
  // The length is bounded by the payload size, so a stored text without a NUL is not read past its
  // end.
  if (e)
    text.assign(reinterpret_cast<const char*>(EntityPayload(e)),
                strnlen(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize));
  ReleaseTower(&child);
  return text;
}

void GrowPlacedBox(pl3::Box& a, const pl3::Box& b) {
  if (IsEmptyBox(b)) return;
  // An empty box must be replaced, not united: {0, 0, 0, 0} with {100, 100, 200, 200} would
  // otherwise give {0, 0, 200, 200} and drag the origin in.
  if (IsEmptyBox(a)) {
    a = b;
    return;
  }
  a.xmin = std::min(a.xmin, b.xmin);
  a.ymin = std::min(a.ymin, b.ymin);
  a.xmax = std::max(a.xmax, b.xmax);
  a.ymax = std::max(a.ymax, b.ymax);
}

pl3::Box AddShownCopyRecords(const Tower* group, std::uint16_t copyCode, std::uint16_t infoCode,
                             const pl3::Transform* transform, const DesignatorInfo* info) {
  Tower* copy = InsertEmptyEntity(group, copyCode);
  if (!copy) return pl3::Box{};
  if (transform) AddPlacedRecord(copy, Type_Transform, *transform);
  // Transform and info go in before the measuring, which is handed only the copy and an identity
  // transform.
  if (info) AddPlacedRecord(copy, infoCode, *info);
  pl3::Box box{};
  std::uint32_t extent[2] = {};
  pl3::Box* measured = copyCode == Type_DesignatorData ? GetDesignatorBox(copy, &pl3::kIdentityTransform, extent)
                                                       : GetDesignatorTextBox(copy, &pl3::kIdentityTransform, extent);
  if (measured) box = *measured;
  std::free(measured);
  AddPlacedRecord(copy, Type_BoundingBox, box);
  const std::int32_t offset[2] = {0, 0};
  AddPlacedRecord(copy, Type_Offset, offset);
  ReleaseTower(&copy);
  return box;
}

std::uint32_t ResolveTextFont(DesignatorInfo* info) {
  if (!info) return 0;
  if (HasFontRecord(info->font)) return kTextFontFound;
  info->font = kFallbackFont;
  return kTextFontDefault;
}

pl3::Box AddShownCopy(const Tower* group, const Tower* source, std::uint16_t copyCode, std::uint16_t infoCode) {
  pl3::Transform transform;
  DesignatorInfo info;
  // A record shorter than its struct counts as absent, so the copying below stays within the
  // payload. The locals stay unset in that case, and a null is passed on in their place.
  const std::uint8_t* t = ChildPayloadOfAtLeast(source, Type_Transform, sizeof transform);
  const std::uint8_t* i = ChildPayloadOfAtLeast(source, infoCode, sizeof info);
  if (t) std::memcpy(&transform, t, sizeof transform);
  if (i) {
    std::memcpy(&info, i, sizeof info);
    // The font is replaced in the local struct only; the source keeps its own number.
    ResolveTextFont(&info);
  }
  return AddShownCopyRecords(group, copyCode, infoCode, t ? &transform : nullptr, i ? &info : nullptr);
}

void AddImportedAttributeGroups(const Tower* instance, const Tower* source, const Tower* imported,
                                pl3::Box& running) {
  Tower* groups = GetChildTower(source, kTypeAttributeGroup);
  while (groups && FindNextEntity(groups)) {
    const std::string name = PlacedChildText(groups, kTypeAttributeName);
    const char* value = name.empty() ? nullptr : GetImportedSymbolValue(imported, name.c_str());
    // A name without a value gets no group, but an empty value that is not null still does.
    if (!value) continue;
    Tower* group = InsertEmptyEntity(instance, kTypeAttributeGroup);
    AddPlacedText(group, kTypeAttributeName, name);
    AddPlacedText(group, kTypeAttributeValue, value);
    Tower* displays = GetChildTower(groups, kTypeAttributeLocatorGroup);
    while (displays && FindNextEntity(displays))
      GrowPlacedBox(running, AddShownCopy(group, displays, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo));
    ReleaseTower(&displays);
    // The box stored is the running one, so it also covers what the caller passed in and the
    // groups before it. Starting from {0, 0, 10, 10}, a copy of {20, 0, 30, 10} stores {0, 0, 30,
    // 10}, and the next group grows from there.
    AddPlacedRecord(group, Type_BoundingBox, running);
    ReleaseTower(&group);
  }
  ReleaseTower(&groups);
}

Tower* AddImportedSymbolRecord(const Tower* design, const char* designator, const Tower* definition) {
  if (!design || !designator) return nullptr;
  Tower* group = NewestChildTower(design, Type_NetHierGroup);
  if (!group) group = InsertEmptyEntity(design, Type_NetHierGroup);
  Tower* imported = group ? InsertEmptyEntity(group, Type_ImportedSymbol) : nullptr;
  ReleaseTower(&group);
  if (!imported) return nullptr;
  AddPlacedText(imported, Type_ImportedDesignator, designator);
  // Undo takes the component back with the symbol that brought it.
  if (ActiveWindowData) RecordUndoInsert(NodeRefOf(TowerEntity(imported)), ActiveWindowData->UndoStep);
  // The link's payload is the definition's node reference; the two names become children of the
  // link, not of the imported symbol.
  const std::uint32_t reference = NodeRefOf(TowerEntity(definition));
  Tower* link = InsertEntity(imported, sizeof reference, kTypeImportedDefinitionLink, &reference);
  const std::string file = PlacedChildText(definition, Type_FileName);
  const std::string library = PlacedChildText(definition, Type_LibraryName);
  AddPlacedText(link, Type_FileName, file.empty() ? "Unknown" : file);
  AddPlacedText(link, Type_LibraryName, library.empty() ? "Unknown" : library);
  ReleaseTower(&link);
  return imported;
}
