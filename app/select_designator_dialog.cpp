/*
 * Lists the designator copies of one symbol by layer name and returns the one the user picks.
 * ShowSelectDesignatorDlg checks that there is a copy at all, then runs a modal dialog around a
 * block on its own stack, whose address the dialog keeps in DWLP_USER. The check, the filling of
 * the list and the final lookup share one walk over the symbol's tree. A row carries only a
 * NodeRef, because the walk's Towers are released before the user chooses; accepting walks again
 * to find that node.
 */
#include "app/select_designator_dialog.h"

#include <cstring>

#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/layer_table.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "store/tower.h"

namespace {

const DialogControl kControls[] = {
    {"LISTBOX", kSelectDesignatorList, "", 7, 7, 150, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kCreateNewDesignator, "Create New Designator", 164, 7, 90, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 164, 55, 90, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 164, 73, 90, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{"SELECTDESIGNATORDLG", 0, "Edit Designator", 0, 0, 262, 94,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// Null until Initialise has stored the parameter, so callers test it before use.
SelectDesignatorBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<SelectDesignatorBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Visits every Designator Data (234) of the symbol's designators with a
// Tower positioned on it; stops when the visit answers true.
template <typename Visit>
void ForEachDesignatorData(const Tower* symbol, Visit visit) {
  Tower* designators = symbol ? GetChildTower(symbol, Type_Designator) : nullptr;
  bool done = false;
  while (!done && designators && FindNextEntity(designators)) {
    Tower* copies = GetChildTower(designators, Type_DesignatorData);
    while (!done && copies && FindNextEntity(copies)) done = visit(copies);
    // An early stop leaves through both loop conditions instead of returning, so the Towers of
    // both levels are released on that path too.
    ReleaseTower(&copies);
  }
  ReleaseTower(&designators);
}

// The name of the layer the copy shows on, from its Designator Info.
void LayerNameOf(const Tower* copy, char (&name)[kLayerNameSize + 1]) {
  // The buffer is one byte longer than a stored name, so the zero left at its end terminates a
  // name that fills all kLayerNameSize bytes. A copy without info keeps the empty text but still
  // gets its row.
  std::memset(name, 0, sizeof name);
  const std::uint8_t* info = ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof(DesignatorInfo));
  const CurrentWindowData* w = ActiveWindowData;
  if (!info || !w) return;
  const std::uint8_t layer = info[offsetof(DesignatorInfo, layer)];
  std::memcpy(name, w->layerTable.layers[layer].name, kLayerNameSize);
}

BOOL Initialise(HWND dialog, LPARAM parameter) {
  auto* block = reinterpret_cast<SelectDesignatorBlock*>(parameter);
  if (!block) {
    MessageBox(dialog, "SelectDesignator called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  block->result = nullptr;
  HWND list = GetDlgItem(dialog, kSelectDesignatorList);
  ForEachDesignatorData(block->symbol, [&](const Tower* copy) {
    char name[kLayerNameSize + 1];
    LayerNameOf(copy, name);
    const LRESULT line = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // A negative result means that the row was not added. Two copies on one layer read alike, so
    // the NodeRef is what tells the rows apart.
    if (line >= 0)
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(NodeRefOf(TowerEntity(copy))));
    return false;
  });
  SetFocus(list);
  return FALSE;
}

void Accept(HWND dialog) {
  SelectDesignatorBlock* block = BlockOf(dialog);
  HWND list = GetDlgItem(dialog, kSelectDesignatorList);
  const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (!block) return;
  if (line < 0) {
    MessageBox(dialog, "Nothing is selected", "Select Designator", MB_OK);
    SetFocus(list);
    return;
  }
  const auto chosen = static_cast<NodeRef>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  ForEachDesignatorData(block->symbol, [&](const Tower* copy) {
    if (NodeRefOf(TowerEntity(copy)) != chosen) return false;
    // The walk releases its own Tower, so the result has to be a duplicate, which then belongs to
    // the dialog's caller.
    block->result = DuplicateTower(copy);
    return true;
  });
  EndDialog(dialog, 1);
}

bool HasDesignatorData(const Tower* symbol) {
  bool found = false;
  // The assignment is also the visit's answer: true ends the walk at the first copy.
  ForEachDesignatorData(symbol, [&](const Tower*) { return found = true; });
  return found;
}

}  // namespace

INT_PTR CALLBACK SelectDesignatorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kSelectDesignatorList && HIWORD(wParam) == LBN_DBLCLK)) {
        Accept(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == kCreateNewDesignator || LOWORD(wParam) == IDCANCEL) {
        // Both buttons leave a null result; the end code tells them apart, 1 for a new designator
        // and 0 for Cancel.
        if (SelectDesignatorBlock* block = BlockOf(dialog)) ReleaseTower(&block->result);
        EndDialog(dialog, LOWORD(wParam) == kCreateNewDesignator ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR ShowSelectDesignatorDlg(HWND owner, const Tower* symbol) {
  (void)kRegistered;
  if (!HasDesignatorData(symbol)) return kNoDesignatorChosen;
  SelectDesignatorBlock block{symbol, nullptr};
  // Cancel ends with 0 and a dialog that could not be opened gives -1; both come back as a
  // cancelled choice.
  if (DialogBoxParamA(nullptr, "SELECTDESIGNATORDLG", owner, &SelectDesignatorDlgProc,
                      reinterpret_cast<LPARAM>(&block)) != 1) {
    ReleaseTower(&block.result);
    return kDesignatorChoiceCancelled;
  }
  return block.result ? reinterpret_cast<INT_PTR>(block.result) : kNoDesignatorChosen;
}
