/*
 * Runs a modal dialog in which the user picks a net from a drop-down list, and writes the chosen
 * net's number back through the caller's pointer. That pointer travels as the dialog parameter
 * into the dialog's user data, where the OK step fetches it again. Each list entry carries its net
 * number as item data, so the number, not the name or the position, ties the list to the caller's
 * value. The list can also be filled in another dialog's combo box.
 */
#include "app/plane_net_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// The combo box has no CBS_SORT, so entries keep the order in which they are added;
// CBS_DROPDOWNLIST rules out typed names.
const DialogControl kControls[] = {
    {"STATIC", -1, "Net", 7, 9, 20, 10, SS_LEFT},
    {"COMBOBOX", kPlaneNetCombo, "", 30, 7, 130, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 30, 30, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 30, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kAssignPlaneNetDialogId, "Assign Plane Net", 0, 0, 170, 52,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

struct NetEntry {
  std::string name;
  std::uint32_t id;
};

// Every net of the active design with a number (not 0) and a name, in natural order of names.
std::vector<NetEntry> DesignNets() {
  std::vector<NetEntry> nets;
  // Without an active window or a design the tower stays null, the loop is skipped and the result
  // is empty.
  const CurrentWindowData* w = ActiveWindowData;
  Tower* all = w && w->design ? GetAllNetsTower(w->design) : nullptr;
  while (all && FindNextEntity(all)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(all, Type_NetInfo, 4);
    const Entity* name = nullptr;
    if (Tower* names = GetChildTower(all, Type_NetName)) {
      name = FindNextEntity(names);
      ReleaseTower(&names);
    }
    // Number 0 is left out because the list uses it for its no-net entry.
    if (!info || !ReadU32(info, 0) || !name || !name->payloadSize) continue;
    // A name from a file need not be terminated within its payload.
    const auto* text = reinterpret_cast<const char*>(EntityPayload(name));
    nets.push_back({std::string(text, std::find(text, text + name->payloadSize, '\0')), ReadU32(info, 0)});
  }
  ReleaseTower(&all);
  pl3::SortNamesNatural(nets.begin(), nets.end(), [](const NetEntry& n) -> const std::string& { return n.name; });
  return nets;
}

void AddEntry(HWND combo, const char* text, std::uint32_t id) {
  const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // A negative index means the string was not added, so there is no entry to carry the number.
  if (index >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(id));
}

// The index of the entry whose item data is the id, or -1.
int EntryOf(HWND combo, std::uint32_t id) {
  const auto count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::uint32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == id) return i;
  }
  return -1;
}

// Null until Initialise has stored the caller's pointer.
std::uint32_t* BlockOf(HWND dialog) { return reinterpret_cast<std::uint32_t*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  auto* netId = reinterpret_cast<std::uint32_t*>(parameter);
  if (!netId) {
    MessageBox(dialog, "AssignPlaneNetDlgProc called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  FillNetCombo(dialog, kPlaneNetCombo, *netId);
  return TRUE;
}

void Accept(HWND dialog) {
  std::uint32_t* netId = BlockOf(dialog);
  HWND combo = GetDlgItem(dialog, kPlaneNetCombo);
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (!netId) return;
  // With nothing selected the dialog stays open and the caller's number is untouched: the entry of
  // the current number is selected, or entry 0, the no-net one, if the list lacks it.
  if (selected < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    const int own = EntryOf(combo, *netId);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(own < 0 ? 0 : own), 0);
    return;
  }
  *netId = static_cast<std::uint32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kSteps{&Initialise, &Accept};

}  // namespace

void FillNetCombo(HWND dialog, int comboId, std::uint32_t netId) {
  HWND combo = GetDlgItem(dialog, comboId);
  if (!combo) return;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // Added first so that it sits at index 0, which Accept falls back on.
  AddEntry(combo, "<none>", 0);
  for (const NetEntry& net : DesignNets()) AddEntry(combo, net.name.c_str(), net.id);
  // For a number not in the list EntryOf gives -1, which clears the selection, so the box shows
  // blank instead of the no-net entry.
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(EntryOf(combo, netId)), 0);
}

INT_PTR CALLBACK AssignPlaneNetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kSteps, dialog, message, wParam, lParam);
}

// The number at netId is both the initial choice and the result, and the dialog writes to it only
// when OK finds an entry selected.
INT_PTR ShowAssignPlaneNetDialog(HWND owner, std::uint32_t* netId) {
  (void)kRegistered;
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kAssignPlaneNetDialogId), owner, &AssignPlaneNetDlgProc,
                        reinterpret_cast<LPARAM>(netId));
}
