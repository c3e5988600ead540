// Escape puts back what an edit in hand changed: on a real board, linked as
// the program is linked (no fakes), something is picked with Space, moved,
// turned, flipped, resized or copied with the mouse and the keys, or a tool
// is taken up and its item moved, and Escape then leaves the board's records
// byte for byte as they were. The one edit Escape keeps is a polygon's point:
// on the one polygon-like item selected, Escape is Accept Polygon.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "edit/edit_modes.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/new_pcb_dialog.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/app/program_start_support.h"
#include "ui/size_dialogs.h"

namespace escapetest {

HWND NewBoard(HWND frame) {
  pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNewPcbLayersId, "2");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  SendMessageA(frame, WM_COMMAND, 284, 0);
  HWND board = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  if (board) SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(board), 0);
  SetFocus(board);
  return board;
}

// The board under the view: world points of client pixels, and the items.
struct Board {
  HWND frame = nullptr;
  HWND view = nullptr;
  CurrentWindowData* w = nullptr;

  pl3::Point World(int x, int y) const {
    const auto zoom = static_cast<std::int32_t>(w->Zoom);
    return {(x + w->ViewOriginX) * zoom, (y + w->ViewOriginY) * zoom};
  }
  std::int32_t Pixels(int n) const { return n * static_cast<std::int32_t>(w->Zoom); }
  void Put(Tower* t) {
    PutEntityOnDisplayList(static_cast<DisplayList*>(w->Display), t);
    ReleaseTower(&t);
  }
  void Store(std::uint16_t code, const void* payload, std::size_t size) {
    Put(InsertEntity(w->design, static_cast<std::uint32_t>(size), code, payload));
  }
  template <typename T>
  void Store(std::uint16_t code, const T& payload) {
    Store(code, &payload, sizeof payload);
  }
  std::vector<std::uint8_t> Bytes() const { return WriteRecordStream(TowerEntity(w->design)); }
};

pl3::GraphicLayoutHead Head(std::uint8_t layer) {
  pl3::GraphicLayoutHead head{};
  head.layer = layer;
  head.transform = pl3::kIdentityTransform;
  return head;
}

// The mouse to a client pixel of the view, as the pointer gets there.
void MouseTo(const Board& b, int x, int y) {
  POINT at{x, y};
  ClientToScreen(b.view, &at);
  pl3::InjectMouseMove(at);
  pl3::PumpMessages();
}
void Click(const Board& b, int x, int y) {
  MouseTo(b, x, y);
  POINT at{x, y};
  ClientToScreen(b.view, &at);
  pl3::InjectMouseButton(pl3::MouseButton::Left, true, at);
  pl3::InjectMouseButton(pl3::MouseButton::Left, false, at);
  pl3::PumpMessages();
}
void Press(const Board& b, std::uint16_t key) {
  SendMessageA(b.view, WM_KEYDOWN, key, 0);
  pl3::PumpMessages();
}
// Space over a pixel: Select, the object there is picked.
void PickAt(const Board& b, int x, int y) {
  MouseTo(b, x, y);
  Press(b, VK_SPACE);
}

