// The placing tools driven through the real mouse road: clicks and moves
// reach the tools' own steps, and the item lands in the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "objects/grid_sets.h"
#include "objects/window_state.h"
#include "../store/tower_test_support.h"
#include "tests/edit/ghost_surface.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/insertion.h"
#include "edit/mouse_road.h"
#include "edit/net_edit_seams.h"
#include "edit/selection.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/datums.h"
#include "objects/designators.h"
#include "objects/dimensioner_seams.h"
#include "objects/dimensioners.h"
#include "objects/graphic_records.h"
#include "objects/pad_names.h"
#include "objects/size_table.h"
#include "platform/dialog_hooks.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/surface.h"
#include "geometry/raster_state.h"
#include "objects/builtin_fonts.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"

// The font numbers' records (geometry/glyph_fonts.h, whose type names clash
// with the design objects').
void SetFontRecord(std::uint32_t number, TowerNode* font);

namespace {

// Answers "EnterTextDlg" with the datum's name.
void AnswerDatumName(HWND dialog) {
  pl3::TypeDialogText(dialog, 72, "EDGE");
  pl3::ClickDialogButton(dialog, IDOK);
}

class PlacingToolRoad : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    design = towertest::NewTopLevelEntity(Type_PCB);
    window = std::make_unique<CurrentWindowData>(kEditorPcb, design);
    window->Zoom = 20000;
    // Points are taken as clicked: the window's grid does not snap.
    WindowGridSet(*window)->flags &= ~kGridSnap;
    window->EditMode = 0;
    sizes = NewSizeTable();
    SizeEntry font{};
    font.flags = kSizeEntryOn;
    font.unit = kSizeUnitNone;
    font.value1 = 10;
    (*sizes)[SizeKind_Fonts].entries.push_back(font);
    window->sizeTable = sizes.get();
    ActiveWindowData = window.get();
    pl3::SetDialogHook("EnterTextDlg", &AnswerDatumName);
  }
  void TearDown() override {
    delete window->PendingRecord;
    FreeGridInfo(window->Grids);
    window->Grids = nullptr;
    window->sizeTable = nullptr;
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  void Click(pl3::Point at) {
    window->Cursor = at;
    DoLButtonUp(nullptr, &window->Button, &window->PendingRecord);
  }
  void Move(pl3::Point to) {
    window->Cursor = to;
    DoMouseMove(nullptr, &window->Button, &window->PendingRecord, 1);
  }
  const DimensionerPayload& InHand() { return window->PendingRecord->as<DimensionerPayload>(); }
  int Count(std::uint16_t code) {
    Tower* t = GetChildTower(design, code);
    int n = 0;
    while (t && FindNextEntity(t)) ++n;
    ReleaseTower(&t);
    return n;
  }

  Tower* design = nullptr;
  std::unique_ptr<CurrentWindowData> window;
  std::unique_ptr<SizeTable> sizes;
};

TEST_F(PlacingToolRoad, ADimensionerIsPlacedClickByClick) {
  ASSERT_EQ(SetInsertDimensionerMode(), 1);
  Click({300000000, 400000000});
  ASSERT_EQ(window->EditMode, kModeDimensionerA);
  ASSERT_NE(window->PendingRecord, nullptr);
  Move({310000000, 400000000});
  EXPECT_EQ(InHand().a.x, 310000000);
  Click({310000000, 400000000});
  EXPECT_EQ(window->EditMode, kModeDimensionerB);

  const int beeps = pl3::BeepCount();
  Click({310000000, 400000000});  // B still on A
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(window->EditMode, kModeDimensionerB);

  Move({346576000, 400000000});
  EXPECT_EQ(InHand().b.x, 346576000);
  Click({346576000, 400000000});
  EXPECT_EQ(window->EditMode, kModeDimensionerLine);
  Move({320000000, 390000000});
  EXPECT_EQ(InHand().c.y, 390000000);
  EXPECT_EQ(InHand().length, 36576000u);
  Click({320000000, 390000000});
  EXPECT_EQ(window->EditMode, kModeDimensionerLabel);
  Move({330000000, 385000000});
  EXPECT_EQ(InHand().labelPosition.x, 330000000);
  Click({330000000, 385000000});
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
  ASSERT_EQ(Count(Type_Dimensioner), 1);
  Tower* t = GetChildTower(design, Type_Dimensioner);
  const auto* stored = reinterpret_cast<const DimensionerPayload*>(EntityPayload(FindNextEntity(t)));
  EXPECT_EQ(stored->length, 36576000u);
  EXPECT_EQ(stored->labelPosition.y, 385000000);
  ReleaseTower(&t);
}

