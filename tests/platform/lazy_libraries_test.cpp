// The libraries loaded at their first use (OSMesa, GLU, FreeImage), in a
// program that links none of them: the real libraries load and serve, GLU's
// own gl* calls reach OSMesa whichever of the two came first, and a library
// that cannot be loaded makes its feature refuse with the library's name and
// the reason, never a crash. A library is tried once per process, so each
// case runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gl_calls.h"
#include "platform/gl_context.h"
#include "platform/image_files.h"
#include "platform/user.h"
#include "tests/support/test_paths.h"

namespace {

using pl3::gl;
using pl3::glu;

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, m, w, l);
}

HWND GlWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &PlainProc;
  wc.lpszClassName = "LazyGl";
  RegisterClassA(&wc);
  HWND window =
      CreateWindowExA(0, "LazyGl", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  ReleaseDC(window, dc);
  return window;
}

// Ends the child: 0 with `text` on stderr when every check held, else 1
// with the first that failed.
[[noreturn]] void End(const std::vector<std::string>& failed, const std::string& text) {
  for (const std::string& f : failed) std::fprintf(stderr, "FAILED: %s\n", f.c_str());
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(failed.empty() ? 0 : 1);
}

// A GLU disk drawn white on black through a real context: the centre pixel
// of the window after the swap (white only when GLU's glBegin, glVertex ...
// reached OSMesa).
std::uint32_t GluDiskCentre(std::vector<std::string>& failed) {
  HWND window = GlWindow();
  HDC dc = GetDC(window);
  HGLRC rc = wglCreateContext(dc);
  if (!rc || !wglMakeCurrent(dc, rc)) {
    failed.push_back("no context");
    return 0;
  }
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Color3f(1, 1, 1);
  GLUquadric* q = glu.NewQuadric();
  glu.Disk(q, 0.0, 0.6, 24, 1);
  glu.DeleteQuadric(q);
  SwapBuffers(dc);
  ReleaseDC(window, dc);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(rc);
  const pl3::PixelSurface* s = pl3::WindowSurface(window);
  return s->pixels[static_cast<std::size_t>(20) * static_cast<std::size_t>(s->stride) + 20] & 0xFFFFFFu;
}

void RealLibrariesDraw(bool tessellatorFirst) {
  std::vector<std::string> failed;
  if (tessellatorFirst) {
    if (!pl3::LoadGlu() || !glu.NewTess) failed.push_back("GLU alone did not load");
    if (gl.Begin) failed.push_back("OSMesa was loaded with GLU");
  }
  std::string why;
  if (!pl3::LoadOpenGl(&why)) failed.push_back("OpenGL did not load: " + why);
  if (!gl.Begin || !glu.Perspective) failed.push_back("tables not filled");
  const std::uint32_t centre = GluDiskCentre(failed);
  if (centre != 0xFFFFFFu) failed.push_back("the GLU disk did not reach OSMesa's buffer: " + std::to_string(centre));
  End(failed, "drawn");
}

void MissingOsMesa() {
  pl3::SetOpenGlLibraryNames("/nonexistent/libOSMesa.so.8", "libGLU.so.1");
  std::vector<std::string> failed;
  HWND window = GlWindow();
  HDC dc = GetDC(window);
  if (wglCreateContext(dc)) failed.push_back("a context without OSMesa");
  std::string first, second;
  if (pl3::LoadOpenGl(&first)) failed.push_back("LoadOpenGl succeeded");
  pl3::LoadOpenGl(&second);
  if (first != second) failed.push_back("the second try told another reason: " + second);
  if (gl.Begin || gl.Clear) failed.push_back("gl table filled");
  // Releasing and deleting nothing stays harmless.
  if (!wglMakeCurrent(dc, nullptr)) failed.push_back("release failed");
  ReleaseDC(window, dc);
  End(failed, first);
}

void MissingGlu() {
  pl3::SetOpenGlLibraryNames("libOSMesa.so.8", "/nonexistent/libGLU.so.1");
  std::vector<std::string> failed;
  std::string why, tess;
  if (pl3::LoadOpenGl(&why)) failed.push_back("LoadOpenGl succeeded");
  if (pl3::LoadGlu(&tess) || tess != why) failed.push_back("the tessellator's reason differs: " + tess);
  if (glu.NewTess) failed.push_back("glu table filled");
  End(failed, why);
}

