// "Create Macro Block" (2545): the window's selection becomes a new macro
// block of the design, named (and its symbols given new designators) in
// dialog 1208 "New Macro Block".
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "app/cell_box_seams.h"
#include "app/core_utilities.h"
#include "draw/display_list.h"
#include "edit/engine_seams.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "pcb/symbol_definitions.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

// Turns the active board window's selection into a macro block stored in the design.
// CreateMacroBlock inserts the block and fills it before the dialog opens, so the dialog works on
// a block that is already in the design: accepting renames its symbols and writes its name, while
// a result other than 1 deletes it. The block and its preview list reach the dialog in one
// parameter structure, whose pointer is kept in DWLP_USER. The preview's frame and fit are
// file-level variables, set during initialisation and read when painting.
constexpr char kCaption[] = "Pelmora3";
constexpr int kOldColumn = 0;
constexpr int kNewColumn = 1;
constexpr int kColumnWidth = 100;

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
const DialogControl kControls[] = {
    {"STATIC", -1, "Name:", 7, 9, 24, 10, SS_LEFT},
    {"EDIT", kMacroBlockNameField, "", 34, 7, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", kMacroBlockPreview, "", 7, 26, 150, 150, SS_LEFT},
    {"CELLBOX", kMacroBlockGrid, "", 164, 26, 150, 150, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kMacroBlockOk, "OK", 208, 184, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 264, 184, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kNewMacroBlockDialog, "New Macro Block", 0, 0, 321, 205, kDialogStyle,
                               kControls};
// The registration runs as this constant is initialised at program start, well before a command
// can ask for the dialog by its number.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The dialog's own state: one dialog 1208 at a time.
RECT gPreviewFrame{};
BlockPreviewFit gPreviewFit{};
int gDesignatorCount = 0;

// Null until Initialise has stored the pointer, so Accept and Paint test it. The structure itself
// lives on CreateMacroBlock's stack, which outlasts the modal dialog.
const NewMacroBlockParameter* ParameterOf(HWND dialog) {
  return reinterpret_cast<const NewMacroBlockParameter*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND Grid(HWND dialog) { return GetDlgItem(dialog, kMacroBlockGrid); }
// The row count is the high half of the packed size: 0x00030002 means 3 rows. A dialog without the
// grid control counts 0, which lets the row loops fall through.
int GridRows(HWND dialog) { return Grid(dialog) ? static_cast<int>(CellBoxGetSize(Grid(dialog)) >> 16) : 0; }

// A cell's text, bounded by the dialog's field length.
std::string CellText(HWND dialog, int column, int row) {
  const char* text = Grid(dialog) ? CellBoxGetCellText(Grid(dialog), column, row) : nullptr;
  return text ? std::string(text, strnlen(text, kMacroBlockTextMax)) : std::string();
}

// ---- Building the block -----------------------------------------------------------------------

// The item a selection record stands for, as it is now.
const Tower* CurrentItem(const SelectionInfo& s) { return s.workingCopy ? s.workingCopy : s.original; }

// A graphic copied into the block with an explicit size, with what it holds.
void CopyGraphic(const Tower* block, const Tower* item) {
  // The copies come back as Towers that this function must release, one by one, after marking
  // them.
  std::vector<Tower*> copies;
  CopyMacroBlockItems({item}, block, {}, &copies);
  for (Tower*& copy : copies) {
    MarkExplicitSize(copy);
    ReleaseTower(&copy);
  }
}

// The symbol's record: its placement, info and the newest designator copy.
MacroBlockSymbolInfo SymbolInfoOf(const Tower* instance) {
  // Starts zeroed, so a record the instance lacks, or holds in too short a payload, leaves its
  // part of the result at zero.
  MacroBlockSymbolInfo info{};
  if (const std::uint8_t* t = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof info.transform))
    std::memcpy(&info.transform, t, sizeof info.transform);
  if (const std::uint8_t* i = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo))) {
    info.flags = ReadU32(i, offsetof(SymbolInstanceInfo, flags));
    info.definition = ReadU32(i, offsetof(SymbolInstanceInfo, definition));
  }
  // Two steps down: the newest designator group, then the newest data record inside it. Both
  // Towers are held until the copied payloads have been read.
  Tower* group = NewestChildTower(instance, Type_Designator);
  Tower* copy = group ? NewestChildTower(group, Type_DesignatorData) : nullptr;
  if (const std::uint8_t* t = ChildPayloadOfAtLeast(copy, Type_Transform, sizeof info.designatorTransform))
    std::memcpy(&info.designatorTransform, t, sizeof info.designatorTransform);
  if (const std::uint8_t* i = ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof info.designatorInfo))
    std::memcpy(&info.designatorInfo, i, sizeof info.designatorInfo);
  // Clears this one bit and keeps the other flags. The cast is needed because ~ widens the mask to
  // int, while the flags are 16 bits wide.
  info.designatorInfo.flags &= static_cast<std::uint16_t>(~kDesignatorSizeIndexed);
  ReleaseTower(&copy);
  ReleaseTower(&group);
  return info;
}

