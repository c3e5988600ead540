// Dialog 1188 "Incompatible Footprint": a definition's pad names beside a
// component's pin names, each in natural order, green where the other list
// has the name too and red where it lacks it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/natural_order.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "pcb/symbol_mapping.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Without LBS_HASSTRINGS an owner-drawn list keeps the value given to LB_ADDSTRING as the item
// itself, which is how Fill can store ColouredListItem pointers.
constexpr DWORD kListStyle = LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

const DialogControl kControls[] = {
    {"STATIC", -1, "Footprint", 7, 7, 90, 10, SS_LEFT},
    {"LISTBOX", kFootprintPadListId, "", 7, 18, 90, 110, kListStyle},
    {"STATIC", -1, "Netlist", 104, 7, 90, 10, SS_LEFT},
    {"LISTBOX", kNetlistPinListId, "", 104, 18, 90, 110, kListStyle},
    {"BUTTON", IDOK, "OK", 75, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kIncompatibleFootprintDialogId, "Incompatible Footprint", 0, 0, 201, 154,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The labels are copied into strings before the pad array is freed with std::free, so the result
// doesn't depend on it. Pads without a label are left out, and a label borne by several pads
// appears once for each.
std::vector<std::string> PadNames(const Tower* definition) {
  std::uint32_t count = 0;
  PadLabelEntry* pads = GetDefinitionPadLabels(definition, &count);
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i)
    if (pads[i].label) names.emplace_back(pads[i].label);
  std::free(pads);
  return names;
}

// A null symbol gives an empty list, and Fill then colours every pad name as missing. Pins without
// an imported name are passed over.
std::vector<std::string> PinNames(const Tower* importedSymbol) {
  std::vector<std::string> names;
  Tower* pins = importedSymbol ? GetChildTower(importedSymbol, Type_ImportedNetNodeHier) : nullptr;
  while (pins && FindNextEntity(pins))
    if (const char* pin = GetNewestChildText(pins, Type_ImportedPadName)) names.emplace_back(pin);
  ReleaseTower(&pins);
  return names;
}

// The names in natural order, each coloured by whether `other` has it.
void Fill(HWND dialog, int listId, const std::vector<std::string>& names, const std::vector<std::string>& other) {
  std::vector<ColouredListItem*> items;
  // With pads 1, 2, 3 and pins 1, 2, A, the pad list shows 1 and 2 as found and 3 as missing,
  // while the pin list shows A as missing. The comparison is exact, so "a1" doesn't match "A1".
  for (const std::string& name : names) {
    auto* item = new ColouredListItem;
    item->name = name;
    item->colour = std::find(other.begin(), other.end(), name) != other.end() ? kNameFoundColour : kNameMissingColour;
    items.push_back(item);
  }
  pl3::SortNamesNatural(items.begin(), items.end(),
                        [](const ColouredListItem* item) { return std::string_view(item->name); });
  HWND list = GetDlgItem(dialog, listId);
  // The list holds the bare pointers from here on; WM_DESTROY gives them back through
  // FreeListEntries.
  for (ColouredListItem* item : items) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  if (!AttachDialogBlock(dialog, parameter, "IncompatibleFootprintDlgProc")) return TRUE;
  const auto* block = reinterpret_cast<const IncompatibleFootprintBlock*>(parameter);
  const std::vector<std::string> pads = PadNames(block->definition);
  const std::vector<std::string> pins = PinNames(block->importedSymbol);
  // Both name lists must be complete before either list box is filled, since each is coloured
  // against the other.
  Fill(dialog, kFootprintPadListId, pads, pins);
  Fill(dialog, kNetlistPinListId, pins, pads);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK IncompatibleFootprintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  // The shared list handler sees every message first; what it answers never reaches the switch
  // below.
  if (HandleSymbolListMessage(dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_COMMAND:
      // IDCANCEL comes from the Escape key, although the template has no Cancel button.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? IDOK : 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY:
      FreeListEntries(dialog, kFootprintPadListId);
      FreeListEntries(dialog, kNetlistPinListId);
      return FALSE;
    default: return FALSE;
  }
}

void ShowIncompatibleFootprint(HWND owner, const Tower* definition, const Tower* importedSymbol) {
  (void)kRegistered;
  // The block can live on the stack because DialogBoxParamA returns after the dialog has closed.
  IncompatibleFootprintBlock block{definition, importedSymbol};
  DialogBoxParamA(nullptr, MAKEINTRESOURCE(kIncompatibleFootprintDialogId), owner, &IncompatibleFootprintDlgProc,
                  reinterpret_cast<LPARAM>(&block));
}
