// The visual-styles library and the small drawing routines built on it: the
// highlight behind toolbar buttons, translucent rectangles, list borders and
// check boxes. Every routine tests one flag, `ThemeActive` (draw/ui_colours.h),
// set once at start-up, and draws the classic way while it is clear.
#pragma once
#include <cstdint>

#include "app/ui_seams.h"
#include "platform/gdi.h"
#include "platform/system_info.h"

using HTHEME = void*;

// The functions looked up in the visual-styles library; null where the
// library or the name is missing.
struct ThemeFunctions {
  HMODULE library;
  HTHEME (*OpenThemeData)(HWND window, const wchar_t* classes);
  HRESULT (*CloseThemeData)(HTHEME theme);
  HRESULT (*DrawThemeEdge)(HTHEME theme, HDC dc, int part, int state, const RECT* rect, UINT edge, UINT flags,
                           RECT* content);
  HRESULT (*DrawThemeBackground)(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
  BOOL (*IsThemeActive)();
  BOOL (*IsAppThemed)();
  HRESULT (*GetThemeBackgroundContentRect)(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                           RECT* content);
  HRESULT (*GetThemeBackgroundRegion)(HTHEME theme, HDC dc, int part, int state, const RECT* rect, HRGN* region);
  HRESULT (*EnableThemeDialogTexture)(HWND window, DWORD flags);
};
extern ThemeFunctions Themes;

// Loads "uxtheme.dll" by name and looks up its functions; `ThemeActive`
// becomes 1 only when the library loaded and answers that themes are active
// now. The answer holds for the whole run. Called once at start-up.
void LoadThemeFunctions();
// Frees the library and forgets the functions (at exit).
void FreeThemeFunctions();

// Copies the rectangle of the context into a 32-bit top-down bitmap, makes
// each channel pixel * alpha / 255 + colour * (255 - alpha) / 255 (each term
// truncated) and copies the result back.
void BlendRect(HDC dc, COLORREF colour, const RECT* rect, int alpha);

// The background of a toolbar button by its custom-draw item state (CDIS_)
// and button style (BTNS_): hot or checked blends UI colour 16 (17 when both;
// 17 when pressed) at alpha 128 and frames it in the highlight colour; a
// drop-down button gets its separator line 14 pixels left of the right edge.
void DrawToolbarButtonBackground(HDC dc, const RECT* rect, UINT itemState, BYTE style);

// A list's border: the themed list box border, or a 1-pixel black frame.
void DrawThemedListBorder(HWND window, HDC dc, const RECT* rect);
// The inside of that border: the themed content rectangle, or the outer one
// shrunk by one pixel on each side.
void GetThemedInnerRect(HWND window, const RECT* outer, RECT* inner);
// A check box: themed, or the classic frame control, inactive and checked as asked.
void DrawButtonControl(HWND window, HDC dc, const RECT* rect, bool inactive, bool checked);
