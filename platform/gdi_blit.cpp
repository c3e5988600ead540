// Bitmaps, device-independent bitmaps, block transfers with raster
// operations, scrolling, and PNG files through FreeImage.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/image_files.h"

namespace pl3::gdi {
namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;
constexpr long long kMaxPixels = 1LL << 28;  // 1 GiB of 32-bit pixels

// A readable image: direct 32-bit rows, or DIB rows converted on the fly.
struct Source {
  int width = 0;
  int height = 0;
  // Points at the top row even when rows are stored bottom-up; the stride is then negative, so y
  // still counts downwards on screen.
  const std::uint32_t* base = nullptr;  // row `firstRow` of direct rows
  std::ptrdiff_t stride = 0;            // in pixels
  int firstRow = 0;                     // rows above it are not held (a detached copy)
  const std::uint8_t* bits = nullptr;   // DIB rows
  int strideBytes = 0;
  bool topDown = true;
  int bitsPerPixel = 32;
  DWORD compression = BI_RGB;
  std::vector<std::uint32_t> palette;

  // Pixels [x, x + n) of row y (top-based); the pointer stays valid until the next call.
  const std::uint32_t* Row(int y, int x, int n, std::vector<std::uint32_t>& scratch) const {
    // `base` stands for row `firstRow`, not row 0, once DetachIfShared has swapped in its copy, so
    // y stays a row number of the whole image for callers.
    if (base) return base + static_cast<std::ptrdiff_t>(y - firstRow) * stride + x;
    scratch.resize(n);
    // Bottom-up rows are stored in reverse: in a 10-row image, row 0 is stored row 9.
    const int stored = topDown ? y : height - 1 - y;
    ConvertDibRow(bits + static_cast<std::ptrdiff_t>(stored) * strideBytes, bitsPerPixel, compression,
                  palette.data(), static_cast<int>(palette.size()), x, n, scratch.data());
    return scratch.data();
  }
};

// A bottom-up section has `pixels` at its last stored row and a negative stride, so this
// arithmetic holds for both row orders.
std::uint32_t* RowOf(const PixelSurface& s, int y) { return s.pixels + static_cast<std::ptrdiff_t>(y) * s.stride; }

// Borrows the surface's pixels without copying them; the surface must outlive the Source.
Source FromSurface(const PixelSurface& s) {
  Source src;
  src.width = s.width;
  src.height = s.height;
  src.base = s.pixels;
  src.stride = s.stride;
  return src;
}

// A DIB described by a header and its bits. 32-bit DIBs are read directly.
bool FromDib(Source& src, const Dc* dc, const BITMAPINFO* info, UINT usage, const void* bits) {
  // The format check has to come first: it rules out sizes whose negation or stride would not fit
  // the int arithmetic below.
  if (!info || !bits || !DibFormatSupported(info->bmiHeader)) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  src.width = h.biWidth;
  src.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  src.topDown = h.biHeight < 0;
  src.bitsPerPixel = h.biBitCount;
  src.compression = h.biCompression;
  src.strideBytes = DibStrideBytes(h.biWidth, h.biBitCount);
  src.bits = static_cast<const std::uint8_t*>(bits);
  if (h.biBitCount == 32) {
    const auto* words = static_cast<const std::uint32_t*>(bits);
    const std::ptrdiff_t rowWords = src.strideBytes / 4;
    // A bottom-up image of 4 rows starts at words + 3 * rowWords and steps back one row at a time,
    // so Row needs no case for it.
    src.base = src.topDown ? words : words + (src.height - 1) * rowWords;
    src.stride = src.topDown ? rowWords : -rowWords;
  } else {
    src.palette = DibPalette(dc, info, usage);
  }
  return true;
}

// Contexts with a drawable surface are read in place. Failing that, a memory context holding a DIB
// of another depth still works as a source, with its rows converted by Row.
bool FromDc(Source& src, Dc& dc) {
  if (PixelSurface* s = TargetSurface(dc)) {
    src = FromSurface(*s);
    return true;
  }
  Bitmap* b = dc.memory ? dc.st.bitmap : nullptr;
  if (!b || !b->isDib) return false;
  src.width = b->width;
  src.height = b->height;
  src.topDown = b->topDown;
  src.bitsPerPixel = b->bitsPerPixel;
  src.compression = b->header.biCompression;
  src.strideBytes = b->strideBytes;
  src.bits = reinterpret_cast<const std::uint8_t*>(b->storage.data());
  // The colour table is read afresh for each blit, so a change made through SetDIBColorTable shows
  // in the next one.
  for (const RGBQUAD& q : b->colours) src.palette.push_back((q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue);
  return true;
}

// The operation's byte is a truth table indexed by pattern (4), source (2) and destination (1).
// The source matters if two entries that differ by 2 in index differ in value. SRCCOPY, 0xCC:
// (0x33 ^ 0xCC) & 0x33 = 0x33, so it reads a source; PATCOPY, 0xF0: (0x3C ^ 0xF0) & 0x33 = 0, so
// it does not.
bool UsesSource(DWORD rop) {
  const unsigned t = (rop >> 16) & 0xFF;
  return (((t >> 2) ^ t) & 0x33) != 0;
}

// Common operations get loops of their own; the rest go pixel by pixel through Rop3Pixel. `s` and
// `d` must not overlap except for the plain copy, which Transfer ensures for a shared surface by
// detaching the source first.
void CombineRow(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t pattern, DWORD rop) {
  switch ((rop >> 16) & 0xFF) {
    case 0xCC: std::memmove(d, s, n * sizeof(std::uint32_t)); return;
    case 0xEE:
      // The mask keeps a source's unused top byte from setting bits in the destination.
      for (int i = 0; i < n; ++i) d[i] |= s[i] & kRgbMask;
      return;
    case 0x88:
      // No mask is needed here, since an AND cannot set a bit that was clear.
      for (int i = 0; i < n; ++i) d[i] &= s[i];
      return;
    case 0x66:
      for (int i = 0; i < n; ++i) d[i] ^= s[i] & kRgbMask;
      return;
    default:
      for (int i = 0; i < n; ++i) d[i] = Rop3Pixel(pattern, s[i] & kRgbMask, d[i], rop);
  }
}

// Copies the source rows a blit will read (rows ys to ys + hs) when source
// and destination share memory, so that overlapping moves read the old pixels.
std::vector<std::uint32_t> DetachIfShared(Source& src, const PixelSurface& dst, int ys, int hs) {
  std::vector<std::uint32_t> copy;
  // Sharing is recognised by equal pixel pointers. Converted DIB rows have a null `base` and are
  // left alone.
  if (!src.base || src.base != dst.pixels) return copy;
  // Clipped to the image, so a source rectangle that hangs over an edge copies just the rows that
  // exist. With none left the copy is empty, and Transfer skips those rows by its own range test.
  const int r0 = std::max(ys, 0), r1 = std::min(ys + hs, src.height);
  copy.resize(static_cast<std::size_t>(src.width) * std::max(r1 - r0, 0));
  for (int y = r0; y < r1; ++y) {
    std::memcpy(copy.data() + static_cast<std::size_t>(y - r0) * src.width, src.base + y * src.stride,
                src.width * sizeof(std::uint32_t));
  }
  src.base = copy.data();
  src.stride = src.width;
  src.firstRow = r0;
  // Returning the vector moves its buffer, so `src.base` stays good as long as the caller holds
  // the result.
  return copy;
}

// A straight copy of whole rows between two row-contiguous images, as one
// block: large copies then run at the speed of memcpy's streaming stores.
bool CopyWholeRows(const PixelSurface& dst, const RECT& part, const Source& src, int dx, int dy, DWORD rop) {
  const int w = part.right - part.left;
  // The block must span the full width of both images with no sideways shift; anything narrower
  // would overwrite pixels beside the clip.
  if (rop != SRCCOPY || !src.base || part.left != 0 || dx != 0 || w != dst.width || w != src.width) return false;
  // Equal positive strides mean no gaps and the same row order. A bottom-up surface has a negative
  // stride and falls back to the row loop.
  if (dst.stride != w || src.stride != w) return false;
  // Rows outside the source must leave the destination untouched, which one block copy cannot do;
  // the row loop skips them singly.
  if (part.top + dy < 0 || part.bottom + dy > src.height) return false;
  std::memmove(RowOf(dst, part.top), src.base + static_cast<std::ptrdiff_t>(part.top + dy - src.firstRow) * w,
               static_cast<std::size_t>(w) * (part.bottom - part.top) * sizeof(std::uint32_t));
  return true;
}

// The one transfer routine: destination rectangle (surface pixels) from
// source rectangle, nearest-pixel scaling, negative sizes mirror.
bool Transfer(Dc& dst, int x, int y, int w, int h, Source src, int xs, int ys, int ws, int hs, DWORD rop) {
  PixelSurface* surface = TargetSurface(dst);
  if (!surface) return false;
  // An empty rectangle counts as success, and leaving here keeps zero out of the divisions below.
  if (w == 0 || h == 0 || ws == 0 || hs == 0) return true;
  // Sizes and source corners within the coordinate range keep the sums below in int.
  w = ClampCoord(w), h = ClampCoord(h), ws = ClampCoord(ws), hs = ClampCoord(hs);
  xs = ClampCoord(xs), ys = ClampCoord(ys);
  bool mirrorX = false, mirrorY = false;
  // A negative size is turned into a positive one that covers the same pixels: x = 50, w = -10
  // becomes x = 40, w = 10. Mirroring is toggled, so negative sizes on both source and destination
  // cancel out.
  if (w < 0) x += w, w = -w, mirrorX = !mirrorX;
  if (h < 0) y += h, h = -h, mirrorY = !mirrorY;
  if (ws < 0) xs += ws, ws = -ws, mirrorX = !mirrorX;
  if (hs < 0) ys += hs, hs = -hs, mirrorY = !mirrorY;
  // Must follow the sign changes above, as it needs the final `ys` and `hs`. The vector is not
  // read by name again but owns the rows `src` may now point to, so it has to live until the end
  // of the transfer.
  const std::vector<std::uint32_t> detached = DetachIfShared(src, *surface, ys, hs);
  std::uint32_t pattern = 0;
  if (dst.st.brush && dst.st.brush->style != BS_NULL) {
    pattern = ColourToPixel(dst, dst.st.brush->dcBrush ? dst.st.dcBrushColour : dst.st.brush->colour);
  }
  // Unscaled and unmirrored transfers can move spans of pixels directly instead of looking up each
  // column.
  const bool oneToOne = w == ws && h == hs && !mirrorX && !mirrorY;
  const RECT area{x, y, x + w, y + h};
  std::vector<std::uint32_t> scratch, mapped;
  for (const RECT& c : EffectiveClip(dst).rects) {
    RECT part;
    if (!IntersectRect(&part, &c, &area)) continue;
    NoteDamage(*surface, part);
    if (oneToOne && CopyWholeRows(*surface, part, src, xs - x, ys - y, rop)) continue;
    for (int dy = part.top; dy < part.bottom; ++dy) {
      long long ry = static_cast<long long>(dy - y) * hs / h;
      // Samples at the centre of each destination row. Enlarging 2 rows to 4 gives 2/8, 6/8, 10/8,
      // 14/8, so source rows 0, 0, 1, 1; shrinking 4 to 2 gives 4/4 and 12/4, so rows 1 and 3.
      if (!oneToOne) ry = ((2LL * (dy - y) + 1) * hs) / (2LL * h);
      const long long sy = ys + (mirrorY ? hs - 1 - ry : ry);
      // Destination rows that map outside the source keep their old pixels, as do such columns
      // below.
      if (sy < 0 || sy >= src.height) continue;
      std::uint32_t* drow = RowOf(*surface, dy);
      if (oneToOne) {
        // The clipped span is carried over to source columns and cut to the image. With xs = -5, x
        // = 20 and part.left = 20, sx0 becomes 0 and drawing starts at destination column 20 + (0
        // + 5) = 25.
        const int sx0 = std::max<int>(xs + (part.left - x), 0);
        const int sx1 = std::min<int>(xs + (part.right - x), src.width);
        if (sx0 >= sx1) continue;
        const std::uint32_t* srow = src.Row(static_cast<int>(sy), sx0, sx1 - sx0, scratch);
        CombineRow(drow + x + (sx0 - xs), srow, sx1 - sx0, pattern, rop);
        continue;
      }
      // Scaling or mirroring may pick columns from anywhere in the row, so the whole row is
      // fetched once.
      const std::uint32_t* srow = src.Row(static_cast<int>(sy), 0, src.width, scratch);
      mapped.clear();
      int runStart = -1;
      // Runs one step past the right edge on purpose: there `sx` stays -1, which flushes the last
      // run of pixels.
      for (int dx = part.left; dx <= part.right; ++dx) {
        long long sx = -1;
        if (dx < part.right) {
          const long long rx = ((2LL * (dx - x) + 1) * ws) / (2LL * w);
          sx = xs + (mirrorX ? ws - 1 - rx : rx);
        }
        if (sx >= 0 && sx < src.width) {
          // Neighbouring destination pixels with a valid source are gathered into one run, so
          // CombineRow handles them in a single call.
          if (runStart < 0) runStart = dx;
          mapped.push_back(srow[sx]);
          continue;
        }
        if (runStart >= 0) {
          CombineRow(drow + runStart, mapped.data(), static_cast<int>(mapped.size()), pattern, rop);
          mapped.clear();
          runStart = -1;
        }
      }
    }
  }
  return true;
}

Bitmap* NewBitmap32(int width, int height) {
  // The limit also keeps the int products below in range: 2^28 pixels * 4 bytes = 2^30.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) return nullptr;
  auto* b = new Bitmap;
  // The storage comes back zeroed, so a new bitmap is black. On failure the object is not yet
  // registered and can be deleted directly.
  if (!b->storage.Reset(static_cast<std::size_t>(width) * height)) {
    delete b;
    return nullptr;
  }
  b->width = width;
  b->height = height;
  b->strideBytes = width * 4;
  b->surface = PixelSurface{b->storage.data(), width, height, width};
  // The negative height marks the rows as top-down, matching the surface's positive stride.
  b->header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB,
                               static_cast<DWORD>(width * height * 4), 0, 0, 0, 0};
  Register(b);
  return b;
}

// Null for a window's context, even if it is a live one, because the bitmap field belongs to
// memory contexts.
Bitmap* SelectedBitmap(HDC handle) {
  Dc* dc = GetDc(handle);
  return dc && dc->memory ? dc->st.bitmap : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// DIB formats

bool DibFormatSupported(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return false;
  // Widened before negating, since -2^31 has no 32-bit positive; it becomes 2^31 rows here and
  // fails the pixel limit.
  const long long rows = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  if (static_cast<long long>(h.biWidth) * rows > kMaxPixels) return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 24: return h.biCompression == BI_RGB;
    case 16: case 32: return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default: return false;
  }
}

// DIB rows are padded to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 + 31) / 32
// = 4 words, or 16 bytes for 15 used.
int DibStrideBytes(int width, int bitsPerPixel) {
  return static_cast<int>(((static_cast<long long>(width) * bitsPerPixel + 31) / 32) * 4);
}

std::vector<std::uint32_t> DibPalette(const Dc* dc, const BITMAPINFO* info, UINT usage) {
  std::vector<std::uint32_t> out;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount > 8) return out;
  const unsigned full = 1u << h.biBitCount;
  // A zero biClrUsed means a full table, 256 entries at 8 bits; a larger count than the depth can
  // index is cut down.
  const unsigned count = h.biClrUsed ? std::min<unsigned>(h.biClrUsed, full) : full;
  // The table starts right after the header, whose length is taken from biSize because longer
  // header types are accepted too.
  const auto* table = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
  for (unsigned i = 0; i < count; ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD index;
      std::memcpy(&index, table + i * sizeof(WORD), sizeof index);
      // Palette indices need a context to resolve; without one the entries become black but keep
      // their places in the table.
      out.push_back(dc ? ColourToPixel(*dc, PALETTEINDEX(index)) : 0);
    } else {
      RGBQUAD q;
      std::memcpy(&q, table + i * sizeof(RGBQUAD), sizeof q);
      out.push_back((q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue);
    }
  }
  return out;
}