// A text child of the source copied under the target when the source has one.
void CopyText(const Tower* target, const Tower* source, std::uint16_t code) {
  if (const char* text = GetNewestChildText(source, code)) AddPlacedText(target, code, text);
}

// A Macro Block Symbol for a selected placed symbol.
void AddBlockSymbol(const Tower* block, const Tower* instance) {
  Tower* symbol = InsertEmptyEntity(block, kTypeMacroBlockSymbol);
  if (!symbol) return;
  // The info record is written only when the instance has a complete one of its own; without it
  // the block symbol still gets its designator, texts and attributes.
  if (ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo)))
    AddPlacedRecord(symbol, kTypeMacroBlockSymbolInfo, SymbolInfoOf(instance));
  if (Tower* group = NewestChildTower(instance, Type_Designator)) {
    CopyText(symbol, group, Type_DesignatorString);
    ReleaseTower(&group);
  }
  // The definition's item path and library name are stored as text beside the definition number in
  // the info record.
  if (Tower* definition = GetInstanceSymbolDef(instance)) {
    CopyText(symbol, definition, kTypeMacroBlockItemPath);
    CopyText(symbol, definition, Type_LibraryName);
    ReleaseTower(&definition);
  }
  // The groups are gathered first and copied in one call. Each needs a Tower of its own from
  // FoundItemTower, because the searching Tower moves on with every find.
  std::vector<Tower*> groups;
  Tower* attributes = GetChildTower(instance, kTypeAttributeGroup);
  while (attributes && FindNextEntity(attributes)) groups.push_back(FoundItemTower(attributes));
  ReleaseTower(&attributes);
  CopyMacroBlockItems({groups.begin(), groups.end()}, symbol, {}, nullptr);
  for (Tower*& g : groups) ReleaseTower(&g);
  ReleaseTower(&symbol);
}

// Deletes the entity but not the Tower, which the caller still has to release.
void DeleteBlock(Tower* block) {
  if (TowerEntity(block)) DeleteEntity(block);
}

// ---- The dialog ---------------------------------------------------------------------------------

void FillGrid(HWND dialog, const Tower* block) {
  HWND grid = Grid(dialog);
  CellBoxInitialise(grid, 0);
  CellBoxAddColumn(grid, {kOldColumn, kColumnWidth, kCellFixed, kCellFixed, "Old Designator"});
  CellBoxAddColumn(grid, {kNewColumn, kColumnWidth, kCellText, kCellText, "New Designator"});
  gDesignatorCount = 0;
  Tower* symbols = GetChildTower(block, kTypeMacroBlockSymbol);
  while (symbols && FindNextEntity(symbols)) {
    const char* designator = BlockSymbolDesignator(symbols);
    // A symbol without a designator gets no row, so it stays in the block but cannot be renamed
    // here.
    if (!designator || !*designator) continue;
    ++gDesignatorCount;
    const int row = CellBoxAddRow(grid);
    CellBoxSetCellText(grid, kOldColumn, row, designator);
    // Both columns start equal, and RenameBlockSymbols skips equal pairs, so a row left alone
    // changes nothing.
    CellBoxSetCellText(grid, kNewColumn, row, designator);
  }
  ReleaseTower(&symbols);
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  (void)kRegistered;
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  const auto* p = reinterpret_cast<const NewMacroBlockParameter*>(parameter);
  // Ending with 0 reads as a cancel to CreateMacroBlock, which then deletes the block.
  if (!p) {
    ShowMessageEx(dialog, "NewMacroBlockDlg called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SendDlgItemMessageA(dialog, kMacroBlockNameField, EM_LIMITTEXT, kMacroBlockTextMax, 0);
  HWND frame = GetDlgItem(dialog, kMacroBlockPreview);
  // The static control only marks the place of the preview. Its screen rectangle is mapped to
  // dialog coordinates as two points, then the control is hidden so that Paint can draw there.
  GetWindowRect(frame, &gPreviewFrame);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&gPreviewFrame), 2);
  ShowWindow(frame, SW_HIDE);
  gPreviewFit = FitBlockPreview(p->preview, gPreviewFrame);
  FillGrid(dialog, p->block);
  // Returning FALSE keeps the focus set here; after TRUE the dialog manager would set the focus
  // itself.
  SetFocus(GetDlgItem(dialog, kMacroBlockNameField));
  return FALSE;
}

