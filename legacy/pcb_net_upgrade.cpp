// The PCB upgrade steps over its netlist, font sizes and via sizes.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/check_progress.h"
#include "edit/placing_seams.h"
#include "edit/saved_state.h"
#include "legacy/layout_upgrade.h"
#include "legacy/pcb_upgrade_steps.h"
#include "legacy/upgrade_records.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/graphic_records.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr char kDatumSizeName[] = "Datum Size";

// The PCB's Net Hier Group (the newest), or null.
OwnedTower NetHierGroup(const Tower* pcb) { return OwnedTower(NewestChildTower(pcb, Type_NetHierGroup)); }

void AddText(const Tower* parent, std::uint16_t code, const std::string& text) {
  // The size counts the terminating zero: "R1" is stored as 3 bytes.
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

void AddWord(const Tower* parent, std::uint16_t code, std::uint32_t value) {
  Tower* t = InsertEntity(parent, 4, code, &value);
  ReleaseTower(&t);
}

// The text of the newest child of the code, when it ends within its record.
const char* ChildText(const Tower* parent, std::uint16_t code, bool* found = nullptr) {
  // Null means either no such child or a text that does not end within its record; `found` tells
  // the two apart, which MoveImportedNamesToAttributes relies on.
  OwnedTower child(NewestChildTower(parent, code));
  if (found) *found = child != nullptr;
  return child ? PayloadText(child.get()) : nullptr;
}

// An attribute is an empty entry under the list with two text children, its name and its value.
void AddImportedAttribute(const Tower* list, const char* name, const std::string& value) {
  Tower* entry = InsertEmptyEntity(list, kTypeImportedAttribute);
  if (!entry) return;
  AddText(entry, kTypeImportedAttributeName, name);
  AddText(entry, kTypeImportedAttributeValue, value);
  ReleaseTower(&entry);
}

// The index of the "Datum Size" entry among the first `count` of a Font
// Sizes block, or count when there is none.
std::uint32_t FindDatumEntry(const std::vector<std::uint8_t>& fonts, std::uint32_t count) {
  // The caller must make sure that `count` entries lie within the block. The result doubles as the
  // append position: with 12 entries and no match it is 12, the index a new entry would take.
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(fonts.data() + 8 + i * kFontSizeEntryBytes + kFontEntryNameOffset);
    // The length is bounded by the name field, so an unterminated name is not read past its end.
    // It must be exactly 10, so a longer name that merely begins with "Datum Size" does not match.
    if (strnlen(name, kFontEntryNameSize) == sizeof kDatumSizeName - 1 &&
        std::memcmp(name, kDatumSizeName, sizeof kDatumSizeName - 1) == 0)
      return i;
  }
  return count;
}

void ReplaceRecord(const Tower* parent, std::uint16_t code, const std::vector<std::uint8_t>& payload) {
  ReplaceChildRecords(parent, code, {payload});
}

}  // namespace

const char* InstanceDesignator(const Tower* instance, bool* found) {
  // A Designator without a readable string still sets `found`, and the text is then "". Callers
  // skip an instance only when it has no Designator at all.
  OwnedTower designator(NewestChildTower(instance, Type_Designator));
  *found = designator != nullptr;
  const char* text = designator ? ChildText(designator.get(), Type_DesignatorString) : nullptr;
  return text ? text : "";
}

void DropRepeatedRuleXrefs(const Tower* pcb) {
  for (const OwnedTower& group : OwnedChildTowers(pcb, Type_NetHierGroup)) {
    // The numbers are compared within one group, so the same Xref in two groups is no repetition.
    // The first in walk order stays: 3, 7, 3 loses its second 3 and the high-water mark becomes 7.
    std::vector<std::uint32_t> seen;
    for (OwnedTower& rules : OwnedChildTowers(group.get(), Type_DRCRulesInfoHier)) {
      const std::uint8_t* xref = ChildPayloadOfAtLeast(rules.get(), Type_Xref, 4);
      // Rules without a readable Xref are kept and do not count towards the mark.
      if (!xref) continue;
      const std::uint32_t number = ReadU32(xref, 0);
      if (std::find(seen.begin(), seen.end(), number) != seen.end())
        DeleteEntity(rules.get());
      else
        seen.push_back(number);
    }
    // With no number seen there is no largest one, so the group's existing mark stays; max_element
    // on an empty list must not be dereferenced.
    if (seen.empty()) continue;
    DeleteChildEntities(group.get(), Type_DRCRulesInfoHWM);
    AddWord(group.get(), Type_DRCRulesInfoHWM, *std::max_element(seen.begin(), seen.end()));
  }
}

