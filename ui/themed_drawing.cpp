/*
 * Binds the visual-styles functions at run time and draws list borders, check boxes and toolbar
 * button backgrounds with them or with plain GDI. LoadThemeFunctions fills the shared table
 * `Themes` and sets `ThemeActive`; the routines that use a theme open it, use one part and close
 * it within a single call, and take their classic branch when OpenTheme returns null. The toolbar
 * background does not use the table: it goes through BlendRect, which works on a copy of the
 * pixels.
 */
#include "ui/themed_drawing.h"

#include <algorithm>
#include <cstring>

#include "draw/image_cache.h"
#include "draw/ui_colours.h"
#include "platform/commctrl.h"
#include "platform/dynlib.h"
#include "platform/frame_drawing.h"
#include "platform/reset_hooks.h"

ThemeFunctions Themes{};

namespace {

// The list box border without scroll bars, and the check box, of the themes.
constexpr int kListBorderPart = 3;
constexpr int kCheckBoxPart = 3;

// The slot's own type supplies the signature for the cast, so a wrong declaration in
// ThemeFunctions is not caught here. A name the library lacks leaves the slot null, which is why
// callers test a slot before calling it.
template <typename F>
void Bind(F*& slot, const char* name) {
  slot = reinterpret_cast<F*>(GetProcAddress(Themes.library, name));
}

// Opens the theme of a class name for the window; null without themes.
HTHEME OpenTheme(HWND window, const wchar_t* classes) {
  if (!ThemeActive || !Themes.OpenThemeData) return nullptr;
  // This can also be null with themes active, when the theme has no data for the class; the caller
  // then draws the classic way.
  return Themes.OpenThemeData(window, classes);
}

void CloseTheme(HTHEME theme) {
  if (theme && Themes.CloseThemeData) Themes.CloseThemeData(theme);
}

// One channel of the blend: the pixel weighs alpha, the colour the rest.
std::uint32_t BlendChannel(std::uint32_t pixel, std::uint32_t colour, std::uint32_t alpha) {
  // With pixel 100, colour 200 and alpha 128 the terms are 50 and 99, giving 149. The weights add
  // up to 255, so the sum stays within 255 and cannot carry into the neighbouring channel.
  return pixel * alpha / 255 + colour * (255 - alpha) / 255;
}

// Tests start without a library or bound functions.
void ForgetThemes() { Themes = ThemeFunctions{}; }
const bool kResetRegistered = pl3::RegisterGlobalReset(&ForgetThemes);

}  // namespace

