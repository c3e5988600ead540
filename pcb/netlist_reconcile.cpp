// After a plug-in delivered a new netlist: the mapping of components to PCB
// symbols, the check of new mappings, the per-net settings kept by name, the
// placed symbols brought into line with the new netlist, and the symbols
// that left it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/dialog_routines.h"
#include "app/settings_block.h"
#include "edit/symbol_by_name.h"
#include "edit/symbol_fixing.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "pcb/symbol_definitions.h"
#include "platform/kernel_files.h"
#include "platform/text_case.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kPlacedSymbolFlags = 258;

// DeleteSymbolsNotInNetlist logs through here without testing the window first, so a context
// without one gives a null console instead of being dereferenced.
ConsolePane* DesignLog(const ImportContext& c) {
  return c.window ? static_cast<ConsolePane*>(c.window->Console) : nullptr;
}

// The size counts the closing zero, because readers such as SameDefinitionHeld use the payload
// directly as a C string: "R0805" is stored in 6 bytes. Only the tower is given up afterwards; the
// record stays under its parent.
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }



// Frees the definition's records that only its library needs.
void PrepareMappedDefinition(const Tower* definition) {
  FreezeTowerSizes(definition);
  for (std::uint16_t code : {Type_DontReloadGroup, Type_RepointTableWas, Type_RepointTableIs, Type_RepointTableXref})
    DeleteChildEntities(definition, code);
  // Each pad stack can hold repoint tables of its own, which deleting the definition's direct
  // children does not reach.
  Tower* stacks = GetChildTower(definition, Type_PadStackDefinition);
  while (stacks && FindNextEntity(stacks))
    for (std::uint16_t code : {Type_RepointTableWas, Type_RepointTableIs, Type_RepointTableXref})
      DeleteChildEntities(stacks, code);
  ReleaseTower(&stacks);
}

// Another definition of the design loaded from the same library item that
// is the same footprint as the one just loaded, or null.
Tower* SameDefinitionHeld(const Tower* design, const Tower* loaded) {
  const char* name = GetNewestChildText(loaded, Type_FileName);
  const char* library = GetNewestChildText(loaded, Type_LibraryName);
  // A definition that lacks either its name or its library cannot be compared, so the search is
  // skipped and the answer is null.
  Tower* all = name && library ? GetChildTower(design, Type_SymbolDefinition) : nullptr;
  while (all && FindNextEntity(all)) {
    // The copy just loaded is itself one of the design's definitions. Without this test it would
    // match itself, and UseDefinitionHeld would then delete the definition it is about to hand
    // out.
    if (TowerEntity(all) == TowerEntity(loaded)) continue;
    const char* otherName = GetNewestChildText(all, Type_FileName);
    const char* otherLibrary = GetNewestChildText(all, Type_LibraryName);
    // Both texts must agree exactly, case included, before the footprints themselves are compared:
    // the same name from another library is no match.
    if (!otherName || !otherLibrary || std::strcmp(otherName, name) != 0 || std::strcmp(otherLibrary, library) != 0)
      continue;
    if (SameSymbolDefinition(all, loaded)) {
      // The walk ends midway, so its last level is marked as standing on the match. The walking
      // tower itself is the answer, and the caller must release it.
      LastLevel(all).flags = kLevelLast | kLevelPositioned;
      return all;
    }
  }
  ReleaseTower(&all);
  return nullptr;
}

// A footprint the board already holds is used as it stands, in place of the
// copy just loaded: a netlist read again leaves one definition where there
// was one.
void UseDefinitionHeld(const Tower* design, Tower** loaded) {
  // On a match the loaded copy is deleted, its tower released and the caller's pointer moved to
  // the held definition. Either way the caller ends up owning one tower, so a reference must be
  // taken after this call, not before it.
  Tower* held = SameDefinitionHeld(design, *loaded);
  if (!held) return;
  DeleteSymbolDefinitionIfUnused(design, *loaded);
  ReleaseTower(loaded);
  *loaded = held;
}

