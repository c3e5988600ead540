// Placed symbols of an open schematic window picked, moved, mirrored and
// undone as whole items, through the program's own search, selection and
// drawing: a search over a symbol's drawing names the symbol (its record),
// never the definition's line that every symbol of the kind shares; a move
// changes the symbol and the ends of the wires on its pins, never the
// definition; a rectangle takes the symbols it holds and leaves a wire that
// runs out of it to follow by its end; a mirrored symbol is drawn, hit and
// pinned turned over in place, and "Mirror Symbol" over it is one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/document_open.h"
#include "app/frame_command_hub.h"
#include "draw/view_redraw.h"
#include "edit/object_select.h"
#include "edit/picking.h"
#include "edit/key_command_seams.h"
#include "edit/schematic_pins.h"
#include "edit/selection.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "geometry/view_mapping.h"
#include "objects/dimensioner_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/symbol_mirror.h"
#include "platform/responder.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tests/schematic/schematic_frame_support.h"

namespace {

using schematictest::AddRecord;
using schematictest::PinOrigin;

constexpr UINT kMirrorSymbolCommand = 2354;

class PlacedSymbolWindow : public testing::Test {
 protected:
  void SetUp() override {
    frame = StartSchematicTestFrame("PlacedSymbolFrame");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(RegisterSchematicWindowClass(nullptr), 0);
    SetActiveWindow(frame);
    InitialiseApplication();  // the walk handlers, fonts and colours the drawing uses
    pl3::ClearResponderRecords();
    HWND made = nullptr;
    RunDocumentCommand(frame, nullptr, 285, nullptr, &made);
    window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(window, nullptr);
    b = SchematicWindowData(window);
    ASSERT_NE(b, nullptr);
    ActiveWindowData = b;
    if (b->Grids) *static_cast<std::uint8_t*>(b->Grids) &= ~1u;  // no grid dots: only items are drawn
    schematic = SchematicOfBlock(*b);
    Build();
  }
  void TearDown() override {
    if (b && b->SelectionList) CancelSelectionArray(window);
    for (Tower** t : {&left, &right, &definition, &schematic}) ReleaseTower(t);
    EndSchematicTestFrame(frame);
    FreeApplicationGlobals();
    pl3::ClearResponderRecords();
  }

  pl3::Point ViewToWorld(std::int32_t x, std::int32_t y) {
    pl3::Box p{x, y, x + 1, y + 1};
    UpdateViewGlobals();
    pl3::ViewBoxToWorld(&p);
    return {p.xmin, p.ymin};
  }
  pl3::Point WorldToView(pl3::Point p) {
    UpdateViewGlobals();
    pl3::WorldToView(p.x, p.y);
    return p;
  }

  // A definition drawn on its left only: a lead from pin 1's end to a
  // quarter of the way and a bar across there; pin 2 at the right end. Two
  // symbols of it side by side, joined by a wire from the left one's pin 2
  // to the right one's pin 1.
  void Build() {
    unit = static_cast<std::int32_t>(b->Zoom);  // one pixel
    w = 120 * unit;
    h = 20 * unit;
    definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
    schematictest::AddLine(definition, Type_Track, {0, 0}, {w / 4, 0}, unit, 7);
    schematictest::AddLine(definition, Type_Track, {w / 4, -h}, {w / 4, h}, unit, 7);
    for (std::int32_t x : {0, w}) {
      Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
      AddRecord(pin, Type_Origin, PinOrigin{x, 0, 0, 0});
      ReleaseTower(&pin);
    }
    RECT client{};
    GetClientRect(window, &client);
    at = ViewToWorld(client.right / 2 - 140, client.bottom / 2);
    left = schematictest::PlaceSymbolWithPins(b->design, definition, at, [](const Tower*, const PinOrigin*) {});
    right = schematictest::PlaceSymbolWithPins(b->design, definition, {at.x + 2 * w, at.y},
                                               [](const Tower*, const PinOrigin*) {});
    schematictest::AddLine(b->design, Type_Wire, {at.x + w, at.y}, {at.x + 2 * w, at.y}, unit, 7);
    lines = DefinitionLines();
  }