TEST_F(PlacingToolRoad, AnAngleDimensionerStartsAtItsVertex) {
  ASSERT_EQ(SetInsertAngleDimensionerMode(), 1);
  Click({300000000, 300000000});
  ASSERT_EQ(window->EditMode, kModeAngleVertex);
  EXPECT_EQ(InHand().c.x, 300000000);
  Click({300000000, 300000000});
  EXPECT_EQ(window->EditMode, kModeAngleArmA);
  Move({320000000, 300000000});
  Click({320000000, 300000000});
  EXPECT_EQ(window->EditMode, kModeAngleArmB);
  Move({300000000, 280000000});
  Click({300000000, 280000000});
  EXPECT_EQ(window->EditMode, kModeAngleLabel);
  Click({310000000, 290000000});
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(Count(Type_AngleDimensioner), 1);
}

TEST_F(PlacingToolRoad, ADatumIsNamedFollowsTheCursorAndIsStored) {
  ASSERT_EQ(SetInsertDatumMode(), 1);
  Click({300000000, 300000000});
  ASSERT_EQ(window->EditMode, kModePlacingDatum);
  Move({320000000, 330000000});
  Click({320000000, 330000000});
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
  const DatumPayload* d = FindDatumByName(design, "EDGE");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->x, 320000000);
  EXPECT_EQ(d->y, 330000000);
}

// Dimensioners and spirals are placed on boards and PCB symbols; armed in
// any other window a click starts nothing.
TEST_F(PlacingToolRoad, DimensionersAndSpiralsBeginOnlyOnBoardsAndPcbSymbols) {
  struct Case {
    std::uint32_t kind;
    bool starts;
  };
  const Case cases[] = {{kEditorPcb, true},           {kEditorPcbSymbol, true}, {kEditorShape, false},
                        {kEditorPadStack, false},     {kEditorSchematic, false},
                        {kEditorSchematicSymbol, false}};
  for (const std::uint8_t type :
       {std::uint8_t{Type_Dimensioner}, std::uint8_t{Type_AngleDimensioner}, std::uint8_t{Type_Spiral}}) {
    for (const Case& c : cases) {
      window->editorKind = c.kind;
      window->EditMode = 0;
      window->InsertType = type;
      Click({300000000, 400000000});
      EXPECT_EQ(window->PendingRecord != nullptr, c.starts) << int(type) << " in kind " << c.kind;
      EXPECT_EQ(window->EditMode != 0, c.starts) << int(type) << " in kind " << c.kind;
      if (c.starts) {
        EXPECT_EQ(window->PendingRecord->header.recordType, type);
      }
      delete window->PendingRecord;
      window->PendingRecord = nullptr;
    }
  }
}

TEST_F(PlacingToolRoad, AWireOrBusClickInASchematicBeginsItsWorkingSegment) {
  for (const std::uint8_t type : {std::uint8_t{Type_Wire}, std::uint8_t{Type_Bus}}) {
    window->editorKind = kEditorSchematic;
    window->EditMode = 0;
    window->InsertType = type;
    const int beeps = pl3::BeepCount();
    Click({300000000, 300000000});
    EXPECT_EQ(pl3::BeepCount(), beeps);
    EXPECT_EQ(window->EditMode, type == Type_Wire ? 'D' : 'E');
    ASSERT_NE(window->PendingRecord, nullptr);
    EXPECT_EQ(window->PendingRecord->header.recordType, type);
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
    window->EditMode = 0;
  }
}

}  // namespace

