// Escape on the one polygon-like item in hand, a plane whose corner was
// moved, is Accept Polygon: the corner stays where it was put; the menu's
// "Accept Polygon" does the same, and asks a keepout of two corners being
// entered for a third (a program run of its own, on the board of
// tests/app/escape_board.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_modes.h"
#include "geometry/graphic_layouts.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/app/escape_board.h"

namespace escapetest {

// Escape on the one selected plane whose corner is in hand is Accept
// Polygon: the corner stays where it was put.
TEST(ProgramEscapePolygon, EscapeKeepsAPlanesMovedCornerAsAcceptPolygon) {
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
    const pl3::Point was = b.World(440, 160), far = b.World(660, 360);
    EXPECT_LT(corners[0].x, was.x);
    EXPECT_LT(corners[0].y, was.y);
    EXPECT_EQ(corners[2].x, far.x);
    EXPECT_EQ(corners[2].y, far.y);
    ReleaseTower(&plane);
  });
}

// Options, "Accept Polygon" (436) on the one selected plane whose corner is
// in hand puts the corner down where it was put, and the window is idle.
TEST(ProgramEscapePolygon, AcceptPolygonKeepsAPlanesMovedCorner) {
  OnBoardWithItems([](Board& b) {
    PickAt(b, 450, 170);
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    Drag(b, 440, 160, 330, 50);
    pl3::ClearResponderRecords();
    SendMessageA(b.frame, WM_COMMAND, 436, 0);
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    EXPECT_EQ(b.w->SelectionList, nullptr);
    Tower* plane = NewestChildTower(b.w->design, Type_Plane);
    ASSERT_NE(plane, nullptr);
    const auto* stored = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(TowerEntity(plane)));
    const pl3::Point was = b.World(440, 160);
    EXPECT_LT(pl3::PolygonPoints(stored)[0].x, was.x);
    EXPECT_LT(pl3::PolygonPoints(stored)[0].y, was.y);
    ReleaseTower(&plane);
  });
}

// "Accept Polygon" on a keepout of two corners being entered says that a
// polygon needs three and lets the entry go on: a third corner and "Accept
// Polygon" again store the keepout. With one corner the entry goes, without
// a word.
TEST(ProgramEscapePolygon, AcceptPolygonAsksAKeepoutOfTwoCornersForAThird) {
  OnBoardWithItems([](Board& b) {
    const std::vector<std::uint8_t> before = b.Bytes();
    SendMessageA(b.frame, WM_COMMAND, 2578, 0);  // Insert, Keepout, Keepout
    Click(b, 120, 250);
    Click(b, 300, 250);
    ASSERT_EQ(b.w->EditMode, Mode_AddNewPolygon);
    MouseTo(b, 300, 330);
    pl3::ClearResponderRecords();
    SendMessageA(b.frame, WM_COMMAND, 436, 0);
    std::vector<std::string> boxes;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) boxes.push_back(r.caption + ": " + r.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error: You cannot enter a polygon with fewer than three points"}));
    EXPECT_EQ(b.w->EditMode, Mode_AddNewPolygon) << "the entry goes on";
    ASSERT_NE(b.w->PendingRecord, nullptr);
    EXPECT_TRUE(b.Bytes() == before);
    Click(b, 300, 330);
    SendMessageA(b.frame, WM_COMMAND, 436, 0);
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    Tower* keepout = NewestChildTower(b.w->design, Type_PolygonKeepout);
    ASSERT_NE(keepout, nullptr) << "three corners make a keepout";
    EXPECT_EQ(reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(TowerEntity(keepout)))->count, 3u);
    ReleaseTower(&keepout);

    const std::vector<std::uint8_t> stored = b.Bytes();
    SendMessageA(b.frame, WM_COMMAND, 2578, 0);
    Click(b, 120, 400);
    MouseTo(b, 300, 400);
    pl3::ClearResponderRecords();
    SendMessageA(b.frame, WM_COMMAND, 436, 0);
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
    EXPECT_EQ(b.w->PendingRecord, nullptr) << "one corner is dropped";
    if (b.w->EditMode != Mode_Idle) Press(b, VK_ESCAPE);  // the tool itself
    EXPECT_TRUE(b.Bytes() == stored);
  });
}

