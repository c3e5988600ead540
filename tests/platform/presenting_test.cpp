// What reaches the display. Whatever is drawn into a window, in WM_PAINT or
// outside it, through a context released or still held, is shown by the time
// the next message is taken, and only the rectangles drawn travel. The
// headless backend keeps its own copy of each window, changed only by what
// is presented, as a screen's is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/frame_drawing.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr int kWidth = 200, kHeight = 150;

// Pixel (x, y) of a surface.
std::uint32_t At(const pl3::PixelSurface& s, int x, int y) {
  return s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.stride) + static_cast<std::size_t>(x)];
}

// The first pixel where the display's copy differs from the framebuffer, as
// "x,y framebuffer shown", or "" when they agree.
std::string FirstDifference(HWND window) {
  const pl3::PixelSurface* drawn = pl3::WindowSurface(window);
  const pl3::PixelSurface* shown = pl3::PresentedSurface(window);
  if (!drawn || !shown) return "no surface";
  if (drawn->width != shown->width || drawn->height != shown->height) return "sizes differ";
  for (int y = 0; y < drawn->height; ++y)
    for (int x = 0; x < drawn->width; ++x)
      if (At(*drawn, x, y) != At(*shown, x, y))
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(At(*drawn, x, y)) + " " +
               std::to_string(At(*shown, x, y));
  return "";
}

// A look at the queue, as every loop takes one before its next message.
void LookAtTheQueue() {
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
}

// A visible top-level window of its own class, kWidth x kHeight.
HWND TopWindow(const char* className, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  if (!RegisterClassA(&wc)) return nullptr;
  return CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                         nullptr);
}

class PresentingTest : public testing::Test {
 protected:
  void SetUp() override {
    top = TopWindow("Plain", &DefWindowProcA);
    ASSERT_NE(top, nullptr);
    child = CreateWindowExA(0, "Plain", "", WS_CHILD | WS_VISIBLE, 20, 10, 160, 120, top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    pl3::PumpMessages();
    ASSERT_EQ(FirstDifference(top), "");
  }
  void TearDown() override { DestroyWindow(top); }

  HWND top = nullptr;
  HWND child = nullptr;
};

// A 16 x 16 32-bit picture of two colours, as a DIB and selected into a memory context.
struct Picture {
  std::vector<std::uint32_t> bits = std::vector<std::uint32_t>(16 * 16);
  BITMAPINFO info{};
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr, old = nullptr;
  Picture() {
    for (int i = 0; i < 16 * 16; ++i) bits[static_cast<std::size_t>(i)] = (i / 16 + i % 16) % 2 ? 0x80FF0000u : 0x800000FFu;
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    memory = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    std::memcpy(pixels, bits.data(), bits.size() * sizeof(std::uint32_t));
    old = SelectObject(memory, bitmap);
  }
  ~Picture() {
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
};

struct DrawingCase {
  const char* name;
  void (*draw)(HDC dc);
};

void Line(HDC dc) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 0));
  HPEN old = SelectObject(dc, pen);
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 50, 30);
  SelectObject(dc, old);
  DeleteObject(pen);
}
void Shapes(HDC dc) {
  Rectangle(dc, 5, 5, 25, 20);
  Ellipse(dc, 30, 5, 50, 25);
  const POINT corners[3] = {{60, 5}, {80, 25}, {55, 25}};
  Polygon(dc, corners, 3);
}
void Fills(HDC dc) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  const RECT a{5, 5, 25, 25}, b{30, 5, 50, 25};
  FillRect(dc, &a, hatch);
  InvertRect(dc, &b);
  PatBlt(dc, 55, 5, 10, 10, DSTINVERT);
  SetPixel(dc, 70, 30, RGB(255, 0, 0));
  DeleteObject(hatch);
}
void Texts(HDC dc) {
  TextOutA(dc, 5, 5, "Ghost", 5);
  const RECT box{5, 40, 60, 55};
  ExtTextOutA(dc, 5, 40, ETO_OPAQUE, &box, "Box", 3, nullptr);
  HFONT turned = CreateFontA(14, 0, 900, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HFONT old = SelectObject(dc, turned);
  TextOutA(dc, 90, 60, "Up", 2);
  SelectObject(dc, old);
  DeleteObject(turned);
}
void Blits(HDC dc) {
  Picture p;
  BitBlt(dc, 5, 5, 16, 16, p.memory, 0, 0, SRCCOPY);
  StretchBlt(dc, 25, 5, 32, 8, p.memory, 0, 0, 16, 16, SRCINVERT);
  StretchDIBits(dc, 60, 5, 8, 8, 0, 0, 16, 16, p.bits.data(), &p.info, DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 5, 30, 16, 16, 0, 0, 0, 16, p.bits.data(), &p.info, DIB_RGB_COLORS);
  AlphaBlend(dc, 30, 30, 16, 16, p.memory, 0, 0, 16, 16, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});
}
void Scroll(HDC dc) {
  const RECT a{5, 5, 25, 25};
  FillRect(dc, &a, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const RECT area{0, 0, 60, 60};
  ScrollDC(dc, 12, 7, &area, &area, nullptr, nullptr);
}
void Frames(HDC dc) {
  RECT edge{5, 5, 45, 25}, box{50, 5, 65, 20};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
}

// Each kind of drawing into a child's context, held across the look at the
// queue, reaches the display with no repaint, and carries little more than
// the figure's own pixels.
TEST_F(PresentingTest, EveryDrawingThroughAHeldContextIsShownAtTheNextLookAtTheQueue) {
  const DrawingCase cases[] = {{"XOR line", &Line},   {"shapes", &Shapes}, {"fills", &Fills},
                               {"texts", &Texts},     {"blits", &Blits},   {"ScrollDC", &Scroll},
                               {"frames", &Frames}};
  for (const DrawingCase& c : cases) {
    HDC dc = GetDC(child);
    const std::uint64_t before = pl3::PresentedPixelCount();
    c.draw(dc);
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(child, &pending, FALSE)) << c.name;
    EXPECT_NE(FirstDifference(top), "") << c.name << ": nothing was drawn";
    LookAtTheQueue();
    EXPECT_EQ(FirstDifference(top), "") << c.name;
    EXPECT_LT(pl3::PresentedPixelCount() - before, static_cast<std::uint64_t>(kWidth * kHeight / 2)) << c.name;
    ReleaseDC(child, dc);
  }
}

