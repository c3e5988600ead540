/*
 * Converts ordinary menus to owner-drawn ones with icons, key texts and colour swatches, and
 * measures and paints their items. MakeMenuOwnerDrawn walks a menu tree and hangs a heap record on
 * each item's dwItemData; the measure and draw handlers get back to the record through that value.
 * Text items of a pop-up normally share one width and height, which the refresh functions work out
 * again when captions or keys change. Windows does not free item data, so FreeOwnerDrawnMenu has
 * to run before a converted menu is destroyed. System menus of the frame and its document windows
 * are passed over throughout.
 */
#include "app/owner_drawn_menus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/pending_services.h"
#include "draw/image_cache.h"
#include "draw/ui_colours.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/item_helper_seams.h"
#include "platform/frame_drawing.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/resources.h"
#include "store/filing_seams.h"

ImageCache* ProgramIconCache = nullptr;

namespace {

// Holds a 16-pixel icon with one pixel on either side.
constexpr int kImageColumn = 18;
constexpr int kTextLeft = 21;
constexpr int kShortcutRight = 16;
constexpr int kSwatchWidth = 30;
// Both ends are inclusive, so four commands count as recently used entries and get special
// treatment below.
constexpr std::uint32_t kFirstRecentId = 4008;
constexpr std::uint32_t kLastRecentId = 4011;

// Drops the pointer without releasing the cache; DrawImage then depends on what the lookup answers
// for a null cache.
void ForgetCache() { ProgramIconCache = nullptr; }
const bool gRegistered = pl3::RegisterGlobalReset(&ForgetCache);

bool FlatMenus() {
  // Stays FALSE if the query fails, which selects the classic look.
  BOOL flat = FALSE;
  SystemParametersInfoA(SPI_GETFLATMENU, 0, &flat, 0);
  return flat != FALSE;
}

HFONT FontOf(const OwnerDrawnMenuRecord& record) {
  return record.font ? record.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The cast is unchecked. An item's data must be zero or one of our records, which is why the menu
// walks test MFT_OWNERDRAW before following it.
OwnerDrawnMenuRecord* RecordOf(ULONG_PTR data) { return reinterpret_cast<OwnerDrawnMenuRecord*>(data); }

// The command table's key text of an item for the active window's kind, as
// the key runs in the window's edit mode.
const char* KeyTextFor(std::uint32_t id) {
  // Without an active window both kind and mode count as 0.
  const std::uint32_t kind = ActiveWindowData ? ActiveWindowData->editorKind : 0;
  const std::uint32_t mode = ActiveWindowData ? ActiveWindowData->EditMode : 0;
  return GetCommandKeyTextInMode(kind, mode, id);
}

// The text before the first tab, as a new heap string.
char* TextBeforeTab(const char* text) {
  const char* s = text ? text : "";
  // "Open\tCtrl+O" gives n = 4 and a five-byte copy "Open". The key part is dropped because key
  // texts come from the command table. Null text yields an empty string, and the caller owns the
  // result.
  const std::size_t n = std::strcspn(s, "\t");
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(copy, s, n);
  copy[n] = '\0';
  return copy;
}

BOOL CollectIconGroupId(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // A name below 0x10000 is really an integer id; groups named by a string are left out. Returning
  // TRUE keeps the enumeration going.
  if (value != 0 && value < 0x10000) reinterpret_cast<std::vector<std::uint32_t>*>(param)->push_back(static_cast<std::uint32_t>(value));
  return TRUE;
}

// The program's icon groups are fixed when it starts: they are listed once,
// sorted, rather than looked up among all resources for every menu item.
bool HasIconGroup(std::uint32_t id) {
  static const std::vector<std::uint32_t> ids = [] {
    std::vector<std::uint32_t> found;
    EnumResourceNamesA(nullptr, RT_GROUP_ICON, &CollectIconGroupId, reinterpret_cast<LONG_PTR>(&found));
    std::sort(found.begin(), found.end());
    return found;
  }();
  // Id 0 is refused before the search. The list must stay sorted for binary_search to work.
  return id != 0 && std::binary_search(ids.begin(), ids.end(), id);
}

// After ReadItem, info.dwTypeData points into this same object's text. A copy of info therefore
// must not outlive it with that pointer in place.
struct ItemText {
  MENUITEMINFOA info;
  char text[1024];
};

bool ReadItem(HMENU menu, int position, ItemText* out) {
  std::memset(out, 0, sizeof *out);
  out->info.cbSize = sizeof(MENUITEMINFOA);
  out->info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_FTYPE | MIIM_STRING;
  out->info.dwTypeData = out->text;
  // On input this is the buffer's capacity; GetMenuItemInfoA replaces it with the length of the
  // text, so it has to be set again for each item.
  out->info.cch = sizeof out->text;
  return GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &out->info) != FALSE;
}

// Measures the text and key text of one item; the quirk of measuring as many
// leading characters as the text holds other than "&" is kept.
void MeasureText(HDC dc, const char* text, std::uint32_t id, std::int32_t* width, std::int32_t* height) {
  // "&Open\tCtrl+O" has 5 characters before the tab and a count of 4, so the width measured is
  // that of "&Ope".
  const std::size_t before = std::strcspn(text, "\t");
  int count = 0;
  for (std::size_t i = 0; i < before; ++i)
    if (text[i] != '&') ++count;
  SIZE size{};
  GetTextExtentPoint32A(dc, text, count, &size);
  int w = size.cx;
  // The key text comes from the command table, not the record, and adds its own width plus a gap
  // of 10.
  if (const char* key = KeyTextFor(id)) {
    SIZE keySize{};
    GetTextExtentPoint32A(dc, key, static_cast<int>(std::strlen(key)), &keySize);
    w += keySize.cx + 10;
  }
  *width = std::max(*width, w);
  *height = std::max<std::int32_t>(*height, size.cy);
}

// Both measuring functions share this loop and differ only in textOf, which returns null to leave
// an item out. The results are the largest width and height found, or 0 for an empty pop-up.
template <typename TextOf>
void MeasureWith(HMENU popup, std::int32_t* width, std::int32_t* height, TextOf textOf) {
  *width = 0;
  *height = 0;
  HFONT font = CreateMenuFont();
  HDC dc = CreateMeasuringDC();
  auto old = SelectObject(dc, font);
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    ItemText item;
    if (!ReadItem(popup, i, &item)) continue;
    if (const char* text = textOf(item)) MeasureText(dc, text, item.info.wID, width, height);
  }
  // The font has to be out of the DC before it can be deleted, hence this order.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
}