namespace {

int g_nameQuestions = 0;
void CancelTheName(HWND dialog) {
  ++g_nameQuestions;
  pl3::ClickDialogButton(dialog, IDCANCEL);
}
void AnswerTheName(HWND dialog) {
  ++g_nameQuestions;
  AnswerDatumName(dialog);
}

// A click with the locator tool armed starts a locator of the armed kind,
// asking first for a user attribute's name; schematic kinds only.
TEST_F(PlacingToolRoad, AClickWithTheLocatorToolArmedStartsALocatorOfItsKind) {
  window->editorKind = kEditorSchematic;
  const pl3::Point at{300000000, 300000000};
  struct Case {
    std::uint16_t kind;
    void (*answer)(HWND);
    int questions;
    bool starts;
  } cases[] = {
      {kLocatorUserAttribute, &CancelTheName, 1, false},
      {kLocatorUserAttribute, &AnswerTheName, 1, true},
      {kLocatorValue, &AnswerTheName, 0, true},
  };
  for (const Case& c : cases) {
    g_nameQuestions = 0;
    pl3::SetDialogHook("EnterTextDlg", c.answer);
    ASSERT_EQ(SetInsertLocatorMode(c.kind), 1);
    Click(at);
    EXPECT_EQ(g_nameQuestions, c.questions) << "kind " << c.kind;
    if (!c.starts) {
      EXPECT_EQ(window->PendingRecord, nullptr) << "kind " << c.kind << ": a cancelled name starts nothing";
      EXPECT_EQ(window->EditMode, 0);
      continue;
    }
    ASSERT_NE(window->PendingRecord, nullptr) << "kind " << c.kind;
    EXPECT_EQ(window->PendingRecord->header.recordType, Type_AttributeLocator);
    EXPECT_EQ(window->PendingRecord->as<LocatorPayload>().kind, c.kind);
    EXPECT_EQ(window->EditMode, 71);
    if (c.kind == kLocatorUserAttribute) {
      EXPECT_STREQ(PendingLocatorName, "EDGE");
    }
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
    window->EditMode = 0;
  }
  FreePendingLocatorName();
  // A PCB window has no locator tool.
  window->editorKind = kEditorPcb;
  ASSERT_EQ(SetInsertLocatorMode(kLocatorValue), 1);
  Click(at);
  EXPECT_EQ(window->PendingRecord, nullptr);
}

// A locator with a text is placed in two clicks: the first fixes its point,
// which followed the mouse, the second its text, which followed it as well,
// and stores it.
TEST_F(PlacingToolRoad, ALocatorFollowsTheMouseAndTwoClicksStoreIt) {
  window->editorKind = kEditorSchematic;
  const pl3::Point at{300000000, 300000000};
  ASSERT_EQ(SetInsertLocatorMode(kLocatorGateName), 1);
  Click(at);
  ASSERT_NE(window->PendingRecord, nullptr);
  ASSERT_EQ(window->EditMode, 71);
  Move({at.x + 5000000, at.y + 2000000});
  EXPECT_EQ(window->PendingRecord->as<LocatorPayload>().x, at.x + 5000000) << "the point follows the mouse";
  Click({at.x + 5000000, at.y + 2000000});
  ASSERT_EQ(window->EditMode, 74) << "the text is placed next";
  Move({at.x + 6000000, at.y + 2000000});
  EXPECT_EQ(window->PendingRecord->as<LocatorPayload>().textX, at.x + 6000000) << "the text follows the mouse";
  const int beeps = pl3::BeepCount();
  Click({at.x + 6000000, at.y + 2000000});
  EXPECT_EQ(pl3::BeepCount(), beeps) << "no stand-in refused the click";
  EXPECT_EQ(window->PendingRecord, nullptr);
  EXPECT_EQ(Count(Type_AttributeLocator), 1);
}

}  // namespace

// The pin tool's calls into the symbol library editor.
int g_unplacedPins = 0;
int g_pinDialogs = 0;
int HasUnplacedPins(const Tower*) { return g_unplacedPins; }
int RunInsertPinDialog(HWND, const Tower*) {
  ++g_pinDialogs;
  return 1;
}

namespace {

// The pin tool's click opens the Insert Pin dialog while a pin is unplaced,
// and says why not otherwise.
TEST_F(PlacingToolRoad, APinClickOpensTheDialogOnlyWhileAPinIsUnplaced) {
  window->editorKind = kEditorSchematicSymbol;
  const auto refusals = [] {
    int n = 0;
    for (const auto& r : pl3::ResponderRecords())
      if (r.text == "Cannot insert pin - no unplaced pins exist." && r.caption == "Error Inserting Pin") ++n;
    return n;
  };
  const int before = refusals();
  g_unplacedPins = 0;
  g_pinDialogs = 0;
  window->InsertType = 33;
  Click({300000000, 300000000});
  EXPECT_EQ(refusals(), before + 1);
  EXPECT_EQ(g_pinDialogs, 0);
  g_unplacedPins = 1;
  Click({300000000, 300000000});
  EXPECT_EQ(g_pinDialogs, 1);
  EXPECT_EQ(refusals(), before + 1);
  EXPECT_EQ(window->InsertType, 33);
  EXPECT_EQ(window->EditMode, 0);
  window->editorKind = kEditorPcb;
  Click({300000000, 300000000});
  EXPECT_EQ(g_pinDialogs, 1) << "a PCB has no pin tool";
}

}  // namespace

