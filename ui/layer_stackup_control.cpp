/*
 * Keeps its own copy of a stack-up as a list of entries and turns window messages into drawing,
 * hit testing and edits on it. The state is made on WM_CREATE, reached through GWLP_USERDATA and
 * freed on WM_DESTROY. A set message fills the entries and a get message packs them into a fresh
 * block. Painting, hit testing and the scroll range add up the same band heights, so they agree on
 * where an entry lies. An edit runs from the menu to a command that alters the entries, refreshes
 * scroll bar and picture, and tells the parent whether the result is valid.
 */
#include "ui/layer_stackup_control.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/ui_colours.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/scroll.h"
#include "platform/user_constants.h"
#include "ui/themed_drawing.h"

namespace {

// One line step equals a prepreg's band, or half the band of a core or foil.
constexpr int kStackupLineStep = 15;
// The pictures span x 110 to 200; copper names end 6 pixels before them and thicknesses start 6
// pixels after.
constexpr int kStackupPictureLeft = 110;
constexpr int kStackupPictureWidth = 90;
constexpr int kStackupCopperStrip = 5;
constexpr int kStackupScrollBarId = 1;
constexpr COLORREF kStackupCopperColour = RGB(200, 120, 40);
constexpr COLORREF kStackupCoreColour = RGB(120, 150, 70);
constexpr COLORREF kStackupPrepregColour = RGB(225, 215, 150);

struct StackupControlState {
  std::vector<EditedStackupEntry> entries;
  // Index of the lit entry, or -1 for none. It is reset when entries are deleted or replaced,
  // since the index could then be stale.
  int hover = -1;
  // Pixels of the drawing hidden above the client area, kept in range by UpdateStackupScrollBar.
  int scroll = 0;
  HWND scrollBar = nullptr;
  HFONT font = nullptr;
};

// Null before WM_CREATE has stored the state and again once WM_DESTROY has cleared it.
StackupControlState* StackupControlOf(HWND control) {
  return reinterpret_cast<StackupControlState*>(GetWindowLongPtr(control, GWLP_USERDATA));
}

// ---- The stack-up held -------------------------------------------------------------------

void TakeStackup(StackupControlState& st, const LayerStackup* stackup) {
  // Clearing comes first, so a null stack-up leaves the control empty.
  st.entries.clear();
  for (std::uint32_t i = 0; stackup && i < stackup->count; ++i) {
    const StackupEntry& e = stackup->entries[i];
    // The text is copied because e.name points into the sender's block, which may be freed after
    // the message. The pointer copied along inside the entry must not be read later.
    st.entries.push_back({e, e.name ? e.name : ""});
  }
}

// Packs the entries into a new block that the caller releases with std::free.
LayerStackup* HeldStackup(const StackupControlState& st) {
  std::vector<StackupEntry> entries;
  for (const EditedStackupEntry& e : st.entries) {
    entries.push_back(e.entry);
    // Replaces the stale pointer with the entry's own string, which stays put until
    // NewLayerStackup has copied the names.
    entries.back().name = e.name.c_str();
  }
  return NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data());
}

// ---- Layout ------------------------------------------------------------------------------

int HeldDrawingHeight(const StackupControlState& st) {
  // The margins count once, then each band: a foil, a prepreg and a core give 103 + 30 + 15 + 30 =
  // 178 pixels.
  int height = kStackupMargins;
  for (const EditedStackupEntry& e : st.entries) height += StackupBandHeight(e.entry.type);
  return height;
}

// The client area less the strip on the right that the scroll bar covers; in a window narrower
// than the bar the width is 0, not negative.
RECT StackupDrawingArea(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  client.right = std::max(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
  return client;
}

// Run this after any change to the entries, the size or the scroll position. It clamps the
// position before showing it, so callers may set st.scroll out of range first.
void UpdateStackupScrollBar(HWND control, StackupControlState& st) {
  const RECT area = StackupDrawingArea(control);
  const int page = area.bottom - area.top;
  const int height = HeldDrawingHeight(st);
  // A drawing of 178 pixels on a page of 100 scrolls from 0 to 78; one that fits stays at 0.
  st.scroll = std::clamp(st.scroll, 0, std::max(0, height - page));
  if (!st.scrollBar) return;
  RECT client{};
  GetClientRect(control, &client);
  MoveWindow(st.scrollBar, area.right, 0, client.right - area.right, client.bottom, TRUE);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range is inclusive, so with the page size set the thumb stops at height - page, the same
  // limit as the clamp above.
  info.nMax = height - 1;
  info.nPage = static_cast<UINT>(std::max(0, page));
  info.nPos = st.scroll;
  SetScrollInfo(st.scrollBar, SB_CTL, &info, TRUE);
}

// The entry whose band holds the client point, or -1.
int StackupEntryAt(const StackupControlState& st, int y) {
  // Client y becomes drawing y. Unscrolled, a foil followed by a prepreg takes 29 to 58 and 59 to
  // 73, so y 59 finds entry 1. Both margins give -1, and x plays no part.
  const int drawingY = y + st.scroll;
  int top = kStackupTopMargin;
  for (std::size_t i = 0; i < st.entries.size(); ++i) {
    const int bottom = top + StackupBandHeight(st.entries[i].entry.type);
    if (drawingY >= top && drawingY < bottom) return static_cast<int>(i);
    top = bottom;
  }
  return -1;
}

// ---- Drawing ---------------------------------------------------------------------------

// The name of the copper layer `copper` (0 at the top) of `total`: the
// active window's layer of that number (the last one is the Bottom Layer).
std::string StackupCopperName(std::uint32_t copper, std::uint32_t total) {
  // Of four coppers, 0 to 2 become layers 1 to 3 and the last becomes Layer_Bottom. A single
  // copper counts as the top, layer 1.
  const std::uint32_t layer = copper + 1 == total && total > 1 ? Layer_Bottom : copper + 1;
  // Without an active window, or when the layer has no name, the label falls back to the layer
  // number.
  if (ActiveWindowData && layer < kLayerCount && ActiveWindowData->layerTable.layers[layer].name[0])
    return ActiveWindowData->layerTable.layers[layer].name;
  return "Copper " + std::to_string(layer);
}

// These counts must match the names DrawStackupEntry takes for each type, or the last copper would
// not get the bottom layer's name.
std::uint32_t EntryCopperCount(std::uint32_t type) {
  switch (type) {
    case Stackup_CoreTopCopper:
    case Stackup_CoreBottomCopper:
    case Stackup_Foil: return 1;
    case Stackup_CoreBothCopper: return 2;
    default: return 0;
  }
}

void FillBand(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  const RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawBandLabel(HDC dc, int left, int right, int y, const std::string& text, UINT alignment) {
  // The text is centred on y in a box 16 pixels high.
  RECT r{left, y - 8, right, y + 8};
  if (r.right <= r.left) return;
  DrawText(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | alignment);
}

std::string DescribedLength(const char* kind, const pl3::LengthValue& length) {
  return std::string("(") + kind + " - " + pl3::FormatLengthWithUnits(SoundLength(length)) + ")";
}

// Draws one band from `top` down. `copper` is the running number of the next copper layer and
// moves on by one for each copper drawn, so entries must be drawn from the top down.
void DrawStackupEntry(HDC dc, const EditedStackupEntry& e, int top, int right, std::uint32_t* copper, std::uint32_t coppers) {
  const StackupEntry& entry = e.entry;
  const int bottom = top + StackupBandHeight(entry.type);
  const int pictureRight = kStackupPictureLeft + kStackupPictureWidth;
  switch (entry.type) {
    case Stackup_Prepreg:
      FillBand(dc, kStackupPictureLeft, top, pictureRight, bottom, kStackupPrepregColour);
      DrawBandLabel(dc, pictureRight + 6, right, (top + bottom) / 2, DescribedLength("Prepreg", entry.material), DT_LEFT);
      return;
    case Stackup_Foil: {
      // The strip is 8 pixels high in the middle of the 30-pixel band: with top at 29 it runs from
      // 40 to 48.
      const int middle = (top + bottom) / 2;
      FillBand(dc, kStackupPictureLeft, middle - 4, pictureRight, middle + 4, kStackupCopperColour);
      DrawBandLabel(dc, 4, kStackupPictureLeft - 6, middle, StackupCopperName((*copper)++, coppers), DT_RIGHT);
      DrawBandLabel(dc, pictureRight + 6, right, middle, DescribedLength("Foil", entry.material), DT_LEFT);
      return;
    }
    // The cores share the code below; an unknown type is drawn there as a core without copper.
    default:
      break;
  }
  const bool topCopper = entry.type == Stackup_CoreTopCopper || entry.type == Stackup_CoreBothCopper;
  const bool bottomCopper = entry.type == Stackup_CoreBottomCopper || entry.type == Stackup_CoreBothCopper;
  // Copper takes its strip out of the core's band. With copper on both sides and top at 29, the
  // core fills 34 to 54 between strips at 29 to 34 and 54 to 59.
  const int coreTop = top + (topCopper ? kStackupCopperStrip : 0);
  const int coreBottom = bottom - (bottomCopper ? kStackupCopperStrip : 0);
  if (topCopper) {
    FillBand(dc, kStackupPictureLeft, top, pictureRight, coreTop, kStackupCopperColour);
    DrawBandLabel(dc, 4, kStackupPictureLeft - 6, top + 2, StackupCopperName((*copper)++, coppers), DT_RIGHT);
  }
  FillBand(dc, kStackupPictureLeft, coreTop, pictureRight, coreBottom, kStackupCoreColour);
  DrawBandLabel(dc, pictureRight + 6, right, (top + bottom) / 2, DescribedLength("Core", entry.material), DT_LEFT);
  if (bottomCopper) {
    FillBand(dc, kStackupPictureLeft, coreBottom, pictureRight, bottom, kStackupCopperColour);
    DrawBandLabel(dc, 4, kStackupPictureLeft - 6, bottom - 2, StackupCopperName((*copper)++, coppers), DT_RIGHT);
  }
}

void DrawStackup(HDC dc, const StackupControlState& st, int width, int height) {
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HFONT old = SelectObject(dc, st.font);
  std::uint32_t coppers = 0;
  // The total is needed before the first entry is drawn, because the name of the last copper
  // depends on it.
  for (const EditedStackupEntry& e : st.entries) coppers += EntryCopperCount(e.entry.type);
  std::uint32_t copper = 0;
  int top = kStackupTopMargin - st.scroll;
  for (std::size_t i = 0; i < st.entries.size(); ++i) {
    const int band = StackupBandHeight(st.entries[i].entry.type);
    if (static_cast<int>(i) == st.hover) {
      // Filled before the entry is drawn, so that the picture and labels lie over the light.
      RECT lit{2, top - 1, width - 2, top + band + 1};
      HBRUSH fill = GetUIColourBrush(18);
      FillRect(dc, &lit, fill ? fill : GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    DrawStackupEntry(dc, st.entries[i], top, width - 4, &copper, coppers);
    top += band;
  }
  SelectObject(dc, old);
}

// Draws into a bitmap in memory and copies it over in one step, so the window does not flicker
// while the background and bands are filled.
void PaintStackup(HWND control, const StackupControlState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  const RECT area = StackupDrawingArea(control);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width > 0 && height > 0) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP image = CreateCompatibleBitmap(dc, width, height);
    HBITMAP oldImage = SelectObject(memory, image);
    DrawStackup(memory, st, width, height);
    const RECT frame{0, 0, width, height};
    DrawThemedListBorder(control, memory, &frame);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(memory, oldImage);
    DeleteObject(image);
    DeleteDC(memory);
  }
  EndPaint(control, &ps);
}

// ---- Changes -----------------------------------------------------------------------------

void StackupChanged(HWND control, StackupControlState& st) {
  UpdateStackupScrollBar(control, st);
  InvalidateRect(control, nullptr, FALSE);
  LayerStackup* now = HeldStackup(st);
  SendMessage(GetParent(control), kLayerStackupChanged, IsLayerStackupValid(now) ? 1 : 0, 0);
  std::free(now);
}

// The starting values for an inserted entry: a core with copper on both sides and no name.
EditedStackupEntry NewStackupEntry() {
  return {{Stackup_CoreBothCopper, kStackupCoreHeight, kStackupCopperHeight, kStackupCopperHeight, nullptr}, ""};
}

void PerformStackupCommand(HWND control, StackupControlState& st, UINT command, int index) {
  // The index must name an existing entry, since the iterator below is built from it.
  if (index < 0 || static_cast<std::size_t>(index) >= st.entries.size()) return;
  const auto at = st.entries.begin() + index;
  switch (command) {
    case kStackupSetProperties: {
      // The dialog works on a copy, so cancelling leaves the entry alone and the parent hears
      // nothing.
      EditedStackupEntry edited = *at;
      if (!ShowLayerPropertiesDialog(control, &edited)) return;
      *at = edited;
      break;
    }
    case kStackupDelete:
      // The last remaining entry cannot be deleted.
      if (st.entries.size() < 2) return;
      st.entries.erase(at);
      st.hover = -1;
      break;
    case kStackupInsertAbove:
    case kStackupInsertBelow: {
      EditedStackupEntry added = NewStackupEntry();
      if (!ShowLayerPropertiesDialog(control, &added)) return;
      // Insertion goes before the given position: for entry 1, above puts the new one at 1 and
      // below at 2. Below the last entry, at + 1 is the end, which insert accepts.
      st.entries.insert(command == kStackupInsertAbove ? at : at + 1, added);
      break;
    }
    default:
      // A dismissed menu gives command 0 and ends here, without a change message.
      return;
  }
  StackupChanged(control, st);
}

void ShowStackupMenu(HWND control, StackupControlState& st, POINT at) {
  const int index = StackupEntryAt(st, at.y);
  if (index < 0) return;
  // Keeps the entry the menu applies to lit while the menu is open.
  st.hover = index;
  InvalidateRect(control, nullptr, FALSE);
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kStackupSetProperties, "Set Properties...");
  AppendMenu(menu, MF_STRING, kStackupDelete, "Delete");
  AppendMenu(menu, MF_STRING, kStackupInsertAbove, "Insert Above...");
  AppendMenu(menu, MF_STRING, kStackupInsertBelow, "Insert Below...");
  POINT screen = at;
  ClientToScreen(control, &screen);
  // TPM_RETURNCMD hands back the chosen id, or 0, instead of posting WM_COMMAND, so the command
  // can be run here with its index.
  const UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0, control, nullptr));
  DestroyMenu(menu);
  // A click that dismissed the menu is not also a click on the control.
  MSG stale;
  while (PeekMessage(&stale, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
  }
  PerformStackupCommand(control, st, command, index);
}