void ConvertDibRow(const std::uint8_t* row, int bpp, DWORD compression, const std::uint32_t* palette, int paletteSize,
                   int x, int n, std::uint32_t* out) {
  // A table may be shorter than the depth allows, so a pixel whose index lies past its end reads
  // as black.
  auto lookup = [&](unsigned i) { return static_cast<int>(i) < paletteSize ? palette[i] : 0u; };
  for (int i = 0; i < n; ++i) {
    const int px = x + i;
    switch (bpp) {
      // The leftmost pixel is the highest bit: px = 10 reads byte 1, shifted right by 5.
      case 1: out[i] = lookup((row[px >> 3] >> (7 - (px & 7))) & 1); break;
      // Even pixels sit in the high half of the byte, odd ones in the low half.
      case 4: out[i] = lookup((px & 1) ? (row[px >> 1] & 0x0F) : (row[px >> 1] >> 4)); break;
      case 8: out[i] = lookup(row[px]); break;
      case 16: {
        const unsigned v = row[2 * px] | (row[2 * px + 1] << 8);
        unsigned r, g, b;
        if (compression == BI_BITFIELDS) {  // 5-6-5
          r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
          // Repeating the top bits in the low ones stretches the range fully: 63 becomes 252 | 3 =
          // 255, and 0 stays 0. The 5-bit channels do the same with 31 -> 248 | 7.
          g = (g << 2) | (g >> 4);
        } else {  // 5-5-5
          r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          g = (g << 3) | (g >> 2);
        }
        out[i] = (((r << 3) | (r >> 2)) << 16) | (g << 8) | ((b << 3) | (b >> 2));
        break;
      }
      case 24: out[i] = (row[3 * px + 2] << 16) | (row[3 * px + 1] << 8) | row[3 * px]; break;
      default: {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * px, 4);
        out[i] = v & kRgbMask;
      }
    }
  }
}

}  // namespace pl3::gdi

