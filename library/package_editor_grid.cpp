// The package editor's grid and the pin records behind it: setting the grid
// up, filling it from the records or from the footprint's pad names, the
// edit rules of its notifications, and writing the rows back as records.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "app/open_requests.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/package_editor.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/file_paths.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

constexpr int kColumnWidth = 100;
constexpr std::uint32_t kPinNumberAttribute = 1;
constexpr std::uint32_t kFunctionAttribute = 5;
constexpr std::uint32_t kGlobalNetAttribute = 8;

// Lets FootprintPadNames return early at several points without freeing the found path by hand.
struct FoundPathDeleter {
  void operator()(FoundFilePath* found) const { FreeFoundFilePath(found); }
};
using FoundPath = std::unique_ptr<FoundFilePath, FoundPathDeleter>;

// A null cell text becomes an empty string, so callers need test for emptiness alone. The text is
// copied and does not depend on later calls to the grid.
std::string PackageCellText(HWND grid, int column, int row) {
  const char* text = CellBoxGetCellText(grid, column, row);
  return text ? text : "";
}

// The grid packs its size into one value, with the row count above the low 16 bits.
int GridRows(HWND grid) { return static_cast<int>(CellBoxGetSize(grid) >> 16); }

void AddPackagePinAttribute(const Tower* pin, std::uint32_t kind, const std::string& value) {
  Tower* attribute = InsertAttributeWithId(pin, kind, value.c_str(), 0, 0);
  ReleaseTower(&attribute);
}

// For attributes of which a pin is shown with one value. A pin without the attribute gives an
// empty string, which leaves its cell blank.
std::string FirstText(const Tower* pin, std::uint32_t kind) {
  const std::vector<std::string> texts = ReadAttributeTexts(pin, kind);
  return texts.empty() ? std::string() : texts.front();
}

// The reverse of the split in WritePackagePins: two Gate Name attributes "A" and "B" become the
// cell text "A,B".
std::string JoinGates(const Tower* pin) {
  std::string joined;
  for (const std::string& gate : ReadAttributeTexts(pin, kAttributeGateName)) {
    if (!joined.empty()) joined += ',';
    joined += gate;
  }
  return joined;
}

// The pin records under the package, oldest first.
std::vector<Tower*> PinTowers(const Tower* package) {
  // The list tower moves on with each FindNextEntity, so every record found is duplicated to get a
  // handle that stays on it. The caller must release each of them. A package without an entity
  // gives an empty list.
  std::vector<Tower*> pins;
  Tower* list = TowerEntity(package) ? GetChildTower(package, Type_PackagePin) : nullptr;
  while (list && FindNextEntity(list)) pins.push_back(DuplicateTower(list));
  ReleaseTower(&list);
  std::reverse(pins.begin(), pins.end());
  return pins;
}

// The Label names of the pads (141 with a Label Hier) under the PCB symbol.
std::vector<std::string> PadNamesOf(const Tower* symbol) {
  // Pads without a label name are passed over, and a name that several pads share is listed as
  // often as it occurs.
  std::vector<std::string> names;
  Tower* pads = GetChildTower(symbol, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads))
    if (const char* name = GetPadLabelName(pads)) names.emplace_back(name);
  ReleaseTower(&pads);
  return names;
}

}  // namespace

// "A2" comes before "A10", where a plain text comparison would put "A10" first. The stable sort
// keeps names that compare equal in the order they were found.
void SortPinNames(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ComparePinGroupNames(a.c_str(), b.c_str()) < 0;
  });
}

void SetUpPackageGrid(HWND grid, std::uint32_t rows) {
  CellBoxInitialise(grid, 0);
  CellBoxAddColumn(grid, {kPackagePinColumn, kColumnWidth, kCellText, kCellText, "Pin"});
  CellBoxAddColumn(grid, {kPackageFunctionColumn, kColumnWidth, kCellChoice, kCellChoice, "Function"});
  CellBoxAddColumn(grid, {kPackageGatesColumn, kColumnWidth, kCellText, kCellText, "Gates"});
  CellBoxAddColumn(grid, {kPackageGlobalNetColumn, kColumnWidth, kCellText, kCellText, "Global Net"});
  for (std::uint32_t r = 0; r < rows; ++r) CellBoxAddRow(grid);
  // Runs once the columns and rows exist, so that it covers all the cells just added.
  CellBoxResetCellTypes(grid);
  for (std::uint32_t r = 0; r < rows; ++r)
    CellBoxSetCellText(grid, kPackagePinColumn, static_cast<int>(r), std::to_string(r + 1).c_str());
}

// Sorts the rows but leaves the records in their stored order. Row i therefore need not match the
// i-th entry of PinTowers until WritePackagePins has written the records anew, which matters to
// ReadPackageFunctions.
std::uint32_t FillPackageGridFromPins(HWND grid, const Tower* package) {
  std::vector<Tower*> pins = PinTowers(package);
  std::vector<std::pair<std::string, Tower*>> byNumber;
  byNumber.reserve(pins.size());
  for (Tower* pin : pins) byNumber.emplace_back(FirstText(pin, kPinNumberAttribute), pin);
  std::stable_sort(byNumber.begin(), byNumber.end(), [](const auto& a, const auto& b) {
    return ComparePinGroupNames(a.first.c_str(), b.first.c_str()) < 0;
  });
  SetUpPackageGrid(grid, static_cast<std::uint32_t>(byNumber.size()));
  for (std::size_t i = 0; i < byNumber.size(); ++i) {
    const int row = static_cast<int>(i);
    const Tower* pin = byNumber[i].second;
    // Replaces the running number that SetUpPackageGrid put here with the stored pin number.
    CellBoxSetCellText(grid, kPackagePinColumn, row, byNumber[i].first.c_str());
    CellBoxSetCellText(grid, kPackageFunctionColumn, row, FirstText(pin, kFunctionAttribute).c_str());
    CellBoxSetCellText(grid, kPackageGatesColumn, row, JoinGates(pin).c_str());
    CellBoxSetCellText(grid, kPackageGlobalNetColumn, row, FirstText(pin, kGlobalNetAttribute).c_str());
  }
  // The pairs in byNumber borrow these same handles, so they are released once, through this list,
  // after the last cell is filled.
  for (Tower*& pin : pins) ReleaseTower(&pin);
  return static_cast<std::uint32_t>(byNumber.size());
}

std::uint32_t WritePackagePins(HWND grid, const Tower* package) {
  if (!TowerEntity(package)) return 0;
  const int rows = GridRows(grid);
  // Read every row before the records change: the grid is the truth here.
  struct Row {
    std::string pin, function, gates, net;
  };
  std::vector<Row> read;
  read.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r)
    read.push_back({PackageCellText(grid, kPackagePinColumn, r), PackageCellText(grid, kPackageFunctionColumn, r),
                    PackageCellText(grid, kPackageGatesColumn, r), PackageCellText(grid, kPackageGlobalNetColumn, r)});
  // The records are replaced and not updated: entities of the old pins are gone after this, and
  // whatever a record held beyond the four columns is not carried over.
  DeleteChildEntities(package, Type_PackagePin);
  for (const Row& row : read) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    if (!pin) continue;
    // The pin number is written even when the cell is blank, while an empty function or net gets
    // no attribute, so a blank row still has its record.
    AddPackagePinAttribute(pin, kPinNumberAttribute, row.pin);
    if (!row.function.empty()) AddPackagePinAttribute(pin, kFunctionAttribute, row.function);
    // The cell text "A,B" gives two Gate Name attributes, and an empty cell gives none.
    for (const std::string& gate : SplitPinGroups(row.gates.c_str())) AddPackagePinAttribute(pin, kAttributeGateName, gate);
    if (!row.net.empty()) AddPackagePinAttribute(pin, kGlobalNetAttribute, row.net);
    ReleaseTower(&pin);
  }
  return static_cast<std::uint32_t>(read.size());
}

// Pairs rows and records by position alone, so no row may be inserted, deleted or moved between
// WritePackagePins and this call. The smaller of the two counts bounds the loop should they
// differ.
void ReadPackageFunctions(HWND grid, const Tower* package) {
  std::vector<Tower*> pins = PinTowers(package);
  const int rows = std::min(GridRows(grid), static_cast<int>(pins.size()));
  for (int row = 0; row < rows; ++row)
    CellBoxSetCellText(grid, kPackageFunctionColumn, row,
                       FirstText(pins[static_cast<std::size_t>(row)], kFunctionAttribute).c_str());
  for (Tower*& pin : pins) ReleaseTower(&pin);
}

std::vector<std::string> FootprintPadNames(const Tower* package) {
  const char* footprint = GetUserAttributeValue(package, "FOOTPRINT");
  // An absent or empty attribute, or a text in which no file is found, leaves this null, and the
  // list of names is then empty.
  const FoundPath found(footprint && *footprint ? FindFilePathInText(footprint) : nullptr);
  if (!found) return {};
  // The item path needs exactly one leading backslash and the type as a suffix: a rest of "DIP14"
  // and one of "\DIP14" both become "\DIP14?pcbsymbol".
  std::string item;
  if (!found->rest || found->rest[0] != '\\') item += '\\';
  if (found->rest) item += found->rest;
  item += "?pcbsymbol";
  Tower* symbol = FilingSystem_OpenAndLoad(found->path, item.c_str(), package);
  if (!symbol) return {};
  // The names are copied out before the symbol is deleted. It was loaded just to be read, and must
  // not stay behind in the package.
  std::vector<std::string> names = PadNamesOf(symbol);
  // An item some window holds open stays where it is.
  if (!(OpenRequestFlags & kOpenAlreadyOpen)) DeleteEntity(symbol);
  ReleaseTower(&symbol);
  SortPinNames(names);
  return names;
}