namespace {

// The centroid tool: the centroid follows the mouse, the first click fixes
// its place, the next move points it, the second click stores it.
TEST_F(PlacingToolRoad, ACentroidIsPlacedThenPointedThenStored) {
  window->editorKind = kEditorPcbSymbol;
  window->Cursor = {300000000, 300000000};
  BeginInsertCentroid({nullptr, nullptr}, &window->PendingRecord, &window->Button);
  ASSERT_NE(window->PendingRecord, nullptr);
  ASSERT_EQ(window->EditMode, Mode_AddNewCentroid);
  const auto centroid = [&] { return window->PendingRecord->as<CentroidPayload>(); };
  Move({310000000, 320000000});
  EXPECT_EQ(centroid().position.x, 310000000) << "the centroid follows the mouse";
  EXPECT_EQ(centroid().position.y, 320000000);
  Click({312000000, 320000000});
  ASSERT_EQ(window->EditMode, Mode_SetCentroidAngle) << "its direction comes next";
  EXPECT_EQ(centroid().position.x, 312000000) << "the click's point is kept";
  const int beeps = pl3::BeepCount();
  Click({312000000, 320000000});
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "no direction yet: refused";
  EXPECT_EQ(window->EditMode, Mode_SetCentroidAngle);
  Move({312000000, 310000000});
  EXPECT_EQ(centroid().position.x, 312000000) << "the place stays";
  EXPECT_EQ(centroid().direction.x, 0);
  EXPECT_EQ(centroid().direction.y, -10000000) << "it points at the mouse";
  Click({312000000, 310000000});
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
  ASSERT_EQ(Count(Type_Centroid), 1);
  Tower* t = GetChildTower(design, Type_Centroid);
  const auto* stored = reinterpret_cast<const CentroidPayload*>(EntityPayload(FindNextEntity(t)));
  EXPECT_EQ(stored->position.x, 312000000);
  EXPECT_EQ(stored->position.y, 320000000);
  ReleaseTower(&t);
}

// A designator copy being placed follows the mouse; the click puts it down
// in place of the one it was taken up from, as one undo step.
TEST_F(PlacingToolRoad, ADesignatorCopyFollowsTheMouseAndReplacesTheOneTakenUp) {
  window->editorKind = kEditorPcbSymbol;
  window->Cursor = {300000000, 300000000};
  Tower* original = AddDesignatorData(design, nullptr, 1);
  ASSERT_NE(original, nullptr);
  TowerEntity(original)->flags &= static_cast<std::uint16_t>(~kEntityTransientBits);
  Tower* copy = AddDesignatorData(design, original, 0);
  ASSERT_NE(copy, nullptr);
  window->Selection = original;
  window->TemporaryEntity = DuplicateTower(copy);
  window->AnchorPoint = window->Cursor;
  window->EditMode = Mode_PlaceDesignator;
  const Entity* kept = TowerEntity(copy);
  const auto placedAt = [&] {
    const auto* t = static_cast<const pl3::Transform*>(GetEntityData(copy, Type_Transform));
    return pl3::Point{t->tx, t->ty};
  };
  const pl3::Point start = placedAt();
  Move({305000000, 302000000});
  EXPECT_EQ(placedAt().x, start.x + 5000000) << "the copy follows the mouse";
  EXPECT_EQ(placedAt().y, start.y + 2000000);
  const std::uint32_t step = window->UndoStep;
  const int beeps = pl3::BeepCount();
  Click({305000000, 302000000});
  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->TemporaryEntity, nullptr);
  EXPECT_EQ(window->Selection, nullptr);
  Tower* caption = FindUndoStepCaption(step);
  ASSERT_NE(caption, nullptr) << "one undo step";
  EXPECT_STREQ(reinterpret_cast<const char*>(EntityPayload(TowerEntity(caption))), "Edit Designator");
  ReleaseTower(&caption);
  // One copy left, the moved one, unmarked, with its box and offset anew.
  Tower* group = GetChildTower(design, Type_Designator);
  Entity* designator = FindNextEntity(group);
  ASSERT_NE(designator, nullptr);
  LastLevel(group).flags |= kLevelPositioned;
  Tower* copies = GetChildTower(group, Type_DesignatorData);
  int n = 0;
  const Entity* left = nullptr;
  while (copies && FindNextEntity(copies)) {
    ++n;
    left = TowerEntity(copies);
  }
  EXPECT_EQ(n, 1) << "the copy taken up is gone";
  EXPECT_EQ(left, kept);
  EXPECT_EQ(left->flags & kEntityTransientBits, 0);
  ReleaseTower(&copies);
  Tower* texts = GetChildTower(group, Type_DesignatorString);
  int strings = 0;
  while (texts && FindNextEntity(texts)) {
    ++strings;
    EXPECT_EQ(TowerEntity(texts)->flags & kEntityTransientBits, 0);
  }
  EXPECT_EQ(strings, 1) << "the text written for the placing replaces the one it marked";
  ReleaseTower(&texts);
  ReleaseTower(&group);
  EXPECT_NE(GetEntityData(copy, Type_BoundingBox), nullptr);
  EXPECT_NE(GetEntityData(copy, Type_Offset), nullptr);
  ReleaseTower(&copy);
}

