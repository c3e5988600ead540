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

constexpr int kLineStep = 15;
constexpr int kPictureLeft = 110;
constexpr int kPictureWidth = 90;
constexpr int kCopperStrip = 5;
constexpr int kScrollBarId = 1;
constexpr COLORREF kCopperColour = RGB(200, 120, 40);
constexpr COLORREF kCoreColour = RGB(120, 150, 70);
constexpr COLORREF kPrepregColour = RGB(225, 215, 150);

struct StackupControlState {
  std::vector<EditedStackupEntry> entries;
  int hover = -1;
  int scroll = 0;
  HWND scrollBar = nullptr;
  HFONT font = nullptr;
};

StackupControlState* StateOf(HWND control) {
  return reinterpret_cast<StackupControlState*>(GetWindowLongPtr(control, GWLP_USERDATA));
}

// ---- The stack-up held -------------------------------------------------------------------

void Take(StackupControlState& st, const LayerStackup* stackup) {
  st.entries.clear();
  for (std::uint32_t i = 0; stackup && i < stackup->count; ++i) {
    const StackupEntry& e = stackup->entries[i];
    st.entries.push_back({e, e.name ? e.name : ""});
  }
}

LayerStackup* MakeBlock(const StackupControlState& st) {
  std::vector<StackupEntry> entries;
  for (const EditedStackupEntry& e : st.entries) {
    entries.push_back(e.entry);
    entries.back().name = e.name.c_str();
  }
  return NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data());
}

// ---- Layout ------------------------------------------------------------------------------

int DrawingHeight(const StackupControlState& st) {
  int height = kStackupMargins;
  for (const EditedStackupEntry& e : st.entries) height += StackupBandHeight(e.entry.type);
  return height;
}

