// The Gerber option pages and their settings: the output file, the layers to
// output (flags shared with the print Layers page), the format word and
// units, and the extra clearance of solder resist and paste mask kept in the
// design. No command shows the pages: no Gerber writer stands behind them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "objects/type_codes.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "ui/property_sheet.h"

struct Tower;

// The layer flags of output and print: a mode word (print: 1 "Same Page",
// 2 "Separate Pages") and one flag per layer index (1 output).
struct OutputLayerFlags {
  std::uint32_t mode = 0;
  std::uint32_t flags[256] = {};
};
static_assert(sizeof(OutputLayerFlags) == 257 * 4);
OutputLayerFlags& OutputLayers();

// Format/Misc word bits.
inline constexpr std::uint32_t kGerberTentTopVias = 0x1;
inline constexpr std::uint32_t kGerberRemoveSilkOverCopper = 0x2;
inline constexpr std::uint32_t kGerberTentBottomVias = 0x4;
inline constexpr std::uint32_t kGerberNoTriangles = 0x8;  // set when polygons are NOT output as triangles
inline constexpr std::uint32_t kGerberBoardOutlines = 0x10;

struct GerberSettings {
  std::string fileName;
  std::uint32_t format = 5;
  std::uint32_t units = 0;  // bit 0 imperial
};
GerberSettings& GerberOptions();

// The shared flags of the pages: a page became active (cleared by a
// cancel), and some page applied its settings.
struct OptionPageFlags {
  std::uint32_t active = 0;
  std::uint32_t applied = 0;
};
OptionPageFlags& OptionPageState();

// Record 30037. Flags: bit 0 expand solder resist, bit 1 contract paste mask.
struct ExtraClearance {
  std::uint32_t flags = 0;
  std::uint32_t pasteAmount = 0;
  std::uint32_t pasteUnit = 0;
  std::uint32_t resistAmount = 0;
  std::uint32_t resistUnit = 0;
};
static_assert(sizeof(ExtraClearance) == 20);

// The controls of the Extra Clearance page (1056), the first eight, and of
// the pad stack's dialog (1055), all ten (OK and Cancel last).
inline constexpr int kExpandId = 3169, kContractId = 3170;
inline constexpr int kResistAmountId = 3173, kResistUnitId = 3172, kPasteAmountId = 3175, kPasteUnitId = 3174;
inline constexpr std::size_t kExtraClearancePageControlCount = 8;
inline constexpr std::size_t kExtraClearanceDialogControlCount = 10;
extern const DialogControl kExtraClearanceControls[kExtraClearanceDialogControlCount];
// The record into those controls (the unit combo boxes filled), and back.
void ShowExtraClearance(HWND dialog, const ExtraClearance& record);
ExtraClearance ReadExtraClearanceControls(HWND dialog);
// The pad stack's extra clearance dialog 1055 (output/extra_clearance_dialog.cpp,
// run by RunExtraClearanceDialog): lParam the pad stack; ends with 1 when OK
// changed its record.
INT_PTR CALLBACK ExtraClearanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The design's record, or all zero when it is missing or shorter than 20 bytes.
ExtraClearance ReadExtraClearance(const Tower* design);
// Replace the design's record (old ones of the type deleted, the new one inserted).
void StoreExtraClearance(const Tower* design, const ExtraClearance& record);
std::uint32_t ReadGerberFlags(const Tower* design);
void StoreGerberFlags(const Tower* design, std::uint32_t flags);

// The two-box dialog of the Gerber flags (boxes 3169 and 3170) on the
// active window's design.
inline constexpr char kGerberFlagsDialog[] = "GERBERFLAGSDLG";
INT_PTR CALLBACK GerberFlagsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A save dialog over a proposed path whose file-name part has each of
// * / : < > ? \ | made "_". Returns the chosen path, or none.
std::string SanitiseProposedFileName(const std::string& proposed);
std::optional<std::string> ChooseSaveFileName(HWND owner, const char* proposed, const char* filter,
                                              const char* defaultExtension, DWORD flags, const char* title);

// Layer list pages (the Gerber and the print Layers page).
inline constexpr int kLayerListId = 332;
inline constexpr int kSamePageId = 333;
inline constexpr int kSeparatePagesId = 335;
inline constexpr int kLayersOnId = 337;
inline constexpr int kLayersOffId = 339;
inline constexpr int kSelectAllLayersId = 476;
// "On" enabled when a selected layer is off, "Off" when one is on; both
// disabled with nothing selected.
void UpdateLayerButtons(HWND page);

INT_PTR CALLBACK GerberOutputFilePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GerberLayersPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GerberFormatPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ExtraClearancePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The print Layers page shares the layer list with the Gerber one.
INT_PTR LayerListPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, bool print);

// "Output File" (143), "Layers" (142), "Format/Misc" (1022), "Extra
// Clearance" (1056), ended by a null title.
extern const PropertySheetPage kGerberPages[5];

// Marks the page changed: the sheet enables Apply.
void MarkPageChanged(HWND page);