// Remove Pad Name takes the name of the pad the hover picked, and stays.
TEST_F(PlacingToolRoad, RemovePadNameTakesTheNameOfThePickedPad) {
  window->editorKind = kEditorPcbSymbol;
  Tower* pad = InsertEmptyEntity(design, Type_PadStackInstanceHier);
  SetPadLabel(pad, "7");
  ASSERT_STREQ(GetPadLabelName(pad), "7");
  window->EditMode = Mode_RemovePadName;
  window->Selection = pad;
  int beeps = pl3::BeepCount();
  Click({300000000, 300000000});
  EXPECT_EQ(GetPadLabelName(pad), nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_EQ(window->EditMode, Mode_RemovePadName) << "the tool stays for the next pad";
  ReleaseTower(&window->Selection);
  beeps = pl3::BeepCount();
  Click({300000000, 300000000});
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "no pad under the cursor";
}

// A pad name taken up (mode 42) follows the mouse and a click puts it down:
// the pad keeps its name at the new place, relative to the pad's centre,
// and the tool ends with the naming tools' text as it was. With nothing in
// hand the click beeps.
TEST_F(PlacingToolRoad, AMovedPadNameFollowsTheMouseAndAClickPutsItDown) {
  window->editorKind = kEditorPcbSymbol;
  Tower* pad = InsertEmptyEntity(design, Type_PadStackInstanceHier);
  SetPadLabel(pad, "A3");
  window->EditMode = Mode_MovePadName;
  window->Selection = DuplicateTower(pad);
  window->PadLabelInHand = NewPadLabel("A3");
  window->PadNameText = static_cast<char*>(std::malloc(3));
  std::memcpy(window->PadNameText, "A3", 3);
  pl3::Box box{};  // a pad without a stack has no box: its centre is 0, 0
  GetBox(pad, &box);
  const pl3::Point centre{static_cast<std::int32_t>((std::int64_t{box.xmin} + box.xmax) / 2),
                          static_cast<std::int32_t>((std::int64_t{box.ymin} + box.ymax) / 2)};
  const pl3::Point to{centre.x + 2000000, centre.y - 1000000};
  Move(to);
  EXPECT_EQ(window->PadLabelInHand->transform.tx, to.x) << "the name follows the mouse";
  EXPECT_EQ(window->PadLabelInHand->transform.ty, to.y);
  const int beeps = pl3::BeepCount();
  Click(to);
  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_EQ(window->EditMode, 0) << "the tool ends";
  EXPECT_EQ(window->PadLabelInHand, nullptr);
  EXPECT_EQ(window->Selection, nullptr);
  EXPECT_STREQ(window->PadNameText, "A3");
  ASSERT_STREQ(GetPadLabelName(pad), "A3");
  const auto* stored = reinterpret_cast<const PadLabelHead*>(GetPadStackInstanceLabel(pad));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->transform.tx, to.x - centre.x);
  EXPECT_EQ(stored->transform.ty, to.y - centre.y);
  window->EditMode = Mode_MovePadName;
  Click(to);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "nothing in hand";
  window->EditMode = 0;
  std::free(window->PadNameText);
  window->PadNameText = nullptr;
  ReleaseTower(&pad);
}