Tower* LoadLibrarySymbol(const Tower* design, const char* library, const char* name) {
  if (!library || !name) return nullptr;
  // A mapping names the symbol below the library's top folder ("Lib\R0805");
  // the library's items are reached from that folder.
  std::string item;
  // The item path starts with exactly one backslash: "Lib\R0805" becomes "\Lib\R0805?pcbsymbol",
  // and "\Lib\R0805" gives the same.
  if (name[0] != '\\') item += '\\';
  item.append(name).append("?pcbsymbol");
  return FilingSystem_OpenAndLoad(library, item.c_str(), design);
}

// Writes the mapping (283) of the imported symbol anew.
void WriteMapping(const Tower* importedSymbol, std::uint32_t reference, const char* name, const char* library) {
  // The earlier mappings go first, so a symbol carries one mapping at a time. The reference is the
  // record's payload, while name and library are its children, which ReadMapping reads back.
  DeleteChildEntities(importedSymbol, kTypeImportedSymbolMapping);
  Tower* mapping = InsertEntity(importedSymbol, sizeof reference, kTypeImportedSymbolMapping, &reference);
  if (!mapping) return;
  AddText(mapping, Type_FileName, name);
  AddText(mapping, Type_LibraryName, library);
  ReleaseTower(&mapping);
}

// Overwrites the reference in place, so the name and library below the mapping survive. A payload
// shorter than 4 bytes is left as it is.
void SetMappingReference(const Tower* mapping, std::uint32_t reference) {
  if (std::uint8_t* payload = PayloadOfAtLeast(TowerEntity(mapping), 4))
    std::memcpy(payload, &reference, sizeof reference);
}

// A "Placed symbol" line at the symbol's position with its import-log twin.
void LogPlaced(const ImportContext& c, const Tower* placed, const char* designator, const char* line,
               const char* twin) {
  // The position is read from the symbol itself, so every caller has to log before it deletes the
  // symbol.
  std::int32_t x = 0, y = 0;
  GetSymbolInstanceOrigin(placed, &x, &y);
  AddConsoleMessage(DesignLog(c), 3, x, y, 0, kPlacedSymbolFlags, line, designator);
  AddImportLogLine(c.log, kImportLogWarning, twin, designator);
}

// Going back to the bin means deleting the placed instance; the Imported Symbol in the net group
// stays. A caller working through a PlacedIndex must call Drop afterwards, because the index still
// holds a tower on the deleted symbol.
void ReturnToBin(const ImportContext& c, Tower* placed, const char* designator) {
  LogPlaced(c, placed, designator, "Placed symbol \"%s\" has been returned to the component bin, required pins do not exist.",
            "WARNING: placed symbol \"%s\" has been \"unplaced\", required pins do not exist.");
  DeleteEntity(placed);
}

// A heap of placed symbols by designator (ignoring case), so that a big board
// is not walked once per component.
class PlacedIndex {
 public:
  explicit PlacedIndex(const Tower* design) {
    Tower* all = GetChildTower(design, Type_SymbolInstance);
    while (all && FindNextEntity(all)) {
      const char* designator = GetInstanceDesignatorText(all);
      if (!designator) continue;
      const std::string key = pl3::LowerCopy(designator);
      // The first symbol met keeps the key: with "R1" and "r1" on the board both map to "r1", and
      // the second is not indexed. The tower is duplicated because the walking one moves on.
      if (!symbols_.count(key)) symbols_[key] = DuplicateTowerToLevel(all, all->lastLevel);
    }
    ReleaseTower(&all);
  }
  ~PlacedIndex() {
    for (auto& entry : symbols_) ReleaseTower(&entry.second);
  }
  PlacedIndex(const PlacedIndex&) = delete;
  PlacedIndex& operator=(const PlacedIndex&) = delete;
  // The placed symbol of the designator (still owned by the index), or null.
  Tower* Find(const char* designator) {
    auto found = symbols_.find(pl3::LowerCopy(designator));
    // An unknown designator, an entry emptied by Drop and a tower without an entity all give null,
    // so callers have one case to test.
    return found == symbols_.end() || !found->second || !TowerEntity(found->second) ? nullptr : found->second;
  }
  // Forgets a symbol about to be deleted.
  void Drop(const char* designator) {
    auto found = symbols_.find(pl3::LowerCopy(designator));
    // The key stays with a null tower. A second component of the same designator then finds
    // nothing, rather than the symbol that was deleted.
    if (found != symbols_.end()) ReleaseTower(&found->second);
  }

 private:
  std::unordered_map<std::string, Tower*> symbols_;
};

