// The steps of the library items and placed symbols, and the shorthands the
// step lists share.
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "draw/display_list.h"
#include "edit/window_data.h"
#include "legacy/layout_upgrade.h"
#include "legacy/upgrade_records.h"
#include "legacy/upgrade_steps.h"
#include "objects/designators.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/item_helpers.h"
#include "objects/item_layers.h"
#include "objects/layer_table.h"
#include "objects/old_size_records.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/size_files.h"
#include "objects/size_text.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "app/core_utilities.h"
#include "edit/saved_state.h"
#include "platform/text_case.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kUserAttributeKind = 14;
constexpr std::uint16_t kTypeSymbolAttributeGroup = 306;
constexpr std::uint16_t kTypeSymbolAttributeCopy = 309;
// The two old sizes are also the offsets of the word that the widening steps append: an info of
// 272 bytes becomes 276, one of 16 becomes 20.
constexpr std::uint32_t kOldPadInstanceInfoSize = 272;
constexpr std::uint32_t kOldDesignatorInfoSize = 16;
constexpr std::uint32_t kPadStackWarningBits = 0x03000000;

// True when c may go on a file name's extension (a letter or a digit).
bool ExtendsName(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Replaces the extension old by new (same length, any case) wherever it ends
// a name: at the end of the text or before a character that is no letter or
// digit ("a.lib", "a.lib\\part"); ".lib" inside "my.library" stays.
void ReplaceExtension(char* text, const char* oldText, const char* newText) {
  const std::size_t n = std::strlen(oldText);
  // The text is overwritten in place and its record can't grow, so a replacement of another length
  // is refused.
  if (std::strlen(newText) != n) return;
  // The search goes on behind each match, replaced or not. Reading at[n] is within bounds, since
  // it is at worst the terminator that follows the match.
  for (char* at = text; (at = FindSubstring(at, oldText)) != nullptr; at += n)
    if (!ExtendsName(at[n])) std::memcpy(at, newText, n);
}

// ReplaceExtension in a text that ends within the record; a text without its
// terminator is left alone.
void ReplaceInRecordText(const Tower* record, const char* oldText, const char* newText) {
  if (char* text = PayloadText(record)) ReplaceExtension(text, oldText, newText);
}

void AddLastWordToLocators(const Tower* item) {
  SetChildWords(item, Type_AttributeLocator, kLocatorLastWordOffset, 3);
}

// The step 1 of the Symbol Instance: each Pad-Stack Instance Info without
// its pad reference grows by the reference to the definition's pad.
void WidenPadInstanceInfos(const Tower* instance) {
  std::vector<OwnedTower> infos = OwnedChildTowers(instance, Type_PadStackInstanceInfo);
  if (infos.empty()) return;
  // An instance outside a PCB has no design to search; its infos are still widened, with the
  // reference 0.
  Tower* design = GetEnclosingTower(instance, Type_PCB);
  std::vector<std::vector<std::uint8_t>> payloads;
  bool changed = false;
  for (const OwnedTower& info : infos) {
    std::vector<std::uint8_t> payload = PayloadCopy(info.get());
    // Infos that already carry the reference and those shorter than the old size pass through
    // unchanged.
    if (payload.size() >= kOldPadInstanceInfoSize && !(payload[0] & kPadInstanceReferenceSet)) {
      Tower* pad = design ? FindDefinitionPadStackInstance(info.get(), design) : nullptr;
      const std::uint32_t reference = pad ? NodeRefOf(TowerEntity(pad)) : 0;
      ReleaseTower(&pad);
      // The size becomes exactly 276 bytes, with the reference in bytes 272 to 275.
      payload.resize(kOldPadInstanceInfoSize + 4);
      std::memcpy(payload.data() + kOldPadInstanceInfoSize, &reference, 4);
      // The flag tells later readers that the reference is there, and keeps a second run from
      // widening the info again.
      payload[0] |= kPadInstanceReferenceSet;
      changed = true;
    }
    // Unchanged payloads are collected too, in the order of the walk, so that the list given to
    // ReplaceChildRecords stands for the whole set of infos.
    payloads.push_back(std::move(payload));
  }
  ReleaseTower(&design);
  if (changed) ReplaceChildRecords(instance, Type_PadStackInstanceInfo, payloads);
}

// Writes into the records where they are; one with an empty payload has no first byte and is
// skipped.
void SetFirstByteOfChildren(const Tower* item, std::uint16_t code, std::uint8_t value) {
  for (const OwnedTower& child : OwnedChildTowers(item, code))
    if (Entity* e = TowerEntity(child.get()); e->payloadSize >= 1) EntityPayload(e)[0] = value;
}

// Clears one flag bit on the four solder resist and paste mask layers and leaves their other flags
// alone.
void ClearSelectableBits(LayerTable& table) {
  for (std::uint8_t layer : {Layer_TopSolderResist, Layer_BottomSolderResist, Layer_TopPasteMask,
                             Layer_BottomPasteMask})
    table.layers[layer].flags &= ~kLayerSelectable;
}

// InitialiseLayerPairs runs last here, as in SetGlueMaskLayers, after the layer entries have been
// changed.
void PairMechanicalLayers(LayerTable& table) {
  SetMechanicalLayerPairs(table);
  InitialiseLayerPairs(table);
}

// The editor kind whose built-in sizes an item of the type starts from.
std::uint32_t ItemEditorKind(std::uint16_t type) {
  // Schematic symbols have no case of their own and take the default, as does any type not listed.
  switch (type) {
    case Type_PCB: return kEditorPcb;
    case Type_ShapeDefinition: return kEditorShape;
    case Type_SymbolDefinition: return kEditorPcbSymbol;
    case Type_PadStackDefinition: return kEditorPadStack;
    case Type_Schematic: return kEditorSchematic;
    default: return kEditorSchematicSymbol;
  }
}

// The old size records converted onto the window's sizes, or onto the
// built-in sizes of the item's kind when no window has any.
bool ConvertOldSizes(const Tower* item, const Tower* group, const SizeTable* window) {
  if (window) return ConvertOldSizeRecords(item, group, *window);
  const char* text = DefaultSizeText(ItemEditorKind(LastLevel(item).typeCode));
  // A missing text is passed on with length 0. When no table comes out of it, the function returns
  // false and converts nothing.
  const std::unique_ptr<SizeTable> builtIn = ParseSizeText(text, text ? std::strlen(text) : 0);
  return builtIn && ConvertOldSizeRecords(item, group, *builtIn);
}

}  // namespace