// The window's ghosts drawn into a 160-pixel square at 20,000 world units a
// pixel, every layer in colour 1 (white), with the built-in fonts loaded.
class PadNameCanvas {
 public:
  static constexpr std::int32_t kZoom = 20000;
  explicit PadNameCanvas(CurrentWindowData& window) : view_(window, 160, kZoom) {
    UpdateViewGlobals();
    pl3::g_raster.clip = &view_.clip;
    LastLevel(fonts_).typeCode = 305;
    InsertAtLastLevel(fonts_, 0);
    LoadBuiltInFonts(fonts_);
    for (auto& layer : window.layerTable.layers) layer.planeBit = 1;
  }
  ~PadNameCanvas() {
    SetFontRecord(2, nullptr);
    SetFontRecord(3, nullptr);
    DeleteEntity(fonts_);
    ReleaseTower(&fonts_);
  }
  PadNameCanvas(const PadNameCanvas&) = delete;
  PadNameCanvas& operator=(const PadNameCanvas&) = delete;

  HDC dc() const { return view_.dc; }
  const std::vector<std::uint32_t>& pixels() const { return view_.pixels; }
  long Lit() const { return view_.LitCount(); }
  // The world point of a pixel.
  static pl3::Point At(int x, int y) { return {x * kZoom, y * kZoom}; }

 private:
  GhostSurface view_;
  Tower* fonts_ = NewTower(0);
};

// The name in hand is drawn as an XOR ghost about its translation, in its
// size from the window's font list; a PCB symbol window, which keeps no font
// list, still shows it. A second draw takes it away.
TEST_F(PlacingToolRoad, APadNameGhostDrawsAndASecondDrawErasesIt) {
  PadNameCanvas canvas(*window);
  PadLabelHead* label = NewPadLabel("A3");
  ASSERT_NE(label, nullptr);
  label->transform.tx = 80 * 20000;
  label->transform.ty = 80 * 20000;
  SizeTable empty{};
  for (SizeTable* table : {sizes.get(), &empty}) {
    SCOPED_TRACE(table == &empty ? "no font list" : "a font list");
    window->sizeTable = table;
    GhostPadLabel(canvas.dc(), label);
    EXPECT_GT(canvas.Lit(), 8) << "the name is drawn";
    GhostPadLabel(canvas.dc(), label);
    EXPECT_EQ(canvas.Lit(), 0) << "drawn again, it is gone";
  }
  window->sizeTable = sizes.get();
  std::free(label);
}

// A pad name in hand moved twice: its ghost is erased where it stood before
// each move, so after the second move the view holds the name at the second
// place alone, pixel for pixel, and nothing at the start or the first place.
TEST_F(PlacingToolRoad, APadNameGhostMovedTwiceStandsOnlyAtTheSecondPlace) {
  window->editorKind = kEditorPcbSymbol;
  window->EditMode = Mode_MovePadName;
  PadNameCanvas canvas(*window);
  const pl3::Point start = PadNameCanvas::At(20, 30), first = PadNameCanvas::At(60, 90),
                   second = PadNameCanvas::At(110, 50);

  // The name alone at the second place, as the reference.
  PadLabelHead* alone = NewPadLabel("A3");
  ASSERT_NE(alone, nullptr);
  alone->transform.tx = second.x;
  alone->transform.ty = second.y;
  GhostPadLabel(canvas.dc(), alone);
  const std::vector<std::uint32_t> expected = canvas.pixels();
  ASSERT_GT(canvas.Lit(), 8);
  GhostPadLabel(canvas.dc(), alone);
  std::free(alone);
  ASSERT_EQ(canvas.Lit(), 0);

  window->PadLabelInHand = NewPadLabel("A3");
  window->PadLabelInHand->transform.tx = start.x;
  window->PadLabelInHand->transform.ty = start.y;
  GhostPadLabel(canvas.dc(), window->PadLabelInHand);  // shown when it was taken up
  for (const pl3::Point to : {first, second}) {
    window->Cursor = to;
    UpdateModeGhost(GhostKind::PadNameMoving, canvas.dc(), &window->Button, &window->PendingRecord);
    EXPECT_EQ(window->PadLabelInHand->transform.tx, to.x);
    EXPECT_EQ(window->PadLabelInHand->transform.ty, to.y);
  }
  EXPECT_TRUE(canvas.pixels() == expected) << canvas.Lit() << " pixels lit, the name alone lights "
                                           << std::count_if(expected.begin(), expected.end(),
                                                            [](std::uint32_t p) { return p != 0; });
  std::free(window->PadLabelInHand);
  window->PadLabelInHand = nullptr;
  window->EditMode = 0;
}

