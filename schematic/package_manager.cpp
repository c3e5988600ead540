// Dialog 1040 "Packages", the package manager of the current schematic.
#include "schematic/package_manager.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/attribute_dialogs.h"
#include "app/cell_box_seams.h"
#include "app/frame_operation_seams.h"
#include "app/library_seams.h"
#include "app/start_values.h"
#include "edit/modal_dialog_mode.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "schematic/active_view.h"
#include "schematic/attribute_name_lists.h"
#include "schematic/package_manager_seams.h"
#include "schematic/package_values.h"
#include "schematic/packaging.h"
#include "schematic/pin_swap_seams.h"
#include "schematic/schematic_net_commands.h"
#include "schematic/schematic_records.h"

namespace {

// The buttons come first in the tab order: the grid keeps every key once it
// has the focus, Tab included.
const DialogControl kManagerControls[] = {
    {"BUTTON", kEditPackageAttributesButton, "Edit Package Attributes...", 295, 7, 110, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kRemoveUnusedPackagesButton, "Remove Unused Packages", 295, 25, 110, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kSavePackageAttributesButton, "Save Attributes To File...", 295, 43, 110, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kLoadPackageAttributesButton, "Load Attributes From File...", 295, 61, 110, 14,
     BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kMultiplePinSwapButton, "Multiple Pin Swap...", 295, 79, 110, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 295, 163, 110, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"CELLBOX", kPackageGrid, "", 7, 7, 280, 170, WS_BORDER | WS_TABSTOP},
};
const DialogTemplate kManagerTemplate{nullptr, kPackageManagerDialogId, "Packages", 0, 0, 412, 184,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kManagerControls};
const bool kManagerRegistered = pl3::RegisterDialogTemplate(&kManagerTemplate);

constexpr int kColumnCount = 4;
constexpr int kDesignatorColumn = 0;
constexpr int kPackageColumn = 1;
constexpr int kFreeGatesColumn = 2;
constexpr int kValueColumn = 3;
constexpr float kColumnShares[kColumnCount] = {0.3f, 0.2f, 0.2f, 0.3f};

// The dialog's rows; the grid keeps each row's index here plus one as its
// row data, and a removed row's instance is released here.
struct ManagerState {
  OwnedTower schematic;
  HWND grid = nullptr;
  // Filled once by FillGrid and not resized afterwards, because the grid's row data are indexes
  // into it. A removed row keeps its entry here with a null instance, which is why code that uses
  // a row checks instance first.
  std::vector<PackageRow> rows;
};

// Null until WM_INITDIALOG has stored the pointer, as some messages reach a dialog before that
// one.
ManagerState* StateOf(HWND dialog) { return reinterpret_cast<ManagerState*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// The high half of the size is the number of rows: 0x00050004 stands for 5.
int GridRows(HWND grid) { return grid ? static_cast<int>(CellBoxGetSize(grid) >> 16) : 0; }

PackageRow* RowAt(ManagerState& state, int row) {
  // Row data of 0 means that the grid row has no entry. Data of 3 gives state.rows[2], wherever
  // the row stands in the grid after deletions above it.
  const std::uint32_t data = CellBoxGetRowData(state.grid, row);
  return data >= 1 && data <= state.rows.size() ? &state.rows[data - 1] : nullptr;
}

PackageRow* CurrentRow(ManagerState& state) {
  // A negative cell means that none is current; otherwise the row is in the high half, so
  // 0x00020003 lies in row 2.
  const int current = CellBoxGetCurrentCell(state.grid);
  return current < 0 ? nullptr : RowAt(state, current >> 16);
}

std::string UserValue(const Tower* item, const char* name) {
  const char* value = GetUserAttributeValue(item, name);
  return value ? value : "";
}

void SetUpColumns(ManagerState& state) {
  // The widths are kept outside the dialog's state, and the set may be missing or still empty. An
  // empty one is filled by sharing out the grid's client width; when there are no widths each
  // column gets 80.
  ColumnWidthEntry** set = ColumnWidthSet(kPackageColumnSet);
  if (set && !*set) {
    RECT client{};
    GetClientRect(state.grid, &client);
    *set = ScaleColumnWidths(kColumnCount, kColumnShares, client.right - client.left);
  }
  const ColumnWidthEntry* widths = set ? *set : nullptr;
  static const char* const kTitles[kColumnCount] = {"Designator", "Package", "Free Gates", "Value"};
  for (int column = 0; column < kColumnCount; ++column) {
    // Only the Value column gets the text type; ApplyValues reads no other column back.
    const std::uint32_t type = column == kValueColumn ? kCellText : kCellFixed;
    CellBoxAddColumn(state.grid, {column, widths ? widths[column].width : 80, type, type, kTitles[column]});
  }
}

void SaveColumns(const ManagerState& state) {
  ColumnWidthEntry** set = ColumnWidthSet(kPackageColumnSet);
  if (!set || !*set || !state.grid) return;
  for (int column = 0; column < kColumnCount; ++column) {
    CellBoxColumnWidth width{column, (*set)[column].width};
    CellBoxGetColumnWidth(state.grid, &width);
    if (width.width > 0) (*set)[column] = {static_cast<std::uint32_t>(column), width.width};
  }
  SaveColumnWidths(kPackageColumnSet);
}

void FillGrid(ManagerState& state) {
  state.rows = ListPackageRows(state.schematic.get());
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    const PackageRow& r = state.rows[i];
    const int row = CellBoxAddRow(state.grid);
    CellBoxSetRowData(state.grid, row, static_cast<std::uint32_t>(i + 1));
    CellBoxSetCellText(state.grid, kDesignatorColumn, row, r.designator.c_str());
    CellBoxSetCellText(state.grid, kPackageColumn, row, r.package.c_str());
    CellBoxSetCellText(state.grid, kFreeGatesColumn, row, std::to_string(r.freeGates).c_str());
    CellBoxSetCellText(state.grid, kValueColumn, row, r.value.c_str());
  }
}

// Deletes the unused instances and their rows, starting again from the
// first row after each removal, then the definitions no instance names.
void RemoveUnusedPackages(HWND dialog, ManagerState& state) {
  CellBoxEndEdit(state.grid);
  if (GridRows(state.grid) == 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (MessageBox(dialog, "Are you sure you want to remove all unused packages?", "Pelmora3", MB_YESNO) != IDYES)
    return;
  for (int row = 0; row < GridRows(state.grid);) {
    PackageRow* r = RowAt(state, row);
    if (!r || !r->instance || !IsUnusedPackageInstance(r->instance.get())) {
      ++row;
      continue;
    }
    DeleteEntity(r->instance.get());
    // The entity is gone, so the tower that stood on it is released at once. Later uses of this
    // row's entry stop at their check for a null instance.
    r->instance.reset();
    CellBoxDeleteRow(state.grid, row);
    // The rows below have moved up by one, so going on with row + 1 would pass over one of them.
    row = 0;
  }
  RemoveUnusedPackageDefinitions(state.schematic.get());
  InvalidateRect(state.grid, nullptr, TRUE);
  RecordDesignChange();
  RedrawActiveWindowView();
}

void EditAttributesOfCurrentRow(HWND dialog, ManagerState& state) {
  PackageRow* r = CurrentRow(state);
  if (!r || !r->instance) return;
  if (!EditPackageAttributesWithUndo(dialog, r->instance.get(), "Edit Package Instance Attributes")) return;
  // The grid shows what the dialog left in the instance's value.
  const int current = CellBoxGetCurrentCell(state.grid);
  // Without this the cell would keep the old value, and OK would write it back over the new one,
  // since ApplyValues takes what the cells show.
  CellBoxSetCellText(state.grid, kValueColumn, current >> 16, UserValue(r->instance.get(), "VALUE").c_str());
  InvalidateRect(state.grid, nullptr, TRUE);
  RedrawActiveWindowView();
}

void SwapPinsOfCurrentRow(HWND dialog, ManagerState& state) {
  PackageRow* r = CurrentRow(state);
  if (!r || !r->instance) return;
  ShowSwapPinsDialog(dialog, r->instance.get());
  RedrawActiveWindowView();
}

// The symbols changed with their instances' values are one undo step.
void CloseRecordedStep(int recorded) {
  // recorded is the sum of what SymbolsTakePackageValues returned; at 0 there is nothing to undo,
  // so no step is closed.
  if (recorded > 0 && ActiveWindowData) CloseUndoStep(*ActiveWindowData, "Edit package attributes");
}

// OK: each row's value cell becomes its instance's "VALUE", and the
// instance's symbols carry it.
void ApplyValues(ManagerState& state) {
  CellBoxEndEdit(state.grid);
  int recorded = 0;
  for (int row = 0; row < GridRows(state.grid); ++row) {
    PackageRow* r = RowAt(state, row);
    if (!r || !r->instance) continue;
    const std::string shown = CellBoxGetCellText(state.grid, kValueColumn, row);
    // A row whose value is unchanged is left alone, and so are its symbols. A missing "VALUE" and
    // an empty cell count as equal, since UserValue gives an empty string for a missing attribute.
    if (shown == UserValue(r->instance.get(), "VALUE")) continue;
    Tower* set = SetUserAttribute(r->instance.get(), "VALUE", shown.c_str());
    ReleaseTower(&set);
    // The instance is set first, as its symbols take the value from it. The counts are added up so
    // that all rows together make one undo step.
    recorded += SymbolsTakePackageValues(r->instance.get(), {}, FollowMode::Record);
  }
  CloseRecordedStep(recorded);
  RedrawActiveWindowView();
  RecordDesignChange();
}

void EndManager(HWND dialog, ManagerState& state, INT_PTR result) {
  // The widths are read from the grid while it still exists, so this has to come before the dialog
  // ends.
  SaveColumns(state);
  EndDialog(dialog, result);
}

BOOL OnCommand(HWND dialog, ManagerState& state, int id) {
  switch (id) {
    case kEditPackageAttributesButton: EditAttributesOfCurrentRow(dialog, state); return TRUE;
    case kRemoveUnusedPackagesButton: RemoveUnusedPackages(dialog, state); return TRUE;
    case IDOK:
      ApplyValues(state);
      EndManager(dialog, state, IDOK);
      return TRUE;
    // Values typed into the cells are dropped here, but removals and attribute edits made through
    // the buttons are already in the design and stay.
    case IDCANCEL: EndManager(dialog, state, IDCANCEL); return TRUE;
    case kSavePackageAttributesButton: SavePackageAttributesToFile(state.schematic.get()); return TRUE;
    case kLoadPackageAttributesButton:
      // The grid still shows the values from before the import. The dialog is therefore closed
      // without ApplyValues, which would write those old values back over the imported ones.
      if (LoadPackageAttributesFromFile(state.schematic.get())) {
        int recorded = 0;
        // The import sets attributes on the instances only; here their symbols take them over,
        // those of all instances in one undo step.
        ForEachChildRecord(state.schematic.get(), Type_PackageInstance, [&](const Tower* instance) {
          recorded += SymbolsTakePackageValues(instance, {}, FollowMode::Record);
        });
        CloseRecordedStep(recorded);
        MessageBox(dialog, "Imported Ok.", "Pelmora3", MB_OK);
        RecordDesignChange();
        EndManager(dialog, state, IDOK);
      }
      return TRUE;
    case kMultiplePinSwapButton: SwapPinsOfCurrentRow(dialog, state); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::vector<PackageRow> ListPackageRows(const Tower* schematic) {
  std::vector<PackageRow> rows;
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    PackageRow r;
    // The row needs a tower of its own that outlasts this callback; OwnedTower releases it with
    // the row or when the instance is removed.
    r.instance.reset(DuplicateTower(instance));
    const char* designator = GetAttributeValue(instance, LocatorKind_DesignatorName);
    r.designator = designator ? designator : "";
    Tower* definition = GetPackageDefinition(instance);
    const char* name = definition ? GetUserAttributeValue(definition, "NAME") : nullptr;
    // Copied before the definition is released, as the name may point into it. An instance without
    // a definition, or whose definition has no "NAME", shows the placeholder.
    r.package = name ? name : "??NAME??";
    r.freeGates = definition ? CountUnplacedPackageGates(instance, definition) : 0;
    ReleaseTower(&definition);
    r.value = UserValue(instance, "VALUE");
    rows.push_back(std::move(r));
  });
  std::stable_sort(rows.begin(), rows.end(), [](const PackageRow& a, const PackageRow& b) {
    return pl3::NaturalOrderLess(a.designator, b.designator);
  });
  return rows;
}

bool IsUnusedPackageInstance(const Tower* instance) { return !IsPackageInstanceUsed(instance); }

INT_PTR CALLBACK PackageManagerDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ManagerState* state = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<ManagerState*>(lParam);
      // The state comes from ShowPackageManager through DialogBoxParam; once it is stored here,
      // StateOf finds it for the messages that follow.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      state->grid = GetDlgItem(dialog, kPackageGrid);
      CellBoxInitialise(state->grid, 0);
      SetUpColumns(*state);
      FillGrid(*state);
      // TRUE lets the dialog manager give the focus to the first tab stop, which is a button and
      // not the grid.
      return TRUE;
    }
    case WM_COMMAND: return state ? OnCommand(dialog, *state, LOWORD(wParam)) : FALSE;
    case WM_CLOSE:
      if (state) EndManager(dialog, *state, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

void ShowPackageManager(HWND window) {
  ManagerState state;
  // The state takes over the tower and releases it when this function returns, which is after the
  // modal dialog has ended.
  state.schematic.reset(CurrentSchematic());
  if (!state.schematic) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Lives until the function returns and so spans the whole modal dialog; it is given null when no
  // window is active.
  const ModalLibraryDialogMode modal(ActiveWindowData ? &ActiveWindowData->EditMode : nullptr);
  DialogBoxParam(nullptr, MAKEINTRESOURCE(kPackageManagerDialogId), window, &PackageManagerDlg,
                 reinterpret_cast<LPARAM>(&state));
}