// The roads that finish a polygon being entered, or drop it, the mouse at
// the point after the last corner; and the polygon-like items entered.
struct FinishRoad {
  const char* name;
  void (*finish)(const Board&);
};
const FinishRoad kFinishRoads[] = {
    {"Escape", [](const Board& b) { Press(b, VK_ESCAPE); }},
    {"a right click",
     [](const Board& b) {
       POINT at{};
       GetCursorPos(&at);
       pl3::InjectMouseButton(pl3::MouseButton::Right, true, at);
       pl3::InjectMouseButton(pl3::MouseButton::Right, false, at);
       pl3::PumpMessages();
     }},
    {"Accept Polygon", [](const Board& b) { SendMessageA(b.frame, WM_COMMAND, 436, 0); }},
};
// The roads that drop an entry of two corners: Escape and a right click
// ("Accept Polygon", last, asks for a third corner instead).
constexpr std::size_t kDroppingRoads = 2;
struct EnteredKind {
  const char* name;
  WPARAM command;
  std::uint16_t stored;
};
const EnteredKind kEnteredKinds[] = {
    {"keepout", 2578, Type_PolygonKeepout},
    {"plane", 215, Type_Plane},
    {"polygon", 257, Type_Polygon},
    {"plane cut-out", 201, Type_PlaneCutout}};

// An entry of two corners is no polygon: Escape and a right click each drop
// it, keepout, plane, polygon or cut-out, with no message, and nothing is
// stored.
TEST(ProgramEscapePolygon, EscapeAndARightClickDropAnEntryOfTwoCornersWithoutAWord) {
  OnBoardWithItems([](Board& b) {
    for (const EnteredKind& entry : kEnteredKinds) {
      for (std::size_t r = 0; r < kDroppingRoads; ++r) {
        const FinishRoad& road = kFinishRoads[r];
        SCOPED_TRACE(std::string(entry.name) + ", " + road.name);
        const std::vector<std::uint8_t> before = b.Bytes();
        SendMessageA(b.frame, WM_COMMAND, entry.command, 0);
        Click(b, 120, 250);
        Click(b, 300, 250);
        ASSERT_EQ(b.w->EditMode, Mode_AddNewPolygon);
        MouseTo(b, 300, 330);
        pl3::ClearResponderRecords();
        road.finish(b);
        for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
        EXPECT_EQ(b.w->PendingRecord, nullptr);
        EXPECT_TRUE(b.Bytes() == before) << "something was stored";
        if (b.w->EditMode != Mode_Idle) Press(b, VK_ESCAPE);  // the tool itself
        EXPECT_EQ(b.w->EditMode, Mode_Idle);
      }
    }
  });
}

// An entry of three corners is a polygon: Escape, a right click and "Accept
// Polygon" each store it, keepout, plane, polygon or cut-out, with no message.
TEST(ProgramEscapePolygon, EachRoadStoresAnEntryOfThreeCorners) {
  for (const EnteredKind& entry : kEnteredKinds) {
    for (const FinishRoad& road : kFinishRoads) {
      static const EnteredKind* kind;
      static const FinishRoad* finishing;
      kind = &entry, finishing = &road;
      SCOPED_TRACE(std::string(entry.name) + ", " + road.name);
      OnBoardWithItems([](Board& b) {
        auto count = [&b] {
          int n = 0;
          Tower* items = GetChildTower(b.w->design, kind->stored);
          while (items && FindNextEntity(items)) ++n;
          ReleaseTower(&items);
          return n;
        };
        const int before = count();
        SendMessageA(b.frame, WM_COMMAND, kind->command, 0);
        Click(b, 120, 250);
        Click(b, 300, 250);
        Click(b, 300, 330);
        ASSERT_EQ(b.w->EditMode, Mode_AddNewPolygon);
        MouseTo(b, 200, 330);
        pl3::ClearResponderRecords();
        finishing->finish(b);
        for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
        EXPECT_EQ(b.w->PendingRecord, nullptr);
        EXPECT_EQ(count(), before + 1) << "the " << kind->name << " was not stored";
      });
    }
  }
}

}  // namespace escapetest