// Stores one size in the text items of a pop-up. Colour items are skipped since they are measured
// one by one when asked.
void SetRecordSize(HMENU menu, std::int32_t width, std::int32_t height) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    ItemText item;
    if (!ReadItem(menu, i, &item)) continue;
    if (OwnerDrawnMenuRecord* r = RecordOf(item.info.dwItemData); r && (item.info.fType & MFT_OWNERDRAW) && r->kind == 1) {
      r->width = width;
      r->height = height;
    }
    // Goes back through RefreshOwnerDrawnMenu so that each submenu is measured for itself instead
    // of inheriting this width.
    if (item.info.hSubMenu && !IsSystemMenuOfFrame(item.info.hSubMenu)) RefreshOwnerDrawnMenu(item.info.hSubMenu, 0);
  }
}

void DrawImage(HDC dc, const OwnerDrawnMenuRecord& record, int x, int y, bool greyed) {
  // The lookup answers with a one-based entry, so 0 means not cached and entry - 1 is the index to
  // draw.
  if (const int entry = FindCachedImage(ProgramIconCache, record.image, 16, 16); entry > 0) {
    DrawCachedImage(ProgramIconCache, dc, x, y, entry - 1, greyed ? 1 : 0);
    return;
  }
  // LR_SHARED leaves the icon with the system, so it must not be destroyed here.
  HICON icon = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCE(record.image), IMAGE_ICON, 16, 16, LR_SHARED));
  if (!icon) return;
  if (greyed)
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, 16, 16, DST_ICON | DSS_DISABLED);
  else
    DrawIconEx(dc, x, y, icon, 16, 16, 0, nullptr, DI_NORMAL);
}

void DrawCheckMark(HDC dc, const RECT& column) {
  const int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP mono = CreateBitmap(cx, cy, 1, 1, nullptr);
  auto old = SelectObject(memory, mono);
  RECT r{0, 0, cx, cy};
  DrawFrameControl(memory, &r, DFC_MENU, DFCS_MENUCHECK);
  // Copying from a monochrome bitmap, the dc's text colour stands for 0 bits and its background
  // colour for 1 bits. With black on white, SRCAND darkens only the mark and lets the column's
  // fill show through elsewhere. DrawTextItem calls this before it changes the text colour.
  BitBlt(dc, column.left + 1 + cx / 4, column.top + 1 + cy / 4, cx, cy, memory, 0, 0, SRCAND);
  SelectObject(memory, old);
  DeleteObject(mono);
  DeleteDC(memory);
}