void FillFunctionChoices(HWND grid, const Tower* functionTable) {
  // Clearing first keeps repeated calls from adding the same names twice, and leaves the column
  // without choices when there is no table.
  CellBoxClearColumnOptions(grid, kPackageFunctionColumn);
  if (!functionTable) return;
  for (const std::string& name : FunctionNames(functionTable))
    CellBoxAddColumnOption(grid, kPackageFunctionColumn, name.c_str());
}

// Without a grid the records stay as they are, but the change is still recorded.
void PackageRowsChanged(HWND window, CurrentWindowData& block) {
  HWND grid = GetDlgItem(window, kPackageGridId);
  if (grid) block.PackageRowCount = WritePackagePins(grid, block.design);
  // The change mark goes to the active block's design: this one's for now.
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = &block;
  RecordDesignChange();
  ActiveWindowData = previous;
}

LRESULT PackageGridNotify(HWND window, CurrentWindowData* block, const NMHDR* header) {
  // Notifications of other controls are answered with 0 and left alone.
  if (!header || header->idFrom != static_cast<UINT_PTR>(kPackageGridId)) return 0;
  HWND grid = header->hwndFrom;
  if (header->code == kCellCanEdit) {
    // The grid reads the answer back from the structure it sent, so the const has to come off for
    // writing `allow`. It is changed on a refusal alone.
    auto* ask = reinterpret_cast<NMCELLBOXALLOW*>(const_cast<NMHDR*>(header));
    const bool hasNet = !PackageCellText(grid, kPackageGlobalNetColumn, ask->row).empty();
    const bool hasGate = !PackageCellText(grid, kPackageFunctionColumn, ask->row).empty() ||
                         !PackageCellText(grid, kPackageGatesColumn, ask->row).empty();
    const char* why = nullptr;
    // Just the opposite side is refused: a row with a net can still have that net edited or
    // cleared, and the Pin column is open in either case.
    if ((ask->column == kPackageFunctionColumn || ask->column == kPackageGatesColumn) && hasNet)
      why = kPackageNetRowRefusal;
    if (ask->column == kPackageGlobalNetColumn && hasGate) why = kPackageGateRowRefusal;
    if (why) {
      // A cell that takes nothing says why, where the designer looks.
      ask->allow = 0;
      MessageBeep(MB_ICONEXCLAMATION);
      if (HWND bar = FrameStatusBar()) SendMessageA(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(why));
    }
    return 1;
  }
  if (header->code == kCellChanged) {
    const auto* changed = reinterpret_cast<const NMCELLBOXALLOW*>(header);
    // Both columns are watched because the pin text and the net can be entered in either order.
    // With the net "GND", the pin text "4=5" becomes "4,5"; without a net the "=" stays.
    if ((changed->column == kPackagePinColumn || changed->column == kPackageGlobalNetColumn) &&
        !PackageCellText(grid, kPackageGlobalNetColumn, changed->row).empty()) {
      std::string pins = PackageCellText(grid, kPackagePinColumn, changed->row);
      if (pins.find('=') != std::string::npos) {
        std::replace(pins.begin(), pins.end(), '=', ',');
        CellBoxSetCellText(grid, kPackagePinColumn, changed->row, pins.c_str());
        InvalidateRect(window, nullptr, FALSE);
      }
    }
    // The Gates cell shows what is stored: the gates, no blanks, no empty ones.
    if (changed->column == kPackageGatesColumn) {
      // "A, ,B" is shown as "A,B", the same text JoinGates builds from the records when the
      // package is opened again.
      std::string gates;
      for (const std::string& gate : SplitPinGroups(PackageCellText(grid, kPackageGatesColumn, changed->row).c_str()))
        gates += (gates.empty() ? "" : ",") + gate;
      CellBoxSetCellText(grid, kPackageGatesColumn, changed->row, gates.c_str());
    }
    // Comes after the corrections above, so that the records take the corrected cell texts and not
    // what was typed.
    if (block) PackageRowsChanged(window, *block);
    return 1;
  }
  return 1;
}
