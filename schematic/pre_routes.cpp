// "Modify Pre-Routes" (dialog 1167): the pin-number expression of a pin
// ("1,2=3": the package pins the symbol pin stands for and the pairs routed
// together) edited at a click, and the new text given to every symbol of the
// same package instance.
#include <cstring>
#include <string>

#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/view_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/user.h"
#include "schematic/active_view.h"
#include "schematic/package_records.h"
#include "schematic/pin_commands.h"
#include "schematic/pin_swaps.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// Carries the nearest pin's number text through a modal dialog and back into the records.
// ModifyPreRoutesAt owns the text as a std::string and passes its address as the dialog parameter;
// InitialisePreRoutes keeps that address in DWLP_USER and fills the edit box, and AcceptPreRoutes
// overwrites the string on OK. Only after the dialog has closed with a changed text does
// ApplyPreRoutes touch the pins, and the design change is recorded after that.
const DialogControl kPreRouteControls[] = {
    {"STATIC", -1, "Pin numbers and pre-routes:", 7, 7, 200, 10, SS_LEFT},
    {"EDIT", kPreRoutesEdit, "", 7, 19, 200, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 47, 38, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 117, 38, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kPreRouteTemplate{nullptr, kPreRoutesDialogId, "Modify Pre-Routes", 0, 0, 214, 60,
                                       DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kPreRouteControls};
const bool kPreRoutesRegistered = pl3::RegisterDialogTemplate(&kPreRouteTemplate);

INT_PTR InitialisePreRoutes(HWND dialog, LPARAM parameter) {
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  const auto* text = reinterpret_cast<const std::string*>(parameter);
  // One less than the buffer AcceptPreRoutes reads into: 1,023 typed characters and the closing
  // NUL fill its 1,024 bytes.
  SendDlgItemMessage(dialog, kPreRoutesEdit, EM_LIMITTEXT, kPreRoutesTextSize - 1, 0);
  SetDlgItemText(dialog, kPreRoutesEdit, text ? text->c_str() : "");
  SetFocus(GetDlgItem(dialog, kPreRoutesEdit));
  // FALSE tells the dialog manager to leave the focus where SetFocus just put it.
  return FALSE;
}

void AcceptPreRoutes(HWND dialog) {
  auto* text = reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (text) {
    char typed[kPreRoutesTextSize] = {};
    GetDlgItemText(dialog, kPreRoutesEdit, typed, sizeof typed);
    *text = typed;
  }
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kPreRouteSteps{&InitialisePreRoutes, &AcceptPreRoutes};

INT_PTR CALLBACK PreRoutesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kPreRouteSteps, dialog, message, wParam, lParam);
}

// One separator is enough: "1,2=3" and "1,2" pass, a plain "12" or "A1" does not.
bool IsPreRouteExpression(const std::string& text) { return text.find_first_of(",=") != std::string::npos; }

// Gives the symbol, or every symbol on every page of its package instance,
// the new text in place of the old one.
void ApplyPreRoutes(const Tower* symbol, const std::string& from, const std::string& to) {
  // A reference of 0 means an unpackaged symbol; then, or when no schematic is found, only the
  // clicked symbol is changed.
  const std::uint32_t instance = ReadChildReference(symbol, Type_SymbolPackageRef);
  Tower* schematic = instance ? SchematicOf(symbol) : nullptr;
  if (!schematic) {
    ReplacePinNumber(symbol, from.c_str(), to.c_str());
    return;
  }
  ForEachChildRecord(schematic, Type_Page, [&](const Tower* page) {
    ForEachChildRecord(page, Type_PlacedSchematicSymbol, [&](const Tower* other) {
      // Symbols match by their stored package reference, the clicked one among them, and only pins
      // still reading exactly the old text change.
      if (ReadChildReference(other, Type_SymbolPackageRef) == instance)
        ReplacePinNumber(other, from.c_str(), to.c_str());
    });
  });
  ReleaseTower(&schematic);
}

}  // namespace

int ModifyPreRoutesAt(HWND view, pl3::Point point) {
  (void)kPreRoutesRegistered;
  const CurrentWindowData* w = ActiveWindowData;
  NearestPin found;
  if (!w || !FindNearestPin(w->design, point.x, point.y, &found)) return 0;
  int applied = 0;
  if (found.number) {
    // Copied because found.number points into the store, whose text ApplyPreRoutes replaces while
    // still comparing against the old value.
    const std::string old = found.number;
    if (IsPreRouteExpression(old)) {
      std::string text = old;
      // Cancel, or OK with the text left as it was, writes nothing and records no design change.
      if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kPreRoutesDialogId), view, &PreRoutesDlgProc,
                          reinterpret_cast<LPARAM>(&text)) == 1 &&
          text != old) {
        ApplyPreRoutes(found.symbol, old, text);
        RecordDesignChange();
        applied = 1;
      }
    } else {
      MessageBox(view, "You cannot modify pre-routes of single (named) pins", "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    }
    RedrawActiveWindowView();  // the view, whichever window the click came through
  }
  // The found symbol is held until here, so each path after a successful search must reach this
  // release.
  ReleaseTower(&found.symbol);
  return applied;
}