  // The definition's lines, as a text.
  std::string DefinitionLines() const {
    std::string text;
    ForEachChildRecord(definition, Type_Track, [&](const Tower* line) {
      const auto* l = reinterpret_cast<const LinePayload*>(PayloadOfAtLeast(TowerEntity(line), sizeof(LinePayload)));
      if (l) text += std::to_string(l->x1) + "," + std::to_string(l->y1) + "-" + std::to_string(l->x2) + "," +
                     std::to_string(l->y2) + " ";
    });
    return text;
  }
  // The placed symbols of the page and the wires, as a text.
  std::string Page() const {
    std::string text;
    ForEachChildRecord(b->design, Type_PlacedSchematicSymbol, [&](const Tower* s) {
      pl3::Point end{};
      for (int i = 0; GetSchematicSymbolPinPoint(s, i, &end); ++i)
        text += "pin " + std::to_string(end.x) + "," + std::to_string(end.y) + " ";
      text += IsSymbolMirrored(s) ? "mirrored; " : "; ";
    });
    ForEachChildRecord(b->design, Type_Wire, [&](const Tower* wire) {
      const auto* l = reinterpret_cast<const LinePayload*>(PayloadOfAtLeast(TowerEntity(wire), sizeof(LinePayload)));
      if (l) text += "wire " + std::to_string(l->x1) + "," + std::to_string(l->y1) + "-" + std::to_string(l->x2) + "," +
                     std::to_string(l->y2) + "; ";
    });
    return text;
  }
  // The code of the item a search at the point names, and the placed symbol
  // it stands in.
  std::uint16_t HitAt(pl3::Point p, const Tower** symbol = nullptr) {
    Tower* hit = FindItemsNearPoint(p.x, p.y, 1, 1);
    const std::uint16_t code = hit ? TowerEntity(hit)->typeCode : 0;
    if (symbol) {
      Tower* placed = hit ? EnclosingPlacedSymbol(hit) : nullptr;
      *symbol = placed ? (TowerEntity(placed) == TowerEntity(left) ? left : TowerEntity(placed) == TowerEntity(right) ? right : nullptr) : nullptr;
      ReleaseTower(&placed);
    }
    ReleaseTower(&hit);
    return code;
  }
  // The layer plane's pixels lit in a view column about the x (the bar).
  int LitAbout(pl3::Point world) {
    RedrawView(window);
    const pl3::Point v = WorldToView(world);
    int lit = 0;
    for (std::int32_t y = v.y - 18; y <= v.y + 18; ++y)
      for (std::int32_t x = v.x - 1; x <= v.x + 1; ++x) {
        if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(b->Surface.width) ||
            y >= static_cast<std::int32_t>(b->Surface.height))
          continue;
        // The plane's rows run from the bottom of the surface up.
        const std::size_t row = b->Surface.height - 1 - static_cast<std::size_t>(y);
        lit += b->Surface.plane[row * b->Surface.width + std::size_t(x)] != 0;
      }
    return lit;
  }
  void Mirror(const Tower* symbol) {
    std::uint8_t* record = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 4);
    ASSERT_NE(record, nullptr);
    WriteU32(record, 0, ReadU32(record, 0) ^ 1u);
  }

  HWND frame = nullptr;
  HWND window = nullptr;
  CurrentWindowData* b = nullptr;
  Tower* schematic = nullptr;
  Tower* definition = nullptr;
  Tower* left = nullptr;
  Tower* right = nullptr;
  pl3::Point at{};
  std::int32_t unit = 0, w = 0, h = 0;
  std::string lines;
};

TEST_F(PlacedSymbolWindow, ASearchOverABodyNamesThePlacedSymbolNotTheDefinitionsLine) {
  const Tower* symbol = nullptr;
  // On the bar, away from every pin end and the wire.
  EXPECT_EQ(HitAt({at.x + w / 4, at.y + h - unit}, &symbol), Type_SchematicSymbol);
  EXPECT_EQ(symbol, left);
  EXPECT_EQ(HitAt({at.x + 2 * w + w / 4, at.y - h + unit}, &symbol), Type_SchematicSymbol);
  EXPECT_EQ(symbol, right);
  Tower* hit = FindItemsNearPoint(at.x + w / 4, at.y + h - unit, 1, 1);
  char* text = hit ? DescribeObject(hit) : nullptr;
  EXPECT_STREQ(text, "Schematic Symbol");
  std::free(text);
  ReleaseTower(&hit);
}

TEST_F(PlacedSymbolWindow, APickedSymbolMovesWholeWithItsWireEndAndUndoGivesItBack) {
  const std::string before = Page();
  Tower* hit = FindItemsNearPoint(at.x + w / 4, at.y + h - unit, 1, 1);
  ASSERT_NE(hit, nullptr);
  ASSERT_EQ(SelectObject(hit, 0), 1);
  ReleaseTower(&hit);
  const SelectionInfo* first = GetFirstPrimarySelection(b->SelectionList);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TowerEntity(first->workingCopy)->typeCode, Type_PlacedSchematicSymbol);
  EXPECT_EQ(CountSelections(b->SelectionList, 1), 1);
  EXPECT_EQ(CountSelections(b->SelectionList, 0), 2) << "the wire on its pin 2 follows by that end";
  const std::int32_t dy = 5 * unit;
  MoveSelectionArray(b->SelectionList, 0, dy);
  AcceptSelectionArray(window);
  EXPECT_EQ(DefinitionLines(), lines) << "the definition is left as it was";
  const std::string moved = Page();
  EXPECT_NE(moved.find("pin " + std::to_string(at.x + w) + "," + std::to_string(at.y + dy)), std::string::npos)
      << moved;
  EXPECT_NE(moved.find("wire " + std::to_string(at.x + w) + "," + std::to_string(at.y + dy)), std::string::npos)
      << "the wire's end follows the pin: " << moved;
  EXPECT_NE(moved.find("pin " + std::to_string(at.x + 2 * w) + "," + std::to_string(at.y) + " "), std::string::npos)
      << "the other symbol stays: " << moved;
  UndoLastStep();
  EXPECT_EQ(Page().size(), before.size());
  EXPECT_NE(Page().find("pin " + std::to_string(at.x + w) + "," + std::to_string(at.y) + " "), std::string::npos);
  EXPECT_EQ(DefinitionLines(), lines);
  RedoNextStep();
  EXPECT_NE(Page().find("pin " + std::to_string(at.x + w) + "," + std::to_string(at.y + dy)), std::string::npos);
}