using namespace pl3::gdi;
using pl3::PixelSurface;

// ---------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width < 0 || height < 0) return nullptr;
  // A zero in either direction yields a 1 x 1 bitmap, so 100 x 0 does not keep its width.
  if (width == 0 || height == 0) width = height = 1;
  return ToHandle<HBITMAP>(NewBitmap32(width, height));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
  Bitmap* b = NewBitmap32(width, height);
  if (!b) return nullptr;
  // Changes the reported depth alone; the storage and surface stay 32-bit, so a monochrome bitmap
  // can be drawn into like the others.
  b->bitsPerPixel = static_cast<int>(bitsPerPixel);
  if (!bits) return ToHandle<HBITMAP>(b);
  const auto* src = static_cast<const std::uint8_t*>(bits);
  // Device-dependent rows are top-down and padded to two bytes.
  const int rowBytes = bitsPerPixel == 1 ? ((width + 15) / 16) * 2 : width * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * rowBytes;
    std::uint32_t* out = b->surface.pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (bitsPerPixel == 1) {
        // Monochrome input is expanded at once: a set bit becomes white, a clear one black.
        out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kRgbMask : 0;
      } else {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        out[x] = v & kRgbMask;
      }
    }
  }
  return ToHandle<HBITMAP>(b);
}

