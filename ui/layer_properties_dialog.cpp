// "Set Layer Properties" (dialog 1369): one stack-up entry's type, heights
// and details. A height field is enabled only where the type has that
// height, and OK only while every enabled height is a length the stack-up
// takes.
#include <string>

#include "geometry/length_units.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user_constants.h"
#include "ui/layer_stackup_control.h"

namespace {

constexpr DWORD kLayerPropertiesStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// No layer of a board is anywhere near this thick; a larger figure is a slip.
constexpr double kLargestStackupMillimetres = 100.0;

// Positions and sizes are in dialog units, and the tab order follows the order of the table. The
// combo box's height of 90 includes its dropped list. It has no CBS_SORT, which matters because an
// item's index is used as the stack-up type.
constexpr DialogControl kLayerPropertiesControls[] = {
    {"STATIC", -1, "Layer Type", 7, 9, 70, 10, SS_LEFT},
    {"COMBOBOX", kLayerTypeField, "", 80, 7, 120, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Material Height", 7, 27, 70, 10, SS_LEFT},
    {"EDIT", kMaterialHeightField, "", 80, 25, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Top Copper Height", 7, 43, 70, 10, SS_LEFT},
    {"EDIT", kTopCopperHeightField, "", 80, 41, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Bottom Copper Height", 7, 59, 72, 10, SS_LEFT},
    {"EDIT", kBottomCopperHeightField, "", 80, 57, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Details", 7, 75, 70, 10, SS_LEFT},
    {"EDIT", kLayerDetailsField, "", 80, 73, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 96, 94, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 150, 94, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kLayerPropertiesTemplate{nullptr, kLayerPropertiesDialog, "Set Layer Properties", 0, 0, 207, 114, kLayerPropertiesStyle,
                            kLayerPropertiesControls};
// Initialising this constant is what registers the template, at program start. It has to stay
// below the template, since objects of one source file are initialised from top to bottom.
const bool kLayerPropertiesRegistered = pl3::RegisterDialogTemplate(&kLayerPropertiesTemplate);

constexpr int kStackupHeightFields[3] = {kMaterialHeightField, kTopCopperHeightField, kBottomCopperHeightField};

// Reads a field of any length. The buffer has one character more than the text for the NUL, and
// the resize drops it again: a text of 5 characters is read through a buffer of 6.
std::string LayerFieldText(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  std::string text(static_cast<std::size_t>(GetWindowTextLength(field)) + 1, '\0');
  GetWindowText(field, text.data(), static_cast<int>(text.size()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

// The combo box index is the type itself. No selection gives -1, which falls back to the core with
// copper on both sides, the same fallback FillLayerFields uses for an unknown type.
std::uint32_t ChosenStackupType(HWND dialog) {
  const LRESULT chosen = SendDlgItemMessage(dialog, kLayerTypeField, CB_GETCURSEL, 0, 0);
  return chosen >= 0 && chosen < static_cast<LRESULT>(kStackupTypeCount) ? static_cast<std::uint32_t>(chosen)
                                                                          : Stackup_CoreBothCopper;
}

// Foil and prepreg have neither copper height, so only the material height applies to them; for
// foil, that field holds the thickness of the copper itself.
bool HasTopCopper(std::uint32_t type) { return type == Stackup_CoreTopCopper || type == Stackup_CoreBothCopper; }
bool HasBottomCopper(std::uint32_t type) { return type == Stackup_CoreBottomCopper || type == Stackup_CoreBothCopper; }

// A disabled field counts as taken whatever it contains, so text left in a height the type does
// not have cannot block OK.
bool HeightFieldTaken(HWND dialog, int id) {
  if (!IsWindowEnabled(GetDlgItem(dialog, id))) return true;
  pl3::LengthValue length{};
  return ParseStackupLength(LayerFieldText(dialog, id).c_str(), &length);
}

bool EveryHeightTaken(HWND dialog) {
  for (int id : kStackupHeightFields)
    if (!HeightFieldTaken(dialog, id)) return false;
  return true;
}

// Brings the enabled states in line with the chosen type and the typed heights. It runs after each
// change of either.
void UpdateLayerFields(HWND dialog) {
  const std::uint32_t type = ChosenStackupType(dialog);
  EnableWindow(GetDlgItem(dialog, kTopCopperHeightField), HasTopCopper(type));
  EnableWindow(GetDlgItem(dialog, kBottomCopperHeightField), HasBottomCopper(type));
  // Must come after the two copper fields are set, because EveryHeightTaken skips fields by their
  // enabled state. Changing from a two-sided core to foil can enable OK this way although a copper
  // height is unreadable.
  EnableWindow(GetDlgItem(dialog, IDOK), EveryHeightTaken(dialog));
}

// Loads the entry into the fields without changing it: an unknown type or unit is replaced only in
// what is shown.
void FillLayerFields(HWND dialog, const EditedStackupEntry& e) {
  for (const char* name : kStackupTypeNames) SendDlgItemMessage(dialog, kLayerTypeField, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  const std::uint32_t type = e.entry.type < kStackupTypeCount ? e.entry.type : Stackup_CoreBothCopper;
  SendDlgItemMessage(dialog, kLayerTypeField, CB_SETCURSEL, type, 0);
  SetDlgItemText(dialog, kMaterialHeightField, pl3::FormatLengthWithUnits(SoundLength(e.entry.material)).c_str());
  SetDlgItemText(dialog, kTopCopperHeightField, pl3::FormatLengthWithUnits(SoundLength(e.entry.topCopper)).c_str());
  SetDlgItemText(dialog, kBottomCopperHeightField, pl3::FormatLengthWithUnits(SoundLength(e.entry.bottomCopper)).c_str());
  SetDlgItemText(dialog, kLayerDetailsField, e.name.c_str());
  // Selecting an item with CB_SETCURSEL sends no CBN_SELCHANGE, so the fields have to be updated
  // by hand once they are all filled.
  UpdateLayerFields(dialog);
}

// A field that does not take its length keeps the entry's old one (only a
// disabled field can, since OK waits for the enabled ones).
void StoreLayerHeight(HWND dialog, int id, pl3::LengthValue* height) {
  pl3::LengthValue parsed{};
  if (ParseStackupLength(LayerFieldText(dialog, id).c_str(), &parsed)) *height = parsed;
}

INT_PTR CALLBACK LayerPropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The pointer is the caller's entry. It is kept for the OK command, which is the only place
      // that writes to it, so Cancel leaves the entry as it was.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      FillLayerFields(dialog, *reinterpret_cast<const EditedStackupEntry*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if ((id == kLayerTypeField && code == CBN_SELCHANGE) ||
          (code == EN_CHANGE && (id == kMaterialHeightField || id == kTopCopperHeightField || id == kBottomCopperHeightField))) {
        UpdateLayerFields(dialog);
        return TRUE;
      }
      if (id == IDOK) {
        // Checked again here whatever state the button is in, so that the entry is never stored
        // with an enabled height that does not parse.
        if (!EveryHeightTaken(dialog)) {
          MessageBeep(MB_ICONEXCLAMATION);
          return TRUE;
        }
        auto* e = reinterpret_cast<EditedStackupEntry*>(GetWindowLongPtr(dialog, DWLP_USER));
        e->entry.type = ChosenStackupType(dialog);
        // Disabled fields are stored too if their text parses, so copper heights survive while the
        // type is one without copper.
        StoreLayerHeight(dialog, kMaterialHeightField, &e->entry.material);
        StoreLayerHeight(dialog, kTopCopperHeightField, &e->entry.topCopper);
        StoreLayerHeight(dialog, kBottomCopperHeightField, &e->entry.bottomCopper);
        e->name = LayerFieldText(dialog, kLayerDetailsField);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool ParseStackupLength(const char* text, pl3::LengthValue* length) {
  double value = 0.0;
  std::uint32_t unit = pl3::Unit_Millimetre;
  if (!text || !pl3::ParseLengthWithUnits(text, value, unit)) return false;
  const pl3::LengthValue parsed{value, unit};
  const double millimetres = pl3::LengthToMillimetres(parsed);
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (!(millimetres >= 0.0 && millimetres <= kLargestStackupMillimetres)) return false;
  *length = parsed;
  return true;
}

// Returns 1 when OK stored the entry and 0 otherwise. Comparing with 1 also turns DialogBoxParam's
// -1 for a dialog that could not be made into 0.
int ShowLayerPropertiesDialog(HWND owner, EditedStackupEntry* entry) {
  (void)kLayerPropertiesRegistered;
  if (!entry) return 0;
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kLayerPropertiesDialog), owner, &LayerPropertiesProc,
                        reinterpret_cast<LPARAM>(entry)) == 1
             ? 1
             : 0;
}