void Refuse(HWND dialog, const char* text) { MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION); }

// 1 when another block of the design carries the name (exact comparison).
bool NameTaken(const Tower* block, const char* name) {
  // The design is reached as the block's own Tower cut one level shorter. A block at level 0 has
  // no parent to search, so its name counts as free.
  Tower* design = block->lastLevel ? DuplicateTowerToLevel(block, static_cast<std::uint8_t>(block->lastLevel - 1)) : nullptr;
  Tower* blocks = design ? GetChildTower(design, kTypeMacroBlock) : nullptr;
  bool taken = false;
  while (!taken && blocks) {
    const Entity* e = FindNextEntity(blocks);
    if (!e) break;
    // The new block is already among the design's children, so it is left out by entity, or it
    // could clash with itself.
    taken = e != TowerEntity(block) && MacroBlockName(blocks) == name;
  }
  ReleaseTower(&blocks);
  ReleaseTower(&design);
  return taken;
}

// The first row whose new designator an earlier row already has, or -1.
int FirstDuplicateRow(HWND dialog) {
  // An insert that adds nothing reveals the repeat: R1, R2, R1 gives row 2. Two empty designators
  // clash in the same way.
  std::set<std::string> seen;
  for (int row = 0; row < GridRows(dialog); ++row)
    if (!seen.insert(CellText(dialog, kNewColumn, row)).second) return row;
  return -1;
}

// The block symbols renamed by the rows whose new designator differs.
void RenameBlockSymbols(HWND dialog, const Tower* block) {
  // Each entry owns a Tower until the second loop releases it. If R1 and R2 swap and the first
  // symbol were renamed at once, the second row could find that symbol, now R2, and turn it back
  // to R1.
  std::vector<std::pair<Tower*, std::string>> renames;
  for (int row = 0; row < GridRows(dialog); ++row) {
    const std::string from = CellText(dialog, kOldColumn, row), to = CellText(dialog, kNewColumn, row);
    if (from == to) continue;
    Tower* symbols = GetChildTower(block, kTypeMacroBlockSymbol);
    while (symbols && FindNextEntity(symbols)) {
      const char* designator = BlockSymbolDesignator(symbols);
      if (!designator || from != designator) continue;
      renames.emplace_back(FoundItemTower(symbols), to);
      break;
    }
    ReleaseTower(&symbols);
  }
  // Renamed after every row was matched, so that a swap of two designators holds.
  for (auto& [symbol, to] : renames) {
    // The old text goes first, so that the symbol is left with a single designator string.
    DeleteChildEntities(symbol, Type_DesignatorString);
    AddPlacedText(symbol, Type_DesignatorString, to);
    ReleaseTower(&symbol);
  }
}