// The caller gets a pointer into the bitmap's own storage through `bits`, so what it writes there
// is seen by later blits. That memory belongs to the bitmap and must not be used after the bitmap
// is destroyed.
HBITMAP CreateDIBSection(HDC handle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first so that each failure below leaves the caller with null.
  if (bits) *bits = nullptr;
  if (!info || !DibFormatSupported(info->bmiHeader)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  auto* b = new Bitmap;
  b->isDib = true;
  b->width = h.biWidth;
  b->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  b->topDown = h.biHeight < 0;
  b->bitsPerPixel = h.biBitCount;
  b->strideBytes = DibStrideBytes(b->width, b->bitsPerPixel);
  // The stride is a multiple of 4, so dividing it into words loses nothing.
  if (!b->storage.Reset(static_cast<std::size_t>(b->strideBytes / 4) * b->height)) {
    delete b;
    return nullptr;
  }
  b->header = h;
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  b->header.biSizeImage = static_cast<DWORD>(b->strideBytes * b->height);
  for (std::uint32_t p : DibPalette(GetDc(handle), info, usage)) {
    b->colours.push_back(RGBQUAD{static_cast<BYTE>(p & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF),
                                 static_cast<BYTE>((p >> 16) & 0xFF), 0});
  }
  // Other depths get no surface: they cannot be drawn into, but FromDc can still read them.
  if (b->bitsPerPixel == 32) {
    std::uint32_t* data = b->storage.data();
    const int w = b->width;
    // A bottom-up section starts its surface at the last stored row and steps backwards, which
    // makes surface row 0 the top of the picture.
    b->surface = b->topDown ? PixelSurface{data, w, b->height, w}
                            : PixelSurface{data + static_cast<std::ptrdiff_t>(b->height - 1) * w, w, b->height, -w};
  }
  Register(b);
  if (bits) *bits = b->Bits();
  return ToHandle<HBITMAP>(b);
}

// The size comes from `header` and the pixels from `info`, so the two may differ; the overlap is
// copied from the top left and the rest stays zero. Without CBM_INIT, or with bits that cannot be
// read, the bitmap is returned black.
HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header) return nullptr;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  Bitmap* b = NewBitmap32(header->biWidth, height);
  if (!b || !(init & CBM_INIT)) return ToHandle<HBITMAP>(b);
  Source src;
  if (!FromDib(src, GetDc(handle), info, usage, bits)) return ToHandle<HBITMAP>(b);
  std::vector<std::uint32_t> scratch;
  const int w = std::min(src.width, b->width);
  for (int y = 0; y < std::min(src.height, b->height); ++y) {
    std::memcpy(b->surface.pixels + static_cast<std::ptrdiff_t>(y) * b->width, src.Row(y, 0, w, scratch),
                w * sizeof(std::uint32_t));
  }
  return ToHandle<HBITMAP>(b);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  Bitmap* b = GetBitmapObject(AsObj(bitmap));
  if (!b || !b->surface.pixels || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // Without a buffer this is a query: the header is filled in and no pixels are copied.
  if (!bits) {
    h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), b->width, b->height, 1, 32, BI_RGB,
                         static_cast<DWORD>(b->width * b->height * 4), 0, 0, 0, 0};
    return 1;
  }
  // Just 32-bit rows of the bitmap's own width are handed out; of biHeight, the sign alone is
  // used, to choose the row order.
  if (h.biBitCount != 32 || h.biWidth != b->width || h.biCompression != BI_RGB) return 0;
  const bool topDown = h.biHeight < 0;
  const UINT height = static_cast<UINT>(b->height);
  if (start >= height) return 0;
  lines = std::min(lines, height - start);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (UINT k = 0; k < lines; ++k) {
    const UINT scan = start + k;
    // Scans count from the bottom unless the caller asked for top-down: with height 10 and start
    // 2, the first scan copied is row 7.
    const int row = topDown ? static_cast<int>(scan) : static_cast<int>(height - 1 - scan);
    std::memcpy(out + static_cast<std::size_t>(k) * b->width, RowOf(b->surface, row), b->width * sizeof(std::uint32_t));
  }
  return static_cast<int>(lines);
}