// The items, in client pixels of the 704 x 414 view (a new board's grid
// step of 1 mm is 90 pixels): a track from (60, 60) to (200, 60), a via at
// (300, 60), a circle at (300, 200), a rectangle from (50, 110) to (110,
// 150), a bottom plane from (440, 160) to (680, 400) and a placed part whose
// body spans (540, 272) to (580, 288) over it, its outline's top edge drawn.
void StoreItems(Board& b) {
  pl3::TrackLayout track{Head(Layer_Top), b.Pixels(2), 0, 0, 0, 0};
  const pl3::Point from = b.World(60, 60), to = b.World(200, 60);
  track.x1 = from.x, track.y1 = from.y, track.x2 = to.x, track.y2 = to.y;
  b.Store(Type_Track, track);

  HolePayload via{};
  ASSERT_TRUE(MakeRoutingVia(*b.w, b.World(300, 60), &via));
  b.Store(Type_Hole, via);

  const pl3::Point centre = b.World(300, 200);
  b.Store(Type_Circle, pl3::CircleLayout{Head(Layer_Top), b.Pixels(10), centre.x, centre.y});

  RectanglePayload rectangle{};
  rectangle.rect.head = Head(Layer_Top);
  const pl3::Point corners[4] = {b.World(50, 110), b.World(110, 110), b.World(110, 150), b.World(50, 150)};
  std::memcpy(rectangle.rect.corners, corners, sizeof corners);
  const pl3::Point middle = b.World(80, 130);
  rectangle.rect.centreX = middle.x, rectangle.rect.centreY = middle.y;
  b.Store(Type_Rectangle, rectangle);

  const pl3::Point plane[4] = {b.World(440, 160), b.World(680, 160), b.World(680, 400), b.World(440, 400)};
  std::vector<std::uint8_t> polygon(PolygonStoredSize(4), 0);
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(polygon.data());
  p->head = Head(Layer_Bottom);
  p->count = 4;
  p->extra[0] = plane[0], p->extra[1] = plane[2];  // the outline's box
  std::memcpy(pl3::PolygonPoints(p), plane, sizeof plane);
  const std::uint8_t triangles[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(pl3::PolygonTriangles(p), triangles, sizeof triangles);
  b.Store(Type_Plane, polygon.data(), polygon.size());

  Tower* definition = InsertEntity(b.w->design, 0, Type_SymbolDefinition, nullptr);
  const pl3::Box body{-b.Pixels(20), -b.Pixels(8), b.Pixels(20), b.Pixels(8)};
  Tower* box = InsertEntity(definition, sizeof body, Type_BoundingBox, &body);
  ReleaseTower(&box);
  pl3::TrackLayout edge{Head(Layer_TopSilkscreen), b.Pixels(1), -b.Pixels(20), -b.Pixels(8), b.Pixels(20),
                        -b.Pixels(8)};
  Tower* line = InsertEntity(definition, sizeof edge, Type_Track, &edge);
  ReleaseTower(&line);
  Tower* part = InsertEntity(b.w->design, 0, Type_SymbolInstance, nullptr);
  const std::uint32_t info[2] = {0, NodeRefOf(TowerEntity(definition))};
  Tower* stored = InsertEntity(part, sizeof info, Type_SymbolInstanceInfo, info);
  ReleaseTower(&stored);
  pl3::Transform at = pl3::kIdentityTransform;
  const pl3::Point placed = b.World(560, 280);
  at.tx = placed.x, at.ty = placed.y;
  stored = InsertEntity(part, sizeof at, Type_Transform, &at);
  ReleaseTower(&stored);
  ReleaseTower(&definition);
  b.Put(part);
}

struct EscapeCase {
  const char* edit;
  std::function<void(const Board&)> act;  // everything up to the Escape
};

// Moves the mouse from one pixel to another in steps, as a hand does.
void Drag(const Board& b, int x0, int y0, int x1, int y1) {
  for (int k = 1; k <= 4; ++k) MouseTo(b, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
}

const std::vector<EscapeCase>& Cases() {
  static const std::vector<EscapeCase> cases = {
      {"a track moved whole", [](const Board& b) { PickAt(b, 130, 60); Drag(b, 130, 60, 240, 170); }},
      {"a track's end moved", [](const Board& b) { PickAt(b, 61, 60); Drag(b, 61, 60, 170, 170); }},
      {"a via moved", [](const Board& b) { PickAt(b, 300, 60); Drag(b, 300, 60, 410, 170); }},
      {"a circle moved", [](const Board& b) { PickAt(b, 310, 200); Drag(b, 310, 200, 420, 310); }},
      {"a rectangle moved", [](const Board& b) { PickAt(b, 80, 110); Drag(b, 80, 110, 190, 220); }},
      {"a part over the plane moved by its body",
       [](const Board& b) { PickAt(b, 562, 282); Drag(b, 562, 282, 452, 172); }},
      {"a part turned", [](const Board& b) { PickAt(b, 562, 282); Press(b, 0xBE); }},
      {"a track's layer flipped", [](const Board& b) { PickAt(b, 130, 60); Press(b, VK_SPACE); }},
      {"a track's size set",
       [](const Board& b) {
         pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) {
           SendDlgItemMessage(dialog, kSelectSizeList, LB_SETCURSEL, 10, 0);
           pl3::ClickDialogButton(dialog, IDOK);
         });
         PickAt(b, 130, 60);
         Press(b, 'W');
       }},
      {"a track copied and moved",
       [](const Board& b) { PickAt(b, 130, 60); Press(b, VK_INSERT); Drag(b, 130, 60, 240, 170); }},
      {"a track being drawn",
       [](const Board& b) {
         SendMessageA(b.frame, WM_COMMAND, 251, 0);
         Click(b, 60, 300);
         Drag(b, 60, 300, 200, 400);
       }},
      {"a via being placed",
       [](const Board& b) {
         MouseTo(b, 200, 300);
         Press(b, 'V');
         Drag(b, 200, 300, 320, 400);
       }},
  };
  return cases;
}