// Checks the name, its uniqueness and the designators before it changes anything. A refusal leaves
// the dialog open and the block as it was, with the focus or the current cell at the entry to
// correct.
void Accept(HWND dialog) {
  const NewMacroBlockParameter* p = ParameterOf(dialog);
  if (!p) return;
  HWND nameField = GetDlgItem(dialog, kMacroBlockNameField);
  char name[kMacroBlockTextMax + 1] = {};
  GetDlgItemTextA(dialog, kMacroBlockNameField, name, sizeof name);
  if (!*name) {
    Refuse(dialog, "You must enter a name for the macro block");
    SetFocus(nameField);
    return;
  }
  if (NameTaken(p->block, name)) {
    Refuse(dialog, "A macro block already exists with this name");
    SetFocus(nameField);
    // Selects the whole name, so that typing replaces it.
    SendMessageA(nameField, EM_SETSEL, 0, -1);
    return;
  }
  // A cell may still be in edit, so editing is ended before the new designators are read.
  if (Grid(dialog)) CellBoxEndEdit(Grid(dialog));
  const int duplicate = FirstDuplicateRow(dialog);
  if (duplicate >= 0) {
    Refuse(dialog, "All designators must be unique");
    CellBoxSetCurrentCell(Grid(dialog), kNewColumn, duplicate);
    return;
  }
  RenameBlockSymbols(dialog, p->block);
  SetMacroBlockName(p->block, name);
  EndDialog(dialog, 1);
}

// BeginPaint and EndPaint run even when there is nothing to draw; otherwise the area would stay
// invalid and WM_PAINT would keep coming.
void Paint(HWND dialog) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(dialog, &ps);
  const NewMacroBlockParameter* p = ParameterOf(dialog);
  if (dc && p) PaintBlockPreview(dc, gPreviewFrame, p->preview, gPreviewFit);
  EndPaint(dialog, &ps);
}

}  // namespace

INT_PTR CALLBACK NewMacroBlockDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return Initialise(dialog, lParam);
    case WM_PAINT:
      Paint(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMacroBlockOk: Accept(dialog); return TRUE;
        // Escape and the title bar's close box arrive here as well, since the dialog manager turns
        // both into IDCANCEL.
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

void CreateMacroBlock(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || w->editorKind != kEditorPcb) {
    MessageBeep(0);
    return;
  }
  DisplayList* preview = NewDisplayList();
  // Without a separate original origin the block origin serves for both pairs, so (100, 200) is
  // stored as 100, 200, 100, 200.
  const pl3::Point original = w->OriginalBlockOrigin ? *w->OriginalBlockOrigin : w->BlockOrigin;
  const MacroBlockOrigin origin{w->BlockOrigin.x, w->BlockOrigin.y, original.x, original.y};
  Tower* block = InsertEmptyEntity(w->design, kTypeMacroBlock);
  if (block) AddPlacedRecord(block, kTypeMacroBlockOrigin, origin);
  // Walks the selection's linked list, and not at all if the block could not be inserted. Entries
  // that are neither graphics nor placed symbols are passed over.
  for (const SelectionInfo* s = w->SelectionList; s && block; s = s->next) {
    const Tower* item = CurrentItem(*s);
    const Entity* e = TowerEntity(item);
    if (!e) continue;
    // The block takes the working copy with its current changes, while the preview shows the
    // original as long as that still has an entity.
    const Tower* shown = s->original && TowerEntity(s->original) ? s->original : item;
    if (IsMacroBlockGraphicType(e->typeCode)) {
      CopyGraphic(block, item);
      PutEntityOnDisplayList(preview, shown);
    } else if (e->typeCode == Type_SymbolInstance) {
      AddBlockSymbol(block, item);
      PutEntityOnDisplayList(preview, shown);
    }
  }
  NewMacroBlockParameter parameter{preview, block};
  const INT_PTR result = block ? DialogBoxParamA(nullptr, MAKEINTRESOURCE(kNewMacroBlockDialog), FrameWindow,
                                                 &NewMacroBlockDlg, reinterpret_cast<LPARAM>(&parameter))
                               : 0;
  // Anything but 1 drops the block: a cancel, a missing parameter, or a dialog that could not be
  // created, for which DialogBoxParamA returns 0 or -1.
  if (result != 1) DeleteBlock(block);
  ReleaseTower(&block);
  FreeDisplayList(preview);
  // The current operation ends whether or not the block was kept, but a design change is recorded
  // only for a kept one. The preview is freed only after the dialog has closed, because Paint
  // reads it.
  CancelCurrentOperation(view, w);
  if (result == 1) RecordDesignChange();
}
