// The palette editor "Configure Colours" (1008) with the default palette, and
// the two option switch dialogs: "Configure Auto Label Options" (1066) and
// "Config shape DRC" (1064).
#pragma once
#include <cstdint>

#include "platform/user.h"

constexpr int kConfigureColoursDialogId = 1008;
constexpr int kColourGridPlaceholder = 3047;
constexpr int kChangeBackgroundButton = 3097;

constexpr int kAutoLabelOptionsDialogId = 1066;
constexpr int kAutoPlacePinName = 414;
constexpr int kAutoPlacePinNumber = 3183;

constexpr int kShapeDRCOptionsDialogId = 1064;
constexpr int kCheckShapeContiguous = 3189;

// The working copy of Configure Colours: the 16 base colours of the layer
// colour mix (0xRRGGBB, in mask-bit order), the colour chooser's custom
// colours, the background (0xRRGGBB) and the grid's rectangle.
struct PaletteBlock {
  std::uint32_t colours[16];
  COLORREF custom[16];
  std::uint32_t background;
  RECT grid;
};

// The cell of the 4 x 4 grid under a client point, or -1.
int PaletteCellAt(const RECT& grid, POINT point);

// Writes the 16 default layer colours as 0xRRGGBB words into the entries of a
// colour block that follow its two leading words (18 words in all).
void UnpackDefaultPalette(std::uint32_t* block);

// Configure Colours on the program's layer colour mix: OK rebuilds the mix
// from the edited colours with the new background (entry 0) and its inverse
// (entry 65535), and keeps the custom colours; Cancel changes nothing.
INT_PTR CALLBACK ConfigureColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShowConfigureLayerColoursDialog(HWND owner);

// The auto label word: bit 0 "Auto Place Pin Name", bit 1 "Auto Place Pin
// Number". The shape check option: bit 0x800000 of the check settings' mask.
constexpr std::uint32_t kAutoLabelPinName = 1;
constexpr std::uint32_t kAutoLabelPinNumber = 2;
constexpr std::uint32_t kCheckShapeContiguousBit = 0x800000;
std::uint32_t& AutoLabelOptions();
std::uint32_t& ShapeCheckOptions();

INT_PTR CALLBACK AutoLabelOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ShapeDRCOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShowAutoLabelOptionsDialog(HWND owner);
INT_PTR ShowShapeDRCOptionsDialog(HWND owner);