RECT DrawingArea(HWND control) {
  RECT client{};
  GetClientRect(control, &client);
  client.right = std::max(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
  return client;
}

void UpdateScrollBar(HWND control, StackupControlState& st) {
  const RECT area = DrawingArea(control);
  const int page = area.bottom - area.top;
  const int height = DrawingHeight(st);
  st.scroll = std::clamp(st.scroll, 0, std::max(0, height - page));
  if (!st.scrollBar) return;
  RECT client{};
  GetClientRect(control, &client);
  MoveWindow(st.scrollBar, area.right, 0, client.right - area.right, client.bottom, TRUE);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = height - 1;
  info.nPage = static_cast<UINT>(std::max(0, page));
  info.nPos = st.scroll;
  SetScrollInfo(st.scrollBar, SB_CTL, &info, TRUE);
}

// The entry whose band holds the client point, or -1.
int HitTest(const StackupControlState& st, int y) {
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
std::string CopperName(std::uint32_t copper, std::uint32_t total) {
  const std::uint32_t layer = copper + 1 == total && total > 1 ? Layer_Bottom : copper + 1;
  if (ActiveWindowData && layer < kLayerCount && ActiveWindowData->layerTable.layers[layer].name[0])
    return ActiveWindowData->layerTable.layers[layer].name;
  return "Copper " + std::to_string(layer);
}

std::uint32_t CopperCount(std::uint32_t type) {
  switch (type) {
    case Stackup_CoreTopCopper:
    case Stackup_CoreBottomCopper:
    case Stackup_Foil: return 1;
    case Stackup_CoreBothCopper: return 2;
    default: return 0;
  }
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  const RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Label(HDC dc, int left, int right, int y, const std::string& text, UINT alignment) {
  RECT r{left, y - 8, right, y + 8};
  if (r.right <= r.left) return;
  DrawText(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | alignment);
}

std::string Described(const char* kind, const pl3::LengthValue& length) {
  return std::string("(") + kind + " - " + pl3::FormatLengthWithUnits(SoundLength(length)) + ")";
}

void DrawEntry(HDC dc, const EditedStackupEntry& e, int top, int right, std::uint32_t* copper, std::uint32_t coppers) {
  const StackupEntry& entry = e.entry;
  const int bottom = top + StackupBandHeight(entry.type);
  const int pictureRight = kPictureLeft + kPictureWidth;
  switch (entry.type) {
    case Stackup_Prepreg:
      Fill(dc, kPictureLeft, top, pictureRight, bottom, kPrepregColour);
      Label(dc, pictureRight + 6, right, (top + bottom) / 2, Described("Prepreg", entry.material), DT_LEFT);
      return;
    case Stackup_Foil: {
      const int middle = (top + bottom) / 2;
      Fill(dc, kPictureLeft, middle - 4, pictureRight, middle + 4, kCopperColour);
      Label(dc, 4, kPictureLeft - 6, middle, CopperName((*copper)++, coppers), DT_RIGHT);
      Label(dc, pictureRight + 6, right, middle, Described("Foil", entry.material), DT_LEFT);
      return;
    }
    default:
      break;
  }
  const bool topCopper = entry.type == Stackup_CoreTopCopper || entry.type == Stackup_CoreBothCopper;
  const bool bottomCopper = entry.type == Stackup_CoreBottomCopper || entry.type == Stackup_CoreBothCopper;
  const int coreTop = top + (topCopper ? kCopperStrip : 0);
  const int coreBottom = bottom - (bottomCopper ? kCopperStrip : 0);
  if (topCopper) {
    Fill(dc, kPictureLeft, top, pictureRight, coreTop, kCopperColour);
    Label(dc, 4, kPictureLeft - 6, top + 2, CopperName((*copper)++, coppers), DT_RIGHT);
  }
  Fill(dc, kPictureLeft, coreTop, pictureRight, coreBottom, kCoreColour);
  Label(dc, pictureRight + 6, right, (top + bottom) / 2, Described("Core", entry.material), DT_LEFT);
  if (bottomCopper) {
    Fill(dc, kPictureLeft, coreBottom, pictureRight, bottom, kCopperColour);
    Label(dc, 4, kPictureLeft - 6, bottom - 2, CopperName((*copper)++, coppers), DT_RIGHT);
  }
}

void DrawStackup(HDC dc, const StackupControlState& st, int width, int height) {
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HFONT old = SelectObject(dc, st.font);
  std::uint32_t coppers = 0;
  for (const EditedStackupEntry& e : st.entries) coppers += CopperCount(e.entry.type);
  std::uint32_t copper = 0;
  int top = kStackupTopMargin - st.scroll;
  for (std::size_t i = 0; i < st.entries.size(); ++i) {
    const int band = StackupBandHeight(st.entries[i].entry.type);
    if (static_cast<int>(i) == st.hover) {
      RECT lit{2, top - 1, width - 2, top + band + 1};
      HBRUSH fill = GetUIColourBrush(18);
      FillRect(dc, &lit, fill ? fill : GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    DrawEntry(dc, st.entries[i], top, width - 4, &copper, coppers);
    top += band;
  }
  SelectObject(dc, old);
}

void Paint(HWND control, const StackupControlState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  const RECT area = DrawingArea(control);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width > 0 && height > 0) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP image = CreateCompatibleBitmap(dc, width, height);
    HBITMAP oldImage = SelectObject(memory, image);
    DrawStackup(memory, st, width, height);
    const RECT frame{0, 0, width, height};
    DrawThemedListBorder(control, memory, &frame);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldImage);
    DeleteObject(image);
    DeleteDC(memory);
  }
  EndPaint(control, &ps);
}

// ---- Changes -----------------------------------------------------------------------------

void Changed(HWND control, StackupControlState& st) {
  UpdateScrollBar(control, st);
  InvalidateRect(control, nullptr, FALSE);
  LayerStackup* now = MakeBlock(st);
  SendMessage(GetParent(control), kLayerStackupChanged, IsLayerStackupValid(now) ? 1 : 0, 0);
  std::free(now);
}

EditedStackupEntry NewEntry() {
  return {{Stackup_CoreBothCopper, kStackupCoreHeight, kStackupCopperHeight, kStackupCopperHeight, nullptr}, ""};
}

void Perform(HWND control, StackupControlState& st, UINT command, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= st.entries.size()) return;
  const auto at = st.entries.begin() + index;
  switch (command) {
    case kStackupSetProperties: {
      EditedStackupEntry edited = *at;
      if (!ShowLayerPropertiesDialog(control, &edited)) return;
      *at = edited;
      break;
    }
    case kStackupDelete:
      if (st.entries.size() < 2) return;
      st.entries.erase(at);
      st.hover = -1;
      break;
    case kStackupInsertAbove:
    case kStackupInsertBelow: {
      EditedStackupEntry added = NewEntry();
      if (!ShowLayerPropertiesDialog(control, &added)) return;
      st.entries.insert(command == kStackupInsertAbove ? at : at + 1, added);
      break;
    }
    default:
      return;
  }
  Changed(control, st);
}

void ShowEntryMenu(HWND control, StackupControlState& st, POINT at) {
  const int index = HitTest(st, at.y);
  if (index < 0) return;
  st.hover = index;
  InvalidateRect(control, nullptr, FALSE);
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kStackupSetProperties, "Set Properties...");
  AppendMenu(menu, MF_STRING, kStackupDelete, "Delete");
  AppendMenu(menu, MF_STRING, kStackupInsertAbove, "Insert Above...");
  AppendMenu(menu, MF_STRING, kStackupInsertBelow, "Insert Below...");
  POINT screen = at;
  ClientToScreen(control, &screen);
  const UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, screen.x, screen.y, 0, control, nullptr));
  DestroyMenu(menu);
  // A click that dismissed the menu is not also a click on the control.
  MSG stale;
  while (PeekMessage(&stale, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
  }
  Perform(control, st, command, index);
}

