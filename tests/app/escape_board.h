// A board for the Escape tests, made in a program run in-process: its items,
// and the mouse and the keys that reach its view as real input does.
#pragma once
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

#include <gtest/gtest.h>

namespace escapetest {


inline HWND NewBoard(HWND frame) {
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

inline pl3::GraphicLayoutHead Head(std::uint8_t layer) {
  pl3::GraphicLayoutHead head{};
  head.layer = layer;
  head.transform = pl3::kIdentityTransform;
  return head;
}

// The mouse to a client pixel of the view, as the pointer gets there.
inline void MouseTo(const Board& b, int x, int y) {
  POINT at{x, y};
  ClientToScreen(b.view, &at);
  pl3::InjectMouseMove(at);
  pl3::PumpMessages();
}
inline void Click(const Board& b, int x, int y) {
  MouseTo(b, x, y);
  POINT at{x, y};
  ClientToScreen(b.view, &at);
  pl3::InjectMouseButton(pl3::MouseButton::Left, true, at);
  pl3::InjectMouseButton(pl3::MouseButton::Left, false, at);
  pl3::PumpMessages();
}
inline void Press(const Board& b, std::uint16_t key) {
  SendMessageA(b.view, WM_KEYDOWN, key, 0);
  pl3::PumpMessages();
}
// The key with Ctrl held, as the keyboard gives it.
inline void PressWithCtrl(const Board& b, std::uint16_t key) {
  pl3::InjectKey(VK_CONTROL, true);
  pl3::PumpMessages();
  Press(b, key);
  pl3::InjectKey(VK_CONTROL, false);
  pl3::PumpMessages();
}
// Moves the mouse from one pixel to another in steps, as a hand does.
inline void Drag(const Board& b, int x0, int y0, int x1, int y1) {
  for (int k = 1; k <= 4; ++k) MouseTo(b, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
}

// Space over a pixel: Select, the object there is picked.
inline void PickAt(const Board& b, int x, int y) {
  MouseTo(b, x, y);
  Press(b, VK_SPACE);
}

// The items, in client pixels of the 704 x 414 view (a new board's grid
// step of 1 mm is 90 pixels), and every point the mouse goes to, more than
// 40 pixels from the view's edges, where the view would pan: a track from (60, 60) to (200, 60), a via at
// (300, 60), a circle at (300, 200), a rectangle from (50, 110) to (110,
// 150), a bottom plane from (440, 160) to (660, 360) and a placed part whose
// body spans (540, 272) to (580, 288) over it, its outline's top edge drawn.
inline void StoreItems(Board& b) {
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

  const pl3::Point plane[4] = {b.World(440, 160), b.World(660, 160), b.World(660, 360), b.World(440, 360)};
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

// The program run with a new board holding the items, the body given the board.
inline void OnBoardWithItems(void (*body)(Board&)) {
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

}  // namespace escapetest