struct MappingText {
  std::string name, library;
};
// Copies both texts, since the pointers lead into records that the caller may release or rewrite.
// An absent text becomes an empty string, so the result can be passed on without null tests.
MappingText ReadMapping(const Tower* mapping) {
  const char* name = GetNewestChildText(mapping, Type_FileName);
  const char* library = GetNewestChildText(mapping, Type_LibraryName);
  return {name ? name : "", library ? library : ""};
}

// Makes the folder and each folder above it that is missing: the output
// folder a first start names is made by the first file written into it.
void MakeFolders(const std::string& folder) {
  // The search starts at 1 so that a leading separator does not produce an empty folder name.
  // "C:\out\logs" tries "C:", then "C:\out", and the whole path last. Results are ignored, because
  // a folder that already exists makes the call fail too.
  for (std::size_t at = folder.find_first_of("\\/", 1); at != std::string::npos; at = folder.find_first_of("\\/", at + 1))
    CreateDirectory(folder.substr(0, at).c_str(), nullptr);
  CreateDirectory(folder.c_str(), nullptr);
}

// The mapping log, or none when it could not be made.
class MappingLog {
 public:
  explicit MappingLog(const ImportContext& c) {
    const std::string folder = Settings && Settings->OutputPath ? Settings->OutputPath : "";
    // "D:\out" needs a separator before the file name and "D:\out\" does not. An empty folder gets
    // none either, or the file would land in the root of the drive instead of the current folder.
    const bool separated = folder.empty() || folder.back() == '\\' || folder.back() == '/';
    path_ = folder + (separated ? "" : "\\") + "pl3_mappings.txt";
    if (!folder.empty()) MakeFolders(folder);
    // CREATE_ALWAYS empties the file of an earlier import, so it lists the designators of one run.
    // The share mode of 0 keeps others from opening it until the destructor closes it.
    file_ = CreateFile(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
      AddImportLogLine(c.log, kImportLogWarning, "WARNING: The mapping log \"%s\" could not be created.",
                       pl3::DisplayPath(path_).c_str());
  }
  ~MappingLog() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  MappingLog(const MappingLog&) = delete;
  MappingLog& operator=(const MappingLog&) = delete;
  void Line(const char* designator) {
    // A log that could not be created was reported once by the constructor; the import goes on and
    // each line is dropped silently.
    if (file_ == INVALID_HANDLE_VALUE) return;
    const std::string line = std::string(designator) + "\r\n";
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }

 private:
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// A placed symbol whose component has a mapping: the mapped definition is
// loaded and the symbol kept, switched or returned to the bin.
void ReconcileMappedSymbol(const ImportContext& c, const Tower* imported, const char* designator, Tower* placed,
                           PlacedIndex& index) {
  const Tower* design = c.window->design;
  Tower* mapping = NewestChildTower(imported, kTypeImportedSymbolMapping);
  const MappingText text = ReadMapping(mapping);
  // The reference is cleared before anything is tried and set again only where a definition is
  // accepted. Every failing path below therefore leaves it at 0, while name and library remain for
  // another attempt.
  SetMappingReference(mapping, 0);
  Tower* placedDefinition = GetInstanceSymbolDef(placed);
  Tower* loaded = LoadLibrarySymbol(design, text.library.c_str(), text.name.c_str());
  // A symbol that was found but is not complete is treated like one that was not found: neither
  // may replace what is on the board. Only the wording of the warning differs.
  const bool complete = loaded && IsItemComplete(loaded);
  if (!complete) {
    AddImportLogLine(c.log, kImportLogWarning,
                     loaded ? "WARNING: placed symbol \"%s\" could not be mapped to new definition \"%s%s\", drc not passed."
                            : "WARNING: placed symbol \"%s\" could not be mapped to new definition \"%s%s\", file could not be found.",
                     designator, pl3::DisplayPath(text.library).c_str(), pl3::DisplayPath(text.name).c_str());
    // With no usable new definition the placed symbol keeps its present one, provided that still
    // has the pins the new netlist asks for.
    if (!VerifySymbolCanBeAssigned(placedDefinition, imported)) {
      ReturnToBin(c, placed, designator);
      index.Drop(designator);
    }
  } else {
    PrepareMappedDefinition(loaded);
    // This comes before the comparison and the reference below, since it may replace `loaded` with
    // a definition the design already had.
    UseDefinitionHeld(design, &loaded);
    // The footprint has not changed, so the placed symbol stays untouched and the mapping points
    // at the definition it already uses. The extra copy is dealt with at the end.
    if (SameSymbolDefinition(loaded, placedDefinition)) {
      SetMappingReference(mapping, RefOf(placedDefinition));
    } else if (!VerifySymbolCanBeAssigned(loaded, imported)) {
      // Pins are checked before the exchange, so a symbol is never switched to a definition that
      // cannot carry its component.
      ReturnToBin(c, placed, designator);
      index.Drop(designator);
    } else if (ExchangeInstanceDefinition(design, placedDefinition, loaded, placed)) {
      SetMappingReference(mapping, RefOf(loaded));
      // The exchange has succeeded, but only a fixed symbol keeps its place on the board. One that
      // is not fixed is removed to be placed again, and its mapping still refers to the new
      // definition.
      if (!(TowerEntity(placed)->flags & kSymbolFixed)) {
        LogPlaced(c, placed, designator,
                  "Placed symbol \"%s\" has been returned to the component bin (symbol was not fixed), symbol definition has changed.",
                  "WARNING: placed symbol \"%s\" has been \"unplaced\" (symbol was not fixed), symbol definition has changed.");
        DeleteEntity(placed);
        index.Drop(designator);
      }
      // Releasing also sets the pointer to null, which makes the deletion at the end skip this
      // definition. That matters most when the unfixed symbol has just been deleted and no longer
      // uses it.
      ReleaseTower(&loaded);  // kept: the switch uses it
    } else {
      LogPlaced(c, placed, designator,
                "Placed symbol \"%s\" has been returned to the component bin, symbol definition has changed.",
                "WARNING: placed symbol \"%s\" has been \"unplaced\", symbol definition has changed.");
      DeleteEntity(placed);
      index.Drop(designator);
    }
  }
  // Reached with a definition after an incomplete load, an unchanged footprint, unsuitable pins or
  // a failed exchange. The test for use spares a definition that other symbols still need.
  if (loaded) DeleteSymbolDefinitionIfUnused(design, loaded);
  ReleaseTower(&loaded);
  ReleaseTower(&placedDefinition);
  ReleaseTower(&mapping);
}

void MapAgain(const ImportContext& c, const Tower* imported, const char* designator) {
  Tower* mapping = NewestChildTower(imported, kTypeImportedSymbolMapping);
  if (!mapping) return;
  // The texts must be copied here, because MapSymbolToDefinition deletes this mapping and writes a
  // new one from the very same name and library.
  const MappingText text = ReadMapping(mapping);
  ReleaseTower(&mapping);
  MapSymbolToDefinition(*c.window, designator, text.library.c_str(), text.name.c_str());
}

// The Imported Symbols of a group with their designators, newest first.
std::vector<std::pair<Tower*, std::string>> CollectImported(const Tower* group) {
  // Each pair owns a duplicated tower, so the list has to go through Release. A null group gives
  // an empty list, symbols without a designator are left out, and repeated designators are kept.
  std::vector<std::pair<Tower*, std::string>> out;
  Tower* symbols = group ? GetChildTower(group, Type_ImportedSymbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    const char* text = GetNewestChildText(symbols, Type_ImportedDesignator);
    if (!text) continue;
    out.emplace_back(DuplicateTowerToLevel(symbols, symbols->lastLevel), text);
  }
  ReleaseTower(&symbols);
  return out;
}
void Release(std::vector<std::pair<Tower*, std::string>>& list) {
  for (auto& entry : list) ReleaseTower(&entry.first);
}

}  // namespace

int MapSymbolToDefinition(CurrentWindowData& window, const char* designator, const char* library, const char* name) {
  const Tower* design = window.design;
  if (!design || !designator || !library || !name) return 0;
  ConsolePane* log = static_cast<ConsolePane*>(window.Console);
  // Loading puts the definition into the design before it is known to be usable, so each later
  // failure has to take it out again.
  Tower* definition = LoadLibrarySymbol(design, library, name);
  // The definition as a person writes its path: the library's file, then the symbol in it.
  const std::string shown = pl3::DisplayPath(std::string(library) + "\\" + name);
  if (!definition) {
    AddConsoleMessage(log, 3, 0, 0, 0, 2, "Symbol \"%s\" new definition \"%s\" does not exist.", designator,
                      shown.c_str());
    return 0;
  }
  PrepareMappedDefinition(definition);
  if (!IsItemComplete(definition)) {
    DeleteSymbolDefinitionIfUnused(design, definition);
    ReleaseTower(&definition);
    AddConsoleMessage(log, 3, 0, 0, 0, 2,
                      "Symbol \"%s\" new definition \"%s\" has not passed it's drc and has not been loaded.",
                      designator, shown.c_str());
    return 0;
  }
  // Runs after the completeness check and before the reference is taken: the mapping must name the
  // definition that remains, not the copy deleted here.
  UseDefinitionHeld(design, &definition);
  Tower* group = NewestNetHierGroup(design);
  Tower* imported = FindImportedSymbol(group, designator);
  if (imported) WriteMapping(imported, RefOf(definition), name, library);
  const int mapped = imported ? 1 : 0;
  // No component of the newest group has this designator, so nothing will refer to the definition
  // that was loaded for it.
  if (!mapped) DeleteSymbolDefinitionIfUnused(design, definition);
  ReleaseTower(&imported);
  ReleaseTower(&group);
  ReleaseTower(&definition);
  return mapped;
}

void CheckNewSymbolMappings(const ImportContext& c, const Tower* newGroup) {
  if (!c.window || !c.window->design) return;
  const Tower* design = c.window->design;
  auto symbols = CollectImported(newGroup);
  for (auto& [symbol, designator] : symbols) {
    Tower* mapping = NewestChildTower(symbol, kTypeImportedSymbolMapping);
    if (!mapping) continue;
    const std::uint8_t* payload = PayloadOfAtLeast(TowerEntity(mapping), 4);
    // A payload that is too short and a reference that leads nowhere both end as a null
    // definition, which is then handled like one whose pins do not fit.
    Tower* definition = payload ? ResolveReferenceUnder(design, ReadU32(payload, 0)) : nullptr;
    ReleaseTower(&mapping);
    if (definition && VerifySymbolCanBeAssigned(definition, symbol)) {
      ReleaseTower(&definition);
      continue;
    }
    // The mapping is removed from the component first; its definition follows unless something
    // still uses it. A mapping that passes the test above is left untouched.
    DeleteChildEntities(symbol, kTypeImportedSymbolMapping);
    if (definition) DeleteSymbolDefinitionIfUnused(design, definition);
    ReleaseTower(&definition);
    AddConsoleMessage(DesignLog(c), 3, 0, 0, 0, 2, "Failed to map symbol \"%s\", required pins do not exist.",
                      designator.c_str());
    AddImportLogLine(c.log, kImportLogWarning, "WARNING: Failed to map symbol \"%s\", required pins do not exist.",
                     designator.c_str());
  }
  Release(symbols);
}

void CopyNetSettings(const Tower* newGroup, const Tower* oldGroup) {
  struct Setting {
    std::uint16_t code;
    std::uint32_t size;
  };
  // The sizes are the bytes written to the new net, whatever the old record's length. None may
  // exceed the 12-byte buffer used for the copy below.
  static constexpr Setting kSettings[] = {{Type_TrackToTrack, 12}, {153, 12}, {154, 12}, {Type_TrackToVia, 12},
                                          {155, 12}, {Type_ViaToVia, 12}, {kTypeNetRule161, 4}};
  // The first old net of each name.
  std::unordered_map<std::string, Tower*> oldNets;
  Tower* nets = oldGroup ? GetChildTower(oldGroup, Type_Net) : nullptr;
  while (nets && FindNextEntity(nets)) {
    const char* name = GetNewestChildText(nets, Type_NetName);
    // Names are matched with their case here, unlike the designators in PlacedIndex. When a name
    // occurs twice, the first net found supplies the settings.
    if (name && !oldNets.count(name)) oldNets[name] = DuplicateTowerToLevel(nets, nets->lastLevel);
  }
  ReleaseTower(&nets);
  nets = newGroup ? GetChildTower(newGroup, Type_Net) : nullptr;
  while (nets && FindNextEntity(nets)) {
    const char* name = GetNewestChildText(nets, Type_NetName);
    // Names beginning with a capital N are passed over, so "N0012" and "NRST" keep what the import
    // gave them, while "n1" is looked up.
    if (!name || name[0] == 'N') continue;
    auto old = oldNets.find(name);
    if (old == oldNets.end()) continue;
    for (const Setting& setting : kSettings) {
      // The new net's own records go even when the old net has none of this kind, so that after
      // the loop both nets agree on each listed setting, absent ones included.
      DeleteChildEntities(nets, setting.code);
      // A short old record is copied as far as it goes, the rest zero.
      std::uint8_t bytes[12] = {};
      Tower* stored = NewestChildTower(old->second, setting.code);
      if (!stored) continue;
      const Entity* entity = TowerEntity(stored);
      // The smaller size bounds both sides: of a 16-byte old record 12 bytes are taken, and of an
      // 8-byte one only 8 are read.
      std::memcpy(bytes, EntityPayload(entity), std::min(setting.size, entity->payloadSize));
      Tower* copy = InsertEntity(nets, setting.size, setting.code, bytes);
      ReleaseTower(&copy);
      ReleaseTower(&stored);
    }
  }
  ReleaseTower(&nets);
  for (auto& entry : oldNets) ReleaseTower(&entry.second);
}

void ReconcilePlacedSymbols(const ImportContext& c, const Tower* newGroup, const Tower* oldGroup) {
  if (!c.window || !c.window->design) return;
  MappingLog mappingLog(c);
  // Built once before the loop; from here on each deletion of a placed symbol must be followed by
  // Drop.
  PlacedIndex index(c.window->design);
  auto symbols = CollectImported(newGroup);
  for (auto& [imported, designator] : symbols) {
    mappingLog.Line(designator.c_str());
    Tower* mapping = NewestChildTower(imported, kTypeImportedSymbolMapping);
    const bool hasMapping = mapping != nullptr;
    ReleaseTower(&mapping);
    // Without an old group no symbol counts as placed, so the components that have a mapping are
    // only mapped again.
    Tower* placed = oldGroup ? index.Find(designator.c_str()) : nullptr;
    if (!placed) {
      if (hasMapping) MapAgain(c, imported, designator.c_str());
      continue;
    }
    if (hasMapping) {
      ReconcileMappedSymbol(c, imported, designator.c_str(), placed, index);
      continue;
    }
    Tower* definition = GetInstanceSymbolDef(placed);
    // Without a mapping there is no definition to compare with. Matching pins keep the symbol on
    // the board, but the warning is given even so, because pins alone do not prove the footprint
    // right.
    if (VerifySymbolCanBeAssigned(definition, imported)) {
      LogPlaced(c, placed, designator.c_str(),
                "Placed symbol \"%s\" is pin compatible with new netlist, but may not be correct.",
                "WARNING: placed symbol \"%s\" is pin compatible with new netlist, but may not be correct.");
    } else {
      ReturnToBin(c, placed, designator.c_str());
      index.Drop(designator.c_str());
    }
    ReleaseTower(&definition);
  }
  Release(symbols);
}

void DeleteSymbolsNotInNetlist(const ImportContext& c, const Tower* design, const Tower* oldGroup,
                               const Tower* newGroup) {
  std::unordered_set<std::string> kept;
  auto fresh = CollectImported(newGroup);
  // Only the names are needed from the new group, so its towers can be released before the old
  // group is read.
  for (auto& entry : fresh) kept.insert(entry.second);
  Release(fresh);
  // The old netlist is walked, not the board: a placed symbol whose designator was in neither
  // netlist is not touched.
  auto old = CollectImported(oldGroup);
  for (auto& entry : old) {
    if (kept.count(entry.second)) continue;
    Tower* placed = FindPlacedSymbol(design, entry.second.c_str());
    // The component was never placed, or an earlier step has already taken it off the board.
    if (!placed) continue;
    LogPlaced(c, placed, entry.second.c_str(), "Placed symbol \"%s\" has been deleted, does not exist in new netlist.",
              "WARNING: placed symbol \"%s\" has been deleted, does not exist in new netlist.");
    DeleteEntity(placed);
    // FindPlacedSymbol hands over a tower of its own, unlike PlacedIndex::Find, so it is released
    // here.
    ReleaseTower(&placed);
  }
  Release(old);
}
