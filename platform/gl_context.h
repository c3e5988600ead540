// OpenGL rendering contexts for windows, drawn off-screen. A context owns one
// colour and depth buffer at its window's client size; the gl* calls made
// while it is current draw into that buffer, and SwapBuffers copies the
// buffer, top row first, into the window's framebuffer through its device
// context, where it is presented like any other painting. No display server
// is involved: the same calls work on the headless and the SDL backend.
//
// The window side's vocabulary: pick and set a pixel format for the window's
// device context, create a context, make it current, swap, delete.
#pragma once
#include "platform/win_types.h"

PL3_DECLARE_HANDLE(HGLRC);

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

// The one format offered (1): 32-bit BGRA colour, 16 depth bits, drawn to a
// window through OpenGL. 0 when the request cannot be met (colour-index
// pixels, no OpenGL support asked, a null descriptor or context).
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd);
// Sets the format of the window behind `dc`; FALSE for a format other than
// the one offered or a context without a window.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd);
// A context for the window behind `dc` (its pixel format set), its buffer at
// the window's client size (at least 1 x 1); null on failure.
HGLRC wglCreateContext(HDC dc);
// Makes `rc` current (drawing into its buffer), or releases the current
// context when `rc` is null. The buffer follows the window's client size:
// when the window was resized since, it is made anew at the new size.
BOOL wglMakeCurrent(HDC dc, HGLRC rc);
// Deletes a context, releasing it first when current.
BOOL wglDeleteContext(HGLRC rc);
// The current context, or null.
HGLRC wglGetCurrentContext();
// Finishes the drawing of the context current for the window behind `dc` and
// copies its buffer into the window's framebuffer, top row first; FALSE when
// no context of that window is current.
BOOL SwapBuffers(HDC dc);