void DrawTextItem(const DRAWITEMSTRUCT& d, const OwnerDrawnMenuRecord& record) {
  HDC dc = d.hDC;
  RECT item = d.rcItem;
  const bool flat = FlatMenus();
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  const bool greyed = (d.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool checked = (d.itemState & ODS_CHECKED) != 0;
  // Read from the type saved in the record at conversion, as the draw structure does not carry it.
  const bool separator = (record.info.fType & MFT_SEPARATOR) != 0;

  // A separator is complete after this block: one line starting beyond the check mark column in
  // the flat look, an etched edge otherwise.
  if (separator) {
    FillRect(dc, &item, GetSysColorBrush(COLOR_MENU));
    if (flat) {
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      auto old = SelectObject(dc, pen);
      const int y = (item.top + item.bottom) / 2;
      MoveToEx(dc, item.left + GetSystemMetrics(SM_CXMENUCHECK) + 5, y, nullptr);
      LineTo(dc, item.right, y);
      SelectObject(dc, old);
      DeleteObject(pen);
    } else {
      RECT line{item.left, item.top + 1, item.right, item.top + 3};
      DrawEdge(dc, &line, BDR_SUNKENOUTER, BF_TOP | BF_BOTTOM);
    }
    return;
  }

  // back paints the image column and fill the text area. In the flat look a selected item uses one
  // colour for both, and a greyed one changes its text colour only. In the classic look the two
  // differ, so the column and the text area stand apart.
  COLORREF back = GetSysColor(COLOR_MENU), fore = GetSysColor(COLOR_MENUTEXT), fill = back;
  if (flat) {
    if (selected && greyed) fore = GetSysColor(COLOR_GRAYTEXT);
    else if (selected) fill = back = GetUIColour(18);
  } else if (selected) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    fill = GetUIColour(18);
  }

  RECT column{item.left, item.top, item.left + kImageColumn, item.bottom};
  // The raised frame belongs to the classic look, and only to a selected, enabled item that has an
  // image or is a radio item.
  const bool imageFrame = !flat && (record.image || (record.info.fType & MFT_RADIOCHECK)) && selected && !greyed;
  HBRUSH backBrush = CreateSolidBrush(back);
  if (imageFrame) {
    FillRect(dc, &column, backBrush);
    DrawEdge(dc, &column, BDR_RAISEDINNER, BF_RECT);
  } else {
    FillRect(dc, &column, backBrush);
  }
  DeleteObject(backBrush);
  RECT textArea{imageFrame ? item.left + kImageColumn + 1 : item.left, item.top, item.right, item.bottom};
  // With an image, the text area starts at pixel 19 and the column keeps its own fill. Without one
  // or a frame it covers the whole item, so the check mark may only be drawn after this fill.
  if (!imageFrame && record.image) textArea.left = item.left + kImageColumn + 1;
  HBRUSH fillBrush = CreateSolidBrush(fill);
  FillRect(dc, &textArea, fillBrush);
  DeleteObject(fillBrush);

  // An image takes the column for itself: a checked item that has one shows no check mark.
  if (record.image)
    DrawImage(dc, record, item.left + 1, item.top + 2, greyed);
  else if (checked)
    DrawCheckMark(dc, column);

  auto oldFont = SelectObject(dc, FontOf(record));
  SetBkMode(dc, TRANSPARENT);
  // The text runs from its left margin to the item's right edge: only the
  // shortcut keeps the right margin, so a text as wide as its measure (the
  // item is that plus 36) is not clipped at its last letter.
  RECT text{item.left + kTextLeft, item.top, item.right, item.bottom};
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  const UINT keyFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
  // The rectangle is taken by value because the key's copy is narrowed. In an item 200 wide the
  // caption runs from 21 to 200 and the key text ends at 184.
  auto drawTexts = [&](RECT at, COLORREF colour) {
    SetTextColor(dc, colour);
    DrawTextA(dc, record.text ? record.text : "", -1, &at, format);
    RECT key = at;
    key.right -= kShortcutRight;
    if (record.shortcut) DrawTextA(dc, record.shortcut, -1, &key, keyFormat);
  };
  // Embossed look for disabled items: the light copy, one pixel down and right, must come first so
  // that the grey text lies on top.
  if (greyed && !selected) {
    RECT below = text;
    OffsetRect(&below, 1, 1);
    drawTexts(below, GetSysColor(COLOR_3DHIGHLIGHT));
    drawTexts(text, GetSysColor(COLOR_GRAYTEXT));
  } else {
    drawTexts(text, fore);
  }
  SelectObject(dc, oldFont);

  // Drawn last, since the fills above would cover the outline.
  if (flat && selected && !greyed) {
    HBRUSH outline = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    FrameRect(dc, &item, outline);
    DeleteObject(outline);
  }
}