TEST_F(PresentingTest, ScrollingAWindowAndTheCaretAreShownToo) {
  HDC dc = GetDC(top);
  const RECT a{5, 5, 25, 25};
  FillRect(dc, &a, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  LookAtTheQueue();
  const RECT area{0, 0, 40, 40};
  ScrollWindowEx(top, 9, 4, &area, &area, nullptr, nullptr, 0);
  LookAtTheQueue();
  EXPECT_EQ(FirstDifference(top), "");
  ASSERT_TRUE(CreateCaret(top, nullptr, 2, 10));
  SetCaretPos(100, 100);
  ShowCaret(top);
  pl3::AdvanceTestClock(GetCaretBlinkTime());
  pl3::PumpMessages();
  EXPECT_EQ(FirstDifference(top), "");
  DestroyCaret();
}

// A window procedure that XORs one row per message and, before it draws,
// notes whether what the previous message drew is on the display already.
std::vector<int> g_rowsNotShown;
LRESULT CALLBACK RowDrawer(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_USER + 1) return DefWindowProcA(h, m, w, l);
  if (!FirstDifference(h).empty()) g_rowsNotShown.push_back(static_cast<int>(w) - 1);
  HDC dc = GetDC(h);
  PatBlt(dc, 0, static_cast<int>(w), kWidth, 1, DSTINVERT);
  ReleaseDC(h, dc);
  return 0;
}