void LoadThemeFunctions() {
  // A second call first drops the earlier library reference and its pointers.
  FreeThemeFunctions();
  Themes.library = LoadLibrary("uxtheme.dll");
  if (Themes.library) {
    Bind(Themes.OpenThemeData, "OpenThemeData");
    Bind(Themes.CloseThemeData, "CloseThemeData");
    Bind(Themes.DrawThemeEdge, "DrawThemeEdge");
    Bind(Themes.DrawThemeBackground, "DrawThemeBackground");
    Bind(Themes.IsThemeActive, "IsThemeActive");
    Bind(Themes.IsAppThemed, "IsAppThemed");
    Bind(Themes.GetThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
    Bind(Themes.GetThemeBackgroundRegion, "GetThemeBackgroundRegion");
    Bind(Themes.EnableThemeDialogTexture, "EnableThemeDialogTexture");
  }
  // The tests run left to right, so IsThemeActive is not called through a null pointer when the
  // library or the name is missing.
  ThemeActive = Themes.library && Themes.IsThemeActive && Themes.IsThemeActive() ? 1 : 0;
}

void FreeThemeFunctions() {
  if (Themes.library) FreeLibrary(Themes.library);
  // The pointers lead into the library just released, so they are cleared along with the handle.
  Themes = ThemeFunctions{};
  ThemeActive = 0;
}

// Alpha is the weight of what is already there: 255 leaves the pixels as they are, 0 paints the
// plain colour. Values outside that range are clamped.
void BlendRect(HDC dc, COLORREF colour, const RECT* rect, int alpha) {
  if (!dc || !rect) return;
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  // The negated height below relies on this test; an inverted rectangle would turn the bitmap
  // upside down.
  if (width <= 0 || height <= 0) return;
  const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    return;
  }
  // The bitmap must be selected before the copy can land in it, and the old one put back before it
  // is deleted.
  HBITMAP old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, dc, rect->left, rect->top, SRCCOPY);
  // DIB pixels are blue, green, red, unused.
  const std::uint32_t blue = GetBValue(colour), green = GetGValue(colour), red = GetRValue(colour);
  // Rows of 32-bit pixels have no padding, so the whole bitmap is one run of width * height
  // values.
  auto* p = static_cast<std::uint32_t*>(bits);
  for (long i = 0, n = static_cast<long>(width) * height; i < n; ++i) {
    const std::uint32_t v = p[i];
    p[i] = BlendChannel(v & 0xFF, blue, a) | BlendChannel((v >> 8) & 0xFF, green, a) << 8 |
           BlendChannel((v >> 16) & 0xFF, red, a) << 16;
  }
  BitBlt(dc, rect->left, rect->top, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void DrawToolbarButtonBackground(HDC dc, const RECT* rect, UINT itemState, BYTE style) {
  if (!dc || !rect) return;
  const bool hot = itemState & CDIS_HOT;
  const bool checked = itemState & CDIS_CHECKED;
  const bool pressed = itemState & CDIS_SELECTED;
  // An idle button draws nothing, and the bar's own background stays visible.
  if (!hot && !checked && !pressed) return;
  const int slot = pressed || (hot && checked) ? 17 : 16;
  BlendRect(dc, GetUIColour(slot), rect, 128);
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  FrameRect(dc, rect, frame);
  if (style & BTNS_DROPDOWN) {
    // The right edge of a RECT is exclusive, so this fills a column one pixel wide.
    RECT line{rect->right - 14, rect->top, rect->right - 13, rect->bottom};
    FillRect(dc, &line, frame);
  }
  DeleteObject(frame);
}

void DrawThemedListBorder(HWND window, HDC dc, const RECT* rect) {
  if (!dc || !rect) return;
  if (HTHEME theme = OpenTheme(window, L"LISTBOX")) {
    if (Themes.DrawThemeBackground) Themes.DrawThemeBackground(theme, dc, kListBorderPart, 0, rect, nullptr);
    CloseTheme(theme);
    return;
  }
  FrameRect(dc, rect, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void GetThemedInnerRect(HWND window, const RECT* outer, RECT* inner) {
  if (!outer || !inner) return;
  if (HTHEME theme = OpenTheme(window, L"LISTBOX")) {
    // Starting from the outer rectangle gives a defined result when the function was not found.
    // The local copy also lets `inner` and `outer` be the same rectangle.
    RECT content = *outer;
    if (Themes.GetThemeBackgroundContentRect)
      Themes.GetThemeBackgroundContentRect(theme, nullptr, kListBorderPart, 0, outer, &content);
    CloseTheme(theme);
    *inner = content;
    return;
  }
  *inner = RECT{outer->left + 1, outer->top + 1, outer->right - 1, outer->bottom - 1};
}

void DrawButtonControl(HWND window, HDC dc, const RECT* rect, bool inactive, bool checked) {
  if (!dc || !rect) return;
  if (HTHEME theme = OpenTheme(window, L"BUTTON")) {
    // Unchecked 1 normal, 4 disabled; checked 5 and 8.
    const int state = (checked ? 5 : 1) + (inactive ? 3 : 0);
    if (Themes.DrawThemeBackground) Themes.DrawThemeBackground(theme, dc, kCheckBoxPart, state, rect, nullptr);
    CloseTheme(theme);
    return;
  }
  // DrawFrameControl takes a rectangle it may write to, so it gets a copy.
  RECT box = *rect;
  DrawFrameControl(dc, &box, DFC_BUTTON,
                   DFCS_BUTTONCHECK | (inactive ? DFCS_INACTIVE : 0) | (checked ? DFCS_CHECKED : 0));
}