// The program run with a new board holding the items, the body given the board.
void OnBoardWithItems(void (*body)(Board&)) {
  static void (*run)(Board&);
  run = body;
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND frame) {
    Board b{frame, NewBoard(frame), nullptr};
    ASSERT_NE(b.view, nullptr);
    b.w = ActiveWindowData;
    StoreItems(b);
    run(b);
  }));
}

TEST(ProgramEscape, EscapeAfterEachEditInHandLeavesTheBoardAsItWas) {
  OnBoardWithItems([](Board& b) {
    for (const EscapeCase& c : Cases()) {
      SCOPED_TRACE(c.edit);
      const std::vector<std::uint8_t> before = b.Bytes();
      c.act(b);
      EXPECT_NE(b.w->EditMode, Mode_Idle) << "the edit is in hand";
      Press(b, VK_ESCAPE);
      // The track and via tools stay taken up after their item went.
      if (b.w->EditMode != Mode_Idle) Press(b, VK_ESCAPE);
      EXPECT_EQ(b.w->EditMode, Mode_Idle);
      EXPECT_EQ(b.w->SelectionList, nullptr);
      EXPECT_TRUE(b.Bytes() == before) << "the board's records changed";
      pl3::ClearDialogHooks();
    }
  });
}

// The same edits put down with a click where the mouse stands change the
// board: each row of the table above has something for Escape to put back.
TEST(ProgramEscape, AClickAfterEachEditInHandChangesTheBoard) {
  for (const EscapeCase& c : Cases()) {
    SCOPED_TRACE(c.edit);
    static const EscapeCase* current;
    current = &c;
    OnBoardWithItems([](Board& b) {
      const std::vector<std::uint8_t> before = b.Bytes();
      current->act(b);
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(b.view, &at);
      Click(b, at.x, at.y);
      EXPECT_FALSE(b.Bytes() == before) << "nothing changed";
    });
  }
}

// Escape on the one selected plane whose corner is in hand is Accept
// Polygon: the corner stays where it was put.
TEST(ProgramEscape, EscapeKeepsAPlanesMovedCornerAsAcceptPolygon) {
  OnBoardWithItems([](Board& b) {
    const std::vector<std::uint8_t> before = b.Bytes();
    PickAt(b, 450, 170);  // plane copper near its first corner
    EXPECT_EQ(b.w->EditMode, Mode_EditSelection);
    Drag(b, 440, 160, 330, 50);  // more than a grid step up and left
    pl3::ClearResponderRecords();
    const int beeps = pl3::BeepCount();
    Press(b, VK_ESCAPE);
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
    EXPECT_EQ(pl3::BeepCount(), beeps);
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    EXPECT_FALSE(b.Bytes() == before);
    Tower* plane = NewestChildTower(b.w->design, Type_Plane);
    ASSERT_NE(plane, nullptr);
    const auto* stored = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(TowerEntity(plane)));
    // The corner went up and left, to the grid point nearest the mouse; the
    // others stayed.
    const pl3::Point* corners = pl3::PolygonPoints(stored);
    const pl3::Point was = b.World(440, 160), far = b.World(680, 400);
    EXPECT_LT(corners[0].x, was.x);
    EXPECT_LT(corners[0].y, was.y);
    EXPECT_EQ(corners[2].x, far.x);
    EXPECT_EQ(corners[2].y, far.y);
    ReleaseTower(&plane);
  });
}

}  // namespace escapetest
