// The Pad Matrix of the PCB symbol editor: many copies of one pad stack placed
// at once around the editing cursor, as a grid of columns and as rows of one
// or two pads turned a quarter turn. Dialog 1173 "Pad Matrix" asks for the pad
// stack, the units, the pitches and the counts.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "platform/user.h"

struct StoreItemChoice;
struct Tower;

// Dialog 1173 and its controls.
constexpr int kPadMatrixDialog = 1173;
constexpr int kPadMatrixUnits = 3314;         // combo: Millimetre, Centimetre, Thou, Inch
constexpr int kPadMatrixPadStackText = 349;   // the chosen pad stack, container and item
constexpr int kPadMatrixChoose = 474;         // "..."
constexpr int kPadMatrixContainer = 3403;     // hidden: the container file
constexpr int kPadMatrixItemPath = 3404;      // hidden: "name?padstack"
constexpr int kPadMatrixPadPitch = 3398;
constexpr int kPadMatrixColumnTotal = 3399;   // pads per column
constexpr int kPadMatrixColumnPitch = 3400;
constexpr int kPadMatrixTotalColumns = 3405;
constexpr int kPadMatrixRowTotal = 3401;
constexpr int kPadMatrixRowPitch = 3402;      // 0: one pad per row
constexpr int kPadMatrixOk = 407;

// Internal units per entered unit, in the order of the Units list.
constexpr double kPadMatrixUnitFactors[4] = {1440000.0, 14400000.0, 36576.0, 36576000.0};
// The pad pitch, in internal units, lies within these (0.1 mm to 1 inch).
constexpr double kPadMatrixMinPitch = 144000.0;
constexpr double kPadMatrixMaxPitch = 36576000.0;
// The most pads one matrix places: enough for the largest ball grid, and a
// typed count of millions cannot stall the editor.
constexpr std::uint64_t kPadMatrixMaxPads = 100000;

// What the dialog read, distances already in internal units.
struct PadMatrixLayout {
  std::uint32_t columnTotal = 0;   // pads per column
  std::uint32_t totalColumns = 0;
  std::uint32_t rowTotal = 0;
  double padPitch = 0;             // along a column, and between consecutive rows
  double columnPitch = 0;
  double rowPitch = 0;             // between the two pads of a row; 0 = one pad per row
};

// The number of pads the layout places: the grid (when both of its counts
// are non-zero) and the rows.
std::uint64_t PadMatrixPadCount(const PadMatrixLayout& layout);
// Whether every pad position of the layout around the centre is a 32-bit
// coordinate and the count is within kPadMatrixMaxPads.
bool PadMatrixFits(const PadMatrixLayout& layout, pl3::Point centre);
// The transforms of the pads, in placing order (grid columns first, pads of a
// column in order, then the rows), for a pad stack whose origin is `origin`:
// each puts the pad stack's origin on the pad's position. Row pads are turned
// a quarter turn about their position. Empty when the layout does not fit.
std::vector<pl3::Transform> PadMatrixTransforms(const PadMatrixLayout& layout, pl3::Point centre, pl3::Point origin);
// Places the pads of the layout around the centre under the design, each a
// new pad-stack instance of the definition, unnamed. The number placed.
int PlacePadMatrix(const Tower* design, const Tower* padStack, const PadMatrixLayout& layout, pl3::Point centre);

// The chooser the "..." button asks (ChooseStoreItem unless a test replaces it).
using PadMatrixChooser = StoreItemChoice* (*)(HWND parent, const char* filter, int mode, int explorerMode,
                                              const char* startPath);
extern PadMatrixChooser ChoosePadMatrixItem;

// Dialog 1173. Ends with 1 when pads were placed, else 0.
INT_PTR CALLBACK PadMatrixDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs dialog 1173 over the active PCB symbol window, its edit mode 89 while
// the dialog is up and 0 afterwards. The dialog's result.
INT_PTR RunPadMatrixDialog(HWND owner);