void OnScroll(HWND control, StackupControlState& st, WORD code) {
  const RECT area = DrawingArea(control);
  const int page = area.bottom - area.top;
  int to = st.scroll;
  switch (code) {
    case SB_LINEUP: to -= kLineStep; break;
    case SB_LINEDOWN: to += kLineStep; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(st.scrollBar, SB_CTL, &info);
      to = info.nTrackPos;
      break;
    }
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = DrawingHeight(st); break;
    default: return;
  }
  st.scroll = to;
  UpdateScrollBar(control, st);
  InvalidateRect(control, nullptr, FALSE);
}

StackupControlState* CreateState(HWND control) {
  auto* st = new StackupControlState();
  st->font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  st->scrollBar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, control,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScrollBarId)), nullptr, nullptr);
  return st;
}

LRESULT CALLBACK LayerStackupProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SetWindowLongPtr(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(CreateState(control)));
    return 0;
  }
  StackupControlState* st = StateOf(control);
  if (!st) return DefWindowProc(control, message, wParam, lParam);
  switch (message) {
    case kLayerStackupSet:
      Take(*st, reinterpret_cast<const LayerStackup*>(lParam));
      st->scroll = 0;
      st->hover = -1;
      UpdateScrollBar(control, *st);
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case kLayerStackupGet:
      return reinterpret_cast<LRESULT>(MakeBlock(*st));
    case WM_MOUSEMOVE: {
      const int index = HitTest(*st, GET_Y_LPARAM(lParam));
      if (index != st->hover) {
        st->hover = index;
        InvalidateRect(control, nullptr, FALSE);
      }
      return 0;
    }
    case WM_RBUTTONUP:
      ShowEntryMenu(control, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_VSCROLL:
      OnScroll(control, *st, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnScroll(control, *st, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    case WM_SIZE:
      UpdateScrollBar(control, *st);
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(control, *st);
      return 0;
    case WM_DESTROY:
      SetWindowLongPtr(control, GWLP_USERDATA, 0);
      delete st;
      return 0;
    default:
      return DefWindowProc(control, message, wParam, lParam);
  }
}

}  // namespace

int StackupBandHeight(std::uint32_t type) { return type == Stackup_Prepreg ? 15 : 30; }

int StackupDrawingHeight(const LayerStackup* stackup) {
  int height = kStackupMargins;
  for (std::uint32_t i = 0; stackup && i < stackup->count; ++i) height += StackupBandHeight(stackup->entries[i].type);
  return height;
}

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
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kLayerStackupClass;
  return RegisterClass(&wc);
}