std::uint32_t RenumberNets(const Tower* pcb, HWND dialog) {
  // Maps each old id to its new one for the planes further down. `next` is not reset between
  // groups, so ids are unique across the whole PCB.
  std::map<std::uint32_t, std::uint32_t> renumbered;
  std::uint32_t next = 0;
  for (const OwnedTower& group : OwnedChildTowers(pcb, Type_NetHierGroup))
    for (const OwnedTower& net : OwnedChildTowers(group.get(), Type_Net)) {
      std::uint8_t* info = ChildPayloadOfAtLeast(net.get(), Type_NetInfo, 4);
      if (!info) continue;
      // Old ids 5, 9, 5 become 1, 2, 3, while the map holds 5 to 1 and 9 to 2. The old id has to
      // be read here, before the next line overwrites it.
      renumbered.emplace(ReadU32(info, 0), ++next);  // a repeated old id keeps its first net
      WriteU32(info, 0, next);
      // The sub-net list is made anew once the net carries its new id.
      DeleteChildEntities(net.get(), Type_SubNetList);
      Tower* list = CreateSubNetList(net.get());
      ReleaseTower(&list);
    }
  for (const OwnedTower& plane : OwnedChildTowers(pcb, Type_Plane)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(plane.get()), 12);
    if (!p) continue;
    // The plane's net id is the word at 8, hence the 12 bytes asked for above. With the map 5 to 1
    // and 9 to 2, a plane on 5 moves to 1 and a plane on 8 gets 0, no net.
    const auto found = renumbered.find(ReadU32(p, 8));
    SetPayloadWord(plane.get(), 8, found == renumbered.end() ? 0 : found->second);
  }
  // The instances are mapped last, when all nets already have their new ids. The list is held in a
  // variable because its size also sets the progress range.
  const std::vector<OwnedTower> instances = OwnedChildTowers(pcb, Type_SymbolInstance);
  if (dialog)
    SendDlgItemMessageA(dialog, kLayoutUpgradeProgressId, PBM_SETRANGE32, 0, static_cast<LPARAM>(instances.size()));
  std::uint32_t done = 0;
  for (const OwnedTower& instance : instances) {
    AddSymbolNetMapping(pcb, instance.get());
    if (!dialog) continue;
    // This borrows the bar of the version loop; PcbStepWithProgress sets range and position again
    // before the next step.
    SendDlgItemMessageA(dialog, kLayoutUpgradeProgressId, PBM_SETPOS, ++done, 0);
    PumpDialogMessages(dialog);
  }
  return next;
}

