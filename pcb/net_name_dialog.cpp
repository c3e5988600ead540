/*
 * Asks for a net's new name in a modal dialog and carries the accepted name through the design.
 * RenameNet copies the stored name into a NetNameEdit on its stack and passes its address to the
 * dialog, where InitialiseNetName keeps it in DWLP_USER and AcceptNetName checks the text and
 * writes it back. The stored records stay as they are until the dialog has ended with IDOK; then
 * the net, its imported nodes and the pad items are updated in turn.
 */
#include "pcb/net_name_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/net_ids.h"
#include "objects/type_codes.h"
#include "pcb/netlist_edits.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const DialogControl kEditNetNameControls[] = {
    {"STATIC", -1, "Net name", 7, 9, 40, 10, SS_LEFT},
    {"EDIT", kNetNameFieldId, "", 50, 7, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 45, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 110, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditNetNameDlg{nullptr, kEditNetNameDialogId, "Edit Net Name", 0, 0, 208, 48, kDialogStyle,
                                     kEditNetNameControls};
// Runs while the program's statics are initialised, so that DialogBoxParam can later open the
// template by its id.
const bool kEditNetNameRegistered = pl3::RegisterDialogTemplate(&kEditNetNameDlg);

void SelectName(HWND dialog) {
  SetFocus(GetDlgItem(dialog, kNetNameFieldId));
  SendDlgItemMessage(dialog, kNetNameFieldId, EM_SETSEL, 0, -1);
}

// 1 when a net other than the one renamed has the name.
bool NameTaken(const NetNameEdit& edit, const char* name) {
  // The look-up returns a Tower of its own even for the net being renamed, so the entities are
  // compared, not the Towers. Names differ by case: changing "gnd" to "GND" is not stopped by the
  // net's own old name.
  Tower* other = FindNetByName(edit.netlist, name);
  const bool taken = other && TowerEntity(other) != TowerEntity(edit.net);
  ReleaseTower(&other);
  return taken;
}

void AcceptNetName(HWND dialog) {
  auto* edit = reinterpret_cast<NetNameEdit*>(GetWindowLongPtr(dialog, DWLP_USER));
  if (!edit) return;
  char text[kNetNameLimit + 1] = {};
  GetDlgItemText(dialog, kNetNameFieldId, text, sizeof text);
  if (std::strcmp(text, edit->name) == 0) {
    EndDialog(dialog, 0);
  } else if (!*text) {
    MessageBeep(MB_ICONEXCLAMATION);
  } else if (NameTaken(*edit, text)) {
    ShowMessageEx(dialog, "That net name is already used", "Pelmora3", MB_OK);
    SelectName(dialog);
  } else {
    // Both buffers hold kNetNameLimit + 1 bytes, so the copy brings the ending zero along.
    std::memcpy(edit->name, text, sizeof text);
    EndDialog(dialog, IDOK);
  }
}

INT_PTR InitialiseNetName(HWND dialog, LPARAM parameter) {
  SetWindowLongPtr(dialog, DWLP_USER, parameter);
  const auto* edit = reinterpret_cast<const NetNameEdit*>(parameter);
  if (!edit) {
    ShowMessageEx(dialog, "EditNetNameDlgProc called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SendDlgItemMessage(dialog, kNetNameFieldId, EM_LIMITTEXT, kNetNameLimit, 0);
  SetDlgItemText(dialog, kNetNameFieldId, edit->name);
  // This sets the focus by hand, which is why FALSE follows: as the answer to WM_INITDIALOG it
  // keeps the dialog manager from choosing a control itself.
  SelectName(dialog);
  return FALSE;
}

constexpr pl3::OkCancelSteps kNetNameSteps{&InitialiseNetName, &AcceptNetName};

}  // namespace

INT_PTR CALLBACK EditNetNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kNetNameSteps, dialog, message, wParam, lParam);
}

int RenameNet(std::uint32_t netId) {
  (void)kEditNetNameRegistered;
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  Tower* net = GetNetTower(w->design, netId);
  Tower* netlist = OpenNetlist(w->design);
  const char* stored = NetNameOfNet(net);
  if (!net || !netlist || !stored) {
    ReleaseTower(&net);
    ReleaseTower(&netlist);
    return 0;
  }
  NetNameEdit edit{};
  // The struct was zeroed, so a name cut at 255 bytes still ends in a zero.
  std::strncpy(edit.name, stored, kNetNameLimit);
  // The dialog overwrites edit.name on OK; the old name is kept here because the imported nodes
  // are found by it.
  const std::string old(edit.name);
  edit.netlist = netlist;
  edit.net = net;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kEditNetNameDialogId),
                                        static_cast<HWND>(w->Window), &EditNetNameDlgProc,
                                        reinterpret_cast<LPARAM>(&edit));
  if (result != IDOK) {
    ReleaseTower(&net);
    ReleaseTower(&netlist);
    return 0;
  }
  DeleteChildEntities(net, Type_NetName);
  Tower* name = InsertEntity(net, static_cast<std::uint32_t>(std::strlen(edit.name) + 1), Type_NetName, edit.name);
  ReleaseTower(&name);
  RenameImportedNodesOfNet(netlist, old.c_str(), edit.name);
  pl3::Box area{-1, -1, 0, 0};  // empty: neutral to the union
  bool any = false;
  if (auto* list = static_cast<DisplayList*>(w->Display))
    for (DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next) {
      if (!n->item || n->item->kind != Type_PadStackInstanceInfo) continue;
      auto* pad = ItemAs<PinLabelItem>(n->item);
      if (pad->pinWords[0] != netId) continue;
      // Only the name changes: both ids are written back as they were.
      SetPadItemNet(pad, netId, pad->pinWords[1], edit.name);
      pl3::UnionBox(&area, &pad->head.box);
      any = true;
    }
  if (any) RedrawViewRect(w->Window, &area, 1);
  RecordDesignChange();
  ReleaseTower(&net);
  ReleaseTower(&netlist);
  return 1;
}
