/*
 * Opens a new board window and lets a test work it in grid steps instead of raw coordinates. Setup
 * measures the grid step by snapping probe points, then picks a zoom and origin that place the
 * base point a quarter into the view. The mouse helpers turn a grid point into a world point, a
 * client pixel and a packed message parameter, in that order. The readers take the outcome from
 * the window's selection, display list, undo history and painted pixels. They rely on base, step
 * and the view fields that setup fills in.
 */
#include "tests/pcb/board_road_fixture.h"

#include <algorithm>
#include <cstring>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/walk_actions.h"
#include "edit/engine_seams.h"
#include "edit/insertion_array.h"
#include "edit/selection.h"
#include "edit/undo_history_access.h"
#include "edit/window_data.h"
#include "geometry/record_view.h"
#include "geometry/view_mapping.h"
#include "objects/colours.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/pad_stacks.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/surface.h"
#include "store/tower.h"

namespace pcbtest {

namespace {
constexpr std::int32_t kBoardMiddle = 256032000 + 128016000;  // inside a new 7-inch board
}  // namespace

void BoardRoadTest::SetUp() {
  PcbWindowTest::SetUp();
  // The walks the program registers at start: drawing builds the display
  // list the clicks are picked from.
  RegisterSymbolWalkHandlers();
  RegisterItemHelperWalkHandlers();
  RegisterDrawWalkHandlers();
  RegisterInsertionWalkHandlers();
  pl3::SetRealSizeResolver(&ReturnRealSize);
  // The program's layer colours, which the view is coloured with.
  if (!LayerColourMix) LayerColourMix = BuildDefaultLayerColourMix();
  window = NewBoard("2");
  ASSERT_NE(window, nullptr);
  b = Block(window);
  ASSERT_NE(b, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // The base point sits a quarter into the client area, so at ten pixels a step a width of 201
  // still leaves about 15 steps to its right, and a height of 151 about 11 below it.
  ASSERT_GT(client.right, 200);
  ASSERT_GT(client.bottom, 150);
  // One step is one grid step, shown ten pixels wide: the cursor snaps to
  // the grid as under the user's hand.
  std::int32_t x = kBoardMiddle, y = kBoardMiddle;
  SnapXY(&x, &y, 1);
  base = {x, y};
  // Finds the step by pushing the snapped base right by 1, 2, 4 and so on until the snap lands on
  // another grid point. With a grid of 1000 and rounding to the nearest point, 512 is the first
  // probe to move, and step becomes 1000. If no probe moves, step stays 0 and the assertion below
  // stops the test.
  for (std::int32_t probe = 1; probe < (1 << 28) && !step; probe *= 2) {
    std::int32_t px = base.x + probe, py = base.y;
    SnapXY(&px, &py, 1);
    step = px - base.x;
  }
  ASSERT_GT(step, 0);
  // Target cursors instead of crosshair lines: the pixels read are the
  // items' and the ghosts' alone.
  b->Crosshair.style = 1;
  // The board has the focus in an active frame, as under the user's hand.
  pl3::PumpMessages();
  SetActiveWindow(frame);
  SetFocus(window);
  ASSERT_EQ(GetFocus(), ActiveChild());
  SetPixelsPerStep(10);
}

void BoardRoadTest::TearDown() {
  // The comparison with ActiveWindowData comes before b is read, so EditMode is looked at only
  // while b is still the active block. The cancel needs the window, so it precedes the base
  // teardown.
  if (b && ActiveWindowData == b && b->EditMode) CancelCurrentOperation(window, b);
  PcbWindowTest::TearDown();
}

void BoardRoadTest::SetPixelsPerStep(int pixels) {
  RECT client{};
  GetClientRect(window, &client);
  // Zoom is world units per pixel, rounded down and at least 1: a step of 1000 at 10 pixels gives
  // 100. The origin is kept in pixels, hence the division of base by Zoom. `pixels` must not be 0.
  b->Zoom = static_cast<std::uint32_t>(std::max(1, step / pixels));
  b->ViewOriginX = base.x / static_cast<std::int32_t>(b->Zoom) - client.right / 4;
  b->ViewOriginY = base.y / static_cast<std::int32_t>(b->Zoom) - client.bottom / 4;
  // The mouse's world point follows its pixel from here on.
  b->MousePixel = {0, 0};
  // The world point of client pixel (0, 0), matching the MousePixel just set. With base.x
  // 384048000, Zoom 100 and a client 800 wide, the origin is 3840280 and this is 384028000, which
  // is 200 pixels left of the base.
  b->MouseWorld = {b->ViewOriginX * static_cast<std::int32_t>(b->Zoom),
                   b->ViewOriginY * static_cast<std::int32_t>(b->Zoom)};
  UpdateViewGlobals();
  RedrawView(window);
  UpdateWindow(window);
}

void BoardRoadTest::StoreTrack(int x1, int y1, int x2, int y2) {
  LinePayload line{};
  line.head.layer = 1;
  line.head.transform = pl3::kIdentityTransform;
  const pl3::Point a = World(x1, y1), c = World(x2, y2);
  line.x1 = a.x, line.y1 = a.y;
  line.x2 = c.x, line.y2 = c.y;
  line.width = step / 4;
  Tower* t = InsertEntity(b->design, sizeof line, Type_Track, &line);
  // Gives up only this handle; the track stays in the design.
  ReleaseTower(&t);
  // The track went straight into the store, so the display list must be rebuilt before it can be
  // painted or picked. Don't keep item pointers from ItemsOfType across this.
  b->Display = RebuildDisplayList(b->design, static_cast<DisplayList*>(b->Display));
  RedrawView(window);
  UpdateWindow(window);
}

pl3::Point BoardRoadTest::World(int x, int y) const { return {base.x + x * step, base.y + y * step}; }

POINT BoardRoadTest::ClientPixel(int x, int y) const {
  pl3::Point p = World(x, y);
  // WorldToView changes its arguments in place and takes no window, so it uses whichever view
  // mapping is current.
  pl3::WorldToView(p.x, p.y);
  return POINT{p.x, p.y};
}

LPARAM BoardRoadTest::Pixel(int x, int y) const {
  const POINT p = ClientPixel(x, y);
  return MAKELPARAM(p.x, p.y);
}

void BoardRoadTest::MouseTo(int x, int y, WPARAM keys) { SendMessageA(window, WM_MOUSEMOVE, keys, Pixel(x, y)); }

void BoardRoadTest::Press(int x, int y, WPARAM keys) {
  // The move comes first so that the window has tracked the mouse to this point before the button
  // goes down.
  MouseTo(x, y, keys);
  SendMessageA(window, WM_LBUTTONDOWN, keys | MK_LBUTTON, Pixel(x, y));
}

void BoardRoadTest::Release(int x, int y, WPARAM keys) {
  // The button is still down during this move, so it carries MK_LBUTTON; the button-up message no
  // longer does. A Press at one point and a Release at another therefore make a drag.
  SendMessageA(window, WM_MOUSEMOVE, keys | MK_LBUTTON, Pixel(x, y));
  SendMessageA(window, WM_LBUTTONUP, keys, Pixel(x, y));
}

void BoardRoadTest::Click(int x, int y, WPARAM keys) {
  Press(x, y, keys);
  Release(x, y, keys);
}

void BoardRoadTest::Settle() { pl3::PumpMessages(); }

int BoardRoadTest::Selected() const {
  int n = 0;
  for (const SelectionInfo* s = b->SelectionList; s; s = s->next) ++n;
  return n;
}

// The pointers belong to the display list and are not copies. Nodes without an item or entity are
// skipped.
std::vector<const DisplayItem*> BoardRoadTest::ItemsOfType(std::uint16_t type) const {
  std::vector<const DisplayItem*> out;
  const auto* list = static_cast<const DisplayList*>(b->Display);
  if (!list) return out;
  for (const DisplayNode* head : list->lists) {
    for (const DisplayNode* n = head; n; n = n->next) {
      const Entity* e = n->item ? TowerEntity(n->item->entity) : nullptr;
      if (e && e->typeCode == type) out.push_back(n->item);
    }
  }
  return out;
}

std::string BoardRoadTest::UndoCaption() const {
  OwnedTower history = undohistory::OpenHistory(b->design, false);
  std::uint32_t position = 0;
  if (!history || !undohistory::ReadPosition(history.get(), &position) || position == kUndoNothingDone) return "";
  Tower* caption = FindUndoStepCaption(position);
  std::string text;
  if (const Entity* e = TowerEntity(caption)) {
    const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
    // The caption need not end in a zero byte, so the read is bounded by the payload's size.
    text.assign(p, strnlen(p, e->payloadSize));
  }
  ReleaseTower(&caption);
  return text;
}

std::vector<std::uint32_t> BoardRoadTest::Pixels(const RECT& client) const {
  std::vector<std::uint32_t> out;
  const pl3::PixelSurface* s = pl3::WindowSurface(window);
  if (!s) return out;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The surface is the top-level window's, from its window rectangle's corner.
  RECT rootWindow{};
  GetWindowRect(GetAncestor(window, GA_ROOT), &rootWindow);
  // With the client corner at screen (110, 150) and the root window at (100, 100), client pixel
  // (5, 5) is read from the surface at (15, 55).
  const int dx = origin.x - rootWindow.left, dy = origin.y - rootWindow.top;
  for (int y = client.top; y < client.bottom; ++y) {
    for (int x = client.left; x < client.right; ++x) {
      const int sx = x + dx, sy = y + dy;
      const bool inside = sx >= 0 && sy >= 0 && sx < s->width && sy < s->height;
      // A pixel outside the surface gets a value no 0x00RRGGBB colour can have, which keeps the
      // snapshot at its full size.
      out.push_back(inside ? s->pixels[sy * s->stride + sx] : 0xFFFFFFFFu);
    }
  }
  return out;
}

int BoardRoadTest::Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& c) {
  int n = 0;
  for (std::size_t i = 0; i < std::min(a.size(), c.size()); ++i) n += a[i] != c[i];
  // Pixels that only the longer snapshot has count as differing.
  return n + static_cast<int>(std::max(a.size(), c.size()) - std::min(a.size(), c.size()));
}

RECT BoardRoadTest::Around(int x1, int y1, int x2, int y2, int margin) const {
  const POINT p = ClientPixel(x1, y1), q = ClientPixel(x2, y2);
  RECT client{};
  GetClientRect(window, &client);
  // Only what the view shows: never the frame's menu bar or the panes around it.
  return RECT{std::max(client.left, std::min(p.x, q.x) - margin), std::max(client.top, std::min(p.y, q.y) - margin),
              std::min(client.right, std::max(p.x, q.x) + margin + 1),
              std::min(client.bottom, std::max(p.y, q.y) + margin + 1)};
}

}  // namespace pcbtest