// A library that loads but is not the one asked for.
void WrongLibrary() {
  pl3::SetOpenGlLibraryNames("libz.so.1", "libGLU.so.1");
  std::vector<std::string> failed;
  std::string why;
  if (pl3::LoadOpenGl(&why)) failed.push_back("LoadOpenGl succeeded");
  if (gl.Begin) failed.push_back("gl table filled");
  End(failed, why);
}

void MissingFreeImage() {
  pl3::SetImageLibraryName("/nonexistent/libfreeimage.so.3");
  std::vector<std::string> failed;
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  std::vector<std::uint8_t> png;
  if (pl3::EncodePngBytes(pixels, 2, 2, 2, png)) failed.push_back("encoded without the library");
  pl3::DecodedPng decoded;
  const std::uint8_t bytes[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (pl3::DecodePngBytes(bytes, sizeof bytes, decoded)) failed.push_back("decoded without the library");
  if (!pl3::ReadableImageFormats().empty()) failed.push_back("formats listed without the library");
  std::string why;
  if (pl3::ImageFileFormat("/etc/hostname", &why) != pl3::kImageFormatUnknown) failed.push_back("a format found");
  const std::string* failure = pl3::ImageLibraryFailure();
  if (!failure || *failure != why) failed.push_back("ImageLibraryFailure differs from the reason given");
  End(failed, why);
}

// The image decoder is the first to find the library missing: the program
// takes its reason as the library's and sends it nothing more; encoding here
// fails for the same reason.
void MissingFreeImageFoundByTheDecoder() {
  pl3::SetImageLibraryName("/nonexistent/libfreeimage.so.3");
  std::vector<std::string> failed;
  const std::string path = pl3test::MakeTempDir("lazy-decoder") + "/a.png";
  pl3test::WriteFileBytes(path, "\x89PNG\r\n\x1A\n");
  std::string why, second;
  pl3::ImageFileInfo info;
  if (pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why)) failed.push_back("read");
  const std::string* failure = pl3::ImageLibraryFailure();
  if (!failure || *failure != why) failed.push_back("ImageLibraryFailure differs from the decoder's reason");
  if (pl3::ImageFileFormat(path.c_str(), &second) != pl3::kImageFormatUnknown || second != why)
    failed.push_back("the second image told another reason: " + second);
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  std::vector<std::uint8_t> png;
  if (pl3::EncodePngBytes(pixels, 2, 2, 2, png)) failed.push_back("encoded without the library");
  End(failed, why);
}

TEST(LazyLibrariesTest, TheRealLibrariesLoadAndGluDrawsThroughOsMesa) {
  EXPECT_EXIT(RealLibrariesDraw(false), testing::ExitedWithCode(0), "drawn");
  EXPECT_EXIT(RealLibrariesDraw(true), testing::ExitedWithCode(0), "drawn");
}

TEST(LazyLibrariesTest, ALibraryThatCannotBeLoadedIsRefusedWithItsNameAndReason) {
  EXPECT_EXIT(MissingOsMesa(), testing::ExitedWithCode(0),
              "cannot load library /nonexistent/libOSMesa.so.8: .*No such file or directory");
  EXPECT_EXIT(MissingGlu(), testing::ExitedWithCode(0),
              "cannot load library /nonexistent/libGLU.so.1: .*No such file or directory");
  EXPECT_EXIT(WrongLibrary(), testing::ExitedWithCode(0),
              "cannot load library libz.so.1: symbol OSMesaCreateContextExt is missing");
  EXPECT_EXIT(MissingFreeImage(), testing::ExitedWithCode(0),
              "cannot load library /nonexistent/libfreeimage.so.3: .*No such file or directory");
  EXPECT_EXIT(MissingFreeImageFoundByTheDecoder(), testing::ExitedWithCode(0),
              "cannot load library /nonexistent/libfreeimage.so.3: .*No such file or directory");
}

}  // namespace
