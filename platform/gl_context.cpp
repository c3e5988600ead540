// OpenGL contexts drawn off-screen (OSMesa), copied into window framebuffers.
#include "platform/gl_context.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

struct HGLRC__ {
  OSMesaContext mesa = nullptr;
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // BGRA words, bottom row first
};

namespace {

constexpr int kGlOnlyFormat = 1;
constexpr GLint kGlDepthBits = 16;

// The windows whose pixel format was set (one format, so a set of windows).
std::unordered_map<HWND, int>& GlPixelFormats() {
  static std::unordered_map<HWND, int> formats;
  return formats;
}

thread_local HGLRC gCurrent = nullptr;

void ForgetPixelFormats() { GlPixelFormats().clear(); }
const bool gPixelFormatReset = pl3::RegisterGlobalReset(&ForgetPixelFormats);

SIZE GlClientSize(HWND window) {
  RECT rc{0, 0, 0, 0};
  GetClientRect(window, &rc);
  return SIZE{std::max<LONG>(1, rc.right - rc.left), std::max<LONG>(1, rc.bottom - rc.top)};
}

// Binds the context's buffer, making it anew at the window's client size when
// that changed.
bool GlBind(HGLRC rc) {
  const SIZE size = GlClientSize(rc->window);
  if (size.cx != rc->width || size.cy != rc->height || rc->pixels.empty()) {
    rc->width = size.cx;
    rc->height = size.cy;
    rc->pixels.assign(static_cast<std::size_t>(rc->width) * static_cast<std::size_t>(rc->height), 0);
  }
  return OSMesaMakeCurrent(rc->mesa, rc->pixels.data(), GL_UNSIGNED_BYTE, rc->width, rc->height) == GL_TRUE;
}

void GlRelease() {
  OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  gCurrent = nullptr;
}

}  // namespace

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (!dc || !pfd || !WindowFromDC(dc)) return 0;
  if (pfd->iPixelType != PFD_TYPE_RGBA) return 0;
  if (!(pfd->dwFlags & PFD_SUPPORT_OPENGL)) return 0;
  return kGlOnlyFormat;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  HWND window = dc ? WindowFromDC(dc) : nullptr;
  if (!window || format != kGlOnlyFormat) return FALSE;
  GlPixelFormats()[window] = format;
  return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
  HWND window = dc ? WindowFromDC(dc) : nullptr;
  if (!window || !GlPixelFormats().contains(window)) return nullptr;
  OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_BGRA, kGlDepthBits, 0, 0, nullptr);
  if (!mesa) return nullptr;
  auto rc = std::make_unique<HGLRC__>();
  rc->mesa = mesa;
  rc->window = window;
  return rc.release();
}

BOOL wglMakeCurrent(HDC, HGLRC rc) {
  if (!rc) {
    GlRelease();
    return TRUE;
  }
  if (!IsWindow(rc->window) || !GlBind(rc)) return FALSE;
  gCurrent = rc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC rc) {
  if (!rc) return FALSE;
  if (gCurrent == rc) GlRelease();
  OSMesaDestroyContext(rc->mesa);
  delete rc;
  return TRUE;
}

HGLRC wglGetCurrentContext() { return gCurrent; }

BOOL SwapBuffers(HDC dc) {
  HGLRC rc = gCurrent;
  if (!dc || !rc || WindowFromDC(dc) != rc->window) return FALSE;
  glFinish();
  // The buffer is bottom row first, as a bottom-up 32-bit DIB is.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = rc->width;
  info.bmiHeader.biHeight = rc->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(rc->width), static_cast<DWORD>(rc->height), 0, 0, 0,
                    static_cast<UINT>(rc->height), rc->pixels.data(), &info, DIB_RGB_COLORS);
  // A window resized since the context was bound draws its next frame at
  // the new size.
  const SIZE size = GlClientSize(rc->window);
  if (size.cx != rc->width || size.cy != rc->height) GlBind(rc);
  return TRUE;
}
