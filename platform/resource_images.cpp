// Icons, cursors and bitmaps from resources; DrawIconEx.
#include "platform/resource_images.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel_base.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"

namespace {

// One loaded icon or cursor. The handle given to callers is the record's key in the table, not a
// pointer to it.
struct IconRecord {
  int width = 0;
  int height = 0;
  // The cursor's hot spot in pixels of the stored image, so it has to be rescaled whenever the
  // pixels are.
  POINT hot{0, 0};
  bool cursor = false;
  // Set for icons that several callers may hold under one handle; destroying such a handle leaves
  // the record in place.
  bool shared = false;
  std::vector<std::uint32_t> pixels;  // top-down 0xAARRGGBB, straight alpha
};

// Owns the records. The shared map only points into it by handle, so both must be cleared
// together.
struct IconTable {
  std::map<std::uintptr_t, IconRecord> records;
  std::map<std::string, std::uintptr_t> shared;  // module, type, name and size of each shared load
  // Above every standard cursor number, so a handle never reads as a shape.
  std::uintptr_t next = 0x40000;
};

IconTable& Icons() {
  static IconTable table;
  return table;
}

// The reset empties both maps but carries the handle counter over, so a handle kept from an
// earlier test finds no record instead of matching a newer icon.
[[maybe_unused]] const bool kResetRegistered = pl3::RegisterGlobalReset([] {
  const std::uintptr_t next = Icons().next;
  Icons() = IconTable{};
  Icons().next = next;
});

// Returns null for a null or unknown handle. A map node does not move when others are added, so
// the pointer stays valid until this record is erased or the table is reset.
IconRecord* FindIcon(const void* handle) {
  auto it = Icons().records.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == Icons().records.end() ? nullptr : &it->second;
}

// Handles go up in steps of 4 (0x40000, 0x40004, ...) and are not reused after an icon is
// destroyed.
std::uintptr_t AddIcon(IconRecord record) {
  const std::uintptr_t h = Icons().next;
  Icons().next += 4;
  Icons().records.emplace(h, std::move(record));
  return h;
}

// Little-endian reads byte by byte, which need no alignment. The top byte is widened to unsigned
// before the shift, since shifting it as an int could run into the sign bit.
std::uint32_t ReadU32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t ReadU16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Bytes {
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// A resource that was not found gives empty Bytes, so callers test data for null rather than the
// resource handle.
Bytes BytesOf(HMODULE module, HRSRC found) {
  if (!found) return {};
  return Bytes{static_cast<const BYTE*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

Bytes ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) { return BytesOf(module, FindResourceA(module, name, type)); }

// Nearest-pixel scaling of top-down pixels.
std::vector<std::uint32_t> Scale(const std::vector<std::uint32_t>& from, int w, int h, int cx, int cy) {
  if (cx == w && cy == h) return from;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(cx) * cy);
  // Samples at pixel centres, in doubled units to stay with integers. Shrinking 4 columns to 2
  // takes column 1*4/4 = 1 and 3*4/4 = 3; growing 2 to 4 takes 0, 0, 1, 1. The index stays below
  // the source size because 2x+1 is less than 2cx, and the 64-bit arithmetic keeps the products
  // from overflowing.
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      out[static_cast<std::size_t>(y) * cx + x] =
          from[static_cast<std::size_t>((2LL * y + 1) * h / (2LL * cy)) * w + (2LL * x + 1) * w / (2LL * cx)];
  return out;
}

// A 32-bit DIB (header, then rows bottom row first) as top-down pixels; an
// icon image's header gives twice its height (the mask rows follow).
bool DecodeDib32(Bytes b, bool iconImage, IconRecord& out) {
  // The size test comes first because the fixed fields read below lie within the first 40 bytes.
  if (b.size < 40 || ReadU32(b.data) < 40) return false;
  const std::uint32_t headerSize = ReadU32(b.data);
  const auto width = static_cast<std::int32_t>(ReadU32(b.data + 4));
  // For an icon image a stored height of 64 means 32 colour rows. The mask rows are not read:
  // transparency comes from the alpha byte of each pixel.
  const auto height = static_cast<std::int32_t>(ReadU32(b.data + 8)) / (iconImage ? 2 : 1);
  // A negative height, which marks a top-down DIB, is refused here too. The limit of 1024 keeps
  // the byte count at or below 4 MB.
  if (ReadU16(b.data + 14) != 32 || width < 1 || height < 1 || width > 1024 || height > 1024) return false;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  // The header size is compared first so that the unsigned subtraction cannot wrap. Nothing is
  // written to the output before this point, so a refused image leaves it unchanged.
  if (headerSize > b.size || b.size - headerSize < bytes) return false;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  // Flips the rows: row 0 of the data, the bottom one, lands at height - 1.
  for (int y = 0; y < height; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(height - 1 - y) * width],
                b.data + headerSize + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
  return true;
}

struct GroupChoice {
  unsigned id = 0;
  int width = 0;
  int height = 0;
};

// The group's entry of the asked size: exact, else the largest smaller one,
// else the smallest. Entries are 14 bytes after the six-byte header.
bool ChooseFromGroup(Bytes group, bool cursor, int cx, int cy, GroupChoice& out) {
  if (group.size < 6) return false;
  const unsigned count = ReadU16(group.data + 4);
  // Checks the whole entry array against the resource size once, so the loop can read entries
  // without further tests. An empty group fails, which guarantees a choice below.
  if (group.size < 6 + 14ull * count || count == 0) return false;
  std::vector<GroupChoice> all;
  for (unsigned i = 0; i < count; ++i) {
    const BYTE* e = group.data + 6 + 14 * i;
    GroupChoice c;
    if (cursor) {
      // Cursor entries hold 16-bit sizes, with the height doubled as in the image header.
      c = GroupChoice{ReadU16(e + 12), ReadU16(e), ReadU16(e + 2) / 2};
    } else {
      // Icon entries hold one byte per side, where 0 stands for 256.
      c = GroupChoice{ReadU16(e + 12), e[0] ? e[0] : 256, e[1] ? e[1] : 256};
    }
    if (c.width == cx && c.height == cy) {
      out = c;
      return true;
    }
    all.push_back(c);
  }
  // Without an exact match only widths are compared, and the first of equal widths wins. With
  // entries of 16, 24 and 48, asking for 32 gives 24.
  const GroupChoice* best = nullptr;
  for (const GroupChoice& c : all)
    if (c.width <= cx && (!best || c.width > best->width)) best = &c;
  // Reached when every entry is wider than asked: asking for 12 from 16, 24 and 48 gives 16.
  if (!best)
    for (const GroupChoice& c : all)
      if (!best || c.width < best->width) best = &c;
  out = *best;
  return true;
}

HANDLE LoadIconOrCursor(HMODULE module, LPCSTR name, bool cursor, int cx, int cy, UINT flags) {
  HRSRC groupResource = FindResourceA(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  const Bytes group = BytesOf(module, groupResource);
  if (!group.data) return nullptr;  // FindResource set the error
  // A side passed as 0 is looked up at the system size, even if the result is not scaled to it
  // later.
  const int system = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
  GroupChoice choice;
  if (!ChooseFromGroup(group, cursor, cx ? cx : system, cy ? cy : system, choice)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The group's images are numbered within its own description.
  Bytes image = BytesOf(module, pl3::FindResourceBeside(module, groupResource, MAKEINTRESOURCE(choice.id),
                                                        cursor ? RT_CURSOR : RT_ICON));
  IconRecord record;
  record.cursor = cursor;
  // A cursor image has its hot spot, two 16-bit numbers, in front of the DIB header. They must be
  // skipped before decoding, or the header would be read four bytes too early.
  if (image.data && cursor && image.size >= 4) {
    record.hot = POINT{ReadU16(image.data), ReadU16(image.data + 2)};
    image.data += 4;
    image.size -= 4;
  }
  if (!image.data || !DecodeDib32(image, true, record)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // With both sides 0 and no LR_DEFAULTSIZE, the chosen image keeps its own size.
  const bool sized = cx || cy || (flags & LR_DEFAULTSIZE);
  if (sized) {
    const int w = cx ? cx : system, h = cy ? cy : system;
    // Must run before width and height are overwritten, as it divides by the old ones. A hot spot
    // at 8 in a 32-pixel image moves to 8*48/32 = 12 at 48 pixels.
    record.hot = POINT{static_cast<LONG>(record.hot.x * w / record.width), static_cast<LONG>(record.hot.y * h / record.height)};
    record.pixels = Scale(record.pixels, record.width, record.height, w, h);
    record.width = w;
    record.height = h;
  }
  record.shared = (flags & LR_SHARED) != 0;
  return reinterpret_cast<HANDLE>(AddIcon(std::move(record)));
}

HBITMAP MakeDib(const std::vector<std::uint32_t>& pixels, int w, int h) {
  return pl3::CreateDibFromPixels(pixels.data(), w, h);
}

// A packed DIB resource (header, 32-bit rows bottom row first) as a DIB section.
HBITMAP LoadBitmapResource(HMODULE module, LPCSTR name, int cx, int cy) {
  const Bytes b = ResourceBytes(module, name, RT_BITMAP);
  if (!b.data) return nullptr;
  IconRecord image;
  if (!DecodeDib32(b, false, image)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Each side falls back to the image's own size by itself, so giving just one changes the
  // proportions.
  const int w = cx ? cx : image.width, h = cy ? cy : image.height;
  return MakeDib(Scale(image.pixels, image.width, image.height, w, h), w, h);
}

// Builds keys such as "4096/1/32x32/app", or ending in "#5" for the integer name 5. Names are
// lowercased, so "App" and "APP" share one icon.
std::string SharedKey(HMODULE module, LPCSTR name, UINT type, int cx, int cy) {
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(module)) + "/" + std::to_string(type) + "/" +
                    std::to_string(cx) + "x" + std::to_string(cy) + "/";
  if (IS_INTRESOURCE(name)) return key + "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return key + pl3::LowerCopy(name);
}

// The stock icons: a disc (a square for the application) in the icon's colour
// with a white mark in the middle, on transparent corners.
HICON StockIcon(unsigned id) {
  static const std::map<unsigned, std::uint32_t> kColours = {
      {32512, 0xFF3A6EA5}, {32513, 0xFFD03030}, {32514, 0xFF2A64C8}, {32515, 0xFFE8B020},
      {32516, 0xFF2A64C8}, {32517, 0xFF3A6EA5}, {32518, 0xFF2A64C8}};
  auto colour = kColours.find(id);
  if (colour == kColours.end()) return nullptr;
  // Keys from SharedKey begin with a digit, so this prefix cannot collide with them.
  const std::string key = "stock/" + std::to_string(id);
  auto found = Icons().shared.find(key);
  // No check that the record still exists is needed: shared records leave the table only in the
  // reset, which clears this map as well.
  if (found != Icons().shared.end()) return reinterpret_cast<HICON>(found->second);
  IconRecord r;
  r.width = r.height = 32;
  r.shared = true;
  r.pixels.resize(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Offsets from the centre, 15.5, doubled to stay whole; a radius of 30 is therefore 15
      // pixels. In row 15, x = 1 gives 29*29 + 1 = 842, inside 900, while x = 0 gives 962,
      // outside.
      const int dx = 2 * x - 31, dy = 2 * y - 31;
      const bool inside = id == 32512 || id == 32517 ? (x >= 2 && x < 30 && y >= 4 && y < 28) : dx * dx + dy * dy <= 30 * 30;
      // Four columns wide, with rows 19 and 20 left out: a bar above a dot, as in an exclamation
      // mark.
      const bool mark = x >= 14 && x < 18 && y >= 8 && y < 24 && !(y >= 19 && y < 21);
      r.pixels[y * 32 + x] = !inside ? 0 : mark ? 0xFFFFFFFF : colour->second;
    }
  const std::uintptr_t h = AddIcon(std::move(r));
  Icons().shared[key] = h;
  return reinterpret_cast<HICON>(h);
}

bool DestroyIconRecord(const void* handle) {
  IconRecord* r = FindIcon(handle);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Destroying a shared icon reports success but keeps it, because other callers and the shared
  // map still use the handle.
  if (!r->shared) Icons().records.erase(reinterpret_cast<std::uintptr_t>(handle));
  return true;
}

}  // namespace

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || cx < 0 || cy < 0 || type > IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (type == IMAGE_BITMAP && (flags & LR_LOADFROMFILE)) {
    // An integer name cannot be a path, so it is reported as a file not found.
    HBITMAP loaded = IS_INTRESOURCE(name) ? nullptr : pl3::LoadImageAsBitmap(name);
    if (!loaded) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    return loaded;
  }
  HMODULE module = pl3::ResolveModule(instance);
  if (type == IMAGE_BITMAP) return LoadBitmapResource(module, name, cx, cy);
  const bool shared = (flags & LR_SHARED) != 0;
  const std::string key = shared ? SharedKey(module, name, type, cx, cy) : std::string();
  if (shared) {
    auto it = Icons().shared.find(key);
    if (it != Icons().shared.end() && FindIcon(reinterpret_cast<void*>(it->second)))
      return reinterpret_cast<HANDLE>(it->second);
  }
  HANDLE made = LoadIconOrCursor(module, name, type == IMAGE_CURSOR, cx, cy, flags);
  // Only successful loads are remembered, so a failed one is tried again at the next call.
  if (made && shared) Icons().shared[key] = reinterpret_cast<std::uintptr_t>(made);
  return made;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  // An integer that is not a stock number falls through to the resource lookup, and a null name
  // ends up refused by LoadImageA.
  if (!instance && IS_INTRESOURCE(name)) {
    if (HICON stock = StockIcon(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)))) return stock;
  }
  return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

HCURSOR pl3::LoadCursorResource(HINSTANCE instance, LPCSTR name) {
  return static_cast<HCURSOR>(LoadImageA(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

BOOL DestroyIcon(HICON icon) { return DestroyIconRecord(icon) ? TRUE : FALSE; }
BOOL DestroyCursor(HCURSOR cursor) { return DestroyIconRecord(cursor) ? TRUE : FALSE; }

// The pixels are lent, not copied: the pointer is good until the icon is destroyed or the table is
// reset.
bool pl3::GetIconPixels(HICON icon, IconPixels* out) {
  const IconRecord* r = FindIcon(icon);
  if (!r || !out) return false;
  *out = IconPixels{r->width, r->height, r->hot, r->pixels.data()};
  return true;
}

// Copies the pixels, expected top-down with straight alpha, so the caller's buffer may go
// afterwards. The icon is not shared, so DestroyIcon frees it.
HICON pl3::CreateIconFromPixels(const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  IconRecord r;
  r.width = width;
  r.height = height;
  r.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return reinterpret_cast<HICON>(AddIcon(std::move(r)));
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags) {
  const IconRecord* r = FindIcon(icon);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const int system = GetSystemMetrics(r->cursor ? SM_CXCURSOR : SM_CXICON);
  // A size of 0 means the system size with DI_DEFAULTSIZE, otherwise the icon's own.
  if (!cx) cx = (flags & DI_DEFAULTSIZE) ? system : r->width;
  if (!cy) cy = (flags & DI_DEFAULTSIZE) ? system : r->height;
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The background has to be filled before blending, so that the brush shows through transparent
  // pixels.
  if (flickerFree) {
    const RECT rc{x, y, x + cx, y + cy};
    FillRect(dc, &rc, flickerFree);
  }
  // Premultiplied pixels of what the flags ask for, blended in one call.
  std::vector<std::uint32_t> pixels = Scale(r->pixels, r->width, r->height, cx, cy);
  for (std::uint32_t& p : pixels) {
    const std::uint32_t a = p >> 24;
    // The image alone is drawn opaque, so its colours need no multiplying; the mask alone becomes
    // solid black wherever alpha is not zero. Otherwise each channel is multiplied by alpha, and
    // adding 127 rounds to nearest: colour 3 at alpha 128 gives (384 + 127) / 255 = 2, where plain
    // division would give 1.
    if ((flags & DI_NORMAL) == DI_IMAGE) p |= 0xFF000000;
    else if ((flags & DI_NORMAL) == DI_MASK) p = a ? 0xFF000000 : 0;
    else
      p = (a << 24) | (((p >> 16 & 0xFF) * a + 127) / 255 << 16) | (((p >> 8 & 0xFF) * a + 127) / 255 << 8) |
          ((p & 0xFF) * a + 127) / 255;
  }
  return pl3::BlendPremultipliedPixels(dc, pixels.data(), cx, cy, x, y);
}

// Draws at the system size, whatever size the icon was stored in.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }
