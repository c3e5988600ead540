/*
 * Runs three modal dialogs from in-memory templates and writes their results into program-wide
 * settings. The colour editor works on a heap block held in the dialog's DWLP_USER slot:
 * WM_INITDIALOG fills it, painting and double clicks use it, OK copies it to the shared mix and
 * custom colours, and WM_DESTROY frees it. The two switch dialogs keep no such copy: their check
 * boxes hold the pending state until OK writes it bit by bit into an option word. The templates
 * are registered during static initialisation, and the dialogs are then opened by numeric id.
 */
#include "app/option_dialogs.h"

#include <cstdlib>
#include <cstring>

#include "app/configuration_options.h"
#include "objects/colours.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/responder.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The first control only reserves room for the colour grid in dialog units. InitialiseColours
// takes its rectangle in pixels and destroys it, so moving or resizing the grid means editing this
// row.
const DialogControl kColourControls[] = {
    {"STATIC", kColourGridPlaceholder, "", 7, 7, 160, 100, SS_LEFT},
    {"STATIC", -1, "Double click on a colour to edit the user palette...", 7, 112, 200, 10, SS_LEFT},
    {"BUTTON", kChangeBackgroundButton, "Change Background Colour", 7, 128, 110, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 175, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 175, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kColourDlg{nullptr, kConfigureColoursDialogId, "Configure Colours", 0, 0, 232, 150, kDialogStyle,
                                kColourControls};

// Auto check boxes toggle themselves, so their state is simply read when OK is pressed.
const DialogControl kAutoLabelControls[] = {
    {"BUTTON", kAutoPlacePinName, "Auto Place Pin Name", 7, 7, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kAutoPlacePinNumber, "Auto Place Pin Number", 7, 21, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 140, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 140, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kAutoLabelDlg{nullptr, kAutoLabelOptionsDialogId, "Configure Auto Label Options", 0, 0, 198, 46,
                                   kDialogStyle, kAutoLabelControls};

const DialogControl kShapeDRCControls[] = {
    {"BUTTON", kCheckShapeContiguous, "Check shape contiguous", 7, 7, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 140, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 140, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kShapeDRCDlg{nullptr, kShapeDRCOptionsDialogId, "Config shape DRC", 0, 0, 198, 46, kDialogStyle,
                                  kShapeDRCControls};

// The && chain runs from left to right, and a registration that returns false stops those after
// it. The addresses passed stay valid because the templates have static storage.
const bool kRegistered = pl3::RegisterDialogTemplate(&kColourDlg) && pl3::RegisterDialogTemplate(&kAutoLabelDlg) &&
                         pl3::RegisterDialogTemplate(&kShapeDRCDlg);

// The default colours as the bytes of their words, lowest first.
constexpr std::uint8_t kDefaultPaletteBytes[16][3] = {
    {0, 0, 255},     {255, 0, 0},     {0, 255, 0},     {0, 255, 255},  {255, 0, 255},   {255, 255, 0},
    {145, 88, 122},  {122, 145, 88},  {147, 19, 255},  {188, 19, 20},  {22, 0, 120},    {170, 212, 255},
    {100, 163, 9},   {225, 1, 241},   {225, 221, 241}, {170, 226, 248}};

// 0xRRGGBB and the chooser's COLORREF (0x00BBGGRR) are each other with red
// and blue exchanged.
std::uint32_t ExchangeRedBlue(std::uint32_t colour) {
  // 0x123456 becomes 0x560000 | 0x3400 | 0x12 = 0x563412. The top byte is dropped, and a second
  // exchange restores any 24-bit colour, so one function serves both directions.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Null until InitialiseColours has stored the block, and again once WM_DESTROY has cleared the
// slot, so users of the block test it first.
PaletteBlock* PaletteOf(HWND dialog) { return reinterpret_cast<PaletteBlock*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Integer division drops up to three pixels at the right and bottom edges. With left 10 and right
// 333 a cell is 323 / 4 = 80 wide, so cell 6 (column 2, row 1) spans x from 170 to 250.
// PaletteCellAt divides the same way, and the two must stay in step or clicks would hit the wrong
// colour.
RECT CellRect(const RECT& grid, int cell) {
  const int width = (grid.right - grid.left) / 4;
  const int height = (grid.bottom - grid.top) / 4;
  const int column = cell % 4;
  const int row = cell / 4;
  return RECT{grid.left + column * width, grid.top + row * height, grid.left + (column + 1) * width,
              grid.top + (row + 1) * height};
}

// The colour chooser, full open, from a COLORREF with the block's custom
// colours; true with the choice in *colour.
bool ChooseFrom(HWND dialog, PaletteBlock* block, COLORREF* colour) {
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dialog;
  cc.rgbResult = *colour;
  // The chooser edits the custom colours in the block itself, so they carry over from one choice
  // to the next but reach the program's set only through AcceptColours.
  cc.lpCustColors = block->custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  // On cancel *colour keeps its old value and the callers leave the block's colour alone.
  if (!ChooseColor(&cc)) return false;
  *colour = cc.rgbResult;
  return true;
}

BOOL InitialiseColours(HWND dialog) {
  // Zeroed memory matters: without a colour mix nothing sets the background, which then starts as
  // 0, black. Likewise a missing placeholder leaves an empty grid, for which PaletteCellAt answers
  // -1.
  auto* block = static_cast<PaletteBlock*>(std::calloc(1, sizeof(PaletteBlock)));
  if (!block) {
    // Ends with the same result as Cancel, so the caller sees no change.
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (LayerColourMix) {
    GetLayerColours(LayerColourMix, block->colours);
    block->background = LayerColourMix[0] & 0xFFFFFF;
  } else {
    std::memcpy(block->colours, kDefaultLayerColours, sizeof block->colours);
  }
  std::memcpy(block->custom, CustomColours, sizeof block->custom);
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(block));
  if (HWND placeholder = GetDlgItem(dialog, kColourGridPlaceholder)) {
    RECT grid{};
    GetWindowRect(placeholder, &grid);
    // The rectangle is in screen coordinates. Passing it as two points turns both corners into
    // client coordinates, which painting and mouse messages use.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&grid), 2);
    block->grid = grid;
    DestroyWindow(placeholder);
  }
  return TRUE;
}

void PaintColours(HWND dialog) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even without a block: they validate the update region, and
  // otherwise WM_PAINT would keep coming.
  HDC dc = BeginPaint(dialog, &paint);
  if (const PaletteBlock* block = PaletteOf(dialog)) {
    for (int cell = 0; cell < 16; ++cell) {
      const RECT r = CellRect(block->grid, cell);
      HBRUSH brush = CreateSolidBrush(ExchangeRedBlue(block->colours[cell]));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
  }
  EndPaint(dialog, &paint);
}

void EditCell(HWND dialog, POINT point) {
  PaletteBlock* block = PaletteOf(dialog);
  // A missing block and a click outside the grid both become -1 and end here.
  const int cell = block ? PaletteCellAt(block->grid, point) : -1;
  if (cell < 0) return;
  COLORREF colour = ExchangeRedBlue(block->colours[cell]);
  if (!ChooseFrom(dialog, block, &colour)) return;
  block->colours[cell] = ExchangeRedBlue(colour);
  InvalidateRect(dialog, &block->grid, FALSE);
}

void EditBackground(HWND dialog) {
  PaletteBlock* block = PaletteOf(dialog);
  if (!block) return;
  COLORREF colour = ExchangeRedBlue(block->background);
  if (ChooseFrom(dialog, block, &colour)) block->background = ExchangeRedBlue(colour);
}

void AcceptColours(HWND dialog) {
  const PaletteBlock* block = PaletteOf(dialog);
  if (!block) return;
  std::memcpy(CustomColours, block->custom, sizeof block->custom);
  // With no mix yet, one is built from the edited colours. The second test covers a build that
  // gave null; the dialog then still closes with 1 and the custom colours are kept.
  if (!LayerColourMix) LayerColourMix = BuildLayerColourMix(block->colours);
  if (LayerColourMix) {
    FillLayerColourMix(LayerColourMix, block->colours);
    // Entries 0 and 65535 are set after the fill so that it cannot overwrite them. The inverse
    // flips the top byte too: background 0x00FFFFFF gives 0xFF000000.
    LayerColourMix[0] = block->background;
    LayerColourMix[65535] = ~block->background;
  }
  EndDialog(dialog, 1);
}

// ---- Option switches ----------------------------------------------------------------

struct OptionSwitch {
  int control;
  std::uint32_t bit;
};
constexpr OptionSwitch kAutoLabelSwitches[] = {{kAutoPlacePinName, kAutoLabelPinName},
                                               {kAutoPlacePinNumber, kAutoLabelPinNumber}};
constexpr OptionSwitch kShapeSwitches[] = {{kCheckShapeContiguous, kCheckShapeContiguousBit}};

// Word and Switches are template arguments, so each instantiation is a plain function whose
// address fits OkCancelSteps, with no state to carry along.
template <std::uint32_t& (*Word)(), const auto& Switches>
INT_PTR ShowSwitches(HWND dialog, LPARAM) {
  for (const OptionSwitch& s : Switches) CheckDlgButton(dialog, s.control, (Word() & s.bit) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

template <std::uint32_t& (*Word)(), const auto& Switches>
void AcceptSwitches(HWND dialog) {
  // Only the listed bits change. With a word of 7, the name box clear and the number box ticked, 7
  // & ~1 = 6 and 6 | 2 = 6, so bit 4 survives.
  for (const OptionSwitch& s : Switches) {
    if (IsDlgButtonChecked(dialog, s.control) == BST_CHECKED)
      Word() |= s.bit;
    else
      Word() &= ~s.bit;
  }
  EndDialog(dialog, 1);
}

// Both steps must name the same word and table, or the dialog would show one setting and store
// another.
constexpr pl3::OkCancelSteps kAutoLabelSteps{&ShowSwitches<AutoLabelOptions, kAutoLabelSwitches>,
                                             &AcceptSwitches<AutoLabelOptions, kAutoLabelSwitches>};
constexpr pl3::OkCancelSteps kShapeSteps{&ShowSwitches<ShapeCheckOptions, kShapeSwitches>,
                                         &AcceptSwitches<ShapeCheckOptions, kShapeSwitches>};

}  // namespace

int PaletteCellAt(const RECT& grid, POINT point) {
  const int width = (grid.right - grid.left) / 4;
  const int height = (grid.bottom - grid.top) / 4;
  // Guards the divisions against a grid under four pixels wide or high. The left and top tests are
  // needed because division truncates towards zero: -5 / 40 is 0 and would count as column 0.
  if (width <= 0 || height <= 0 || point.x < grid.left || point.y < grid.top) return -1;
  // In a grid from (10,10) to (170,110) cells are 40 by 25. Point (95,40) gives column 85 / 40 = 2
  // and row 30 / 25 = 1, so cell 6; x = 170 gives column 4 and so -1.
  const int column = (point.x - grid.left) / width;
  const int row = (point.y - grid.top) / height;
  return column < 4 && row < 4 ? row * 4 + column : -1;
}

void UnpackDefaultPalette(std::uint32_t* block) {
  if (!block) return;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t* b = kDefaultPaletteBytes[i];
    // The first entry {0, 0, 255} becomes 0xFF0000 and goes to block[2]; the two leading words
    // stay untouched.
    block[2 + i] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                   static_cast<std::uint32_t>(b[2]) << 16;
  }
}

INT_PTR CALLBACK ConfigureColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitialiseColours(dialog);
    case WM_PAINT: PaintColours(dialog); return TRUE;
    case WM_LBUTTONDBLCLK: EditCell(dialog, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChangeBackgroundButton: EditBackground(dialog); return TRUE;
        case IDOK: AcceptColours(dialog); return TRUE;
        // The default handling of the close box also arrives here as IDCANCEL. The edits go with
        // the block.
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      // Every way of closing passes through here, so this is the one place that frees the block.
      // Freeing null is harmless when the allocation failed.
      std::free(PaletteOf(dialog));
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR ShowConfigureLayerColoursDialog(HWND owner) {
  (void)kRegistered;
  // Returns after the dialog has closed: 1 for OK, 0 for Cancel.
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kConfigureColoursDialogId), owner, &ConfigureColoursDlgProc, 0);
}

// Returns a reference, so the switch templates read and write the program's own word.
std::uint32_t& AutoLabelOptions() { return FurtherOption10404; }
// The dialog owns a single bit of this mask; the rest passes through OK unchanged.
std::uint32_t& ShapeCheckOptions() { return CompletionInfoMask1; }

INT_PTR CALLBACK AutoLabelOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kAutoLabelSteps, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK ShapeDRCOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kShapeSteps, dialog, message, wParam, lParam);
}

INT_PTR ShowAutoLabelOptionsDialog(HWND owner) {
  (void)kRegistered;
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kAutoLabelOptionsDialogId), owner, &AutoLabelOptionsDlgProc, 0);
}

INT_PTR ShowShapeDRCOptionsDialog(HWND owner) {
  (void)kRegistered;
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kShapeDRCOptionsDialogId), owner, &ShapeDRCOptionsDlgProc, 0);
}