// Works out the wanted position without limits; UpdateStackupScrollBar then clamps it and moves
// the thumb.
void OnStackupScroll(HWND control, StackupControlState& st, WORD code) {
  const RECT area = StackupDrawingArea(control);
  const int page = area.bottom - area.top;
  int to = st.scroll;
  switch (code) {
    case SB_LINEUP: to -= kStackupLineStep; break;
    case SB_LINEDOWN: to += kStackupLineStep; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The bar is asked for the thumb position because only the scroll code is passed in here.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(st.scrollBar, SB_CTL, &info);
      to = info.nTrackPos;
      break;
    }
    case SB_TOP: to = 0; break;
    // Deliberately past the end: the clamp brings the full height back to the last page.
    case SB_BOTTOM: to = HeldDrawingHeight(st); break;
    default: return;
  }
  st.scroll = to;
  UpdateStackupScrollBar(control, st);
  InvalidateRect(control, nullptr, FALSE);
}

StackupControlState* NewStackupControlState(HWND control) {
  auto* st = new StackupControlState();
  // A stock font, which needs no deleting.
  st->font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Created with no size; UpdateStackupScrollBar places it when the control is sized or filled. As
  // a child window it is destroyed with the control.
  st->scrollBar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, control,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStackupScrollBarId)), nullptr, nullptr);
  return st;
}

