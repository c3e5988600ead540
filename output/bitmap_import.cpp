/*
 * Lets the user pick an image in a dialog, size it, and turn its foreground pixels into rectangles
 * in a design. Browsing decodes the file into gChosen and fills a BitmapImportBlock, and an edit
 * of width, height or scale recomputes the other two there. The block belongs to
 * ImportVectorizedBitmap and reaches the dialog procedure through the window's user data; its
 * updating flag keeps the program's own text changes from counting as edits. After OK the pixels
 * are taken from gChosen, or decoded again if the file no longer matches, and each row's runs
 * become rectangles.
 */
#include "output/bitmap_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/polygon_entry_seams.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/image_files.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Dialog 1371's controls.
constexpr int kFileNameId = 349;
constexpr int kBrowseId = 474;
constexpr int kWidthPixelsId = 3620;
constexpr int kHeightPixelsId = 3621;
constexpr int kDpiId = 3174;
constexpr int kVectorWidthId = 3622;
constexpr int kVectorHeightId = 3623;
constexpr int kOtherWidthId = 3624;
constexpr int kOtherHeightId = 3625;
constexpr int kScaleId = 309;
constexpr int kResetId = 3619;

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DialogControl kBitmapImportControls[] = {
    {"STATIC", -1, "File:", 7, 9, 30, 10, SS_LEFT},
    {"EDIT", kFileNameId, "", 40, 7, 170, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER},
    {"BUTTON", kBrowseId, "Browse...", 215, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"STATIC", -1, "Width (pixels):", 7, 27, 60, 10, SS_LEFT},
    {"STATIC", kWidthPixelsId, "", 70, 27, 50, 10, SS_LEFT},
    {"STATIC", -1, "Height (pixels):", 130, 27, 60, 10, SS_LEFT},
    {"STATIC", kHeightPixelsId, "", 195, 27, 50, 10, SS_LEFT},
    {"STATIC", -1, "Resolution (DPI):", 7, 41, 60, 10, SS_LEFT},
    {"STATIC", kDpiId, "", 70, 41, 50, 10, SS_LEFT},
    {"STATIC", -1, "Vectorised width:", 7, 59, 60, 10, SS_LEFT},
    {"EDIT", kVectorWidthId, "", 70, 57, 80, 12, kEditStyle},
    {"STATIC", kOtherWidthId, "", 155, 59, 80, 10, SS_LEFT},
    {"STATIC", -1, "Vectorised height:", 7, 75, 60, 10, SS_LEFT},
    {"EDIT", kVectorHeightId, "", 70, 73, 80, 12, kEditStyle},
    {"STATIC", kOtherHeightId, "", 155, 75, 80, 10, SS_LEFT},
    {"STATIC", -1, "Scale factor:", 7, 91, 60, 10, SS_LEFT},
    {"EDIT", kScaleId, "", 70, 89, 80, 12, kEditStyle},
    {"BUTTON", kResetId, "Reset", 155, 88, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 150, 112, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 210, 112, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kBitmapImportDlg{nullptr, kBitmapImportDialogId, "Import Vectorized Bitmap", 0, 0, 272, 133,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kBitmapImportControls};
// Registers the template as a side effect of static initialisation, before the dialog is opened by
// its number.
const bool kBitmapImportRegistered = pl3::RegisterDialogTemplate(&kBitmapImportDlg);

constexpr double kWorldUnitsPerMillimetre = 1440000.0;
// At 1440000 units per millimetre, 2147483647 units are about 1491 mm, the longest side that can
// be imported.
constexpr double kLargestSize = static_cast<double>(std::numeric_limits<std::int32_t>::max());

// A vectorised size in world units, or -1 when it passes the coordinate range.
std::int32_t SizeOrInvalid(double size) {
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. Negative sizes and NaN fail the test too and give -1.
  return size >= 0.0 && size <= kLargestSize ? static_cast<std::int32_t>(size) : -1;
}

// Validity after a change: both sizes fit the coordinate range and the scale is usable.
void CheckSizes(BitmapImportBlock& block) {
  // A size of 0 passes here; -1 is the mark SizeOrInvalid leaves. The result decides whether OK is
  // enabled and obeyed.
  block.valid = block.hasImage && block.vectorisedWidth >= 0 && block.vectorisedHeight >= 0 &&
                        std::isfinite(block.scale) && block.scale > 0.0
                    ? 1
                    : 0;
}

// World units per pixel and both sizes from the scale factor.
void SizesFromScale(BitmapImportBlock& block) {
  // At 300 DPI and scale 1, 600 pixels come to 2 inches; scale 0.5 makes that 1 inch. BitmapDpi
  // returns at least 1, so the division is sound.
  block.unitsPerPixel = kWorldUnitsPerInch * block.scale / block.dpi;
  block.vectorisedWidth = SizeOrInvalid(std::trunc(block.width * block.unitsPerPixel));
  block.vectorisedHeight = SizeOrInvalid(std::trunc(block.height * block.unitsPerPixel));
  CheckSizes(block);
}

// Text beyond 255 characters is cut off, and the zeroed buffer gives an empty string when nothing
// is read.
std::string DialogText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

void SetNumber(HWND dialog, int id, long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  SetDlgItemTextA(dialog, id, text);
}

// A size in inches ("%.4g inch") or millimetres ("%.3g mm").
std::string FormatSize(std::int32_t world, bool imperial) {
  char text[64];
  // The precision counts significant digits, so 123.456 mm shows as "123 mm" and 1234 mm as
  // "1.23e+03 mm". The block keeps the unrounded size.
  if (imperial)
    std::snprintf(text, sizeof text, "%.4g inch", world * (1.0 / kWorldUnitsPerInch));
  else
    std::snprintf(text, sizeof text, "%.3g mm", world * (1.0 / kWorldUnitsPerMillimetre));
  return text;
}

// Null until WM_INITDIALOG has stored the pointer, and some messages arrive before that.
BitmapImportBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<BitmapImportBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

// "<file> cannot be read: <reason>." in a box over the dialog; nothing when
// the user (or the session's end) ended the wait for the decoder.
void ShowImageRefusal(HWND owner, const char* path, const std::string& why) {
  if (pl3::IsEndedImageWait(why)) return;
  const std::string text = pl3::DisplayPath(path ? path : "") + " cannot be read: " + why + ".";
  MessageBox(owner, text.c_str(), "Import Vectorized Bitmap", MB_OK | MB_ICONEXCLAMATION);
}

// The file "Browse..." chose, as the decoder read it: OK vectorises these
// pixels while the file holds the same bytes, rather than decoding it again.
struct ChosenBitmap {
  std::string path;  // the block's file name
  pl3::OneBitImageFile read;
};
// Filled by LoadBitmapImportFile, emptied by LoadChosenBitmap or when the dialog ends without OK,
// so the pixels do not stay in memory after an import.
ChosenBitmap gChosen;

void Browse(HWND dialog, BitmapImportBlock& block) {
  std::string filter;
  BuildImageFilter(filter);
  // The file dialog takes the buffer's content as the initial name, so it has to start empty.
  char path[2048] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  // Cancelling leaves the image chosen before, and its pixels, as they were.
  if (!GetOpenFileName(&ofn)) return;
  std::string why;
  // A refused file replaces the block with a default one, so the dialog is refreshed below in
  // either case.
  if (!LoadBitmapImportFile(block, path, &why)) ShowImageRefusal(dialog, path, why);
  UpdateBitmapImportDialog(dialog, block, kBitmapWidthField | kBitmapHeightField | kBitmapScaleField);
}

void EditChanged(HWND dialog, BitmapImportBlock& block, int id) {
  // Setting an edit control's text sends EN_CHANGE at once, which leads back here from within
  // UpdateBitmapImportDialog; without this test the program's rounded text would be parsed as
  // input.
  if (block.updating || !block.hasImage) return;
  const std::string text = DialogText(dialog, id);
  bool ok = false;
  std::uint32_t mask = 0;
  if (id == kVectorWidthId) {
    ok = SetBitmapVectorisedSize(block, text.c_str(), false);
    // The field being typed in is left out of the mask, so its text and caret are not disturbed.
    mask = kBitmapHeightField | kBitmapScaleField;
  } else if (id == kVectorHeightId) {
    ok = SetBitmapVectorisedSize(block, text.c_str(), true);
    mask = kBitmapWidthField | kBitmapScaleField;
  } else {
    ok = SetBitmapScaleText(block, text.c_str());
    mask = kBitmapWidthField | kBitmapHeightField;
  }
  // Input that was refused rewrites none of the three edit fields, but the call is still needed to
  // disable OK.
  UpdateBitmapImportDialog(dialog, block, ok ? mask : 0);
}

void Enable(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

}  // namespace

// The file dialog wants pairs of null-terminated strings, description then patterns, with an extra
// null at the end. The text is built with '|' in place of each null, since that is easier to
// append, and converted in the last loop.
void BuildImageFilter(std::string& out) {
  const std::vector<pl3::ImageFormatInfo> formats = pl3::ReadableImageFormats();
  // "*.a;*.b;" of a comma-separated extension list, the last ";" made "|".
  auto patterns = [](const std::string& extensions) {
    std::string p;
    std::size_t at = 0;
    // "tif,tiff" gives "*.tif;*.tiff|". Empty pieces between commas are skipped, and an empty list
    // gives an empty string.
    while (at <= extensions.size()) {
      std::size_t comma = extensions.find(',', at);
      if (comma == std::string::npos) comma = extensions.size();
      if (comma > at) p += "*." + extensions.substr(at, comma - at) + ";";
      at = comma + 1;
    }
    if (!p.empty()) p.back() = '|';
    return p;
  };
  std::string all;
  for (const pl3::ImageFormatInfo& f : formats) {
    std::string p = patterns(f.extensions);
    // Turning the closing '|' back into ';' lets the lists of all formats join into the one
    // pattern list of "All image files".
    if (!p.empty()) p.back() = ';';
    all += p;
  }
  if (!all.empty()) all.back() = '|';
  out = "All image files|" + all + "All Files (*.*)|*.*|";
  for (const pl3::ImageFormatInfo& f : formats) out += f.description + " (" + f.extensions + ")|" + patterns(f.extensions);
  out += "|";
  for (char& c : out)
    if (c == '|') c = '\0';
}

std::int32_t BitmapDpi(unsigned dotsPerMetre) {
  if (dotsPerMetre == 0) return 72;
  // 11811 dots per metre is 299.9994 DPI, which the added 0.5 rounds to 300 instead of cutting to
  // 299. A result below 1 is treated like an absent resolution.
  const auto dpi = static_cast<std::int32_t>(dotsPerMetre * 0.0254 + 0.5);
  return dpi < 1 ? 72 : dpi;
}

bool LoadBitmapImportFile(BitmapImportBlock& block, const char* path, std::string* why) {
  // The image reader opens host paths; the program hands over its own form.
  // One decode gives the format, what the dialog shows and the pixels OK
  // vectorises; the windows paint while the decoder works.
  const std::string host = path ? pl3::HostPath(path) : std::string();
  std::string reason;
  // Dropped before decoding, so a failed load cannot leave the previous file's pixels behind.
  gChosen = ChosenBitmap{};
  pl3::OneBitImageFile read;
  const pl3::ImageDecodeWaitShown waitShown;
  const bool ok = path && pl3::ReadOneBitImageFile(host.c_str(), pl3::kImageFormatUnknown, read, &reason);
  if (ok && (read.info.width <= 0 || read.info.height <= 0)) reason = "it holds no pixels";
  // A path as long as the buffer is refused as well, because the terminating null needs a place.
  if (ok && std::strlen(path) >= sizeof block.fileName) reason = "its path is too long";
  if (!ok || !reason.empty()) {
    block = BitmapImportBlock{};
    // The reason is still empty when path is null or the reader gave none.
    if (why) *why = reason.empty() ? std::string("it is not an image this program can read") : reason;
    return false;
  }
  block.format = read.format;
  block.width = read.info.width;
  block.height = read.info.height;
  block.bitsPerPixel = read.info.bitsPerPixel;
  // The horizontal resolution serves both directions, so pixels are taken as square.
  block.dpi = BitmapDpi(read.info.dotsPerMetreX);
  block.hasImage = 1;
  std::snprintf(block.fileName, sizeof block.fileName, "%s", path);
  // Needs hasImage, the pixel counts and the resolution, all set above.
  ResetBitmapImportScale(block);
  // Comes last because the move empties read, whose info is used above.
  gChosen = ChosenBitmap{path, std::move(read)};
  return true;
}

bool LoadChosenBitmap(const BitmapImportBlock& block, pl3::OneBitImage& image, std::string* why) {
  // Taken out of gChosen whether or not it fits, so the pixels serve one call; a second call
  // decodes the file again.
  ChosenBitmap chosen = std::move(gChosen);
  gChosen = ChosenBitmap{};
  const std::string host = pl3::HostPath(block.fileName);
  if (block.hasImage && chosen.path == block.fileName && pl3::ImageFileUnchanged(host.c_str(), chosen.read)) {
    image = std::move(chosen.read.image);
    return true;
  }
  const pl3::ImageDecodeWaitShown waitShown;
  return pl3::LoadOneBitImage(host.c_str(), block.format, image, why);
}

void ResetBitmapImportScale(BitmapImportBlock& block) {
  if (!block.hasImage) return;
  block.scale = 1.0;
  SizesFromScale(block);
}

// Takes the typed text as the height or the width and derives the scale and the other side from
// it, keeping the proportions. Text that does not parse clears valid but leaves the last sizes and
// scale in place.
bool SetBitmapVectorisedSize(BitmapImportBlock& block, const char* text, bool height) {
  double value = 0.0;
  std::uint32_t unit = 0;
  if (!block.hasImage || !text || !pl3::ParseLengthWithUnits(text, value, unit)) {
    block.valid = 0;
    return false;
  }
  // The unit typed also chooses the unit of the edit fields; the labels beside them show the other
  // one.
  block.imperial = unit == pl3::Unit_Thou || unit == pl3::Unit_Inch ? 1 : 0;
  const double size = pl3::LengthToWorldUnits({value, unit});
  const double pixels = height ? block.height : block.width;
  const double otherPixels = height ? block.width : block.height;
  // For 300 x 600 pixels at 300 DPI, a typed width of 2 inches gives 2 / (300 / 300) = scale 2,
  // and the height becomes 600 / 300 * 2 = 4 inches.
  const double scale = size / (pixels / block.dpi * kWorldUnitsPerInch);
  const std::int32_t own = SizeOrInvalid(size);
  const std::int32_t other = SizeOrInvalid(std::trunc(otherPixels / block.dpi * scale * kWorldUnitsPerInch));
  (height ? block.vectorisedHeight : block.vectorisedWidth) = own;
  (height ? block.vectorisedWidth : block.vectorisedHeight) = other;
  block.scale = scale;
  // A typed size of 0 gives scale 0, so the inner quotient is infinite and the result 0;
  // CheckSizes then refuses the scale.
  block.unitsPerPixel = kWorldUnitsPerInch / (block.dpi / scale);
  CheckSizes(block);
  return block.valid != 0;
}

bool SetBitmapScaleText(BitmapImportBlock& block, const char* text) {
  char* end = nullptr;
  const double scale = text && *text ? std::strtod(text, &end) : 0.0;
  // end stays null for null or empty text, and stops short of the terminator for input such as
  // "1.5x". The negated comparison also refuses NaN, which strtod accepts as a word.
  if (!block.hasImage || !end || *end != '\0' || !(scale > 0.0) || !std::isfinite(scale)) {
    block.valid = 0;
    return false;
  }
  block.scale = scale;
  SizesFromScale(block);
  return block.valid != 0;
}

void UpdateBitmapImportDialog(HWND dialog, BitmapImportBlock& block, std::uint32_t mask) {
  // Stays set until every control is written, so that the EN_CHANGE messages caused here are
  // ignored by EditChanged.
  block.updating = 1;
  if (!block.hasImage) {
    Enable(dialog, IDOK, false);
    Enable(dialog, kResetId, false);
    for (int id : {kScaleId, kFileNameId, kWidthPixelsId, kHeightPixelsId, kDpiId, kVectorWidthId, kOtherWidthId,
                   kVectorHeightId, kOtherHeightId})
      SetDlgItemTextA(dialog, id, "");
  } else {
    SetDlgItemTextA(dialog, kFileNameId, pl3::DisplayPath(block.fileName).c_str());
    SetNumber(dialog, kWidthPixelsId, block.width);
    SetNumber(dialog, kHeightPixelsId, block.height);
    SetNumber(dialog, kDpiId, block.dpi);
    const bool imperial = block.imperial != 0;
    if (mask & kBitmapWidthField) SetDlgItemTextA(dialog, kVectorWidthId, FormatSize(block.vectorisedWidth, imperial).c_str());
    if (mask & kBitmapHeightField)
      SetDlgItemTextA(dialog, kVectorHeightId, FormatSize(block.vectorisedHeight, imperial).c_str());
    // Written whatever the mask says, since the user cannot type in these labels.
    SetDlgItemTextA(dialog, kOtherWidthId, FormatSize(block.vectorisedWidth, !imperial).c_str());
    SetDlgItemTextA(dialog, kOtherHeightId, FormatSize(block.vectorisedHeight, !imperial).c_str());
    if (mask & kBitmapScaleField) {
      char text[64];
      std::snprintf(text, sizeof text, "%.8g", block.scale);
      SetDlgItemTextA(dialog, kScaleId, text);
    }
    Enable(dialog, IDOK, block.valid != 0);
    Enable(dialog, kResetId, block.valid != 0);
  }
  block.updating = 0;
}

INT_PTR CALLBACK BitmapImportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before anything else, as later messages find the block only through it.
    SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
    if (auto* block = reinterpret_cast<BitmapImportBlock*>(lParam))
      UpdateBitmapImportDialog(dialog, *block, kBitmapWidthField | kBitmapHeightField | kBitmapScaleField);
    return TRUE;
  }
  BitmapImportBlock* block = BlockOf(dialog);
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  // FALSE hands the message to the dialog manager's default handling.
  if (message != WM_COMMAND || !block) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case kBrowseId:
      if (code == BN_CLICKED) Browse(dialog, *block);
      return TRUE;
    case kResetId:
      ResetBitmapImportScale(*block);
      UpdateBitmapImportDialog(dialog, *block, kBitmapWidthField | kBitmapHeightField | kBitmapScaleField);
      return TRUE;
    case kVectorWidthId:
    case kVectorHeightId:
    case kScaleId:
      if (code == EN_CHANGE) EditChanged(dialog, *block, id);
      return TRUE;
    case IDOK:
      // Ends with 1, the one result ImportVectorizedBitmap accepts. valid is tested here too, so
      // an OK command without usable sizes does nothing.
      if (block->valid) EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Stores one axis-parallel rectangle as a four-point polygon and tells whether the insertion gave
// a tower. The caller here passes x1 <= x2 and y1 <= y2.
bool AddBitmapRectangle(const Tower* design, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::uint8_t layer) {
  auto record = std::make_unique<EntityRecord>();
  // Clears the record up to the end of its variable part: the polygon head and four points of 8
  // bytes, 32 bytes in all.
  std::memset(static_cast<void*>(record.get()), 0, offsetof(EntityRecord, payload) + sizeof(PolygonHead) + 4 * 8);
  const pl3::Transform* copy = ActiveWindowData ? &ActiveWindowData->PlacementTransform : &pl3::kIdentityTransform;
  InitialiseEntityRecord(record.get(), Type_Polygon, copy, layer);
  auto& polygon = record->as<PolygonHead>();
  polygon.count = 4;
  // The two extra entries hold opposite corners, the lower-left and the upper-right one for
  // ordered input.
  polygon.extra[0] = {x1, y1};
  polygon.extra[1] = {x2, y2};
  pl3::Point* points = pl3::PolygonPoints(&polygon);
  // The corners go round the outline in order; listing them row by row would make the outline
  // cross itself.
  points[0] = {x1, y1};
  points[1] = {x2, y1};
  points[2] = {x2, y2};
  points[3] = {x1, y2};
  Tower* stored = InsertPolygonRecord(record.get(), design);
  // Noted before ReleaseTower, which is given the address of the pointer.
  const bool ok = stored != nullptr;
  ReleaseTower(&stored);
  return ok;
}

// Makes one rectangle for each horizontal run of foreground pixels and returns how many were
// stored. Runs in neighbouring rows are not merged, so a solid block 10 rows high gives 10
// rectangles.
std::uint32_t VectoriseOneBitImage(const Tower* design, pl3::Point origin, const pl3::OneBitImage& image,
                                   double unitsPerPixel) {
  const int foreground = image.paletteZeroIsBlack ? 0 : 1;
  const double s = unitsPerPixel;
  // The far corner must stay in the coordinate range, or no rectangle is made.
  const double farX = origin.x + image.width * s, farY = origin.y + image.height * s;
  // Written as negated comparisons so that a NaN scale or corner is refused as well.
  if (!(s > 0.0) || !(farX <= kLargestSize) || !(farY <= kLargestSize)) return 0;
  std::uint32_t made = 0;
  for (int y = 0; y < image.height; ++y) {
    // Row 0 is the top of the image and gets the highest y: with 3 rows, s = 10 and origin 0 it
    // spans 20 to 30, and row 2 spans 0 to 10. Each edge is computed from its row number, so
    // adjoining rows truncate to the same coordinate and leave no gap.
    const auto y1 = static_cast<std::int32_t>(origin.y + (image.height - y - 1) * s);
    const auto y2 = static_cast<std::int32_t>(origin.y + (image.height - y) * s);
    int start = -1;
    // Runs one step past the last pixel, where on is false, to close a run that reaches the right
    // edge. In a row of 5 with pixels 1, 2 and 4 set, the runs are 1 to 3 and 4 to 5, the end
    // being exclusive.
    for (int x = 0; x <= image.width; ++x) {
      const bool on = x < image.width && image.Index(x, y) == foreground;
      if (on && start < 0) start = x;
      if (!on && start >= 0) {
        made += AddBitmapRectangle(design, static_cast<std::int32_t>(origin.x + start * s), y1,
                                   static_cast<std::int32_t>(origin.x + x * s), y2, 0)
                    ? 1
                    : 0;
        start = -1;
      }
    }
  }
  return made;
}

// Returns 1 once the image has been read after OK, even if no rectangle came of it, and 0 for a
// null design, a dialog ended otherwise or an unreadable file.
int ImportVectorizedBitmap(const Tower* design) {
  (void)kBitmapImportRegistered;
  if (!design) return 0;
  auto block = std::make_unique<BitmapImportBlock>();
  const HWND owner = ActiveWindowData ? static_cast<HWND>(ActiveWindowData->Window) : nullptr;
  // Any result but 1 ends the import, including the -1 of a dialog that could not be created. The
  // call blocks until the dialog closes, so the block outlives its use there.
  if (DialogBoxParam(nullptr, MAKEINTRESOURCE(kBitmapImportDialogId), owner, &BitmapImportDlgProc,
                     reinterpret_cast<LPARAM>(block.get())) != 1) {
    // Frees the decoded pixels, which LoadChosenBitmap will not collect on this path.
    gChosen = ChosenBitmap{};
    return 0;
  }
  pl3::OneBitImage image;
  std::string why;
  if (!LoadChosenBitmap(*block, image, &why)) {
    // Changed or replaced since it was chosen.
    ShowImageRefusal(owner, block->fileName, why);
    return 0;
  }
  const pl3::Point origin = ActiveWindowData ? ActiveWindowData->CoordinateOrigin : pl3::Point{};
  VectoriseOneBitImage(design, origin, image, block->unitsPerPixel);
  return 1;
}