void AddDatumFontSize(const Tower* pcb) {
  OwnedTower group(NewestChildTower(pcb, Type_DontReloadGroup));
  OwnedTower fontsRecord(group ? NewestChildTower(group.get(), Type_FontSizes) : nullptr);
  OwnedTower orderRecord(group ? NewestChildTower(group.get(), kTypeFontSizeOrder) : nullptr);
  // Both records are needed: one holds the entries, the other the slots that list them by index.
  // Every return before the two ReplaceRecord calls leaves the PCB unchanged, its Datums included.
  if (!fontsRecord || !orderRecord) return;
  std::vector<std::uint8_t> order = PayloadCopy(orderRecord.get());
  if (order.size() < kFontSizeOrderBytes) {
    LogLayoutUpgrade("The font size order record holds %u bytes of %u: no Datum Size was added",
                     static_cast<unsigned>(order.size()), kFontSizeOrderBytes);
    return;
  }
  // A longer order record is cut to the fixed size, so what is written back always has that
  // length.
  order.resize(kFontSizeOrderBytes);
  const std::vector<std::uint8_t> old = PayloadCopy(fontsRecord.get());
  // The working copy has the full fixed size and starts zeroed, so a shorter old block gains empty
  // entries and there is room to append.
  std::vector<std::uint8_t> fonts(kFontSizesBytes, 0);
  // An empty record gives no bytes to copy (and no address to copy from).
  if (!old.empty()) std::memcpy(fonts.data(), old.data(), std::min<std::size_t>(old.size(), kFontSizesBytes));
  const std::uint32_t count = OldFontSizeCount(old.data(), static_cast<std::uint32_t>(old.size()));
  WriteU32(fonts.data(), 4, count);
  std::uint32_t index = FindDatumEntry(fonts, count);
  // FindDatumEntry returns `count` for no match, so equality means that a new entry has to be
  // added. An entry already there is reused, even when the table is full.
  const bool append = index == count;
  if (append && count >= kFontSizeEntryCount) {
    LogLayoutUpgrade("The font sizes hold %u entries already: no Datum Size was added", count);
    return;
  }
  // The order slots: the index goes into the first free one unless it is listed.
  std::uint32_t* slot = nullptr;
  bool listed = false;
  for (std::uint32_t i = 0; i < kFontSizeEntryCount; ++i) {
    const std::uint32_t v = ReadU32(order.data(), kFontSlotsOffset + i * 4);
    // When appending, a slot that already holds the same number cannot mean the new entry, so it
    // does not count as listed.
    listed = listed || (!append && v == index);
    // 0xFFFFFFFF marks a free slot, and the first one is taken. The pointer leads into `order`,
    // which must not be resized from here on.
    if (!slot && v == 0xFFFFFFFFu) slot = reinterpret_cast<std::uint32_t*>(order.data() + kFontSlotsOffset + i * 4);
  }
  if (!listed && !slot) {
    LogLayoutUpgrade("The font size order has no free slot: no Datum Size was added");
    return;
  }
  if (append) {
    std::uint8_t* entry = fonts.data() + 8 + index * kFontSizeEntryBytes;
    const std::uint32_t fields[5] = {5, 0, 255, 16, 16};
    std::memcpy(entry, fields, sizeof fields);
    std::memcpy(entry + kFontEntryNameOffset, kDatumSizeName, sizeof kDatumSizeName);
    // The entry went to the old end, so the count grows by one: after 12 entries the new one has
    // index 12 and the count becomes 13.
    WriteU32(fonts.data(), 4, count + 1);
  }
  if (!listed) std::memcpy(slot, &index, 4);
  // Fonts and order are written together, after all checks, so that no slot names an entry that
  // was not stored.
  ReplaceRecord(group.get(), Type_FontSizes, fonts);
  ReplaceRecord(group.get(), kTypeFontSizeOrder, order);
  for (const OwnedTower& datum : OwnedChildTowers(pcb, Type_Datum)) {
    std::uint8_t* p = PayloadOfAtLeast(TowerEntity(datum.get()), 8);
    if (!p) continue;
    // The flag makes the Datum take its size from the table, and the word at 4 then holds the
    // index; the other flags stay.
    WriteU16(p, 2, ReadU16(p, 2) | kSizeByIndex);
    WriteU32(p, 4, index);
  }
}

void DropUnlistedInstances(const Tower* pcb) {
  OwnedTower group = NetHierGroup(pcb);
  // Without a netlist group there is nothing to compare with, so no instance is deleted.
  if (!group) return;
  for (OwnedTower& instance : OwnedChildTowers(pcb, Type_SymbolInstance)) {
    bool found = false;
    const std::string designator = InstanceDesignator(instance.get(), &found);
    // An instance without a Designator cannot be looked up and is kept.
    if (!found) continue;
    Tower* imported = FindImportedSymbol(group.get(), designator.c_str());
    if (!imported) DeleteEntity(instance.get());
    ReleaseTower(&imported);
  }
}

