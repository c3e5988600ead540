// Off-screen OpenGL contexts: what a context draws reaches its window's
// framebuffer the right way up, follows the window's size, and two windows'
// contexts keep their own pictures.
#include "platform/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// Clears OpenGL back buffers to known colours and reads the result back from the window's pixel
// surface. A test makes a popup window, MakeContext sets its pixel format and leaves a new context
// current, GL calls fill the back buffer, and Swap must run before At can see the picture. Which
// context is current is state outside the windows, so TearDown drops it. The window procedure
// claims WM_ERASEBKGND, which keeps default erasing away from the pixels under test.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, m, w, l);
}

PIXELFORMATDESCRIPTOR RgbaFormat() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 16;
  return pfd;
}

class GlContextTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "GlPlain";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  HWND MakeWindow(int x, int w, int h) {
    return CreateWindowExA(0, "GlPlain", "", WS_POPUP | WS_VISIBLE, x, 0, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  // A context for the window, current.
  HGLRC MakeContext(HWND window) {
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR pfd = RgbaFormat();
    const int format = ChoosePixelFormat(dc, &pfd);
    EXPECT_EQ(format, 1);
    // The format has to be set before wglCreateContext, which returns null for a window without
    // one.
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC rc = wglCreateContext(dc);
    EXPECT_NE(rc, nullptr);
    EXPECT_TRUE(wglMakeCurrent(dc, rc));
    // The context stays current although its DC goes back here. Swap fetches another DC for the
    // same window and must still succeed.
    ReleaseDC(window, dc);
    return rc;
  }
  static std::uint32_t At(HWND window, int x, int y) {
    // Rows are stride pixels apart and row 0 is the top one. The mask drops the top byte, so
    // colours compare as 0xRRGGBB. The point must lie inside the window, since nothing is checked
    // here.
    const pl3::PixelSurface* s = pl3::WindowSurface(window);
    return s->pixels[static_cast<size_t>(y) * static_cast<size_t>(s->stride) + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  static void Swap(HWND window) {
    HDC dc = GetDC(window);
    EXPECT_TRUE(SwapBuffers(dc));
    ReleaseDC(window, dc);
  }
  void TearDown() override { wglMakeCurrent(nullptr, nullptr); }
};

TEST_F(GlContextTest, AClearReachesTheWholeClientAreaAfterTheSwap) {
  HWND window = MakeWindow(0, 80, 60);
  HGLRC rc = MakeContext(window);
  // Half green is 127.5 of 255 and is expected as 0x80, giving 0xFF8000. The alpha of 0.5 must not
  // darken the colour.
  glClearColor(1.0f, 0.5f, 0.0f, 0.5f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Nothing reaches the window before the swap.
  EXPECT_NE(At(window, 40, 30), 0xFF8000u);
  Swap(window);
  for (POINT p : {POINT{0, 0}, POINT{79, 0}, POINT{0, 59}, POINT{79, 59}, POINT{40, 30}})
    EXPECT_EQ(At(window, p.x, p.y), 0xFF8000u) << p.x << "," << p.y;
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  DestroyWindow(window);
}

TEST_F(GlContextTest, TheBuffersBottomRowsLandAtTheWindowsBottom) {
  HWND window = MakeWindow(0, 40, 30);
  HGLRC rc = MakeContext(window);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // GL's rows count from the bottom: the lowest 10 rows, left half, in red.
  glEnable(GL_SCISSOR_TEST);
  // The box covers x 0 to 19 and the GL rows 0 to 9, which are y 20 to 29 in a window 30 high. So
  // (19, 20) is its last red corner, while (19, 19) and (20, 29) lie just outside.
  glScissor(0, 0, 20, 10);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  Swap(window);
  EXPECT_EQ(At(window, 0, 29), 0xFF0000u);
  EXPECT_EQ(At(window, 19, 20), 0xFF0000u);
  EXPECT_EQ(At(window, 19, 19), 0x0000FFu);
  EXPECT_EQ(At(window, 20, 29), 0x0000FFu);
  EXPECT_EQ(At(window, 0, 0), 0x0000FFu);
  wglDeleteContext(rc);
  DestroyWindow(window);
}

TEST_F(GlContextTest, TheBufferFollowsTheWindowsSize) {
  HWND window = MakeWindow(0, 20, 20);
  HGLRC rc = MakeContext(window);
  SetWindowPos(window, nullptr, 0, 0, 70, 50, SWP_NOZORDER | SWP_NOMOVE);
  // Binding again after the resize works without a DC. Pixel (69, 49) lies outside the first 20 by
  // 20 buffer, so green there shows that the buffer grew.
  ASSERT_TRUE(wglMakeCurrent(nullptr, rc));
  GLint viewport[4]{};
  glViewport(0, 0, 70, 50);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Swap(window);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 70);
  EXPECT_EQ(At(window, 69, 49), 0x00FF00u);
  EXPECT_EQ(At(window, 0, 0), 0x00FF00u);
  wglDeleteContext(rc);
  DestroyWindow(window);
}

TEST_F(GlContextTest, TwoWindowsKeepTheirOwnPictures) {
  HWND a = MakeWindow(0, 30, 30);
  HWND b = MakeWindow(100, 30, 30);
  HGLRC ra = MakeContext(a);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  HGLRC rb = MakeContext(b);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Only the current context's window can be swapped.
  HDC dcA = GetDC(a);
  // MakeContext(b) made the other context current, so this swap fails. The red clear has to
  // survive in the first window's back buffer until its own context is current again, as nothing
  // redraws it.
  EXPECT_FALSE(SwapBuffers(dcA));
  Swap(b);
  ASSERT_TRUE(wglMakeCurrent(dcA, ra));
  EXPECT_TRUE(SwapBuffers(dcA));
  ReleaseDC(a, dcA);
  EXPECT_EQ(At(a, 15, 15), 0xFF0000u);
  EXPECT_EQ(At(b, 15, 15), 0x0000FFu);
  // Deleting one leaves the other drawing.
  wglDeleteContext(ra);
  ASSERT_TRUE(wglMakeCurrent(nullptr, rb));
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Swap(b);
  EXPECT_EQ(At(b, 15, 15), 0x00FF00u);
  wglDeleteContext(rb);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(GlContextTest, FormatsThatCannotBeMetAreRefused) {
  HWND window = MakeWindow(0, 10, 10);
  HDC dc = GetDC(window);
  struct Case {
    DWORD flags;
    BYTE type;
    int want;
  } cases[] = {
      {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 1},
      {PFD_DRAW_TO_WINDOW, PFD_TYPE_RGBA, 0},
      {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_COLORINDEX, 0},
  };
  for (const Case& c : cases) {
    // Starting from the accepted format and replacing two fields ties a refusal to those fields.
    // The first case also shows that PFD_DOUBLEBUFFER is not required.
    PIXELFORMATDESCRIPTOR pfd = RgbaFormat();
    pfd.dwFlags = c.flags;
    pfd.iPixelType = c.type;
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), c.want) << c.flags << " " << int(c.type);
  }
  EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
  // No context before the window's format is set, and only format 1 is set.
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  const PIXELFORMATDESCRIPTOR pfd = RgbaFormat();
  EXPECT_FALSE(SetPixelFormat(dc, 2, &pfd));
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

}  // namespace
