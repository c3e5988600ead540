/*
 * Brings the view to the flag whose designator matches the symbol being placed or edited.
 * FindSymbolFlags runs FindSymbolFlag for each flag kind present in the design; that gets the
 * designator from SymbolDesignator, looks up the info box and shows its first point or an error
 * message. The towers obtained on the way are released here, after what is needed has been copied
 * out of them.
 */
#include "legacy/find_symbol_flag.h"

#include <string>

#include "app/command_seams.h"
#include "app/find_component.h"
#include "edit/selection.h"
#include "edit/status_bar.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/editor_modes.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kNotElectrical = 0x1;  // symbol options bit 0
constexpr std::int32_t kFlagKinds[] = {6, 8};

// The definition behind a symbol instance, or the item itself when it is one.
Tower* DefinitionOf(const Tower* symbol) {
  if (!TowerEntity(symbol)) return nullptr;
  // Duplicated so that the caller can release the result the same way in both cases.
  if (TowerEntity(symbol)->typeCode == Type_SymbolDefinition) return DuplicateTower(symbol);
  const std::uint8_t* info = ChildPayloadOfAtLeast(symbol, Type_SymbolInstanceInfo, 8);
  return info ? GetInfoSymbolDef(info) : nullptr;
}

bool IsElectrical(const Tower* symbol) {
  Tower* definition = DefinitionOf(symbol);
  // A symbol with no definition counts as electrical, so the search still goes on for it.
  const bool electrical = !definition || !(GetSymbolOptions(definition) & kNotElectrical);
  ReleaseTower(&definition);
  return electrical;
}

// The text of a pending designator (a Designator or its string).
const char* PendingDesignatorText(const Tower* pending) {
  const Entity* e = TowerEntity(pending);
  if (!e) return nullptr;
  if (e->typeCode == Type_Designator) return GetDesignatorText(pending);
  // This points straight into the payload, so the text must end in a zero byte; SymbolDesignator
  // copies it at once.
  if (e->typeCode == Type_DesignatorString && e->payloadSize) return reinterpret_cast<const char*>(EntityPayload(e));
  return nullptr;
}

// The designator of the symbol the mode works on: false when there is none to
// look for (the message, if any, is shown).
bool SymbolDesignator(const CurrentWindowData& w, std::string* designator) {
  const Tower* symbol = nullptr;
  const char* pending = nullptr;
  if (w.EditMode == Mode_NewSymbol) {
    symbol = w.Selection;
    pending = PendingDesignatorText(w.TemporaryEntity);
  } else if (w.EditMode == Mode_EditSelection) {
    if (CountSelections(w.SelectionList, 1) != 1) return false;
    const SelectionInfo* s = GetFirstPrimarySelection(w.SelectionList);
    // The original is preferred, so the designator is the one held before the current edit
    // whenever an original exists.
    symbol = s ? (s->original ? s->original : s->workingCopy) : nullptr;
    if (!TowerEntity(symbol) || TowerEntity(symbol)->typeCode != Type_SymbolInstance) return false;
  } else {
    return false;
  }
  if (!TowerEntity(symbol) || !IsElectrical(symbol)) return false;
  // A pending designator wins over one already stored under the symbol.
  if (pending) {
    *designator = pending;
    return true;
  }
  Tower* group = GetChildTower(symbol, Type_Designator);
  const char* text = group && FindNextEntity(group) ? GetDesignatorText(group) : nullptr;
  // Tests the position FindNextEntity left, so it must come after that call and before the
  // release. An entity without text still counts as found.
  const bool found = group && TowerEntity(group);
  if (text) *designator = text;
  ReleaseTower(&group);
  if (!found) {
    ShowMessage(nullptr, "Error - no designator associated with this symbol", "FindSymbolFlag");
    return false;
  }
  return true;
}

}  // namespace

void FindSymbolFlag(HWND window, const char*, std::int32_t kind) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  std::string designator;
  if (!SymbolDesignator(*w, &designator)) return;
  Tower* flag = FindInfoBox(w->design, kind, designator.c_str());
  pl3::Point point{};
  // The point is copied out before the flag is released; a missing flag and a flag without points
  // end in the same message.
  const bool located = flag && GetInfoBoxPoints(flag, &point, 1) == 1;
  ReleaseTower(&flag);
  if (located)
    ShowPointInActiveView(point);
  else
    ShowMessage(nullptr, "Error - symbol was not imported from Pelmora2 PCB", "Failed to find symbol locator");
  UpdateStatusBar(window);
}

void FindSymbolFlags(HWND window) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  // Kind 6 goes before 8, so when both are located the view ends on the flag of kind 8. Skipping
  // absent kinds avoids an error message for them.
  for (const std::int32_t kind : kFlagKinds)
    if (HasInfoBoxOfKind(w->design, static_cast<std::uint32_t>(kind))) FindSymbolFlag(window, nullptr, kind);
}