void ClampViaSizes(const Tower* pcb) {
  OwnedTower group(NewestChildTower(pcb, Type_DontReloadGroup));
  std::unique_ptr<SizeTable> table = group ? LoadStoredSizeTable(group.get()) : nullptr;
  // An empty Vias list has no last entry, and count - 1 would wrap round to the largest number.
  if (!table || (*table)[SizeKind_Vias].count() == 0) return;
  const std::uint32_t last = (*table)[SizeKind_Vias].count() - 1;
  for (const OwnedTower& hole : OwnedChildTowers(pcb, Type_Hole)) {
    std::uint8_t* p = PayloadOfAtLeast(TowerEntity(hole.get()), 50);
    // With 16 via sizes the last index is 15, so a via on 20 moves to 15 and one on 7 stays. The
    // flag test leaves plain holes alone.
    if (p && (p[49] & kHoleIsVia) && ReadU32(p, 4) > last) WriteU32(p, 4, last);
  }
  // The saved state keeps a via size index of its own at offset 4, which needs the same limit.
  for (const OwnedTower& state : OwnedChildTowers(group.get(), Type_SavedState))
    for (const OwnedTower& words : OwnedChildTowers(state.get(), SavedPcbWords))
      if (std::uint8_t* p = PayloadOfAtLeast(TowerEntity(words.get()), 8); p && ReadU32(p, 4) > last)
        WriteU32(p, 4, last);
}

void MoveImportedNamesToAttributes(const Tower* pcb) {
  for (const OwnedTower& group : OwnedChildTowers(pcb, Type_NetHierGroup))
    for (const OwnedTower& symbol : OwnedChildTowers(group.get(), Type_ImportedSymbol)) {
      // A symbol that already has an attribute list is left alone, so running this again adds no
      // second list.
      if (GetEntityData(symbol.get(), kTypeImportedAttributeList)) continue;
      bool hasName = false, hasValue = false;
      const char* name = ChildText(symbol.get(), Type_ImportedSymbolName, &hasName);
      const char* value = ChildText(symbol.get(), kTypeImportedValue, &hasValue);
      if (!hasName && !hasValue) continue;
      // The texts are copied before the records they come from are deleted. A record that is there
      // but unreadable becomes an attribute with an empty value.
      const std::string nameText = name ? name : "", valueText = value ? value : "";
      Tower* list = InsertEmptyEntity(symbol.get(), kTypeImportedAttributeList);
      // Entries list newest first: VALUE goes in before NAME so NAME reads first.
      if (list && hasValue) AddImportedAttribute(list, "VALUE", valueText);
      if (list && hasName) AddImportedAttribute(list, "NAME", nameText);
      ReleaseTower(&list);
      DeleteChildEntities(symbol.get(), Type_ImportedSymbolName);
      DeleteChildEntities(symbol.get(), kTypeImportedValue);
    }
}

void BuildNetHierFromInstances(const Tower* pcb) {
  // The option record marks the old layout. It is deleted on the way, so a second run finds
  // nothing to do.
  if (!GetEntityData(pcb, kTypeOldNetOption)) return;
  DeleteChildEntities(pcb, kTypeOldNetOption);
  Tower* group = InsertEmptyEntity(pcb, Type_NetHierGroup);
  if (!group) return;
  for (const OwnedTower& instance : OwnedChildTowers(pcb, Type_SymbolInstance)) {
    bool found = false;
    const std::string designator = InstanceDesignator(instance.get(), &found);
    if (!found) continue;
    Tower* symbol = InsertEmptyEntity(group, Type_ImportedSymbol);
    // The new symbol carries just its designator, which is what FindImportedSymbol is given in
    // step 27.
    if (symbol) AddText(symbol, Type_ImportedDesignator, designator);
    ReleaseTower(&symbol);
  }
  ReleaseTower(&group);
}

void CopyAllImportedAttributes(const Tower* pcb) {
  OwnedTower group = NetHierGroup(pcb);
  if (!group) return;
  for (const OwnedTower& instance : OwnedChildTowers(pcb, Type_SymbolInstance)) {
    bool found = false;
    const std::string designator = InstanceDesignator(instance.get(), &found);
    if (!found) continue;
    // An instance that the netlist does not list keeps the attributes it has. The Tower found is
    // this function's to release.
    Tower* imported = FindImportedSymbol(group.get(), designator.c_str());
    if (imported) CopyImportedAttributes(imported, instance.get());
    ReleaseTower(&imported);
  }
}