// A busy queue (a drag's mouse moves one after another) never waits for an
// idle moment: each message's drawing is shown before the next is handled.
TEST_F(PresentingTest, ABusyQueueShowsEachMessagesDrawingBeforeTheNext) {
  HWND drawer = TopWindow("RowDrawer", &RowDrawer);
  ASSERT_NE(drawer, nullptr);
  pl3::PumpMessages();
  g_rowsNotShown.clear();
  for (int row = 1; row <= 20; ++row) PostMessageA(drawer, WM_USER + 1, static_cast<WPARAM>(row), 0);
  MSG m;
  for (int i = 0; i < 20 && GetMessageA(&m, nullptr, 0, 0) > 0; ++i) DispatchMessageA(&m);
  EXPECT_TRUE(g_rowsNotShown.empty()) << "row " << g_rowsNotShown.front() << " was not shown in time";
  LookAtTheQueue();
  EXPECT_EQ(FirstDifference(drawer), "");
  DestroyWindow(drawer);
}

// A view as the editors keep one: its picture lives in a memory bitmap (the
// plane) that WM_PAINT copies over the update region, and an XOR overlay is
// drawn straight into the window. A paint erases the overlay before the copy
// and draws it again after, as the editors' views do.
bool g_overlayOn = false;
HDC g_plane = nullptr;

void ToggleOverlay(HWND h) {
  HDC dc = GetDC(h);
  SetROP2(dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  HPEN old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 70, nullptr);
  LineTo(dc, kWidth, 70);
  MoveToEx(dc, 90, 0, nullptr);
  LineTo(dc, 90, kHeight);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 30, 30, 150, 110);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(h, dc);
}

LRESULT CALLBACK PlaneView(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, w, l);
  if (g_overlayOn) ToggleOverlay(h);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  const RECT& r = ps.rcPaint;
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, g_plane, r.left, r.top, SRCCOPY);
  EndPaint(h, &ps);
  if (g_overlayOn) ToggleOverlay(h);
  return 0;
}

TEST_F(PresentingTest, AnXorOverlayDrawnTwiceRestoresThePlanesPictureThroughBothRoads) {
  // The plane: a picture with no two neighbouring pixels alike.
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  g_plane = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP plane = CreateDIBSection(g_plane, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::memcpy(bits, picture.data(), picture.size() * sizeof(std::uint32_t));
  HBITMAP oldPlane = SelectObject(g_plane, plane);
  HWND view = TopWindow("PlaneView", &PlaneView);
  ASSERT_NE(view, nullptr);
  pl3::PumpMessages();
  const pl3::PixelSurface& drawn = *pl3::WindowSurface(view);
  // Pixels that show the wrong thing: with the overlay on, a pixel covered
  // an odd number of times by its lines and frame is XORed, any other shows
  // the picture; with it off, every pixel shows the picture.
  const auto wrongPixels = [&](bool withOverlay) {
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool frame = ((x == 30 || x == 149) && y >= 30 && y < 110) || ((y == 30 || y == 109) && x >= 30 && x < 150);
        const bool xored = withOverlay && ((y == 70) + (x == 90) + frame) % 2 == 1;
        const std::uint32_t plain = picture[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
        if (At(drawn, x, y) != (xored ? plain ^ 0xFFFFFFu : plain)) ++wrong;
      }
    return wrong;
  };
  ASSERT_EQ(wrongPixels(false), 0);

  // On through the direct context; a paint of a part that crosses it.
  g_overlayOn = true;
  ToggleOverlay(view);
  LookAtTheQueue();
  EXPECT_EQ(FirstDifference(view), "");
  std::vector<std::uint32_t> withOverlay(drawn.pixels, drawn.pixels + static_cast<std::size_t>(drawn.stride) * kHeight);
  const RECT part{60, 40, 130, 100};
  InvalidateRect(view, &part, FALSE);
  pl3::PumpMessages();
  EXPECT_TRUE(std::equal(withOverlay.begin(), withOverlay.end(), drawn.pixels)) << "the paint changed the overlay";
  EXPECT_EQ(wrongPixels(true), 0);
  EXPECT_EQ(FirstDifference(view), "");

  // Off through the direct context: exactly the plane's picture again.
  ToggleOverlay(view);
  g_overlayOn = false;
  LookAtTheQueue();
  EXPECT_EQ(wrongPixels(false), 0);
  EXPECT_EQ(FirstDifference(view), "");

  DestroyWindow(view);
  SelectObject(g_plane, oldPlane);
  DeleteObject(plane);
  DeleteDC(g_plane);
  g_plane = nullptr;
}

}  // namespace
