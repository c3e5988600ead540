// The Swap Multiple Pins dialog (1157) over a package instance, and the
// single-pin swap click of the schematic's Swap Pins tool.
#include "schematic/pin_swaps.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/attribute_values.h"
#include "app/cell_box_seams.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/view_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/active_view.h"
#include "schematic/gate_lists.h"
#include "schematic/package_records.h"
#include "schematic/pin_commands.h"
#include "schematic/pin_swap_seams.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr const char* kCaption = "Pelmora3";
constexpr int kPinColumnWidth = 200;

const DialogControl kSwapControls[] = {
    {"CELLBOX", kSwapPinsGrid, "", 7, 7, 290, 150, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kSwapPinsOk, "OK", 92, 164, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 162, 164, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSwapTemplate{nullptr, kSwapPinsDialogId, "Swap Pins", 0, 0, 304, 185,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kSwapControls};
const bool kSwapPinsRegistered = pl3::RegisterDialogTemplate(&kSwapTemplate);

// A package pin as the swaps read it.
struct PackagePinFacts {
  std::string number;
  std::string function;
  std::vector<std::string> gates;
};

std::vector<PackagePinFacts> ReadPackagePins(const Tower* package) {
  std::vector<PackagePinFacts> pins;
  ForEachChildRecord(package, Type_PackagePin, [&](const Tower* pin) {
    PackagePinFacts facts;
    const std::vector<std::string> numbers = ReadAttributeTexts(pin, LocatorKind_PinNumber);
    const std::vector<std::string> functions = ReadAttributeTexts(pin, LocatorKind_FunctionName);
    if (!numbers.empty()) facts.number = numbers.front();
    if (!functions.empty()) facts.function = functions.front();
    facts.gates = ReadAttributeTexts(pin, kAttributeGateName);
    pins.push_back(std::move(facts));
  });
  return pins;
}

bool InGate(const PackagePinFacts& pin, const std::string& gate) {
  return std::find(pin.gates.begin(), pin.gates.end(), gate) != pin.gates.end();
}

// The package definition of a package instance and the instance's Schematic.
struct InstanceContext {
  Tower* schematic = nullptr;
  Tower* package = nullptr;
  ~InstanceContext() {
    ReleaseTower(&package);
    ReleaseTower(&schematic);
  }
};

// ---- The grid -------------------------------------------------------------------------

// One swappable pin of a gate: its number and the placed pin carrying it.
struct GatePin {
  std::string number;
  std::string function;
  Tower* placed;
};

void AddHeadingRow(HWND grid, const std::string& gate, const std::string& function) {
  const int row = CellBoxAddRow(grid);
  const std::string left = "Gate \"" + gate + "\"";
  const std::string right = "Function \"" + function + "\"";
  CellBoxSetCellText(grid, kOldPinColumn, row, left.c_str());
  CellBoxSetCellText(grid, kNewPinColumn, row, right.c_str());
  CellBoxSetCellType(grid, kOldPinColumn, row, kCellFixed);
  CellBoxSetCellType(grid, kNewPinColumn, row, kCellFixed);
}

// Adds the groups of one gate; the placed pins go to the rows or are released.
void AddGateGroups(HWND grid, const std::string& gate, std::vector<GatePin> pins, std::uint32_t* group,
                   PinSwapRows* result) {
  std::stable_sort(pins.begin(), pins.end(),
                   [](const GatePin& a, const GatePin& b) { return pl3::CompareNoCase(a.function, b.function) < 0; });
  for (std::size_t first = 0; first < pins.size();) {
    std::size_t end = first + 1;
    while (end < pins.size() && pl3::EqualsNoCase(pins[end].function, pins[first].function)) ++end;
    if (end - first >= 2) {
      pl3::SortNamesNatural(pins.begin() + static_cast<std::ptrdiff_t>(first),
                            pins.begin() + static_cast<std::ptrdiff_t>(end),
                            [](const GatePin& p) -> const std::string& { return p.number; });
      AddHeadingRow(grid, gate, pins[first].function);
      for (std::size_t i = first; i < end; ++i) {
        const int row = CellBoxAddRow(grid);
        CellBoxSetCellText(grid, kOldPinColumn, row, pins[i].number.c_str());
        CellBoxSetCellText(grid, kNewPinColumn, row, pins[i].number.c_str());
        result->rows.push_back({*group, static_cast<std::uint32_t>(row), pins[i].placed});
        pins[i].placed = nullptr;
      }
      ++*group;
    }
    first = end;
  }
  for (GatePin& p : pins) ReleaseTower(&p.placed);
}

// The active window's whole view drawn again from the records: the pin
// numbers are read afresh by the drawing.
void SetSwapTitle(HWND dialog, const Tower* instance) {
  const char* designator = GetAttributeValue(instance, kAttributeDesignatorName);
  char title[300];
  std::snprintf(title, sizeof title, "Swap Multiple Pins On %.255s", designator ? designator : "");
  SetWindowTextA(dialog, title);
}

}  // namespace

PinSwapRows::~PinSwapRows() {
  for (PinSwapRow& r : rows) ReleaseTower(&r.pin);
}

int FillPinSwapGrid(HWND dialog, const Tower* packageInstance, PinSwapRows* result) {
  if (!result) return 0;
  HWND grid = GetDlgItem(dialog, kSwapPinsGrid);
  CellBoxInitialise(grid, 0);
  CellBoxAddColumn(grid, {kOldPinColumn, kPinColumnWidth, kCellFixed, kCellFixed, "Old Pin Number"});
  CellBoxAddColumn(grid, {kNewPinColumn, kPinColumnWidth, kCellText, kCellText, "New Pin Number"});
  if (!TowerEntity(packageInstance)) return 0;
  SetSwapTitle(dialog, packageInstance);
  InstanceContext context;
  context.schematic = SchematicOf(packageInstance);
  context.package = GetPackageDefinition(packageInstance);
  if (!context.package) return 0;
  const std::vector<PackagePinFacts> packagePins = ReadPackagePins(context.package);
  std::unique_ptr<GateEntry, GateListDeleter> gates(BuildPackageGateList(context.package));
  std::uint32_t group = 0;
  for (const GateEntry* gate = gates.get(); gate; gate = gate->next) {
    const std::string name = gate->name ? gate->name : "";
    if (IsGateUnused(packageInstance, name.c_str())) continue;
    std::vector<GatePin> pins;
    for (const PackagePinFacts& p : packagePins) {
      if (p.function.empty() || p.number.empty() || !InGate(p, name)) continue;
      // A package naming one pin twice lists it once.
      if (std::any_of(pins.begin(), pins.end(), [&](const GatePin& g) { return pl3::EqualsNoCase(g.number, p.number); }))
        continue;
      // A number no placed pin carries cannot be written back.
      Tower* placed = FindPlacedPinByNumber(context.schematic, packageInstance, p.number.c_str());
      if (placed) pins.push_back({p.number, p.function, placed});
    }
    AddGateGroups(grid, name, std::move(pins), &group, result);
  }
  return result->rows.empty() ? 0 : 1;
}

// ---- Dialog 1157 ------------------------------------------------------------------------

namespace {

struct SwapDialog {
  const Tower* instance;
  PinSwapRows rows;
};

SwapDialog* SwapOf(HWND dialog) { return reinterpret_cast<SwapDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

std::string CellText(HWND grid, int column, std::uint32_t row) {
  const char* text = CellBoxGetCellText(grid, column, static_cast<int>(row));
  return text ? text : "";
}

// The first row whose old number no new number of its group holds, or -1.
int FirstUnreferencedRow(HWND grid, const std::vector<PinSwapRow>& rows) {
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first + 1;
    while (end < rows.size() && rows[end].group == rows[first].group) ++end;
    for (std::size_t i = first; i < end; ++i) {
      const std::string old = CellText(grid, kOldPinColumn, rows[i].row);
      bool held = false;
      for (std::size_t j = first; j < end && !held; ++j)
        held = pl3::EqualsNoCase(old, CellText(grid, kNewPinColumn, rows[j].row));
      if (!held) return static_cast<int>(rows[i].row);
    }
    first = end;
  }
  return -1;
}

void AcceptSwaps(HWND dialog) {
  SwapDialog* swap = SwapOf(dialog);
  if (!swap) return;
  HWND grid = GetDlgItem(dialog, kSwapPinsGrid);
  CellBoxEndEdit(grid);
  const int bad = FirstUnreferencedRow(grid, swap->rows.rows);
  if (bad >= 0) {
    MessageBox(dialog, "Unreferenced pin", kCaption, MB_OK);
    CellBoxSetCurrentCell(grid, kOldPinColumn, bad);
    return;
  }
  // Every new text is read before any is written: the rows name the pins.
  std::vector<std::string> texts;
  for (const PinSwapRow& r : swap->rows.rows) texts.push_back(CellText(grid, kNewPinColumn, r.row));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Tower* number = FindAttributeOfKind(swap->rows.rows[i].pin, LocatorKind_PinNumber);
    if (number) ReplaceAttributeValueText(number, texts[i].c_str());
    ReleaseTower(&number);
  }
  RecordDesignChange();
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK SwapPinsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* swap = reinterpret_cast<SwapDialog*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      if (!swap || !FillPinSwapGrid(dialog, swap->instance, &swap->rows)) {
        MessageBox(dialog, "No swappable pins on package!", kCaption, MB_OK);
        EndDialog(dialog, 0);
      }
      return TRUE;
    }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSwapPinsOk:
        case IDOK: AcceptSwaps(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

int ShowSwapPinsDialog(HWND owner, const Tower* packageInstance) {
  (void)kSwapPinsRegistered;
  SwapDialog swap{packageInstance, {}};
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kSwapPinsDialogId), owner, &SwapPinsDlgProc,
                                         reinterpret_cast<LPARAM>(&swap));
  if (result != 1) return 0;
  RedrawActiveWindowView();  // the new numbers show at once, whoever opened the dialog
  return IDOK;
}