// Paints a kind 2 item, using record.entry directly as the brush colour. The system colour brushes
// belong to Windows and are not deleted, unlike the swatch brush.
void DrawColourItem(const DRAWITEMSTRUCT& d, const OwnerDrawnMenuRecord& record) {
  HDC dc = d.hDC;
  const RECT item = d.rcItem;
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  RECT swatchArea{item.left, item.top, item.left + kSwatchWidth, item.bottom};
  RECT textArea{item.left + kSwatchWidth, item.top, item.right, item.bottom};
  FillRect(dc, &swatchArea, GetSysColorBrush(COLOR_MENU));
  if (selected) {
    DrawEdge(dc, &swatchArea, BDR_RAISEDINNER, BF_RECT);
    FillRect(dc, &textArea, GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    FillRect(dc, &textArea, GetSysColorBrush(COLOR_MENU));
  }
  RECT swatch = swatchArea;
  // The inset leaves room for the raised edge around a selected swatch.
  InflateRect(&swatch, -2, -2);
  HBRUSH colour = CreateSolidBrush(record.entry);
  FillRect(dc, &swatch, colour);
  DeleteObject(colour);
  auto old = SelectObject(dc, FontOf(record));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  RECT text{item.left + 33, item.top, item.right, item.bottom};
  DrawTextA(dc, record.text ? record.text : "", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
}

}  // namespace

// A memory DC compatible with the screen, so text can be measured without a window. The caller
// deletes it.
HDC CreateMeasuringDC() { return CreateCompatibleDC(nullptr); }

// Each call creates a new font that the caller must delete or hand to a record. Measuring and
// drawing both use it, which keeps the widths matching.
HFONT CreateMenuFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectA(&metrics.lfMenuFont);
}

OwnerDrawnMenuRecord* NewOwnerDrawnRecord(const char* text, std::uint32_t image, std::uint32_t entry) {
  // Size, shortcut and info start as zero and are filled in by the caller. The record owns its
  // text copy and its own font handle, both given up in FreeOwnerDrawnItem.
  auto* record = static_cast<OwnerDrawnMenuRecord*>(std::calloc(1, sizeof(OwnerDrawnMenuRecord)));
  record->kind = 1;
  record->text = TextBeforeTab(text);
  record->image = image;
  record->entry = entry;
  record->font = CreateMenuFont();
  return record;
}

// Retitles a text item whose record the item data names (the Undo and Redo
// captions); the shortcut stays. Colour items have no text to change.
void SetOwnerDrawnItemText(std::uintptr_t itemData, const char* text) {
  // Only the caption changes. The stored width stays as it was until the menu is refreshed.
  OwnerDrawnMenuRecord* record = RecordOf(itemData);
  if (!record || record->kind != 1 || !text) return;
  std::free(record->text);
  record->text = TextBeforeTab(text);
}

void FreeOwnerDrawnItem(OwnerDrawnMenuRecord* record) {
  if (!record) return;
  if (record->font) DeleteObject(record->font);
  std::free(record->text);
  // The shortcut is heap memory of ours only in text items, so for other kinds it is left alone.
  if (record->kind == 1) std::free(record->shortcut);
  std::free(record);
}

// The frame's system menu, or that of any document window: a maximised
// child's stands in the bar, and it goes with its window, so it never gets
// records of ours (they would outlive it). Any child, not only the active
// one: the bar is rebuilt while activation passes from one child to another.
bool IsSystemMenuOfFrame(HMENU menu) {
  if (!menu) return false;
  // FALSE asks for the current system menu handle; TRUE would reset that menu to its default.
  if (FrameWindow && menu == GetSystemMenu(FrameWindow, FALSE)) return true;
  if (ActiveWindowData && ActiveWindowData->Window && menu == GetSystemMenu(static_cast<HWND>(ActiveWindowData->Window), FALSE))
    return true;
  if (!MDIClientWindow) return false;
  for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (menu == GetSystemMenu(child, FALSE)) return true;
  return false;
}

