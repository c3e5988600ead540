/*
 * Lets the user pick the two copper layers that bound a via, in a modal dialog. The caller's pair
 * travels in as the dialog parameter, sets the starting choice of two combos filled from the
 * active window's layer table, and is written back when OK accepts a valid choice. Both combos
 * must be filled before a layer is selected in them, and both selected before the OK button's
 * state is worked out. Items carry their layer number as item data, so a combo position is never
 * taken for a layer.
 */
#include "app/edit_via_dialog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/dialog_fields.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user_constants.h"

namespace {

constexpr DialogControl kEditViaControls[] = {
    {"STATIC", -1, "From Layer", 7, 9, 50, 10, SS_LEFT},
    {"COMBOBOX", kEditViaFromCombo, "", 60, 7, 110, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "To Layer", 7, 27, 50, 10, SS_LEFT},
    {"COMBOBOX", kEditViaToCombo, "", 60, 25, 110, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 60, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 120, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditViaDlg{nullptr, kEditViaDialogId, "Edit Via", 0, 0, 178, 66,
                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kEditViaControls};
// Registration runs while this file's statics are initialised, so callers of ShowEditViaDlg need
// no setup step of their own.
const bool kEditViaRegistered = pl3::RegisterDialogTemplate(&kEditViaDlg);

bool IsListedLayer(const LayerRecord& r) { return (r.flags & kLayerPresent) && r.kind == LayerKind_Copper; }

// Without an active window the combo stays empty; it then has no selection, and UpdateOk keeps OK
// disabled.
void FillLayerCombo(HWND dialog, int id) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  for (std::size_t layer = 0; layer < kLayerCount; ++layer) {
    if (!IsListedLayer(w->layerTable.layers[layer])) continue;
    char name[kLayerNameSize];
    GetActiveLayerName(name, sizeof name, static_cast<std::uint8_t>(layer));
    // The combo has no sorting style, so items stay in layer order. The returned position is
    // needed because it drifts from the layer number once a layer is skipped: with only layers 0
    // and 3 listed, layer 3 sits at position 1.
    const LRESULT at = SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessage(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(layer));
  }
}

// Selects the entry of the layer, else the entry of the fallback layer, else
// the entry at the fallback position (first or last).
void SelectLayer(HWND dialog, int id, std::uint8_t layer, std::uint8_t fallbackLayer, bool last) {
  const LRESULT count = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
  LRESULT chosen = CB_ERR;
  // The second pass searches only if the first found nothing. With items for layers 1, 2 and 4, a
  // wanted layer 3 and a fallback of 4, the first pass fails and the second chooses position 2.
  for (const std::uint8_t wanted : {layer, fallbackLayer}) {
    for (LRESULT i = 0; chosen == CB_ERR && i < count; ++i)
      if (SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == wanted) chosen = i;
  }
  if (chosen == CB_ERR && count > 0) chosen = last ? count - 1 : 0;
  // For an empty combo this passes CB_ERR, which is -1 and leaves nothing selected.
  SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// The layer number of the combo's selection, -1 for none.
int SelectedLayer(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return -1;
  return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void UpdateOk(HWND dialog) {
  const int from = SelectedLayer(dialog, kEditViaFromCombo), to = SelectedLayer(dialog, kEditViaToCombo);
  EnableWindow(GetDlgItem(dialog, IDOK), from >= 0 && to >= 0 && from < to);
}

}  // namespace

INT_PTR CALLBACK EditViaLayersDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!AdoptDialogBlock(dialog, lParam, "EditViaLayersDlg")) return TRUE;
      const auto& pair = *reinterpret_cast<ViaLayerPair*>(lParam);
      FillLayerCombo(dialog, kEditViaFromCombo);
      FillLayerCombo(dialog, kEditViaToCombo);
      // If a layer of the pair is no longer listed, From falls back towards the top and To towards
      // the bottom, which offers the widest span.
      SelectLayer(dialog, kEditViaFromCombo, pair.from, Layer_Top, false);
      SelectLayer(dialog, kEditViaToCombo, pair.to, Layer_Bottom, true);
      UpdateOk(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kEditViaFromCombo:
        case kEditViaToCombo:
          if (HIWORD(wParam) == CBN_SELCHANGE) UpdateOk(dialog);
          return TRUE;
        case IDOK: {
          const int from = SelectedLayer(dialog, kEditViaFromCombo), to = SelectedLayer(dialog, kEditViaToCombo);
          // Enter reaches OK even while it is disabled.
          if (from < 0 || to < 0 || from >= to) return TRUE;
          if (auto* pair = DialogBlock<ViaLayerPair>(dialog)) *pair = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int ShowEditViaDlg(HWND owner, ViaLayerPair* pair) {
  (void)kEditViaRegistered;
  // Cancel ends the dialog with 0 and a failed creation gives 0 or -1, so comparing with 1 reports
  // them all as no change.
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kEditViaDialogId), owner, &EditViaLayersDlgProc,
                        reinterpret_cast<LPARAM>(pair)) == 1
             ? 1
             : 0;
}
