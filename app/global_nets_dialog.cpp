/*
 * Shows the package pins of a symbol in a two-column grid and writes back the global nets that
 * were changed. ShowEditGlobalNetsDialog runs the dialog modally on a block in its own stack
 * frame, and WM_INITDIALOG keeps the block's address in DWLP_USER for later messages. Initialise
 * and Accept both walk the pins with ForEachPackagePin, first to fill the rows and then to match
 * each record to its row by pin number. The grid holds text alone, so no record changes before OK.
 */
#include "app/global_nets_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/attribute_values.h"
#include "app/cell_box_seams.h"
#include "app/symbol_attribute_commands.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_case.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypePackagePin = 11007;
constexpr int kPinColumn = 0;
constexpr int kNetColumn = 1;

const DialogControl kControls[] = {
    {"CELLBOX", kGlobalNetsGrid, "", 7, 7, 220, 120, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kGlobalNetsOk, "OK", 60, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 124, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kGlobalNetsDialogId, "Edit Global Nets", 0, 0, 234, 154,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

const GlobalNetsBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<const GlobalNetsBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND GridOf(HWND dialog) { return GetDlgItem(dialog, kGlobalNetsGrid); }

constexpr std::uint32_t kPinNumberKind = 1;
constexpr std::uint32_t kGlobalNetKind = 8;

// Each package pin record of the symbol's package instance, in order.
template <typename Visit>
void ForEachPackagePin(const Tower* symbol, Visit visit) {
  // The package instance is looked up in the active window's design, or with a null design when no
  // window is active. FindNextEntity steps the one Tower from record to record, so a visitor may
  // use it only during its own call.
  const CurrentWindowData* w = ActiveWindowData;
  Tower* package = PackageInstanceOf(symbol, w ? w->design : nullptr);
  Tower* pins = package ? GetChildTower(package, kTypePackagePin) : nullptr;
  while (pins && FindNextEntity(pins)) visit(pins);
  ReleaseTower(&pins);
  ReleaseTower(&package);
}

BOOL Initialise(HWND dialog, LPARAM parameter) {
  const auto* block = reinterpret_cast<const GlobalNetsBlock*>(parameter);
  if (!block) {
    MessageBox(dialog, "EditGlobalNetsDlgProc called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  char caption[kGlobalNetsCaptionSize];
  // The precision of 1023 bounds the reading as well as the writing, so a caption that fills its
  // array without a terminator is not read past the end.
  std::snprintf(caption, sizeof caption, "%.*s", static_cast<int>(sizeof caption - 1), block->caption);
  SetWindowTextA(dialog, caption);
  HWND grid = GridOf(dialog);
  RECT area{};
  GetClientRect(grid, &area);
  // Both columns take half the client width, rounded down: 301 pixels give 150 and 150, with one
  // left over.
  const int half = (area.right - area.left) / 2;
  CellBoxInitialise(grid, 0);
  CellBoxAddColumn(grid, {kPinColumn, half, kCellFixed, kCellFixed, "pin name"});
  CellBoxAddColumn(grid, {kNetColumn, half, kCellText, kCellText, "global net"});
  ForEachPackagePin(block->symbol, [&](const Tower* record) {
    const int row = CellBoxAddRow(grid);
    CellBoxSetCellText(grid, kPinColumn, row, AttributeValueOfKind(record, kPinNumberKind).c_str());
    CellBoxSetCellText(grid, kNetColumn, row, AttributeValueOfKind(record, kGlobalNetKind).c_str());
  });
  return TRUE;
}

void Accept(HWND dialog) {
  const GlobalNetsBlock* block = BlockOf(dialog);
  if (!block) return;
  HWND grid = GridOf(dialog);
  // Ends an edit still open in the grid before the loop below reads any cell.
  CellBoxEndEdit(grid);
  ForEachPackagePin(block->symbol, [&](const Tower* record) {
    const int row = FindGlobalNetCell(dialog, AttributeValueOfKind(record, kPinNumberKind).c_str());
    if (row < 0) return;
    const char* typed = CellBoxGetCellText(grid, kNetColumn, row);
    const std::string text = typed ? typed : "";
    // Comparing with the value stored now means that an untouched pin gets no write.
    if (!pl3::EqualsNoCase(text, AttributeValueOfKind(record, kGlobalNetKind))) SetGlobalNetAttribute(record, text.c_str());
  });
  EndDialog(dialog, 1);
}

}  // namespace

int FindGlobalNetCell(HWND dialog, const char* pinName) {
  HWND grid = GridOf(dialog);
  if (!grid || !pinName) return -1;
  // The row count is the high word of the size: 0x00030002 gives 3 rows.
  const int rows = static_cast<int>(CellBoxGetSize(grid) >> 16);
  for (int row = 0; row < rows; ++row) {
    const char* name = CellBoxGetCellText(grid, kPinColumn, row);
    if (name && pl3::EqualsNoCase(name, pinName)) return row;
  }
  return -1;
}

void SetGlobalNetAttribute(const Tower* record, const char* text) {
  if (!record || !text) return;
  Tower* attribute = FindAttributeOfKind(record, kGlobalNetKind);
  if (!attribute) {
    Tower* made = InsertAttributeWithId(record, kGlobalNetKind, text, 0, NewAttributeId());
    ReleaseTower(&made);
    return;
  }
  // The old values go first, so the attribute ends with a single value. The length counts the
  // terminator: "GND" is stored as 4 bytes.
  DeleteChildEntities(attribute, Type_AttributeValue);
  Tower* value = InsertEntity(attribute, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_AttributeValue, text);
  ReleaseTower(&value);
  ReleaseTower(&attribute);
}

INT_PTR CALLBACK EditGlobalNetsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // The OK button has an id of its own; IDOK, which the dialog manager can send for Enter,
        // takes the same path.
        case kGlobalNetsOk:
        case IDOK: Accept(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR ShowEditGlobalNetsDialog(HWND owner, const char* caption, const Tower* symbol) {
  (void)kRegistered;
  GlobalNetsBlock block{};
  std::snprintf(block.caption, sizeof block.caption, "%s", caption ? caption : "");
  block.symbol = symbol;
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kGlobalNetsDialogId), owner, &EditGlobalNetsDlgProc,
                         reinterpret_cast<LPARAM>(&block));
}
