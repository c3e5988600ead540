// The package editor: the MDI child "PACKAGE_CHILD" (document kind 64) in
// which one package (11006) is edited as a grid of its pins, one row per
// pin record (11007): "Pin", "Function", "Gates" and "Global Net". Every edit
// of the grid is written back into the pin records at once, so that saving,
// the package manager and packaging always read what the grid shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/commctrl.h"  // NMHDR
#include "platform/user.h"

struct CurrentWindowData;
struct NewObjectInfo;
struct Tower;

extern ATOM PackageWindowClass;

// The grid: control id and columns.
constexpr int kPackageGridId = 3118;
constexpr int kPackagePinColumn = 0;
constexpr int kPackageFunctionColumn = 1;
constexpr int kPackageGatesColumn = 2;
constexpr int kPackageGlobalNetColumn = 3;
// What the status bar says when a cell refuses an edit: a pin has either a
// Global Net, or a Function with its Gates, never both.
constexpr char kPackageGateRowRefusal[] =
    "Global Net: this pin has a Function or Gates - clear them to tie it to a global net";
constexpr char kPackageNetRowRefusal[] =
    "Function and Gates: this pin is tied to a Global Net - clear it to give the pin a function";

// Dialog 1034 "New Package" / "Edit Package Information".
constexpr int kPackageInfoDialogId = 1034;
constexpr int kPackageInfoName = 414;
constexpr int kPackageInfoValue = 3124;
constexpr int kPackageInfoDesignator = 3125;
constexpr int kPackageInfoPins = 3126;
constexpr int kPackageInfoFootprint = 3127;
constexpr int kPackageInfoBrowse = 474;
constexpr int kPackageInfoStripPath = 3162;
// The longest text each field keeps; a new package's name may be longer.
constexpr std::size_t kPackageTextLimit = 255;
constexpr std::size_t kPackageNewNameLimit = 4095;

// What dialog 1034 works on: the package (made by the dialog for a new one),
// its function table (or none) and the pin count.
struct PackageInfoBlock {
  Tower* package = nullptr;
  Tower* functionTable = nullptr;
  std::uint32_t pinCount = 0;
};

// Registers "PACKAGE_CHILD" (byte-aligned client, 4 bytes of window extra,
// the 16 x 16 icon 1043, no cursor, brush or menu) and keeps the atom.
ATOM RegisterPackageClass(HINSTANCE instance);
LRESULT CALLBACK PackageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// "New Package": dialog 1034 (unless an item is being opened), then the
// window titled "New Package"; null when cancelled.
HWND NewPackageWindow(HINSTANCE instance);
// The block of a new package: the package dialog 1034 made, numbered rows,
// the footprint's pad names in the Pin column. Takes `info`.
CurrentWindowData* NewPackageData(void* window, NewObjectInfo* info);
// The block of a stored package: one row per pin record in pin-name order.
CurrentWindowData* RetrievePackageData(void* window, Tower* design);
// The window's WM_COMMAND handler; 0.
LRESULT PackageCommand(HWND window, WPARAM wParam, CurrentWindowData* block);
// The row commands on the grid's current row: insert a blank row after it
// (`after` 1) or before it; delete it. Beep on no current row, and Delete
// on the last row left.
void AddPackagePin(CurrentWindowData& block, HWND window, int gridId, int after);
void DeletePackagePin(CurrentWindowData& block, HWND window, int gridId);
// Column 1's choices: the function names of the table, in record order.
void FillFunctionChoices(HWND grid, const Tower* functionTable);

// Dialog 1034 over the block; 1 on OK, 0 on Cancel.
INT_PTR CALLBACK EditPackageInformationDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunPackageInformationDialog(HWND owner, PackageInfoBlock* info);

// ---- The grid and the pin records ------------------------------------------------------

// The grid's four columns and `rows` rows, numbered "1".."rows" in column 0.
void SetUpPackageGrid(HWND grid, std::uint32_t rows);
// Rows from the package's pin records, in pin-name order; the row count.
std::uint32_t FillPackageGridFromPins(HWND grid, const Tower* package);
// Replaces the package's pin records by one per grid row: Pin Number (1),
// Function Name (5) when given, one Gate Name (7) per comma-separated gate,
// Global Net (8) when given. The number of rows written.
std::uint32_t WritePackagePins(HWND grid, const Tower* package);
// Each row's Function cell from the pin record WritePackagePins wrote for
// it (the records stand in row order): what the function table did to the
// pins' functions shows in the grid.
void ReadPackageFunctions(HWND grid, const Tower* package);
// The pad names of the package's "FOOTPRINT" PCB symbol in pin-name order;
// empty when it names no library item that loads.
std::vector<std::string> FootprintPadNames(const Tower* package);
// Sorts names by the pin-name order (text part, then trailing number).
void SortPinNames(std::vector<std::string>& names);
// WM_NOTIFY of the grid: 20002 refuses Function and Gates while the row has
// a Global Net and the reverse; 20003 turns "=" into "," in the Pin text of
// a Global Net row and writes the rows back. 1.
LRESULT PackageGridNotify(HWND window, CurrentWindowData* block, const NMHDR* header);
// The package changed: its pin records rewritten from the grid and its
// Modified Note added.
void PackageRowsChanged(HWND window, CurrentWindowData& block);