UINT GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* out) {
  Bitmap* b = SelectedBitmap(handle);
  if (!b || !out || start >= b->colours.size()) return 0;
  // `start` was checked against the table's size above, so this unsigned subtraction cannot wrap.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colours.size()) - start);
  std::copy_n(b->colours.begin() + start, n, out);
  return n;
}

// Replaces table entries without touching the stored pixel indices, so the same pixels take the
// new colours when next read.
UINT SetDIBColorTable(HDC handle, UINT start, UINT count, const RGBQUAD* colours) {
  Bitmap* b = SelectedBitmap(handle);
  if (!b || !colours || start >= b->colours.size()) return 0;
  const UINT n = std::min<UINT>(count, static_cast<UINT>(b->colours.size()) - start);
  std::copy_n(colours, n, b->colours.begin() + start);
  return n;
}

// ---------------------------------------------------------------------------
// Transfers

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop) {
  Dc* d = GetDc(dst);
  if (!d) return FALSE;
  // Operations that ignore the source go to PatBlt before `src` is looked up, so a null source
  // handle is fine for them.
  if (!UsesSource(rop)) return PatBlt(dst, x, y, width, height, rop);
  Dc* s = GetDc(src);
  Source source;
  if (!s || !FromDc(source, *s)) return FALSE;
  // Corners are shifted by each context's own origins, while sizes pass through unscaled.
  const POINT dp = ToSurface(*d, x, y);
  const POINT sp = ToSurface(*s, xSrc, ySrc);
  return Transfer(*d, dp.x, dp.y, width, height, source, sp.x, sp.y, wSrc, hSrc, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

// Source rows are given to Transfer from the top: in a bottom-up DIB of 100 rows, ySrc = 10 and
// hSrc = 20 give top = 100 - 10 - 20 = 70. The result is the number of source rows asked for, not
// the number drawn after clipping.
int StretchDIBits(HDC handle, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Dc* dc = GetDc(handle);
  Source src;
  if (!dc || !FromDib(src, dc, info, usage, bits)) return 0;
  // Bottom-up DIBs count source rows from the bottom.
  const LONG top = src.topDown ? ySrc : ClampCoord(static_cast<long long>(src.height) - ySrc - hSrc);
  const POINT dp = ToSurface(*dc, x, y);
  if (!Transfer(*dc, dp.x, dp.y, width, height, src, xSrc, top, wSrc, hSrc, rop)) return 0;
  return hSrc < 0 ? -hSrc : hSrc;
}

int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  Dc* dc = GetDc(handle);
  if (!dc || !info || lines == 0) return 0;
  // The bits hold `lines` scans from `startScan` on: describe them as a DIB of their own.
  const LONG fullHeight = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  if (startScan >= static_cast<UINT>(fullHeight)) return 0;
  // Cuts the count to the scans the image still has from `startScan` on.
  lines = std::min<UINT>(lines, fullHeight - startScan);
  const bool topDown = info->bmiHeader.biHeight < 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::size_t tableBytes = 0;
  if (h.biBitCount <= 8) {
    const std::size_t colours = h.biClrUsed ? std::min<std::size_t>(h.biClrUsed, 1u << h.biBitCount) : 1u << h.biBitCount;
    tableBytes = colours * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
  } else if (h.biCompression == BI_BITFIELDS) {
    tableBytes = 3 * sizeof(DWORD);
  }
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(info);
  // The caller's header is const, so the height is changed in a copy. The colour table is copied
  // along because DibPalette looks for it directly behind the header.
  std::vector<std::uint8_t> header(raw, raw + h.biSize + tableBytes);
  auto* part = reinterpret_cast<BITMAPINFO*>(header.data());
  part->bmiHeader.biHeight = topDown ? -static_cast<LONG>(lines) : static_cast<LONG>(lines);
  Source src;
  if (!FromDib(src, dc, part, usage, bits)) return 0;
  // Source rows of the whole image, from the top, that these scans hold.
  const int firstRow = topDown ? static_cast<int>(startScan) : fullHeight - static_cast<int>(startScan + lines);
  const int srcTop = topDown ? ySrc : fullHeight - ySrc - static_cast<int>(height);
  // Draws the rows both wanted and held. Bottom-up, 100 rows, startScan 0, 20 lines, ySrc 0,
  // height 30: firstRow = 80 and srcTop = 70, so rows 80 to 99 are drawn, 10 pixels below y.
  const int rowsTop = std::max(srcTop, firstRow);
  const int rowsBottom = std::min(srcTop + static_cast<int>(height), firstRow + static_cast<int>(lines));
  // Scans that miss the requested rectangle are no error, so a caller can feed an image band by
  // band.
  if (rowsTop >= rowsBottom) return static_cast<int>(lines);
  const POINT dp = ToSurface(*dc, x, y + (rowsTop - srcTop));
  const int w = static_cast<int>(width), rows = rowsBottom - rowsTop;
  Transfer(*dc, dp.x, dp.y, w, rows, src, xSrc, rowsTop - firstRow, w, rows, SRCCOPY);
  return static_cast<int>(lines);
}

// Moves pixels within the scrolled area and reports what the move left without valid content.
// Everything is worked out in surface pixels; the results are converted back at the end.
BOOL ScrollDC(HDC handle, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateBox) {
  Dc* dc = GetDc(handle);
  if (!dc) return FALSE;
  PixelSurface* s = TargetSurface(*dc);
  if (!s) return FALSE;
  const POINT shift = SurfaceShift(*dc);
  Region visible = EffectiveClip(*dc);
  auto toSurface = [&](const RECT* rc) {
    if (!rc) return visible.Box();
    RECT r = *rc;
    OffsetRect(&r, shift.x, shift.y);
    return r;
  };
  const RECT scrollRc = toSurface(scroll), clipRc = toSurface(clip);
  RECT limit;
  IntersectRect(&limit, &scrollRc, &clipRc);
  const Region area =
      CombineRegions(visible, Region::FromRect(limit.left, limit.top, limit.right, limit.bottom), RegionOp::kAnd);
  // Keeps destinations that lie inside the area and whose source does too. For rows 0 to 100 and
  // dy = -16 the shifted rows are -16 to 84, cut to 0 to 84.
  Region moved = area;
  moved.Offset(dx, dy);
  moved = CombineRegions(moved, area, RegionOp::kAnd);
  // Copy through a snapshot so overlapping rows read the old pixels.
  const RECT box = area.Box();
  const int bw = box.right - box.left;
  std::vector<std::uint32_t> snapshot(static_cast<std::size_t>(std::max(bw, 0)) * (box.bottom - box.top));
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(snapshot.data() + static_cast<std::size_t>(y - box.top) * bw, RowOf(*s, y) + box.left,
                bw * sizeof(std::uint32_t));
  }
  for (const RECT& rc : moved.rects) {
    NoteDamage(*s, rc);
    for (int y = rc.top; y < rc.bottom; ++y) {
      // Steps back by the shift to find the old pixel: with dy = -16, row 10 is filled from row
      // 26.
      const std::uint32_t* from =
          snapshot.data() + static_cast<std::size_t>(y - dy - box.top) * bw + (rc.left - dx - box.left);
      std::memcpy(RowOf(*s, y) + rc.left, from, (rc.right - rc.left) * sizeof(std::uint32_t));
    }
  }
  // The part of the area that received no pixels, rows 84 to 100 in the example above, which the
  // caller has to repaint.
  Region uncovered = CombineRegions(area, moved, RegionOp::kDiff);
  // From surface to device pixels, the form the update region is returned in.
  uncovered.Offset(-dc->origin.x, -dc->origin.y);
  if (RegionObject* r = GetRegionObject(update)) r->region = uncovered;
  if (updateBox) {
    *updateBox = uncovered.Box();
    // The box is returned in logical coordinates, unlike the region, so the window and viewport
    // origins are undone as well.
    const POINT toLogical{dc->st.windowOrg.x - dc->st.viewportOrg.x, dc->st.windowOrg.y - dc->st.viewportOrg.y};
    if (!uncovered.Empty()) OffsetRect(updateBox, toLogical.x, toLogical.y);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Images

bool pl3::SaveSurfacePng(const PixelSurface& surface, const char* path) {
  return WritePngFile(surface.pixels, surface.width, surface.height, surface.stride, path);
}

// `pixels` must hold width * height words without gaps. The negative height asks for top-down
// rows, and 32-bit rows have no padding, so one block copy fills the section.
HBITMAP pl3::CreateDibFromPixels(const std::uint32_t* pixels, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) std::memcpy(bits, pixels, static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
  return bitmap;
}

// The decoded pixels are copied into the bitmap, so the local buffer can go when this returns.
// Null if the file cannot be read or the bitmap cannot be made.
HBITMAP pl3::LoadImageAsBitmap(const char* path) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadImageFile(path, pixels, w, h)) return nullptr;
  return CreateDibFromPixels(pixels.data(), w, h);
}

// The pointer leads into the bitmap's own record and ends with it. Null for a dead handle or a
// bitmap without 32-bit pixels to draw on.
const PixelSurface* pl3::GetBitmapSurface(HBITMAP bitmap) {
  Bitmap* b = GetBitmapObject(AsObj(bitmap));
  return b && b->surface.pixels ? &b->surface : nullptr;
}
