// Dialog 1209 "Insert Macro Block": the design's blocks by name with a
// preview, their symbols' designators (old, new, whether to load a fresh
// definition), and Delete, Save... and Load... of blocks.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "app/core_utilities.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/design_walks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "pcb/symbol_definitions.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Lets the user pick one of the design's macro blocks and give its symbols new designators. The
// first fill, a list change, a delete and a load all end in kShowMacroBlockMessage, whose handler
// ShowBlock rebuilds the preview, rows and grid. The state object hangs from the window's user
// data and remembers the shown block by its entity, which BlockOf searches for under the design
// before a command uses it. Accept checks a copy of the rows and passes it to the caller's result,
// together with the block's Tower, only when nothing is refused.
constexpr char kCaption[] = "Pelmora3";
constexpr int kOldColumn = 0;
constexpr int kNewColumn = 1;
constexpr int kLoadColumn = 2;

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
const DialogControl kControls[] = {
    {"STATIC", -1, "Name:", 7, 9, 24, 10, SS_LEFT},
    {"COMBOBOX", kMacroBlockList, "", 34, 7, 150, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", kMacroBlockPreview, "", 7, 26, 150, 150, SS_LEFT},
    {"CELLBOX", kMacroBlockGrid, "", 164, 26, 300, 150, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kMacroBlockLoad, "Load...", 7, 184, 50, 14, kPush},
    {"BUTTON", kMacroBlockSave, "Save...", 61, 184, 50, 14, kPush},
    {"BUTTON", kMacroBlockDelete, "Delete", 115, 184, 50, 14, kPush},
    {"BUTTON", kMacroBlockOk, "OK", 360, 184, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kMacroBlockCancel, "Cancel", 414, 184, 50, 14, kPush},
};
const DialogTemplate kTemplate{nullptr, kInsertMacroBlockDialog, "Insert Macro Block", 0, 0, 471, 205, kDialogStyle,
                               kControls};
// Registers the template during static initialisation, before the dialog can be opened by its
// number.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The dialog's state, kept in its user data from WM_INITDIALOG to WM_DESTROY.
struct InsertDialogState {
  // Belongs to the caller and is filled by Accept alone, so a cancelled dialog leaves it as it
  // came.
  InsertMacroBlockResult* result = nullptr;
  const Tower* design = nullptr;
  const Entity* shown = nullptr;  // the block shown, or null
  // Owned by the state: ShowBlock frees it before building the next one, and Destroy frees the
  // last.
  DisplayList* preview = nullptr;
  BlockPreviewFit fit;
  RECT frame{};
  // The rows as built for the shown block. What the user types stays in the grid until ReadRows
  // copies it into Accept's own vector.
  std::vector<MacroBlockRow> rows;
};

// Null before Initialise has stored the state and after Destroy has cleared it, so the handlers
// test the result.
InsertDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<InsertDialogState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

HWND Grid(HWND dialog) { return GetDlgItem(dialog, kMacroBlockGrid); }
HWND List(HWND dialog) { return GetDlgItem(dialog, kMacroBlockList); }

// A Tower on the design's block of the entity, or null when it is gone.
Tower* BlockOf(const InsertDialogState& s, const Entity* block) {
  // Compares entity addresses with the blocks now under the design, so the remembered pointer is
  // not followed. The Tower returned is the caller's to release.
  Tower* blocks = block ? GetChildTower(s.design, kTypeMacroBlock) : nullptr;
  while (blocks) {
    const Entity* e = FindNextEntity(blocks);
    if (!e) break;
    if (e == block) {
      Tower* found = FoundItemTower(blocks);
      ReleaseTower(&blocks);
      return found;
    }
  }
  ReleaseTower(&blocks);
  return nullptr;
}

const Entity* ListedBlock(HWND dialog, int index) {
  // An index outside the list gives CB_ERR, so asking for entry 0 of an empty list yields null.
  const LRESULT data = SendMessageA(List(dialog), CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const Entity*>(data);
}

// No block travels as -1, which ShowBlock tests before its cast. SendMessageA returns only after
// ShowBlock has finished, so callers may rely on the new state.
void Show(HWND dialog, const Entity* block) {
  SendMessageA(dialog, kShowMacroBlockMessage, 0, block ? reinterpret_cast<LPARAM>(block) : -1);
}

// Selects the list entry and shows its block (none when the list is empty).
void SelectEntry(HWND dialog, int index) {
  // CB_SETCURSEL sends no CBN_SELCHANGE to the dialog, so the block has to be shown explicitly.
  SendMessageA(List(dialog), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Show(dialog, ListedBlock(dialog, index));
}

int AddListEntry(HWND dialog, const Tower* block) {
  // The list sorts its entries, so the new one can land anywhere. The returned index is the one to
  // attach the entity to; a negative one means that the entry was not added.
  const int index = static_cast<int>(
      SendMessageA(List(dialog), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MacroBlockName(block).c_str())));
  if (index >= 0) SendMessageA(List(dialog), CB_SETITEMDATA, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(TowerEntity(block)));
  return index;
}

// Matches by entity rather than by text, so it does not depend on the names or their sorted order.
int FindListEntry(HWND dialog, const Entity* block) {
  const int count = static_cast<int>(SendMessageA(List(dialog), CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (ListedBlock(dialog, i) == block) return i;
  return -1;
}

void EmptyGrid(HWND dialog) {
  HWND grid = Grid(dialog);
  if (!grid) return;
  // Deletes from the last row upwards, so the indices still to come stay valid: with 3 rows it
  // removes 2, 1, 0.
  for (int row = static_cast<int>(CellBoxGetSize(grid) >> 16); row-- > 0;) CellBoxDeleteRow(grid, row);
}

void FillGrid(HWND dialog, const std::vector<MacroBlockRow>& rows) {
  EmptyGrid(dialog);
  HWND grid = Grid(dialog);
  if (!grid) return;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = CellBoxAddRow(grid);
    // The row remembers its index in the vector, by which ReadRows later finds the entry to
    // update.
    CellBoxSetRowData(grid, row, static_cast<std::uint32_t>(i));
    CellBoxSetCellText(grid, kOldColumn, row, rows[i].oldDesignator.c_str());
    CellBoxSetCellText(grid, kNewColumn, row, rows[i].newDesignator.c_str());
    CellBoxSetCheckCell(grid, kLoadColumn, row, rows[i].loadEnabled ? 0 : kCheckCellDisabled);
  }
}

// Load and Cancel are not in the list, because they work without a block being shown.
void EnableBlockButtons(HWND dialog, BOOL enable) {
  for (int id : {kMacroBlockSave, kMacroBlockDelete, kMacroBlockOk}) EnableWindow(GetDlgItem(dialog, id), enable);
}

// WM_USER+100: the block to show, or -1 for none.
void ShowBlock(HWND dialog, LPARAM which) {
  InsertDialogState* s = StateOf(dialog);
  if (!s) return;
  // The old preview is freed and its pointer cleared first, so that Paint and Destroy cannot meet
  // a freed list when no block follows.
  FreeDisplayList(s->preview);
  s->preview = nullptr;
  s->rows.clear();
  Tower* block = which == -1 ? nullptr : BlockOf(*s, reinterpret_cast<const Entity*>(which));
  // Stays null for -1 and also when the entity is no longer under the design; both end with an
  // empty grid and disabled buttons.
  s->shown = TowerEntity(block);
  if (block) {
    EnableBlockButtons(dialog, TRUE);
    s->preview = BuildMacroBlockPreview(s->design, block, nullptr);
    s->fit = FitBlockPreview(s->preview, s->frame);
    // Built afresh each time, so designators typed for the block shown before are dropped.
    s->rows = MacroBlockRows(s->design, block);
    FillGrid(dialog, s->rows);
  } else {
    EnableBlockButtons(dialog, FALSE);
    EmptyGrid(dialog);
  }
  ReleaseTower(&block);
  InvalidateRect(dialog, &s->frame, FALSE);
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  (void)kRegistered;
  auto* result = reinterpret_cast<InsertMacroBlockResult*>(parameter);
  const CurrentWindowData* w = ActiveWindowData;
  // Ends before any state is allocated, so Destroy later finds nothing to free.
  if (!result || !w || !w->design) {
    ShowMessageEx(dialog, "InsertMacroBlockDlgProc called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  auto* s = new InsertDialogState;
  s->result = result;
  s->design = w->design;
  // Stored before SelectEntry sends its message, because ShowBlock does nothing without the state.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  // Runs before the blocks are listed, so the list and the first preview reflect the design as
  // this call leaves it.
  DropOrphanedBlockSymbols(s->design, static_cast<ConsolePane*>(w->Console));
  Tower* blocks = GetChildTower(s->design, kTypeMacroBlock);
  while (blocks && FindNextEntity(blocks)) AddListEntry(dialog, blocks);
  ReleaseTower(&blocks);
  if (HWND grid = Grid(dialog)) {
    CellBoxInitialise(grid, 0);
    CellBoxAddColumn(grid, {kOldColumn, 200, kCellFixed, kCellFixed, "Old Designator"});
    CellBoxAddColumn(grid, {kNewColumn, 200, kCellText, kCellText, "New Designator"});
    CellBoxAddColumn(grid, {kLoadColumn, 120, kCellCheckBox, kCellCheckBox, "Load New Definition"});
  }
  HWND frame = GetDlgItem(dialog, kMacroBlockPreview);
  // The hidden static control only supplies the preview's place, turned from screen into dialog
  // coordinates.
  GetWindowRect(frame, &s->frame);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&s->frame), 2);
  ShowWindow(frame, SW_HIDE);
  // Comes last because ShowBlock needs the grid's columns and the mapped frame. With no blocks it
  // shows none and disables the block buttons.
  SelectEntry(dialog, 0);
  return TRUE;
}

// ---- OK --------------------------------------------------------------------------------------------

// The rows as the grid holds them: new designators (bounded by the field)
// and the Load New Definition checks (0 where the cell is disabled).
void ReadRows(HWND dialog, std::vector<MacroBlockRow>* rows) {
  HWND grid = Grid(dialog);
  if (!grid) return;
  // Ends an edit still open in a cell before the texts are read.
  CellBoxEndEdit(grid);
  const int count = static_cast<int>(CellBoxGetSize(grid) >> 16);
  for (int row = 0; row < count; ++row) {
    const std::uint32_t index = CellBoxGetRowData(grid, row);
    // A row whose stored index does not fit the vector is ignored rather than written out of
    // range.
    if (index >= rows->size()) continue;
    MacroBlockRow& r = (*rows)[index];
    const char* text = CellBoxGetCellText(grid, kNewColumn, row);
    r.newDesignator.assign(text ? text : "", text ? strnlen(text, kMacroBlockTextMax) : 0);
    const std::uint32_t check = CellBoxGetCheckCell(grid, kLoadColumn, row);
    // The result is 0 or kCheckCellChecked, not 0 or 1. A cell disabled in the grid, or a row that
    // never allowed loading, gives 0 whatever its check bit says.
    r.loadNewDefinition = (check & kCheckCellDisabled) || !r.loadEnabled ? 0 : (check & kCheckCellChecked);
  }
}

// The grid's row of a row index (rows are listed in order).
void Refuse(HWND dialog, const char* text, std::size_t row) {
  MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
  // A vector index serves as the grid row, because FillGrid adds the rows in vector order.
  if (HWND grid = Grid(dialog)) CellBoxSetCurrentCell(grid, kNewColumn, static_cast<int>(row));
}

// Steps 2 and 3: the first row repeating a new designator, or the first whose
// new designator a placed symbol carries; rows.size() when none.
std::size_t FirstDuplicate(const std::vector<MacroBlockRow>& rows) {
  // The set refuses a second equal text: R1, R2, R1 gives 2. Empty designators count too, so two
  // of them clash.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!seen.insert(rows[i].newDesignator).second) return i;
  return rows.size();
}
std::size_t FirstPlaced(const Tower* design, const std::vector<MacroBlockRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (IsDesignatorPlaced(design, rows[i].newDesignator.c_str())) return i;
  return rows.size();
}

// The block symbol of a designator, or null.
Tower* BlockSymbolOf(const Tower* block, const std::string& designator) {
  Tower* symbols = GetChildTower(block, kTypeMacroBlockSymbol);
  while (symbols && FindNextEntity(symbols)) {
    const char* text = BlockSymbolDesignator(symbols);
    // Exact comparison; the first match is returned with a Tower that the caller releases.
    if (text && designator == text) {
      Tower* found = FoundItemTower(symbols);
      ReleaseTower(&symbols);
      return found;
    }
  }
  ReleaseTower(&symbols);
  return nullptr;
}

// Step 4: which new designators the netlist holds, and whether the block
// symbol's definition has a pad for each of that component's pins.
void MarkNetlistRows(const Tower* design, const Tower* block, std::vector<MacroBlockRow>* rows) {
  // Each row starts as compatible and not in the netlist. Without a netlist, rows stay that way
  // and RowsAccepted treats them as new symbols.
  for (MacroBlockRow& row : *rows) row.state = MacroBlockRow::kRowCompatible;
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* imported = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  while (imported && FindNextEntity(imported)) {
    const char* designator = GetNewestChildText(imported, Type_ImportedDesignator);
    if (!designator) continue;
    // Accept has already refused repeated designators, so at most one row matches an imported
    // symbol.
    for (MacroBlockRow& row : *rows) {
      if (row.newDesignator != designator) continue;
      row.state |= MacroBlockRow::kRowInNetlist;
      // The block's symbols still carry their old designators, so the lookup uses the old one
      // although the netlist was matched by the new.
      Tower* symbol = BlockSymbolOf(block, row.oldDesignator);
      Tower* definition = symbol ? BlockSymbolDefinition(design, symbol) : nullptr;
      // Only a definition that was found and fails the check clears the flag; a missing definition
      // leaves the row compatible.
      if (definition && !VerifySymbolCanBeAssigned(definition, imported))
        row.state &= ~MacroBlockRow::kRowCompatible;
      ReleaseTower(&definition);
      ReleaseTower(&symbol);
    }
  }
  ReleaseTower(&imported);
  ReleaseTower(&netlist);
}

// Step 5: each row in order; false when one is refused.
bool RowsAccepted(HWND dialog, const std::vector<MacroBlockRow>& rows) {
  const CurrentWindowData* w = ActiveWindowData;
  // The question is asked once for the whole grid. If R1 is in the netlist and X1 and X2 are not,
  // X1 brings it up and X2 passes on the same answer, while a later incompatible row is still
  // refused.
  bool creating = false;  // the user has agreed to new symbols
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MacroBlockRow& row = rows[i];
    if (row.state & MacroBlockRow::kRowInNetlist) {
      if (row.state & MacroBlockRow::kRowCompatible) continue;
      Refuse(dialog, "At least one designated symbol isn't compatible with its definition", i);
      return false;
    }
    // Without net editing no symbol can be added beyond the netlist, so an unknown designator is
    // refused outright.
    if (!w || !w->NetEditingEnabled) {
      Refuse(dialog, "Designator does not exist!", i);
      return false;
    }
    if (creating) continue;
    if (MessageBox(dialog, "At least one designator is not in the netlist, do you want to create new symbols?",
                   kCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      if (HWND grid = Grid(dialog)) CellBoxSetCurrentCell(grid, kNewColumn, static_cast<int>(i));
      return false;
    }
    creating = true;
  }
  return true;
}

void Accept(HWND dialog) {
  InsertDialogState* s = StateOf(dialog);
  Tower* block = s ? BlockOf(*s, s->shown) : nullptr;
  if (!block) {
    MessageBeep(0);
    return;
  }
  // Works on a copy, so a refusal leaves the state's rows untouched while the grid keeps what was
  // typed.
  std::vector<MacroBlockRow> rows = s->rows;
  ReadRows(dialog, &rows);
  bool refused = true;
  // The checks run in order and the first failure ends them, so one message appears at a time. The
  // netlist is walked only when the designators are unique and none is placed.
  if (const std::size_t i = FirstDuplicate(rows); i < rows.size()) {
    Refuse(dialog, "All designators must be unique", i);
  } else if (const std::size_t j = FirstPlaced(s->design, rows); j < rows.size()) {
    Refuse(dialog, "At least one designated symbol is already placed", j);
  } else {
    MarkNetlistRows(s->design, block, &rows);
    refused = !RowsAccepted(dialog, rows);
  }
  if (refused) {
    ReleaseTower(&block);
    return;
  }
  // Releases a block the result may already hold before taking the new one. The Tower then belongs
  // to the result, so this path does not release it.
  ReleaseTower(&s->result->block);
  s->result->block = block;
  s->result->rows = std::move(rows);
  EndDialog(dialog, 1);
}

// ---- Delete, Save..., Load... ----------------------------------------------------------------------

void DeleteShownBlock(HWND dialog) {
  InsertDialogState* s = StateOf(dialog);
  Tower* block = s ? BlockOf(*s, s->shown) : nullptr;
  if (!block) return;
  if (MessageBox(dialog, "Are you sure you want to delete this macro block?", kCaption, MB_YESNO | MB_ICONQUESTION) ==
      IDYES) {
    // Looked up while the entity still exists, since the list is searched by it. The remembered
    // pointer is then cleared, and after the deletion the entry goes too, so that neither refers
    // to the deleted block.
    const int index = FindListEntry(dialog, s->shown);
    s->shown = nullptr;
    DeleteEntity(block);
    if (index >= 0) SendMessageA(List(dialog), CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    RecordDesignChange();
    // Shows the first remaining block; with an empty list no block is shown and the grid is
    // emptied.
    SelectEntry(dialog, 0);
    InvalidateRect(dialog, nullptr, FALSE);
  }
  ReleaseTower(&block);
}

void SaveShownBlock(HWND dialog) {
  InsertDialogState* s = StateOf(dialog);
  Tower* block = s ? BlockOf(*s, s->shown) : nullptr;
  // Hands over the block as the design holds it; the rows are not passed along.
  if (block) SaveMacroBlock(dialog, s->design, block);
  ReleaseTower(&block);
}

void LoadBlock(HWND dialog) {
  InsertDialogState* s = StateOf(dialog);
  if (!s) return;
  bool existing = false;
  Tower* block = LoadMacroBlock(dialog, s->design, &existing);
  // Without a loaded block the current selection stays as it is.
  if (!block) return;
  int index = FindListEntry(dialog, TowerEntity(block));
  // A block already in the list is only selected; a new one is added and recorded as a change to
  // the design.
  if (index < 0) {
    index = AddListEntry(dialog, block);
    RecordDesignChange();
  }
  ReleaseTower(&block);
  SelectEntry(dialog, index);
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(dialog, &ps);
  const InsertDialogState* s = StateOf(dialog);
  // The frame is in dialog coordinates, as Initialise mapped it, and the fit belongs to the
  // preview last built by ShowBlock.
  if (dc && s) PaintBlockPreview(dc, s->frame, s->preview, s->fit);
  EndPaint(dialog, &ps);
}

void Destroy(HWND dialog) {
  InsertDialogState* s = StateOf(dialog);
  if (!s) return;
  // Cleared before the delete, so a later message finds no state instead of a freed one. The
  // result is left alone, since the caller owns it.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
  FreeDisplayList(s->preview);
  delete s;
}

}  // namespace

INT_PTR CALLBACK InsertMacroBlockDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return Initialise(dialog, lParam);
    case kShowMacroBlockMessage:
      ShowBlock(dialog, lParam);
      return TRUE;
    case WM_PAINT:
      Paint(dialog);
      return TRUE;
    case WM_DESTROY:
      Destroy(dialog);
      // FALSE lets the default handling of WM_DESTROY go on after the state is freed.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMacroBlockList:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            const int index = static_cast<int>(SendMessageA(List(dialog), CB_GETCURSEL, 0, 0));
            // CB_GETCURSEL gives -1 when nothing is selected, which shows no block.
            Show(dialog, index >= 0 ? ListedBlock(dialog, index) : nullptr);
          }
          return TRUE;
        case kMacroBlockOk: Accept(dialog); return TRUE;
        case kMacroBlockDelete: DeleteShownBlock(dialog); return TRUE;
        case kMacroBlockSave: SaveShownBlock(dialog); return TRUE;
        case kMacroBlockLoad: LoadBlock(dialog); return TRUE;
        case kMacroBlockCancel:
        // The Cancel button has an id of its own; IDCANCEL comes from Escape and the close box.
        // Both end with 0 and leave the result untouched.
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}
