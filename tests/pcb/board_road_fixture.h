// A board window under the user's hand: a new board whose view shows one
// grid step ten pixels wide, the mouse's world point following its pixel,
// and helpers that send the mouse messages a user makes (moves, presses and
// releases in grid steps from a base point) and read what the window shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "platform/user.h"
#include "tests/pcb/pcb_window_fixture.h"

struct CurrentWindowData;
struct DisplayItem;

namespace pcbtest {

class BoardRoadTest : public PcbWindowTest {
 protected:
  void SetUp() override;
  // An edit left unfinished by a test is cancelled, as closing the window does.
  void TearDown() override;

  // Shows one grid step `pixels` wide, the base point a quarter of the view
  // in from its top left corner, and redraws the view.
  void SetPixelsPerStep(int pixels);

  // A track of the current layer from (x1, y1) to (x2, y2) in grid steps
  // from the base point, stored and put on the display list as the window
  // shows it, and painted.
  void StoreTrack(int x1, int y1, int x2, int y2);
  // The world point and the client pixel of a grid point.
  pl3::Point World(int x, int y) const;
  POINT ClientPixel(int x, int y) const;
  LPARAM Pixel(int x, int y) const;
  void MouseTo(int x, int y, WPARAM keys = 0);
  void Press(int x, int y, WPARAM keys = 0);
  void Release(int x, int y, WPARAM keys = 0);
  void Click(int x, int y, WPARAM keys = 0);
  // Handles what the messages left queued (paints among them).
  void Settle();
  int Selected() const;
  // The items of the window's display list whose entity has the type code,
  // over all kind lists.
  std::vector<const DisplayItem*> ItemsOfType(std::uint16_t type) const;
  // The caption the Edit menu's Undo item would show ("" with no step).
  std::string UndoCaption() const;

  // The window's surface pixels (0x00RRGGBB) inside a client rectangle, in
  // rows; and how many of them differ between two such snapshots.
  std::vector<std::uint32_t> Pixels(const RECT& client) const;
  static int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
  // The client rectangle around grid points (x1, y1) and (x2, y2), grown by
  // `margin` pixels, within the client area.
  RECT Around(int x1, int y1, int x2, int y2, int margin) const;

  HWND window = nullptr;
  CurrentWindowData* b = nullptr;
  pl3::Point base{};
  std::int32_t step = 0;
};

}  // namespace pcbtest
