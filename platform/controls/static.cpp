// The STATIC control: text, frames and rectangles, icons and bitmaps,
// owner-drawn statics, and STN_CLICKED with SS_NOTIFY.
#include "platform/controls/control_common.h"
#include "platform/resource_images.h"

namespace pl3::controls {

namespace {

// Paints a static according to the type bits of its style, and keeps the font and image handles in
// a StaticState attached to the window record. The state is attached at WM_NCCREATE, before
// WM_CREATE tries to load an image named by the window text. Messages that change text, image or
// enabled state invalidate the window, and Paint then works from the current style and state. The
// ownership flag decides whether replacing the image or destroying the control also deletes it.
struct StaticState : user::WindowState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  bool ownsImage = false;  // a bitmap loaded at creation, deleted with the control
};

// Gives null both when the window has no record and when the record holds another kind of state,
// so callers test the result.
StaticState* StateOf(HWND hwnd) {
  user::WindowRecord* w = user::Find(hwnd);
  return w ? dynamic_cast<StaticState*>(w->state.get()) : nullptr;
}

// The image centred in the control (the control keeps its own size).
void DrawImage(HDC dc, const RECT& rc, DWORD type, HANDLE image) {
  if (type == SS_ICON) {
    pl3::IconPixels pixels{};
    if (!pl3::GetIconPixels(static_cast<HICON>(image), &pixels)) return;
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size, which is the
    // size the centring assumes. A 32 pixel icon in a 50 pixel wide control starts at (50 - 32) /
    // 2 = 9.
    DrawIconEx(dc, rc.left + (rc.right - rc.left - pixels.width) / 2, rc.top + (rc.bottom - rc.top - pixels.height) / 2,
               static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  if (!GetObject(static_cast<HBITMAP>(image), sizeof bm, &bm)) return;
  HDC source = CreateCompatibleDC(dc);
  HBITMAP old = SelectObject(source, static_cast<HBITMAP>(image));
  // An image larger than the control gets a negative offset and loses both edges equally: 120
  // pixels in 100 start at -10.
  BitBlt(dc, rc.left + (rc.right - rc.left - bm.bmWidth) / 2, rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2, bm.bmWidth,
         bm.bmHeight, source, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before the DC goes, because a bitmap still selected into
  // a DC cannot be deleted or selected into another.
  SelectObject(source, old);
  DeleteDC(source);
}

// An icon or bitmap static whose text names an image takes it from the
// module that made the control, as a dialog's image statics do.
void LoadNamedImage(HWND hwnd, const CREATESTRUCTA* cs) {
  StaticState* st = StateOf(hwnd);
  const DWORD type = static_cast<DWORD>(cs->style) & SS_TYPEMASK;
  // For other types the window text is a caption, not an image name, so nothing is loaded.
  if (!st || (type != SS_ICON && type != SS_BITMAP) || !cs->lpszName || !*cs->lpszName) return;
  const bool icon = type == SS_ICON;
  st->image = LoadImageA(cs->hInstance, cs->lpszName, icon ? IMAGE_ICON : IMAGE_BITMAP, 0, 0, icon ? LR_SHARED : 0);
  // An LR_SHARED icon belongs to the system and must not be destroyed here. A bitmap is loaded as
  // a private copy, so the control has to delete it.
  st->ownsImage = st->image && !icon;
}

// Deletes the image only if the control loaded it; a handle set by a caller is merely forgotten.
// Both fields are reset, so a second call does nothing.
void FreeOwnImage(HWND hwnd) {
  StaticState* st = StateOf(hwnd);
  if (st && st->ownsImage) DeleteObject(static_cast<HBITMAP>(st->image));
  if (st) {
    st->image = nullptr;
    st->ownsImage = false;
  }
}

void Paint(HWND hwnd, HDC dc) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD type = style & SS_TYPEMASK;
  // The parent does the whole drawing, so this branch leaves before any brush or text colour is
  // prepared.
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, ODA_DRAWENTIRE,
                       IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED, hwnd, dc, rc, 0};
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  HBRUSH brush = PrepareDC(hwnd, dc, WM_CTLCOLORSTATIC);
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ: {
      // Two one-pixel lines, shadow above highlight, make the groove. The vertical case does the
      // same from left to right.
      RECT line{rc.left, rc.top, rc.right, rc.top + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      OffsetRect(&line, 0, 1);
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DHIGHLIGHT));
      return;
    }
    case SS_ETCHEDVERT: {
      RECT line{rc.left, rc.top, rc.left + 1, rc.bottom};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      OffsetRect(&line, 1, 0);
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DHIGHLIGHT));
      return;
    }
    case SS_ETCHEDFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_ICON:
    case SS_BITMAP:
      FillRect(dc, &rc, brush);
      if (StaticState* st = StateOf(hwnd); st && st->image) DrawImage(dc, rc, type, st->image);
      return;
    default: break;
  }
  FillRect(dc, &rc, brush);
  // Text longer than 1023 characters is drawn cut off at that length.
  char text[1024];
  GetWindowTextA(hwnd, text, sizeof text);
  // Without SS_NOPREFIX the flag is multiplied by zero, and DrawTextA then turns an ampersand into
  // an underline for the next character.
  UINT format = DT_NOPREFIX * ((style & SS_NOPREFIX) ? 1 : 0);
  if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format |= DT_SINGLELINE;
  else format |= DT_WORDBREAK;
  // DT_VCENTER works only together with DT_SINGLELINE, so word breaking is taken out again. A
  // centred static with SS_CENTERIMAGE ends up centred both ways on one line.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  SetBkMode(dc, TRANSPARENT);
  // Comes after PrepareDC so that the grey replaces whatever text colour the DC has by then.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(dc, text, -1, &rc, format);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      if (user::WindowRecord* w = user::Find(hwnd)) w->state = std::make_unique<StaticState>();
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CREATE: LoadNamedImage(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam)); return 0;
    case WM_DESTROY: FreeOwnImage(hwnd); return 0;
    case WM_PAINT: return PaintControl(hwnd, &Paint);
    // The text and image branches of Paint fill the background themselves, so a separate erase
    // would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
      // DefWindowProcA has to store the new text first, as Paint reads it back with
      // GetWindowTextA.
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      if (StaticState* st = StateOf(hwnd)) st->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: {
      StaticState* st = StateOf(hwnd);
      return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    }
    case WM_NCHITTEST:
      // HTTRANSPARENT hands the mouse to the window underneath, so clicks reach STN_CLICKED only
      // in statics with SS_NOTIFY.
      if (!(GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: Notify(hwnd, STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: Notify(hwnd, STN_DBLCLK); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
      StaticState* st = StateOf(hwnd);
      if (!st) return 0;
      // A handle set from outside stays its owner's.
      HANDLE old = st->ownsImage ? nullptr : st->image;
      // Has to follow the reading of the old handle, because it clears the image. A bitmap owned
      // by the control is deleted here, which is why the caller gets null for it instead of a dead
      // handle.
      FreeOwnImage(hwnd);
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The ownership flag is
      // false by now, so the new handle stays the caller's.
      st->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: {
      StaticState* st = StateOf(hwnd);
      return st ? reinterpret_cast<LRESULT>(st->image) : 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() {
  user::AddSystemClass(WC_STATIC, CS_DBLCLKS | CS_PARENTDC, &StaticProc, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace pl3::controls