TEST_F(PlacedSymbolWindow, ARectangleTakesTheSymbolsItHoldsAndNotAWireThatRunsOut) {
  // Round the left symbol, its pin ends and the wire's first end only.
  const pl3::Point from = WorldToView({at.x - 4 * unit, at.y - h - 4 * unit});
  const pl3::Point to = WorldToView({at.x + w + 4 * unit, at.y + h + 4 * unit});
  const RECT rectangle{from.x, from.y, to.x, to.y};
  ASSERT_EQ(SelectItemsInRectangle(&rectangle), 1);
  EXPECT_EQ(CountSelections(b->SelectionList, 1), 1);
  const SelectionInfo* first = GetFirstPrimarySelection(b->SelectionList);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TowerEntity(first->workingCopy)->typeCode, Type_PlacedSchematicSymbol);
  std::uint16_t secondary = 0;
  for (const SelectionInfo* s = b->SelectionList; s; s = s->next)
    if (!(s->flags & kSelectionPrimary)) secondary = TowerEntity(s->workingCopy)->typeCode;
  EXPECT_EQ(secondary, Type_Wire) << "the wire follows by its end";
}

TEST_F(PlacedSymbolWindow, AMirroredSymbolIsDrawnHitAndPinnedTurnedOverInPlace) {
  const pl3::Point bar{at.x + w / 4, at.y}, mirroredBar{at.x + w - w / 4, at.y};
  EXPECT_GT(LitAbout(bar), 20);
  EXPECT_EQ(LitAbout(mirroredBar), 0);
  Mirror(left);
  EXPECT_EQ(LitAbout(bar), 0) << "nothing is drawn where the bar was";
  EXPECT_GT(LitAbout(mirroredBar), 20) << "the bar is drawn turned over";
  const Tower* symbol = nullptr;
  EXPECT_EQ(HitAt({mirroredBar.x, at.y + h - unit}, &symbol), Type_SchematicSymbol);
  EXPECT_EQ(symbol, left);
  pl3::Point pin1{}, pin2{};
  const int found = GetSchematicSymbolPinPoint(left, 0, &pin1) + GetSchematicSymbolPinPoint(left, 1, &pin2);
  ASSERT_EQ(found, 2);
  EXPECT_EQ(std::min(pin1.x, pin2.x), at.x) << "the pins change places, in place";
  EXPECT_EQ(std::max(pin1.x, pin2.x), at.x + w);
  EXPECT_EQ(SymbolMirrorSum(definition), w);
}

TEST_F(PlacedSymbolWindow, MirrorSymbolOverASymbolIsOneUndoStep) {
  b->Cursor = {at.x + w / 4, at.y + h - unit};
  b->MouseWorld = b->Cursor;  // the command takes the symbol under the mouse
  DoFrameCommand(frame, MAKEWPARAM(kMirrorSymbolCommand, 0), 0, nullptr);
  Tower* mirrored = OpenChildTower(b->design, Type_PlacedSchematicSymbol);
  int count = 0;
  ForEachChildRecord(b->design, Type_PlacedSchematicSymbol, [&](const Tower* s) { count += IsSymbolMirrored(s); });
  ReleaseTower(&mirrored);
  EXPECT_EQ(count, 1) << "the symbol under the cursor alone";
  UndoLastStep();
  count = 0;
  ForEachChildRecord(b->design, Type_PlacedSchematicSymbol, [&](const Tower* s) { count += IsSymbolMirrored(s); });
  EXPECT_EQ(count, 0);
  RedoNextStep();
  count = 0;
  ForEachChildRecord(b->design, Type_PlacedSchematicSymbol, [&](const Tower* s) { count += IsSymbolMirrored(s); });
  EXPECT_EQ(count, 1);
  EXPECT_EQ(DefinitionLines(), lines);
}

}  // namespace
