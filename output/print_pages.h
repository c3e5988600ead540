// The print option pages and the print settings: Layers (137), Position
// (135), Size (133), Miscellaneous (138) and Page Range (1046), combined in
// three page tables. No command shows them: the program has no printing.
#pragma once
#include <cstdint>
#include <forward_list>
#include <optional>
#include <string>

#include "platform/user.h"
#include "ui/property_sheet.h"

// Colour mode, inverse-video lock and the drawing options of the
// Miscellaneous page, compared as one block.
struct PrintMiscSettings {
  std::uint32_t colourMode = 0;   // 1 monochrome, 2 colour or grey scale
  std::uint32_t inverseLock = 0;  // non-zero: "Inverse Video" stays disabled
  std::uint8_t markerLines = 0, labels = 0, rightToLeft = 0, datums = 0, planes = 0, gutter = 0, zones = 0,
               inverseVideo = 0, expandOutlines = 0, holeCentres = 0, vectorPrinting = 0;
  bool operator==(const PrintMiscSettings&) const = default;
};

struct PrintSettings {
  std::uint32_t horizontal = 0;  // 1 left, 2 right, 3 centre
  std::uint32_t vertical = 0;    // 1 top, 2 bottom, 3 centre
  std::uint32_t sizeMode = 0;    // 1 fit page, 2 real size, 3 scale
  std::uint32_t scale = 0;       // percent
  PrintMiscSettings misc;
  std::uint32_t pageMode = 0;    // 1 all, 2 current page, 3 pages
  std::optional<std::string> pageText;
  std::forward_list<std::uint32_t> pages;  // distinct page numbers, newest first
};
PrintSettings& PrintOptions();

// The longest range a page text may name.
inline constexpr std::uint32_t kMaxPageRange = 10000;

// Parses "2,4,7-11": numbers and ranges separated by commas, blanks skipped.
// The list from a previous parse is replaced. Returns none (the list emptied)
// for an invalid text: a character other than a digit, "," or "-" where it
// belongs, a range running backwards or longer than kMaxPageRange pages, a
// number with a leading zero or past the 32-bit range.
std::optional<std::forward_list<std::uint32_t>> ParsePageRange(const char* text);

// The layer list row: "On" or "Off" at the left, a line at x = 32, the
// layer name 36 pixels in, a line along the bottom, the focus frame.
void DrawLayerListItem(HWND dialog, HPEN pen, const DRAWITEMSTRUCT* item);

INT_PTR CALLBACK PrintLayersPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintPositionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintSizePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintMiscPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintPageRangePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr char kInvalidPageRangeText[] =
    "The page range you have entered is invalid and will not print your diagram properly.";
inline constexpr char kInvalidPageRangeCaption[] = "Warning - Invalid page range";

// Full (Layers, Position, Size, Miscellaneous); without layers; with pages
// (Page Range first). Each ends with a null title.
extern const PropertySheetPage kPrintPages[5];
extern const PropertySheetPage kPrintPagesWithoutLayers[4];
extern const PropertySheetPage kPrintPagesWithPages[5];
