#include "ui/sort_arrows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr COLORREF kArrowKeyColour = 0xC0C0C0;
constexpr std::uint32_t kArrowInk = 0x404040;

// A triangle whose rows grow by two pixels from a tip of one pixel (two when
// the width is even) to a base as wide as the bitmap, centred upright.
HBITMAP DrawSortArrow(int width, int height, bool up) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), kArrowKeyColour);
  const int rows = std::min(height, (width + 1) / 2);
  const int top = (height - rows) / 2;
  for (int r = 0; r < rows; ++r) {
    const int fromBase = rows - 1 - r;  // rows above the base, 0 at the base
    const int y = top + (up ? r : fromBase);
    for (int x = fromBase; x < width - fromBase; ++x) pixels[static_cast<std::size_t>(y * width + x)] = kArrowInk;
  }
  return CreateBitmap(width, height, 1, 32, pixels.data());
}

}  // namespace

HIMAGELIST MakeSortArrowImages(int width, int height) {
  HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (!list) return nullptr;
  for (const bool up : {true, false}) {
    if (HBITMAP bitmap = DrawSortArrow(width, height, up)) {
      ImageList_AddMasked(list, bitmap, kArrowKeyColour);
      DeleteObject(bitmap);
    }
  }
  return list;
}

void ShowHeaderSortArrow(HWND list, int columnCount, int sortColumn, int descending) {
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  for (int c = 0; c < columnCount; ++c) {
    HDITEM item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt = HDF_STRING | HDF_LEFT;
    if (c == sortColumn) item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = descending ? 1 : 0;
    SendMessage(header, HDM_SETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
  }
}