// ---- Shorthands ----------------------------------------------------------------------

void RenameLibraryReference(const Tower* item, const char* oldText, const char* newText) {
  // The names are edited inside their records, which works because ReplaceExtension accepts only
  // texts of equal length.
  for (const OwnedTower& name : OwnedChildTowers(item, Type_LibraryName)) ReplaceInRecordText(name.get(), oldText, newText);
}

void DropObsoleteRecords(const Tower* item) {
  DeleteChildEntities(item, Type_StoredJpegImage);
  DeleteChildEntities(item, Type_StoredPngImage);
}

// Gives the item's Dont Reload group a size table. Nothing happens when HasRecordType finds
// outsideCode for the item, and an outsideCode of 0 turns that test off. An item without such a
// group is left as it is, since none is created here.
void StoreItemSizeTable(const Tower* item, std::uint16_t outsideCode) {
  if (outsideCode && HasRecordType(item, outsideCode)) return;
  Tower* group = GetChildTower(item, Type_DontReloadGroup);
  if (group && FindNextEntity(group)) {
    LastLevel(group).flags = kLevelLast | kLevelPositioned;
    // The window's sizes go in only where the item keeps none of its own;
    // the font sizes of an earlier release take the place of the window's.
    const SizeTable* window = ActiveWindowData ? ActiveWindowData->sizeTable : nullptr;
    // The order of the tests matters, because ConvertOldSizes is called for its effect as well as
    // its result. An own size table ends the test before any conversion, and the window's table is
    // stored only after the conversion has returned false.
    if (!GetEntityData(group, Type_SizeTableRecord) && !ConvertOldSizes(item, group, window) && window)
      StoreSizeTable(group, *window);
  }
  ReleaseTower(&group);
}

// Turns the old window info of each group into a saved state of the given kind. Only the first
// info of a group is converted, but on success all of that group's infos are deleted.
void ConvertItemWindowInfo(const Tower* item, SavedStateKind kind) {
  for (const OwnedTower& group : OwnedChildTowers(item, Type_DontReloadGroup)) {
    std::vector<OwnedTower> infos = OwnedChildTowers(group.get(), Type_WindowInfo);
    if (infos.empty()) continue;
    // A copy is taken, so the bytes don't depend on the record while the group is being changed.
    const std::vector<std::uint8_t> block = PayloadCopy(infos.front().get());
    if (!ConvertSavedState(group.get(), block.data(), static_cast<std::uint32_t>(block.size()), kind)) {
      LogLayoutUpgrade("A window state of %u bytes is shorter than its %u: it stays as it was",
                       static_cast<unsigned>(block.size()), SavedStateBlockSize(kind));
      // Skips the delete below, so a block that couldn't be converted stays in the item.
      continue;
    }
    DeleteChildEntities(group.get(), Type_WindowInfo);
  }
}