// ---- The single-pin swap ---------------------------------------------------------------

namespace {

// The gate a click on the pin means: the first of the pin's gates that the
// symbol carries, or its first gate when the symbol carries every gate.
std::string GateOfClickedPin(const PackagePinFacts& pin, const Tower* symbol) {
  if (pin.gates.empty()) return {};
  const std::vector<std::string> carried = GetSymbolGateNames(symbol, nullptr);
  for (const std::string& g : pin.gates)
    if (carried.empty() || std::find(carried.begin(), carried.end(), g) != carried.end()) return g;
  return pin.gates.front();
}

// The pin numbers the pin may be swapped with, in natural order.
std::vector<std::string> SwapCandidates(const std::vector<PackagePinFacts>& pins, const Tower* symbol,
                                        const char* number) {
  const auto clicked = std::find_if(pins.begin(), pins.end(), [&](const PackagePinFacts& p) {
    return !p.number.empty() && pl3::EqualsNoCase(p.number, number);
  });
  std::vector<std::string> candidates;
  if (clicked == pins.end() || clicked->function.empty()) return candidates;
  const std::string gate = GateOfClickedPin(*clicked, symbol);
  // Sorted as pointers: swapping strings here would emit std::string's
  // (C++20, inline) swap in this file, and a program needing that symbol
  // would then pull this file and all it reaches out of the library.
  std::vector<const PackagePinFacts*> partners;
  for (const PackagePinFacts& p : pins) {
    if (p.number.empty() || pl3::EqualsNoCase(p.number, number)) continue;
    if (pl3::EqualsNoCase(p.function, clicked->function) && (gate.empty() ? p.gates.empty() : InGate(p, gate)))
      partners.push_back(&p);
  }
  pl3::SortNamesNatural(partners.begin(), partners.end(),
                        [](const PackagePinFacts* p) -> const std::string& { return p->number; });
  for (const PackagePinFacts* p : partners) candidates.push_back(p->number);
  return candidates;
}

// The candidate chosen from a pop-up at the mouse pointer; empty when none.
std::string ChooseCandidate(HWND view, const std::vector<std::string>& candidates) {
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < candidates.size(); ++i)
    AppendMenuA(menu, MF_STRING, i + 1, candidates[i].c_str());
  POINT at{};
  GetCursorPos(&at);
  const auto chosen = static_cast<std::size_t>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, view, nullptr));
  DestroyMenu(menu);
  return chosen >= 1 && chosen <= candidates.size() ? candidates[chosen - 1] : std::string();
}

}  // namespace

