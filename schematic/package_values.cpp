/*
 * Carries user attribute values between a package instance and the placed symbols that are its
 * gates. Downwards, SymbolsTakePackageValues walks the schematic's pages, picks the symbols whose
 * package reference names the instance and has SymbolTakesPackageValues rewrite those that differ.
 * Upwards, PackageTakesSymbolChanges compares two versions of a symbol and applies just the
 * difference to the instance. PackagedSymbolReplaced chains both, and the upward step has to come
 * first, since the other gates then read the new values from the instance. Names compare without
 * regard to case, values exactly.
 */
#include "schematic/package_values.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/io_ports.h"
#include "platform/text_case.h"
#include "schematic/attribute_records.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The result points into the list, so the list must outlive it unchanged. When names differ only
// in case, the first one wins.
const std::string* FindNamed(const Attributes& list, const std::string& name) {
  for (const auto& [n, v] : list)
    if (pl3::EqualsNoCase(n, name)) return &v;
  return nullptr;
}

// The stored name of each user attribute (31 of kind 14) of the item with
// the node that holds it, read within its record.
template <typename Visit>
void ForEachNamedUserAttribute(const Tower* item, Visit visit) {
  Tower* attributes = TowerEntity(item) ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    const Entity* e = TowerEntity(attributes);
    if (e->payloadSize < sizeof(AttributePayload) ||
        reinterpret_cast<const AttributePayload*>(EntityPayload(e))->kind != LocatorKind_User)
      continue;
    std::uint32_t size = 0;
    const char* text = NewestChildBytes(attributes, Type_AttributeValue, &size);
    // Without a zero byte inside the record, building the string would read past its end. The
    // string stops at the first zero, so the visitor gets the name without the value behind it.
    if (!text || !std::memchr(text, 0, size)) continue;
    visit(static_cast<const Tower*>(attributes), std::string(text));
  }
  ReleaseTower(&attributes);
}

// Gives the item's user attributes of the name the value, each in its own
// node, so that a text showing one by its attribute id goes on showing it;
// an item without one gets a new attribute.
void SetValueInPlace(const Tower* item, const std::string& name, const std::string& value) {
  // The walk only collects references; the nodes are changed once it is over, so that no record is
  // replaced while the walk stands on it.
  std::vector<std::uint32_t> holders;
  // The stored spelling is kept: setting "VALUE" on an item that holds "Value" writes "Value"
  // back. Where several holders are spelt differently, the last one walked gives the spelling for
  // them all.
  std::string stored = name;
  ForEachNamedUserAttribute(item, [&](const Tower* at, const std::string& storedName) {
    if (!pl3::EqualsNoCase(storedName, name)) return;
    holders.push_back(NodeRefOf(TowerEntity(at)));
    stored = storedName;
  });
  if (holders.empty()) {
    Tower* made = SetUserAttribute(item, name.c_str(), value.c_str());
    ReleaseTower(&made);
    return;
  }
  std::uint32_t length = 0;
  char* text = JoinNameValuePair(stored.c_str(), value.c_str(), &length);
  for (std::uint32_t reference : holders) {
    Tower* attribute = FindChildByReference(item, Type_Attribute, reference);
    // The old value goes only when the joined text exists to replace it; otherwise the attribute
    // keeps what it has.
    if (attribute && text) {
      DeleteChildEntities(attribute, Type_AttributeValue);
      Tower* fresh = InsertEntity(attribute, length, Type_AttributeValue, text);
      ReleaseTower(&fresh);
    }
    ReleaseTower(&attribute);
  }
  std::free(text);
}

void RemoveUserAttributesNamed(const Tower* item, const std::string& name) {
  std::vector<std::uint32_t> doomed;
  ForEachNamedUserAttribute(item, [&](const Tower* at, const std::string& storedName) {
    if (pl3::EqualsNoCase(storedName, name)) doomed.push_back(NodeRefOf(TowerEntity(at)));
  });
  for (std::uint32_t reference : doomed) {
    Tower* attribute = FindChildByReference(item, Type_Attribute, reference);
    if (attribute) DeleteEntity(attribute);
    ReleaseTower(&attribute);
  }
}

bool IsGateOf(const Tower* symbol, const Tower* instance) {
  const std::uint32_t reference = ReadChildReference(symbol, Type_SymbolPackageRef);
  return reference && reference == NodeRefOf(TowerEntity(instance));
}

bool SameEntity(const Tower* a, const Tower* b) { return TowerEntity(a) && TowerEntity(a) == TowerEntity(b); }

// The window whose page the recording goes to: the active one, when it
// shows a page of this schematic.
CurrentWindowData* RecordingWindow(const Tower* schematic) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !TowerEntity(w->design) || TowerEntity(w->design)->typeCode != Type_Page) return nullptr;
  Tower* above = SchematicOf(w->design);
  const bool ours = SameEntity(above, schematic);
  ReleaseTower(&above);
  return ours ? w : nullptr;
}

bool NameListed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (pl3::EqualsNoCase(n, name)) return true;
  return false;
}