// Changes library names in FOOTPRINT attributes, so a value of "parts.lib" becomes "parts.p3l".
// Attributes whose first word isn't kUserAttributeKind, or that are too short to hold it, are
// passed over.
void RenameFootprintAttributes(const Tower* item) {
  for (const OwnedTower& attribute : OwnedChildTowers(item, Type_Attribute)) {
    const std::uint8_t* head = PayloadOfAtLeast(TowerEntity(attribute.get()), 4);
    if (!head || ReadU32(head, 0) != kUserAttributeKind) continue;
    for (const OwnedTower& value : OwnedChildTowers(attribute.get(), Type_AttributeValue)) {
      const Entity* e = TowerEntity(value.get());
      const char* name = nullptr;
      const char* text = nullptr;
      // The name and text pointers lead into the payload itself, which is why the replacement
      // below changes the stored record.
      SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize, &name, &text);
      const char* end = reinterpret_cast<const char*>(EntityPayload(e)) + e->payloadSize;
      if (!name || !text || !pl3::EqualsNoCase(name, "FOOTPRINT")) continue;
      // ReplaceExtension reads up to a terminator, so one has to be found between the text and the
      // end of the payload first.
      if (text < end && std::memchr(text, 0, end - text)) ReplaceExtension(const_cast<char*>(text), ".lib", ".p3l");
    }
  }
}

void WidenDesignatorInfo(const Tower* item) {
  for (const OwnedTower& designator : OwnedChildTowers(item, Type_Designator))
    for (const OwnedTower& data : OwnedChildTowers(designator.get(), Type_DesignatorData)) {
      // The list starts anew for each Designator Data record, because the infos are replaced under
      // their own parent.
      std::vector<std::vector<std::uint8_t>> payloads;
      bool changed = false;
      for (const OwnedTower& info : OwnedChildTowers(data.get(), Type_DesignatorInfo)) {
        std::vector<std::uint8_t> payload = PayloadCopy(info.get());
        // An info of at least 16 bytes comes out with exactly 20 and the number 3 in bytes 16 to
        // 19. No flag records the change; it is the version number that keeps the step from
        // running again. Shorter infos are kept as they are.
        if (payload.size() >= kOldDesignatorInfoSize) {
          payload.resize(kOldDesignatorInfoSize + 4);
          const std::uint32_t three = 3;
          std::memcpy(payload.data() + kOldDesignatorInfoSize, &three, 4);
          changed = true;
        }
        payloads.push_back(std::move(payload));
      }
      if (changed) ReplaceChildRecords(data.get(), Type_DesignatorInfo, payloads);
    }
}

// Sets the last word of a DesignatorInfo to 3, here in the locator infos of the symbol's attribute
// copies. It is the value WidenDesignatorInfo appends, and both step lists that use the two run
// this one directly after it.
void MarkSymbolLocatorInfos(const Tower* item) {
  for (const OwnedTower& group : OwnedChildTowers(item, kTypeSymbolAttributeGroup))
    for (const OwnedTower& copy : OwnedChildTowers(group.get(), kTypeSymbolAttributeCopy))
      SetChildWords(copy.get(), kTypeAttributeLocatorInfo, sizeof(DesignatorInfo) - 4, 3);
}

// Runs change on each saved layer table below the item's Dont Reload groups. The records keep
// their size, so a change may alter entries but can't add room for more.
void ChangeSavedLayerTable(const Tower* item, void (*change)(LayerTable& table)) {
  for (const OwnedTower& group : OwnedChildTowers(item, Type_DontReloadGroup))
    for (const OwnedTower& state : OwnedChildTowers(group.get(), Type_SavedState))
      for (const OwnedTower& layers : OwnedChildTowers(state.get(), SavedLayers)) {
        Entity* e = TowerEntity(layers.get());
        // A payload smaller than the present LayerTable is skipped, as both copies below move the
        // full size. Bytes behind the table in a longer payload stay untouched.
        if (e->payloadSize < sizeof(LayerTable)) continue;
        LayerTable table;
        std::memcpy(&table, EntityPayload(e), sizeof table);
        change(table);
        std::memcpy(EntityPayload(e), &table, sizeof table);
      }
}

// Used for step 6 of the Symbol Definition. The pairs are initialised last, once both glue mask
// layers and the selectable flags are set.
void SetGlueMaskLayers(LayerTable& table) {
  SetGlueMaskLayer(table, Layer_TopGlueMask, "Top Glue Mask");
  SetGlueMaskLayer(table, Layer_BottomGlueMask, "Bottom Glue Mask");
  ClearSelectableBits(table);
  InitialiseLayerPairs(table);
}

