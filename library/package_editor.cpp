// The package editor window: its class, the blocks of new and stored
// packages, the window procedure around the library windows' shared rows,
// and its commands.
#include "library/package_editor.h"

#include <string>
#include <vector>

#include "app/attribute_dialogs.h"
#include "app/cell_box_seams.h"
#include "app/core_utilities.h"
#include "app/document_information.h"
#include "app/editor_window_services.h"
#include "app/library_window_seams.h"
#include "app/open_requests.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/new_item_window.h"
#include "library/pin_dialogs.h"
#include "objects/design_walks.h"
#include "objects/new_documents.h"
#include "objects/window_state.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/spice_dialogs.h"
#include "store/document_filing.h"
#include "store/tower.h"

ATOM PackageWindowClass = 0;

namespace {

constexpr int kPackageIcon = 1043;
constexpr std::uint8_t kModalDialogMode = 89;

// The package dialog 1034 made for the window being created; the new
// window's block takes it.
PackageInfoBlock PendingPackage{};

void ResetPackageWindowGlobals() {
  PackageWindowClass = 0;
  PendingPackage = PackageInfoBlock{};
}
const bool gPackageWindowReset = pl3::RegisterGlobalReset(&ResetPackageWindowGlobals);

constexpr LibraryItemKind kPackageItem{kItemPackage, "Save Package As", "Enter package name", "Package"};

// A null block is accepted: it leaves no block active and the view globals as they were.
void MakePackageWindowCurrent(CurrentWindowData* block) {
  ActiveWindowData = block;
  if (block) UpdateViewGlobals();
  ResetExtentsBox();
}

LRESULT RunPackageCommand(HWND window, WPARAM wParam, LPARAM) {
  return PackageCommand(window, wParam, LibraryWindowData(window));
}

// The hooks not named here stay null: an item dropped on a package window only gets a beep, and
// creation and teardown have no extra step.
constexpr LibraryWindowKind kPackageWindow{.editorKind = kEditorPackage,
                                           .createNew = &NewPackageData,
                                           .retrieve = &RetrievePackageData,
                                           .makeCurrent = &MakePackageWindowCurrent,
                                           .item = &kPackageItem,
                                           .command = &RunPackageCommand,
                                           .refreshStatusOnActivate = false};

// Null until WM_CREATE has made the grid. WM_SIZE and WM_SETFOCUS can arrive without one, so the
// result is tested before the grid is moved or focused.
HWND GridOf(HWND window) { return GetDlgItem(window, kPackageGridId); }

void FitGrid(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  if (HWND grid = GridOf(window)) MoveWindow(grid, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

void ShowGrid(HWND window) {
  FitGrid(window);
  if (HWND grid = GridOf(window)) {
    ShowWindow(grid, SW_SHOW);
    SetFocus(grid);
  }
}

// Runs a modal package dialog with the window's edit mode at 89.
template <typename Run>
auto InModalMode(CurrentWindowData& block, Run run) {
  // The mode goes back to 0 afterwards, not to what it was before, so an operation under way does
  // not resume. run has to return a value, which is handed on as the dialog's answer.
  block.EditMode = kModalDialogMode;
  auto result = run();
  block.EditMode = 0;
  return result;
}

// RecordDesignChange takes no argument and works on the active block, so this block is made active
// just for the call. The view globals are not touched, since nothing is drawn in between.
void MarkChanged(CurrentWindowData& block) {
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = &block;
  RecordDesignChange();
  ActiveWindowData = previous;
}

void EditPackageInformation(HWND window, CurrentWindowData& block) {
  CellBoxEndEdit(GridOf(window));
  Tower* table = FindFunctionTable(block.design);
  PackageInfoBlock info{block.design, table, block.PackageRowCount};
  const int ok = InModalMode(block, [&] { return RunPackageInformationDialog(window, &info); });
  // The reference from FindFunctionTable is held here, so it is released after OK and after Cancel
  // alike.
  ReleaseTower(&table);
  if (ok) MarkChanged(block);
}

// The table's editor renames a function in the pin records too: the rows
// are written into them before it runs and their Function cells read back
// after. Then Function cells naming a function the table lost are emptied,
// the choices refilled and the rows written back.
void EditFunctionTable(HWND window, CurrentWindowData& block) {
  HWND grid = GridOf(window);
  CellBoxEndEdit(grid);
  CancelCurrentOperation(window, &block);
  // Set by hand and not through InModalMode, because the mode has to cover the reading back and
  // clearing of the cells as well as the dialog.
  block.EditMode = kModalDialogMode;
  CellBoxEndEdit(grid);
  block.PackageRowCount = WritePackagePins(grid, block.design);
  if (RunFunctionTableEditor(window, block.design)) {
    ReadPackageFunctions(grid, block.design);
    Tower* table = FindFunctionTable(block.design);
    // The row count is in the high 16 bits of the size: 0x000E0003 gives 14 rows.
    const int rows = static_cast<int>(CellBoxGetSize(grid) >> 16);
    for (int row = 0; row < rows; ++row) {
      const char* function = CellBoxGetCellText(grid, kPackageFunctionColumn, row);
      // Without a table no name can be found, so each filled Function cell is emptied; cells
      // already empty are not written again.
      if (function && *function && !(table && FunctionTableHas(table, function)))
        CellBoxSetCellText(grid, kPackageFunctionColumn, row, "");
    }
    FillFunctionChoices(grid, table);
    ReleaseTower(&table);
    // Comes after the cells are emptied, so that the pin records do not get back a function the
    // table has lost.
    PackageRowsChanged(window, block);
    InvalidateRect(window, nullptr, FALSE);
  }
  block.EditMode = 0;
}

void EditPackageAttributes(HWND window, CurrentWindowData& block) {
  CellBoxEndEdit(GridOf(window));
  const std::uint32_t changed =
      InModalMode(block, [&] { return ShowEditAttributesDialog(window, block.design, "Edit Package Attributes"); });
  if (changed) MarkChanged(block);
}

// "Edit Spice Information...": dialog 1220 over the package's SPICE gates.
void EditPackageSpice(HWND window, CurrentWindowData& block) {
  CellBoxEndEdit(GridOf(window));
  if (InModalMode(block, [&] { return EditPackageSpiceGates(window, block.design); })) MarkChanged(block);
}

// "&Information" on a copy of the design, so that the dialog's edits reach
// the design only through its own OK.
void ShowPackageInformation(HWND window, const CurrentWindowData& block) {
  // The mode is 89 while another package dialog runs, so this one is not opened on top of it.
  if (block.EditMode != 0) return;
  Tower* copy = DuplicateTower(block.design);
  GetInfoDlg(window, copy, kInfoPackage, 0);
  ReleaseTower(&copy);
}

// The block takes the design over, and OnLibraryDestroy later releases it and deletes the block,
// which is why it is made with new. Setting PackageRowCount is left to the caller.
CurrentWindowData* NewPackageBlock(void* window, Tower* design) {
  auto* block = new CurrentWindowData{};
  block->editorKind = kEditorPackage;
  block->design = design;
  InitialiseWindowData(window, *block);
  return block;
}

// The footprint's pad names replace the numbers of the first rows.
void NameRowsAfterPads(HWND grid, const Tower* package, std::uint32_t rows) {
  const std::vector<std::string> pads = FootprintPadNames(package);
  // The shorter of the two lists sets the end: with 8 pads and 14 rows, rows 0 to 7 get pad names
  // and the other 6 keep their numbers; with 16 pads and 14 rows, the last 2 names are not used.
  for (std::size_t i = 0; i < pads.size() && i < rows; ++i)
    CellBoxSetCellText(grid, kPackagePinColumn, static_cast<int>(i), pads[i].c_str());
}

}  // namespace

ATOM RegisterPackageClass(HINSTANCE instance) {
  (void)gPackageWindowReset;
  // NewPackageWindow creates the window by this class name and SaveLibraryWindowIfChanged
  // recognises it by the same name, so the three have to change together.
  PackageWindowClass = RegisterLibraryWindowClass(instance, "PACKAGE_CHILD", &PackageWndProc, CS_BYTEALIGNCLIENT, kPackageIcon);
  return PackageWindowClass;
}

HWND NewPackageWindow(HINSTANCE instance) {
  // A new package goes through the package dialog first and then, if the setting is on, the
  // description dialog. A stored package being opened skips both and leaves PendingPackage empty.
  if (!(OpenRequestFlags & kOpenTakePendingItem)) {
    PackageInfoBlock info{};
    if (!RunPackageInformationDialog(FrameWindow, &info)) return nullptr;
    PendingPackage = info;
  }
  HWND window = NewLibraryItemWindow(instance, "PACKAGE_CHILD", "Create New Package", "New Package");
  // A package no window took (the description dialog cancelled) goes again.
  if (PendingPackage.package) {
    DeleteEntity(PendingPackage.package);
    ReleaseTower(&PendingPackage.package);
  }
  PendingPackage = PackageInfoBlock{};
  return window;
}

CurrentWindowData* NewPackageData(void* window, NewObjectInfo* info) {
  HWND grid = GridOf(static_cast<HWND>(window));
  // A refusal leaves the package in PendingPackage, and NewPackageWindow deletes it once the
  // creation has failed. The info is freed here, because the caller has already given it up.
  if (!PendingPackage.package || PendingPackage.pinCount == 0 || !grid) {
    FreeNewObjectInfo(info);
    return nullptr;
  }
  CurrentWindowData* block = NewPackageBlock(window, PendingPackage.package);
  const std::uint32_t rows = PendingPackage.pinCount;
  // The block holds the package from here on; left pending, it would be deleted by
  // NewPackageWindow under the open window. The pin count is copied to rows first, since this
  // wipes it.
  PendingPackage = PackageInfoBlock{};
  Tower* stamp = StampCreationTime(block->design);
  ReleaseTower(&stamp);
  StoreNewObjectInfo(block->design, info);
  // The order of the next three steps matters: the grid gets its rows, pad names replace the
  // numbers, and only then are the rows written as pins. Written any earlier, the pins would miss
  // the pad names.
  SetUpPackageGrid(grid, rows);
  NameRowsAfterPads(grid, block->design, rows);
  block->PackageRowCount = WritePackagePins(grid, block->design);
  // LibraryItemChanged looks for this note, so a new package counts as unsaved from the start. The
  // release below gives up only the reference, and the note stays in the design.
  Tower* note = InsertEmptyEntity(block->design, kRecordModifiedNote);
  ReleaseTower(&note);
  ShowGrid(static_cast<HWND>(window));
  return block;
}

// Both checks come before anything is taken, so after a null result the design is still the
// caller's. No modified note is added here, unlike for a new package.
CurrentWindowData* RetrievePackageData(void* window, Tower* design) {
  HWND grid = GridOf(static_cast<HWND>(window));
  if (!grid || !TowerEntity(design)) return nullptr;
  std::uint32_t rows = FillPackageGridFromPins(grid, design);
  // The grid never shows fewer than one row; a package without pins gets
  // its first one here, written back on the first change.
  if (rows == 0) {
    SetUpPackageGrid(grid, 1);
    rows = 1;
  }
  Tower* table = FindFunctionTable(design);
  if (table) FillFunctionChoices(grid, table);
  ReleaseTower(&table);
  CurrentWindowData* block = NewPackageBlock(window, design);
  block->PackageRowCount = rows;
  ShowGrid(static_cast<HWND>(window));
  return block;
}

void AddPackagePin(CurrentWindowData& block, HWND window, int gridId, int after) {
  HWND grid = GetDlgItem(window, gridId);
  // The current cell carries its row in the high 16 bits and is negative when there is none. A
  // missing grid counts as no current cell and ends in the same beep.
  const int current = grid ? CellBoxGetCurrentCell(grid) : -1;
  if (current < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  CellBoxEndEdit(grid);
  // With the cell 0x00020001 the current row is 2: after set inserts at row 3, below it, and after
  // 0 inserts at row 2, which pushes the current row down.
  CellBoxInsertRow(grid, (current >> 16) + (after ? 1 : 0));
  PackageRowsChanged(window, block);
}

void DeletePackagePin(CurrentWindowData& block, HWND window, int gridId) {
  HWND grid = GetDlgItem(window, gridId);
  const int current = grid ? CellBoxGetCurrentCell(grid) : -1;
  // The last row cannot be deleted, as the grid keeps at least one. The test for a current cell
  // stands first, so the size is not asked of a missing grid.
  if (current < 0 || (CellBoxGetSize(grid) >> 16) <= 1) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  CellBoxEndEdit(grid);
  CellBoxDeleteRow(grid, current >> 16);
  PackageRowsChanged(window, block);
}

// The result is 0 for each number, known or not. Unknown ones, among them 483, which
// LibraryWindowProc has answered before this call, fall through without effect.
LRESULT PackageCommand(HWND window, WPARAM wParam, CurrentWindowData* block) {
  if (!block || !block->design) return 0;
  switch (LOWORD(wParam)) {
    case 2495: AddPackagePin(*block, window, kPackageGridId, 1); break;
    case 2496: AddPackagePin(*block, window, kPackageGridId, 0); break;
    case 2497: DeletePackagePin(*block, window, kPackageGridId); break;
    case 2367: EditPackageInformation(window, *block); break;
    case 470: EditFunctionTable(window, *block); break;
    case 2364: EditPackageAttributes(window, *block); break;
    case 2416: ShowPackageInformation(window, *block); break;
    case 2568: EditPackageSpice(window, *block); break;
    case 286:
      // The cell edit is ended first, here and for 334, so that the save does not run with a cell
      // still open.
      CellBoxEndEdit(GridOf(window));
      SaveLibraryItemWindow(window, *block, kPackageItem);
      break;
    case 334:
      CellBoxEndEdit(GridOf(window));
      SaveLibraryItemWindowAs(window, *block, kPackageItem);
      break;
    default: break;
  }
  return 0;
}

// Returns 1 when there is nothing to save, which includes a window without a block, and 0 when the
// save was cancelled or failed.
int SaveChangedPackageWindow(HWND window) {
  CurrentWindowData* block = LibraryWindowData(window);
  if (!block || !block->design || !LibraryItemChanged(*block)) return 1;
  CellBoxEndEdit(GridOf(window));
  return SaveLibraryItemWindow(window, *block, kPackageItem);
}

LRESULT CALLBACK PackageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The grid is made hidden and at a provisional size; ShowGrid fits and shows it once the rows
    // are in. The message then goes on to LibraryWindowProc, where both builders return null if
    // the grid is missing, and the creation fails.
    case WM_CREATE:
      // The grid exists before the block is built: the builders fill it.
      CreateWindowExA(0, "CELLBOX", "", WS_CHILD, 0, 0, 200, 200, window,
                      reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kPackageGridId)), nullptr, nullptr);
      break;
    case WM_SIZE:
      FitGrid(window);
      // DefMDIChildProc still has to see WM_SIZE, as MDI uses it when a child is maximised or
      // restored. The shared resize is passed over, since the grid does its own scrolling and
      // drawing.
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SETFOCUS:
      // Passes the focus on, so that keys reach the grid. The SetFocus on the window in
      // OnLibraryMDIActivate ends up in the grid this way too.
      if (HWND grid = GridOf(window)) SetFocus(grid);
      return 0;
    case WM_NOTIFY:
      // This message returns without reaching LibraryWindowProc, which feeds the entropy pool for
      // the others, so it is fed here.
      AddEntropyFromMessage(message, lParam, wParam);
      return PackageGridNotify(window, LibraryWindowData(window), reinterpret_cast<const NMHDR*>(lParam));
    case WM_PAINT: {
      // The grid is the only view: the window itself draws nothing.
      PAINTSTRUCT paint{};
      // The pair is needed although nothing is drawn: it marks the window as painted, and without
      // it Windows would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_COMMAND:
      // No drawing to redraw for another window: the grid repaints itself.
      if (LOWORD(wParam) == kLibraryRedrawInactiveCommand) {
        // Returning here keeps the active block and the drawing globals untouched, so the active
        // window needs no 482 or 483 around it.
        if (HWND grid = GridOf(window)) InvalidateRect(grid, nullptr, FALSE);
        return 0;
      }
      break;
    default: break;
  }
  return LibraryWindowProc(window, message, wParam, lParam, kPackageWindow);
}