void MeasureMenuItems(HMENU popup, std::int32_t* width, std::int32_t* height) {
  // Reads the item's own text, so it must run before conversion. MeasureOwnerDrawnItems takes the
  // caption from the record and serves afterwards.
  MeasureWith(popup, width, height, [](const ItemText& item) -> const char* {
    return (item.info.fType & MFT_SEPARATOR) ? nullptr : item.text;
  });
}

void MeasureOwnerDrawnItems(HMENU popup, std::int32_t* width, std::int32_t* height) {
  MeasureWith(popup, width, height, [](const ItemText& item) -> const char* {
    OwnerDrawnMenuRecord* r = RecordOf(item.info.dwItemData);
    if (!(item.info.fType & MFT_OWNERDRAW) || !r || (item.info.fType & MFT_SEPARATOR)) return nullptr;
    return r->text;
  });
}

// Can be run again on the same menu: items that already have a record keep it. With topLevel set,
// only the submenus are converted and the menu's own items are left as they are.
void MakeMenuOwnerDrawn(HMENU menu, int topLevel, int withExtras) {
  if (!IsMenu(menu)) return;
  std::int32_t width = 0, height = 0;
  // Measured before the loop, while the items still have their own text.
  if (!topLevel) MeasureMenuItems(menu, &width, &height);
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    ItemText item;
    if (!ReadItem(menu, i, &item)) continue;
    std::uint32_t image = 0;
    if (item.info.hSubMenu) {
      if (IsSystemMenuOfFrame(item.info.hSubMenu)) continue;
      // Each submenu is converted on its own and gets its own common width.
      MakeMenuOwnerDrawn(item.info.hSubMenu, 0, withExtras);
    } else if (withExtras && HasIconGroup(item.info.wID)) {
      image = item.info.wID;
    }
    if (topLevel) continue;
    // Only an owner-drawn item's data counts as a record; other data is not followed.
    OwnerDrawnMenuRecord* existing = (item.info.fType & MFT_OWNERDRAW) ? RecordOf(item.info.dwItemData) : nullptr;
    const bool recent = !item.info.hSubMenu && item.info.wID >= kFirstRecentId && item.info.wID <= kLastRecentId;
    if (recent && withExtras && existing) {
      // A recently-used entry has no item text to measure with the others:
      // it keeps the width of its own text when that is wider, so that the
      // whole path shows.
      existing->width = std::max(existing->width, width);
      existing->height = height;
      std::free(existing->shortcut);
      // Cleared at once so that FreeOwnerDrawnItem does not free the same text again.
      existing->shortcut = nullptr;
      continue;
    }
    if (existing) continue;
    OwnerDrawnMenuRecord* record = NewOwnerDrawnRecord(item.text, image, 0);
    record->info = item.info;
    // The copied pointer leads into the local item buffer, which is gone after this pass.
    record->info.dwTypeData = nullptr;
    record->width = width;
    record->height = height;
    if (withExtras && !item.info.hSubMenu)
      if (const char* key = KeyTextFor(item.info.wID)) record->shortcut = DuplicateString(key);
    MENUITEMINFOA set{};
    set.cbSize = sizeof set;
    // Id, state and submenu are outside the mask and stay unchanged. OR-ing the type keeps
    // separator and radio flags, and from here on the item's data is what holds the record.
    set.fMask = MIIM_FTYPE | MIIM_DATA;
    set.fType = item.info.fType | MFT_OWNERDRAW;
    set.dwItemData = reinterpret_cast<ULONG_PTR>(record);
    SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &set);
  }
}

void FreeOwnerDrawnMenu(HMENU menu) {
  if (!IsMenu(menu)) return;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    ItemText item;
    if (!ReadItem(menu, i, &item)) continue;
    // Submenus come first, while they can still be reached through their item. The menu itself is
    // not destroyed.
    if (item.info.hSubMenu && !IsSystemMenuOfFrame(item.info.hSubMenu)) FreeOwnerDrawnMenu(item.info.hSubMenu);
    if (!(item.info.fType & MFT_OWNERDRAW) || !item.info.dwItemData) continue;
    FreeOwnerDrawnItem(RecordOf(item.info.dwItemData));
    // The item keeps no dangling record: a second free finds nothing.
    MENUITEMINFOA set{};
    set.cbSize = sizeof set;
    set.fMask = MIIM_DATA;
    set.dwItemData = 0;
    SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &set);
  }
}