// Whether taking the instance's values would change the symbol.
bool SymbolDiffers(const Tower* symbol, const Tower* instance, const std::vector<std::string>& removed) {
  // Makes the same tests as SymbolTakesPackageValues without changing anything, because the undo
  // entry has to be recorded before the first change. The two must stay in step: a change missed
  // here is neither made nor recorded.
  const Attributes own = ReadUserAttributes(symbol);
  for (const auto& [name, value] : ReadUserAttributes(instance)) {
    if (!IsAttributeInheritable(instance, name.c_str())) continue;
    const std::string* mine = FindNamed(own, name);
    if (!mine || *mine != value) return true;
  }
  for (const auto& [name, value] : own)
    if (NameListed(removed, name)) return true;
  return false;
}

}  // namespace

bool SymbolTakesPackageValues(const Tower* symbol, const Tower* instance, const std::vector<std::string>& removed) {
  if (!TowerEntity(symbol) || !TowerEntity(instance)) return false;
  const Attributes own = ReadUserAttributes(symbol);
  bool changed = false;
  for (const auto& [name, value] : ReadUserAttributes(instance)) {
    if (!IsAttributeInheritable(instance, name.c_str())) continue;
    const std::string* mine = FindNamed(own, name);
    if (mine && *mine == value) continue;
    SetValueInPlace(symbol, name, value);
    changed = true;
  }
  // `removed` must name only attributes the instance has lost: one it still passes on, if the
  // symbol already held it, would be set above and then deleted here.
  for (const auto& [name, value] : own) {
    if (!NameListed(removed, name)) continue;
    RemoveUserAttributesNamed(symbol, name);
    changed = true;
  }
  return changed;
}

bool PackageTakesSymbolChanges(const Tower* instance, const Tower* before, const Tower* after) {
  if (!TowerEntity(instance) || !TowerEntity(before) || !TowerEntity(after)) return false;
  const Attributes was = ReadUserAttributes(before);
  const Attributes now = ReadUserAttributes(after);
  bool changed = false;
  // With before {Value=10k, Tol=5%} and after {Value=22k}, this loop sets Value to 22k and the
  // next one removes Tol, provided the symbol versions pass them on.
  for (const auto& [name, value] : now) {
    if (!IsAttributeInheritable(after, name.c_str())) continue;
    const std::string* old = FindNamed(was, name);
    // A value that is the same in both versions is not written, even where the instance holds
    // another.
    if (old && *old == value) continue;
    SetValueInPlace(instance, name, value);
    changed = true;
  }
  for (const auto& [name, value] : was) {
    // The earlier version is asked about inheritance because the later one no longer has the
    // attribute.
    if (FindNamed(now, name) || !IsAttributeInheritable(before, name.c_str())) continue;
    RemoveUserAttributesNamed(instance, name);
    changed = true;
  }
  return changed;
}

int SymbolsTakePackageValues(const Tower* instance, const std::vector<const Tower*>& except, FollowMode mode,
                             const std::vector<std::string>& removed) {
  Tower* schematic = SchematicOf(instance);
  if (!schematic) return 0;
  CurrentWindowData* w = RecordingWindow(schematic);
  int recorded = 0;
  Tower* pages = GetChildTower(schematic, Type_Page);
  while (pages && FindNextEntity(pages)) {
    // False in Unrecorded mode even for the active page, so that its history is cleared like that
    // of other changed pages.
    const bool shown = w && mode != FollowMode::Unrecorded && TowerEntity(w->design) == TowerEntity(pages);
    bool changedHere = false;
    ForEachChildRecord(pages, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      for (const Tower* other : except)
        if (SameEntity(symbol, other)) return;
      // Symbols that already agree are passed over, so they add no undo entries and do not cost
      // their page its history.
      if (!IsGateOf(symbol, instance) || !SymbolDiffers(symbol, instance, removed)) return;
      if (shown && mode == FollowMode::Record) {
        // Has to precede the change, so that the entry keeps the old values.
        Tower* entry = RecordUndoModify(symbol, NodeRefOf(TowerEntity(symbol)), w->UndoStep);
        recorded += entry ? 1 : 0;
        ReleaseTower(&entry);
      }
      SymbolTakesPackageValues(symbol, instance, removed);
      changedHere = true;
    });
    if (changedHere && !shown) ClearUndoHistory(pages);
  }
  ReleaseTower(&pages);
  ReleaseTower(&schematic);
  return recorded;
}

void TakePackageValuesOnOpen(const Tower* schematic) {
  Tower* pages = TowerEntity(schematic) ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    ForEachChildRecord(pages, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      Tower* instance = FindSymbolPackageInstance(symbol, schematic);
      // No names are passed as removed, so attributes found only on the symbol stay, and nothing
      // is recorded for Undo.
      if (instance) SymbolTakesPackageValues(symbol, instance);
      ReleaseTower(&instance);
    });
  }
  ReleaseTower(&pages);
}

void PackagedSymbolReplaced(const Tower* leaving, const Tower* coming) {
  const Entity* e = TowerEntity(coming);
  if (!e || e->typeCode != Type_PlacedSchematicSymbol || !TowerEntity(leaving)) return;
  Tower* schematic = SchematicOf(coming);
  // The instance is found through the coming version, so a step that leaves the symbol unpackaged
  // changes no instance.
  Tower* instance = schematic ? FindSymbolPackageInstance(coming, schematic) : nullptr;
  // The other gates follow; those of this page the step restores itself
  // when it recorded them, and a replay records nothing.
  if (instance && PackageTakesSymbolChanges(instance, leaving, coming))
    SymbolsTakePackageValues(instance, {leaving, coming}, FollowMode::Replay);
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
}