// The net-editing tool armed (insertion type 168): a click in an idle board
// starts it again with the operation it last ran, a removal excepted.
int g_netEditStarts = 0;
int g_netEditOperation = 0;
TEST_F(PlacingToolRoad, TheArmedNetEditToolStartsAgainOnAClick) {
  NetEditTool.begin = [](ButtonRecord*, int operation) {
    ++g_netEditStarts;
    g_netEditOperation = operation;
  };
  struct Case {
    std::uint32_t kind;
    std::uint32_t enabled;
    int last;
    int starts;  // the operation started, 0 for none
  } cases[] = {{kEditorPcb, 1, 1, 1}, {kEditorPcb, 1, 2, 1}, {kEditorPcb, 1, 4, 4},
               {kEditorPcb, 1, 3, 0}, {kEditorPcb, 0, 1, 0}, {kEditorPcbSymbol, 1, 1, 0}};
  for (const Case& c : cases) {
    g_netEditStarts = 0;
    g_netEditOperation = 0;
    window->editorKind = c.kind;
    window->NetEditingEnabled = c.enabled;
    window->InsertType = 168;
    window->EditMode = 0;
    NetEditTool.operation = c.last;
    const int beeps = pl3::BeepCount();
    Click({300000000, 300000000});
    EXPECT_EQ(g_netEditStarts, c.starts ? 1 : 0) << "last " << c.last << " kind " << c.kind;
    EXPECT_EQ(g_netEditOperation, c.starts) << "last " << c.last;
    EXPECT_EQ(pl3::BeepCount(), beeps);
  }
  NetEditTool = {};
}

// What a mode or an insertion type has no tool for: an insertion starts
// nothing without a sound, an accept is refused with a beep.
// A paste put down (a selection record of a copy alone) stays in the design
// as an item of its own, and the design is marked changed: closing asks to
// save it, and the next backup holds it.
TEST_F(PlacingToolRoad, APastePutDownIsAChangeOfTheDesign) {
  LinePayload line{};
  line.head.layer = 1;
  line.head.transform = pl3::kIdentityTransform;
  line.x1 = line.y1 = 400000000;
  line.x2 = 400100000;
  line.y2 = 400000000;
  Tower* copy = InsertEntity(design, sizeof line, Type_Track, &line);
  TowerEntity(copy)->flags |= kEntitySelected | kEntityWorkingCopy;
  SelectionInfo* record = NewSelectionInfo(&window->SelectionList);
  record->workingCopy = copy;
  record->flags = kSelectionPrimary;
  record->grabPoint = record->currentPoint = {line.x1, line.y1};
  StartBlockMove(window->SelectionList);
  window->EditMode = Mode_EditSelection;
  ASSERT_EQ(GetEntityData(design, kRecordModifiedNote), nullptr);
  AcceptCurrentEdit(nullptr, &window->Button, &window->PendingRecord);
  EXPECT_EQ(window->SelectionList, nullptr);
  EXPECT_EQ(window->EditMode, Mode_Idle);
  EXPECT_EQ(Count(Type_Track), 1);
  EXPECT_NE(GetEntityData(design, kRecordModifiedNote), nullptr) << "the design is marked changed";
}

TEST_F(PlacingToolRoad, WhatNoToolTakesStartsNothingAndAnAcceptBeeps) {
  window->InsertType = 200;
  int beeps = pl3::BeepCount();
  Click({300000000, 300000000});
  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
  window->EditMode = Mode_MoveSymbolOrigin;  // no symbol window to take the origin
  beeps = pl3::BeepCount();
  AcceptCurrentEdit(nullptr, &window->Button, &window->PendingRecord);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  window->EditMode = 0;
}

}  // namespace