LRESULT CALLBACK LayerStackupProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SetWindowLongPtr(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(NewStackupControlState(control)));
    return 0;
  }
  StackupControlState* st = StackupControlOf(control);
  // Messages that arrive while there is no state, such as WM_NCCREATE and WM_NCDESTROY, get the
  // default handling.
  if (!st) return DefWindowProc(control, message, wParam, lParam);
  switch (message) {
    case kLayerStackupSet:
      TakeStackup(*st, reinterpret_cast<const LayerStackup*>(lParam));
      st->scroll = 0;
      st->hover = -1;
      UpdateStackupScrollBar(control, *st);
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case kLayerStackupGet:
      // The block passes to the sender, who must free it.
      return reinterpret_cast<LRESULT>(HeldStackup(*st));
    case WM_MOUSEMOVE: {
      const int index = StackupEntryAt(*st, GET_Y_LPARAM(lParam));
      if (index != st->hover) {
        st->hover = index;
        InvalidateRect(control, nullptr, FALSE);
        // The light goes out when the pointer leaves the control.
        TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, control, 0};
        // A tracking request is used up by one WM_MOUSELEAVE, so it is made again whenever the lit
        // entry changes.
        TrackMouseEvent(&leave);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      if (st->hover >= 0) {
        st->hover = -1;
        InvalidateRect(control, nullptr, FALSE);
      }
      return 0;
    case WM_RBUTTONUP:
      ShowStackupMenu(control, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_VSCROLL:
      OnStackupScroll(control, *st, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // Each wheel message moves one line step, whatever the size of its delta.
      OnStackupScroll(control, *st, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    case WM_SIZE:
      UpdateStackupScrollBar(control, *st);
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, since painting fills the whole drawing area itself.
      return 1;
    case WM_PAINT:
      PaintStackup(control, *st);
      return 0;
    case WM_DESTROY:
      // The pointer is cleared before the state is freed, so later messages find null.
      SetWindowLongPtr(control, GWLP_USERDATA, 0);
      delete st;
      return 0;
    default:
      return DefWindowProc(control, message, wParam, lParam);
  }
}

}  // namespace

// Drawing, hit testing and both height sums rely on this one function; an unknown type gets a
// core's height.
int StackupBandHeight(std::uint32_t type) { return type == Stackup_Prepreg ? 15 : 30; }

// Gives the same sum as the control makes for its own entries; a null stack-up yields the margins
// alone, 103.
int StackupDrawingHeight(const LayerStackup* stackup) {
  int height = kStackupMargins;
  for (std::uint32_t i = 0; stackup && i < stackup->count; ++i) height += StackupBandHeight(stackup->entries[i].type);
  return height;
}

// The message is handled before this returns and the control copies what it needs, so the caller
// keeps ownership of the stack-up.
void SetLayerStackupControl(HWND dialog, int controlId, const LayerStackup* stackup) {
  SendDlgItemMessage(dialog, controlId, kLayerStackupSet, 0, reinterpret_cast<LPARAM>(stackup));
}

ATOM RegisterLayerStackupClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &LayerStackupProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // No class brush, as the control paints its own background.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kLayerStackupClass;
  return RegisterClass(&wc);
}