void RefreshOwnerDrawnMenu(HMENU menu, int topLevel) {
  if (!IsMenu(menu)) return;
  std::int32_t width = 0, height = 0;
  if (!topLevel) MeasureOwnerDrawnItems(menu, &width, &height);
  // A bar has no common width of its own, so the work passes to its pop-ups, each measured
  // separately.
  if (topLevel) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
      if (HMENU sub = GetSubMenu(menu, i); sub && !IsSystemMenuOfFrame(sub)) RefreshOwnerDrawnMenu(sub, 0);
    return;
  }
  // Also descends into nested pop-ups.
  SetRecordSize(menu, width, height);
}

namespace {

void RetakeShortcuts(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    ItemText item;
    if (!ReadItem(menu, i, &item)) continue;
    if (item.info.hSubMenu) {
      if (!IsSystemMenuOfFrame(item.info.hSubMenu)) RetakeShortcuts(item.info.hSubMenu);
      continue;
    }
    OwnerDrawnMenuRecord* record = (item.info.fType & MFT_OWNERDRAW) ? RecordOf(item.info.dwItemData) : nullptr;
    const bool recent = item.info.wID >= kFirstRecentId && item.info.wID <= kLastRecentId;
    // Recently used entries are passed over because MakeMenuOwnerDrawn deliberately drops their
    // key text; colour items have none to renew.
    if (!record || record->kind != 1 || recent) continue;
    std::free(record->shortcut);
    const char* key = KeyTextFor(item.info.wID);
    record->shortcut = key ? DuplicateString(key) : nullptr;
  }
}

}  // namespace

void RefreshOwnerDrawnShortcuts(HMENU bar) {
  if (!IsMenu(bar)) return;
  // Both steps are needed: this one replaces the stored key texts, and the refresh then fits the
  // widths. Measuring asks the command table afresh, so both follow the window active at this
  // moment.
  RetakeShortcuts(bar);
  RefreshOwnerDrawnMenu(bar, 1);
}

void RefreshPopupShortcuts(HMENU popup) {
  // The system menu test matters here because the caller passes a pop-up directly, not one found
  // by walking the bar.
  if (!IsMenu(popup) || IsSystemMenuOfFrame(popup)) return;
  RetakeShortcuts(popup);
  RefreshOwnerDrawnMenu(popup, 0);
}

int MeasureOwnerDrawnMenuItem(HWND, MEASUREITEMSTRUCT* measure) {
  // 0 tells the caller that the item is not one of ours.
  if (!measure || measure->CtlType != ODT_MENU) return 0;
  const OwnerDrawnMenuRecord* record = RecordOf(measure->itemData);
  if (!record) return 0;
  // A colour item has no stored size: its text is measured with the record's font, and 32 pixels
  // are added for the swatch.
  if (record->kind == 2) {
    HDC dc = CreateMeasuringDC();
    auto old = SelectObject(dc, FontOf(*record));
    SIZE size{};
    const char* text = record->text ? record->text : "";
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    measure->itemWidth = static_cast<UINT>(size.cx + 32);
    measure->itemHeight = static_cast<UINT>(size.cy + 4);
    return 1;
  }
  if (record->info.fType & MFT_SEPARATOR) {
    // Zero width keeps a separator from affecting how wide the pop-up becomes.
    measure->itemWidth = 0;
    measure->itemHeight = 5;
    return 1;
  }
  // The 36 covers the image column and margins, so a stored width of 120 gives 156. A text height
  // of 16 is raised to 21 in the flat look or 19 in the classic one; the icon, 16 pixels from an
  // offset of 2, fits in either.
  measure->itemWidth = static_cast<UINT>(record->width + 36);
  const int least = FlatMenus() ? 21 : 19;
  measure->itemHeight = static_cast<UINT>(std::max(record->height, least));
  return 1;
}

int DrawOwnerDrawnMenuItem(HWND, const DRAWITEMSTRUCT* draw) {
  if (!draw || draw->CtlType != ODT_MENU) return 0;
  const OwnerDrawnMenuRecord* record = RecordOf(draw->itemData);
  if (!record) return 0;
  if (record->kind == 2) {
    DrawColourItem(*draw, *record);
    return 1;
  }
  DrawTextItem(*draw, *record);
  // The result is not purely a sign that something was painted: a flat separator gives 0 although
  // DrawTextItem has already drawn it.
  if ((record->info.fType & MFT_SEPARATOR) && FlatMenus()) return 0;
  return 1;
}
