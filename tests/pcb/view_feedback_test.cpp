// The crosshair of a board window on the display: the mouse moves it through
// the input road, repaints of any part keep it exactly once where its record
// says, and it goes when the mouse leaves the view. What the display shows
// (the headless backend's copy) always equals the framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/display_paint.h"
#include "draw/view_redraw.h"
#include "edit/window_data.h"
#include "platform/user.h"
#include "tests/pcb/pcb_window_fixture.h"

namespace {

class ViewFeedback : public pcbtest::PcbWindowTest {
 protected:
  void SetUp() override {
    PcbWindowTest::SetUp();
    window = NewBoard("2");
    ASSERT_NE(window, nullptr);
    b = Block(window);
    ASSERT_NE(b, nullptr);
    GetClientRect(window, &client);
    ASSERT_GT(client.right, 200);
    ASSERT_GT(client.bottom, 150);
    // The part of the view the frame's framebuffer holds.
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    RECT top{};
    GetWindowRect(frame, &top);
    origin = POINT{corner.x - top.left, corner.y - top.top};
    const pl3::PixelSurface* s = pl3::WindowSurface(window);
    shown = RECT{0, 0, std::min<LONG>(client.right, s->width - origin.x), std::min<LONG>(client.bottom, s->height - origin.y)};
    ASSERT_GT(shown.right, 200);
    ASSERT_GT(shown.bottom, 150);
    SetCursorPos(900, 700);  // off the frame
    pl3::PumpMessages();
    SetActiveWindow(frame);
    SetFocus(window);
    pl3::PumpMessages();
    ASSERT_EQ(GetFocus(), window);
    clean = ViewPixels();
  }

  // The view's client pixels as the framebuffer holds them, row by row.
  std::vector<std::uint32_t> ViewPixels() const {
    const pl3::PixelSurface* s = pl3::WindowSurface(window);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < shown.bottom; ++y)
      for (int x = 0; x < shown.right; ++x)
        out.push_back(s->pixels[static_cast<std::size_t>(origin.y + y) * static_cast<std::size_t>(s->stride) +
                                static_cast<std::size_t>(origin.x + x)]);
    return out;
  }

  // Where the view differs from its clean picture other than by crosshair
  // lines at `at` (none when at is off the view), as "x,y", or "".
  std::string StrayPixel(POINT at) const {
    const std::vector<std::uint32_t> now = ViewPixels();
    for (int y = 0; y < shown.bottom; ++y)
      for (int x = 0; x < shown.right; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.right) + static_cast<std::size_t>(x);
        const bool onLine = (y == at.y) != (x == at.x);
        if (now[i] != (onLine ? clean[i] ^ 0xFFFFFFu : clean[i])) return std::to_string(x) + "," + std::to_string(y);
      }
    return "";
  }

  // The display shows what the framebuffer holds.
  bool DisplayInStep() const {
    const pl3::PixelSurface* drawn = pl3::WindowSurface(frame);
    const pl3::PixelSurface* shown = pl3::PresentedSurface(frame);
    if (!drawn || !shown || drawn->width != shown->width || drawn->height != shown->height) return false;
    for (int y = 0; y < drawn->height; ++y)
      for (int x = 0; x < drawn->width; ++x)
        if (drawn->pixels[static_cast<std::size_t>(y) * drawn->stride + x] !=
            shown->pixels[static_cast<std::size_t>(y) * shown->stride + x])
          return false;
    return true;
  }

  // Puts the real pointer on a client point and lets the input road run.
  void MouseAt(int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    pl3::PumpMessages();
  }
  POINT Lines() const { return POINT{b->Crosshair.position.x, b->Crosshair.position.y}; }

  HWND window = nullptr;
  CurrentWindowData* b = nullptr;
  RECT client{};
  POINT origin{};  // the view's client corner in the frame's framebuffer
  RECT shown{};    // the part of the client the framebuffer holds
  std::vector<std::uint32_t> clean;
};

TEST_F(ViewFeedback, ANewViewShowsNoCrosshairUntilTheMouseComesOverIt) {
  EXPECT_EQ(StrayPixel(POINT{-1, -1}), "");
  EXPECT_TRUE(DisplayInStep());
}

TEST_F(ViewFeedback, TheCrosshairFollowsTheMouseAndARepaintKeepsItOnce) {
  MouseAt(60, 50);
  const POINT first = Lines();
  ASSERT_GE(first.x, 0);
  EXPECT_EQ(StrayPixel(first), "");
  EXPECT_TRUE(DisplayInStep());

  // Parts of the view painted again from its plane, across both lines.
  const RECT part{first.x - 20, first.y - 20, first.x + 30, first.y + 25};
  InvalidateRect(window, &part, FALSE);
  pl3::PumpMessages();
  EXPECT_EQ(StrayPixel(first), "") << "the paint lost or doubled the crosshair";
  RedrawView(window);
  pl3::PumpMessages();
  EXPECT_EQ(StrayPixel(first), "") << "the whole redraw lost or doubled the crosshair";

  MouseAt(150, 120);
  const POINT second = Lines();
  ASSERT_NE(second.x, first.x);
  EXPECT_EQ(StrayPixel(second), "") << "lines left behind at the old position";
  EXPECT_TRUE(DisplayInStep());
}

TEST_F(ViewFeedback, TheCrosshairGoesWhenTheMouseLeavesTheView) {
  MouseAt(80, 70);
  ASSERT_NE(StrayPixel(POINT{-1, -1}), "") << "the crosshair was drawn";
  SetCursorPos(900, 700);  // off the frame
  pl3::PumpMessages();
  EXPECT_EQ(StrayPixel(POINT{-1, -1}), "");
  EXPECT_TRUE(DisplayInStep());
  // A repaint while the mouse is away draws none either.
  RedrawView(window);
  pl3::PumpMessages();
  EXPECT_EQ(StrayPixel(POINT{-1, -1}), "");
  // Nor the full redraw of Shift+F12, whose rebuild sets the edit cursor again.
  b->Display = RebuildDisplayList(b->design, static_cast<DisplayList*>(b->Display));
  RedrawView(window);
  pl3::PumpMessages();
  EXPECT_EQ(StrayPixel(POINT{-1, -1}), "") << "lines drawn where the mouse last was over the view";
  // Back over the view: one crosshair again.
  MouseAt(90, 60);
  EXPECT_EQ(StrayPixel(Lines()), "");
}

}  // namespace
