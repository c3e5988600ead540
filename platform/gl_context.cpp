// OpenGL contexts drawn off-screen (OSMesa), copied into window framebuffers.
#include "platform/gl_context.h"

#include <GL/osmesa.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/gl_calls.h"
#include "platform/kernel_base.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"

struct HGLRC__ {
  OSMesaContext mesa = nullptr;
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // BGRA words, bottom row first
};

namespace pl3 {
GlCalls gl;
GluCalls glu;
}  // namespace pl3

namespace {

// ---- The libraries, loaded at first use ------------------------------------------------

#define PL3_OSMESA_CALLS(X) X(CreateContextExt) X(DestroyContext) X(MakeCurrent)
#define PL3_OSMESA_SLOT(name) decltype(&::OSMesa##name) name = nullptr;
struct OsMesaCalls {
  PL3_OSMESA_CALLS(PL3_OSMESA_SLOT)
};
#undef PL3_OSMESA_SLOT
OsMesaCalls osmesa;

// One library: the name it is loaded by and the outcome of the one try.
struct LibraryLoad {
  explicit LibraryLoad(std::string fileName) : name(std::move(fileName)) {}
  std::string name;
  bool tried = false;
  void* handle = nullptr;
  std::string why;
};
LibraryLoad gOsMesaLoad("libOSMesa.so.8");
LibraryLoad gGluLoad("libGLU.so.1");

// Finds every symbol of a table; the first missing one fails the library.
template <typename T>
bool Bind(LibraryLoad& load, const std::string& symbol, T* slot) {
  *slot = reinterpret_cast<T>(dlsym(load.handle, symbol.c_str()));
  if (*slot) return true;
  load.why = "cannot load library " + load.name + ": symbol " + symbol + " is missing";
  return false;
}

// Opens the library on the first call; then the outcome (the reason in *why).
bool Opened(LibraryLoad& load, int flags) {
  if (!load.tried) {
    load.tried = true;
    load.handle = dlopen(load.name.c_str(), flags);
    const char* reason = load.handle ? nullptr : dlerror();
    if (!load.handle) load.why = "cannot load library " + load.name + ": " + (reason ? reason : "unknown reason");
  }
  return load.handle != nullptr;
}

bool Report(const LibraryLoad& load, std::string* why) {
  if (why) *why = load.why;
  if (!load.handle) SetLastError(ERROR_MOD_NOT_FOUND);
  return load.handle != nullptr;
}

// OSMesa's symbols join the global scope, so that GLU, loaded after it or
// binding its gl* calls later, finds its gl* calls there (and never the
// vendor-neutral dispatch library GLU itself depends on, which draws nothing
// without a vendor).
bool LoadOsMesa(std::string* why) {
  LibraryLoad& load = gOsMesaLoad;
  if (!load.tried && Opened(load, RTLD_NOW | RTLD_GLOBAL)) {
    bool bound = true;
#define PL3_BIND(name) bound = bound && Bind(load, "OSMesa" #name, &osmesa.name);
    PL3_OSMESA_CALLS(PL3_BIND)
#undef PL3_BIND
#define PL3_BIND(name) bound = bound && Bind(load, "gl" #name, &pl3::gl.name);
    PL3_GL_CALLS(PL3_BIND)
#undef PL3_BIND
    if (!bound) {
      osmesa = OsMesaCalls{};
      pl3::gl = pl3::GlCalls{};
      load.handle = nullptr;  // kept loaded: its symbols may already serve GLU
    }
  }
  return Report(load, why);
}

// Lazy binding: GLU's own gl* calls are looked up when first made, by then
// in OSMesa (the 3D view loads it first).
bool LoadGluLibrary(std::string* why) {
  LibraryLoad& load = gGluLoad;
  if (!load.tried && Opened(load, RTLD_LAZY | RTLD_LOCAL)) {
    bool bound = true;
#define PL3_BIND(name) bound = bound && Bind(load, "glu" #name, &pl3::glu.name);
    PL3_GLU_CALLS(PL3_BIND)
#undef PL3_BIND
    if (!bound) {
      pl3::glu = pl3::GluCalls{};
      dlclose(load.handle);
      load.handle = nullptr;
    }
  }
  return Report(load, why);
}

// ---- Contexts -----------------------------------------------------------------------------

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
  return osmesa.MakeCurrent(rc->mesa, rc->pixels.data(), GL_UNSIGNED_BYTE, rc->width, rc->height) == GL_TRUE;
}

void GlRelease() {
  if (osmesa.MakeCurrent) osmesa.MakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  gCurrent = nullptr;
}

}  // namespace

namespace pl3 {

bool LoadOpenGl(std::string* why) { return LoadOsMesa(why) && LoadGluLibrary(why); }

bool LoadGlu(std::string* why) { return LoadGluLibrary(why); }

void SetOpenGlLibraryNames(const char* osmesaName, const char* gluName) {
  if (!gOsMesaLoad.tried) gOsMesaLoad.name = osmesaName;
  if (!gGluLoad.tried) gGluLoad.name = gluName;
}

}  // namespace pl3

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
  if (!pl3::LoadOpenGl()) return nullptr;
  OSMesaContext mesa = osmesa.CreateContextExt(OSMESA_BGRA, kGlDepthBits, 0, 0, nullptr);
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
  osmesa.DestroyContext(rc->mesa);
  delete rc;
  return TRUE;
}

HGLRC wglGetCurrentContext() { return gCurrent; }

BOOL SwapBuffers(HDC dc) {
  HGLRC rc = gCurrent;
  if (!dc || !rc || WindowFromDC(dc) != rc->window) return FALSE;
  pl3::gl.Finish();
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