// Puts 3 into the same word of both dimensioner types, angular ones included.
void MarkDimensioners(const Tower* item) {
  SetChildWords(item, Type_AngleDimensioner, kDimensionerWordOffset, 3);
  SetChildWords(item, Type_Dimensioner, kDimensionerWordOffset, 3);
}

// ---- Steps by kind -------------------------------------------------------------------

void SchematicSymbolStep(const Tower* item, std::uint32_t version) {
  // RunLayoutSteps passes each version from the stored one up to, but not including, the final
  // one, so a case number is the version being left. From version 5 to a final 8, cases 5, 6 and 7
  // would run in that order. A new step needs both a new case and a higher final version, or it is
  // never reached.
  switch (version) {
    // Version 1 has no case: an item without a Version record starts there, and only its number
    // moves on.
    case 2: NormaliseColourIndices(item); break;
    case 3: RemoveInvalidPolygons(item); break;
    case 4: RenameLibraryReference(item); break;
    case 5: StoreItemSizeTable(item, Type_Schematic); break;
    case 6: DropObsoleteRecords(item); break;
    case 7: AddLastWordToLocators(item); break;
    default: break;
  }
}

void PlacedSchematicSymbolStep(const Tower* item, std::uint32_t version) {
  if (version == 2) AddLastWordToLocators(item);
}

void PackageDefinitionStep(const Tower* item, std::uint32_t version) {
  switch (version) {
    // The footprint names are the package's counterpart of the library names that the other kinds
    // rename with RenameLibraryReference.
    case 1: RenameFootprintAttributes(item); break;
    case 2: DropObsoleteRecords(item); break;
    default: break;
  }
}

void SymbolInstanceStep(const Tower* item, std::uint32_t version) {
  switch (version) {
    case 1: WidenPadInstanceInfos(item); break;
    case 2: WidenDesignatorInfo(item); break;
    case 3: MarkSymbolLocatorInfos(item); break;
    default: break;
  }
}

void ShapeDefinitionStep(const Tower* item, std::uint32_t version) {
  switch (version) {
    case 1: ConvertItemWindowInfo(item, SavedStateKind::Shape); break;
    case 2: RemoveInvalidPolygons(item); break;
    case 3: RenameLibraryReference(item); break;
    // Type_PCB is the code tested for shapes, pad stacks and symbol definitions, where the
    // schematic symbol passes Type_Schematic.
    case 4: StoreItemSizeTable(item, Type_PCB); break;
    case 5: DropObsoleteRecords(item); break;
    default: break;
  }
}

void PadStackDefinitionStep(const Tower* item, std::uint32_t version) {
  switch (version) {
    case 1: ConvertItemWindowInfo(item, SavedStateKind::PadStack); break;
    case 2:
      // The two bits are ORed into the first word, so its other bits survive: 0x00000005 becomes
      // 0x03000005. A mask shorter than four bytes has no such word and is skipped.
      for (const OwnedTower& mask : OwnedChildTowers(item, Type_CompletionMaskA))
        if (std::uint8_t* word = PayloadOfAtLeast(TowerEntity(mask.get()), 4))
          WriteU32(word, 0, ReadU32(word, 0) | kPadStackWarningBits);
      break;
    case 3: RemoveInvalidPolygons(item); break;
    case 4: RenameLibraryReference(item); break;
    case 5: StoreItemSizeTable(item, Type_PCB); break;
    case 6: DropObsoleteRecords(item); break;
    default: break;
  }
}

void SymbolDefinitionStep(const Tower* item, std::uint32_t version) {
  // Versions 7 and 8 have no case and fall to the default. The loop still passes through them, so
  // the later numbers must not be moved down to close the gap.
  switch (version) {
    case 1: ConvertItemWindowInfo(item, SavedStateKind::SymbolDefinition); break;
    case 2: RemoveInvalidPolygons(item); break;
    case 3: RenameLibraryReference(item); break;
    case 4: StoreItemSizeTable(item, Type_PCB); break;
    case 5: DropObsoleteRecords(item); break;
    case 6: ChangeSavedLayerTable(item, SetGlueMaskLayers); break;
    case 9: WidenDesignatorInfo(item); break;
    case 10: MarkSymbolLocatorInfos(item); break;
    case 11:
      // Both outline types get their first byte set to 1, whatever it held before.
      SetFirstByteOfChildren(item, Type_ComponentPlacementOutline, 1);
      SetFirstByteOfChildren(item, Type_ComponentBodyOutline, 1);
      break;
    // Works on the same saved tables as step 6, so it finds the glue mask layers already set.
    case 12: ChangeSavedLayerTable(item, PairMechanicalLayers); break;
    case 13: MarkDimensioners(item); break;
    default: break;
  }
}
