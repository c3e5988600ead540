// Vectorised bitmap import: a bitmap reduced to one bit per pixel, each
// horizontal run of foreground pixels becoming one rectangle polygon of the
// PCB symbol, at the size set in "Import Vectorized Bitmap" (dialog 1371).
#pragma once
#include <cstdint>
#include <string>

#include "geometry/types.h"
#include "platform/user.h"

struct Tower;
namespace pl3 { struct OneBitImage; }

inline constexpr int kBitmapImportDialogId = 1371;
// World units per inch: the vectorised size of one pixel is this times the
// scale factor over the resolution.
inline constexpr double kWorldUnitsPerInch = 36576000.0;

// The dialog's parameter block.
struct BitmapImportBlock {
  std::uint32_t hasImage = 0;
  char fileName[16384] = {};
  double unitsPerPixel = 0.0;  // 36576000 x scale factor / dpi
  double scale = 0.0;          // 1.0 after loading or Reset
  std::int32_t dpi = 0;
  std::int32_t bitsPerPixel = 0;
  std::int32_t width = 0, height = 0;  // pixels
  std::uint32_t imperial = 0;          // 1: sizes shown in inches, 0: in millimetres
  std::int32_t vectorisedWidth = 0, vectorisedHeight = 0;  // world units
  std::uint32_t updating = 0;  // set while the dialog writes its own fields
  std::uint32_t valid = 0;     // OK and Reset are enabled only when set
  int format = -1;             // the image format of the file
};

// Mask bits of UpdateBitmapImportDialog.
inline constexpr std::uint32_t kBitmapWidthField = 1;
inline constexpr std::uint32_t kBitmapHeightField = 2;
inline constexpr std::uint32_t kBitmapScaleField = 4;

// The open-dialog filter of every readable image format: "All image files",
// "All Files (*.*)", then one entry per format; NUL-separated and ended by a
// second NUL.
void BuildImageFilter(std::string& out);

// The dialog's resolution of a file: 72 when it records none (or less than
// one dot per inch), else dots per metre x 0.0254 rounded.
std::int32_t BitmapDpi(unsigned dotsPerMetre);

// Fills the block from the file ("Browse..."): format from the contents or
// the name, size, depth, resolution, scale 1 and the vectorised size, in one
// decode that keeps the pixels for OK (LoadChosenBitmap). The windows paint
// while the decoder works, and Escape ends the wait (a box names the file
// after a second). Any failure clears the whole block and gives the reason
// in `why` ("it is a FIFO (a named pipe), not a file", "it is 1 x 2147483647
// pixels, more than ..."; platform/image_files.h), which "Browse..." shows
// in a box naming the file (nothing for a wait the user ended). True when an
// image was read.
bool LoadBitmapImportFile(BitmapImportBlock& block, const char* path, std::string* why = nullptr);
// The image OK vectorises: the pixels the choice read while the file holds
// the same bytes, else the file loaded again in the block's format (changed
// or replaced since it was chosen). False, with the reason, when it cannot
// be read.
bool LoadChosenBitmap(const BitmapImportBlock& block, pl3::OneBitImage& image, std::string* why = nullptr);
// Scale 1 and the sizes recomputed ("Reset").
void ResetBitmapImportScale(BitmapImportBlock& block);
// The three edits: the vectorised width (3622) or height (3623) as a length
// with its unit, and the scale factor (309). False (and the block not valid)
// for a text that does not parse or a size past the coordinate range.
bool SetBitmapVectorisedSize(BitmapImportBlock& block, const char* text, bool height);
bool SetBitmapScaleText(BitmapImportBlock& block, const char* text);

// Writes the block into the dialog's fields (mask: which edits to rewrite).
void UpdateBitmapImportDialog(HWND dialog, BitmapImportBlock& block, std::uint32_t mask);
INT_PTR CALLBACK BitmapImportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One rectangle polygon on the layer, corners (x1, y1) and (x2, y2).
bool AddBitmapRectangle(const Tower* design, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::uint8_t layer);
// One rectangle per run of foreground pixels and scan line (scan line 0 the
// image's bottom row), each pixel `unitsPerPixel` wide, about the origin.
// Returns the number of rectangles stored.
std::uint32_t VectoriseOneBitImage(const Tower* design, pl3::Point origin, const pl3::OneBitImage& image,
                                   double unitsPerPixel);

// Runs dialog 1371, loads the chosen image again and vectorises it into the
// design at the active window's coordinate origin. 1 when an image was
// imported, 0 when cancelled or the image could not be loaded again.
int ImportVectorizedBitmap(const Tower* design);