int SwapPinNumber(HWND view, const Tower* symbol, const char* pinNumber) {
  if (!TowerEntity(symbol) || !pinNumber || !*pinNumber) return 0;
  InstanceContext context;
  context.schematic = PackageSchematicOf(symbol);
  Tower* instance = FindSymbolPackageInstance(symbol, context.schematic);
  context.package = instance ? GetPackageDefinition(instance) : nullptr;
  const std::string number = pinNumber;  // the store's text changes with the swap
  const std::vector<std::string> candidates =
      context.package ? SwapCandidates(ReadPackagePins(context.package), symbol, number.c_str())
                      : std::vector<std::string>{};
  std::string other;
  if (candidates.size() == 1) other = candidates.front();
  else if (candidates.size() > 1) other = ChooseCandidate(view, candidates);
  const int swapped = !other.empty() && SwapPinNumbers(instance, number.c_str(), other.c_str());
  ReleaseTower(&instance);
  if (swapped) {
    RecordDesignChange();
    RedrawActiveWindowView();  // the view, whichever window the click came through
  }
  return swapped;
}

int SwapPinAtClick(HWND view, pl3::Point point) {
  const CurrentWindowData* w = ActiveWindowData;
  NearestPin found;
  if (!w || !FindNearestPin(w->design, point.x, point.y, &found)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  const int swapped = SwapPinNumber(view, found.symbol, found.number);
  ReleaseTower(&found.symbol);
  return swapped;
}
