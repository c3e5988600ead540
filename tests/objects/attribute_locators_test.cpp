/*
 * Tests that place, drag, cancel, store, draw and delete attribute locators in a real tower store,
 * while small fakes stand in for snapping, undo, menus and the net-name dialog. StartNewLocator
 * fills a record and sets the window's edit mode, and AcceptLocatorClick then answers insert, stay
 * or cancel. After that the record is either stored by an insert handler or dropped by
 * CancelLocatorPlacing, which must also remove an attribute made on the way. The steps share their
 * state through the window data behind ActiveWindowData, the record in hand and a few globals for
 * pending names and text defaults, so their order matters. The fakes write into globals that the
 * tests read back.
 */
#include "objects/attribute_locators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "platform/gdi.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/editor_seams.h"
#include "objects/locator_kinds.h"
#include "objects/locator_shapes.h"
#include "objects/payload_access.h"
#include "objects/real_size.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/undo_seams.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "objects/item_sides.h"
#include "store/tower.h"
#include "tests/objects/locator_draw_fakes.h"
#include "tests/objects/locator_font.h"

// The editing engine, the view and the netlist code, recorded. The grid
// snaps to 1,000,000 units, the fine snap to 1,000.
// The engine's hook for stored items and its mode ghosts: these tests keep
// no display list and look at no screen.
void NotifyEntityStored(const Tower*) {}
void DrawModeGhost(void*, ModeGhost, const EntityRecord*) {}

namespace {
// Inserts, deletes and step captions share this one list, so a test can compare their order as
// well as their content.
std::vector<std::string> gUndo;
std::vector<std::string> gProposals;  // texts handed to the net-name dialog
// The answer of GetLocatorNetName. "None" is a marker, not a net: the click code has to turn it
// into an empty proposal.
std::string gNetAtPoint = "None";
std::string gEntered;
// Zero acts as Cancel, so a test that does not set it gets a cancelled dialog, and gEntered is
// then never read.
int gDialogAnswer = 0;
std::uint32_t gMenuKind = 0;
// Puts back the same values as the initialisers above. A new fake variable needs a line here too,
// or its value carries over into the next test.
void ResetFakes() {
  gUndo.clear();
  gProposals.clear();
  gNetAtPoint = "None";
  gEntered.clear();
  gDialogAnswer = 0;
  gMenuKind = 0;
}
// The variable exists only so that the registration runs during static initialisation, before
// main; no test has to call it.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFakes);
// The copy includes the terminating zero and comes from malloc, so whoever releases it must use
// free, not delete.
char* Heap(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}
}  // namespace

// Integer division drops the remainder towards zero and does not round to the nearest grid point:
// 1,999,999 becomes 1,000,000 and -4,000,500 becomes -4,000,000. Expected values in the tests
// follow from this.
void SnapXY(std::int32_t* x, std::int32_t* y, int) {
  *x = *x / 1000000 * 1000000;
  *y = *y / 1000000 * 1000000;
}
// Truncates like the grid snap, in steps of 1,000: 2,001,234 becomes 2,001,000. Test points with
// digits below the millions show which of the two snaps was used.
void SnapXYFine(std::int32_t* x, std::int32_t* y) {
  *x = *x / 1000 * 1000;
  *y = *y / 1000 * 1000;
}
int IsItemAttachedToCursor() { return 0; }
void SetCursorToPoint(void*, pl3::Point) {}
void CentreViewOnPoint(void*, pl3::Point) {}
int UpdateStatusBar(void*) { return 0; }
void RedrawView(void*) {}
void RedrawViewRect(void*, const pl3::Box*, int) {}
void DoScroll(void*, std::uint32_t, std::uint32_t) {}

// Looks the entity up through its reference to get the type code, so the item has to be in the
// store already when the undo entry is made.
void RecordUndoInsert(NodeRef item, std::uint32_t) {
  gUndo.push_back("insert " + std::to_string(NodeAt<Entity>(item)->typeCode));
}
// Reads the type code from the live entity, so the undo entry has to be recorded before the entity
// is deleted. The null result means that no undo copy is handed back.
Tower* RecordUndoRemove(const Tower* t, std::uint32_t) {
  gUndo.push_back("delete " + std::to_string(TowerEntity(t)->typeCode));
  return nullptr;
}
// Leaves no entry in gUndo, so the expected undo lists say nothing about modifications.
Tower* RecordUndoModify(const Tower*, NodeRef, std::uint32_t) { return nullptr; }
void SetUndoStepCaption(std::uint32_t, const char* caption) { gUndo.push_back(caption); }
std::uint32_t NewUndoStepNumber() { return 1; }
void UpdateUndoMenu() {}
int EditSelectionTestPasses() { return 0; }
int NetNameUpdateOption() { return 0; }
void SetSelectionAndOptionsMenus(std::uint32_t kind) { gMenuKind = kind; }

char* GetLocatorNetName(const Tower*, std::int32_t, std::int32_t) { return Heap(gNetAtPoint); }
// Builds the asked point into the name, so a test can tell from a stored value which coordinates
// were used: (5000000, 6000000) gives "N5000000_6000000".
char* GetNetNameAtPoint(const Tower*, std::int32_t x, std::int32_t y) {
  return Heap("N" + std::to_string(x) + "_" + std::to_string(y));
}
void UpdateNetNameLocators(const Tower*, pl3::Box*) {}
// The buffer is both input and output. The proposal is recorded before it can be overwritten, and
// on Cancel the buffer keeps the text it came with.
int ShowNetNameDialog(char* buffer) {
  gProposals.push_back(buffer);
  if (gDialogAnswer) std::strcpy(buffer, gEntered.c_str());
  return gDialogAnswer;
}

namespace {

// In drawing units: 1,000 thou of 36,576 units each. The 10-thou ghost radius of 365,760 is on the
// same scale.
constexpr std::int32_t kInch = 36576000;

// Gives each test its own schematic, window data and font. The code under test reaches the window
// through ActiveWindowData, so a test steers it by setting fields of w_ before a call.
class AttributeLocators : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    schematic_ = towertest::NewTopLevelEntity(Type_Schematic);
    w_.design = schematic_;
    w_.editorKind = kEditorSchematic;
    ActiveWindowData = &w_;
    font_ = std::make_unique<locatorfont::Font>();
  }
  // PendingTarget can still hold a handle to an attribute inside the schematic, so it is released
  // before the schematic is deleted. Deleting the entity does not release the handle to it, hence
  // the separate ReleaseTower at the end.
  void TearDown() override {
    font_.reset();
    ReleaseTower(&w_.PendingTarget);
    ActiveWindowData = nullptr;
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
  }
  // A reference into the record's own payload, so writing through it changes the item in hand. It
  // needs a record: after InsertLocator or a reset record_ is null and L() must not be called.
  AttributeLocatorPayload& L() { return record_->as<AttributeLocatorPayload>(); }
  // The default point lies on the coarse grid, so neither snap moves it. The result is checked
  // with EXPECT because ASSERT returns without a value and cannot be used in a function that
  // returns one.
  std::unique_ptr<EntityRecord> Start(std::uint16_t kind, pl3::Point at = {2000000, 3000000}) {
    std::unique_ptr<EntityRecord> r;
    EXPECT_EQ(StartNewLocator(nullptr, r, at, kind), 1);
    return r;
  }
  // The design's attributes as {kind, id, value}.
  struct Attr {
    std::uint32_t kind, id;
    std::string value;
  };
  // Walks the attribute children of the schematic; the text of each sits in a child entity of its
  // own. An attribute without that child is listed as "(none)", which keeps it apart from one with
  // an empty text. The inner handle is released on every round, the outer one once after the walk.
  std::vector<Attr> Attributes() {
    std::vector<Attr> out;
    Tower* a = GetChildTower(schematic_, Type_Attribute);
    while (a && FindNextEntity(a)) {
      const std::uint8_t* p = TowerPayload(a);
      Tower* v = GetChildTower(a, Type_AttributeValue);
      Entity* e = v ? FindNextEntity(v) : nullptr;
      // The kind is the first 32-bit word and the id the fourth, at byte 12, matching the {3, 0,
      // 0, 77} that a later test stores and then finds by id 77.
      out.push_back({ReadU32(p, 0), ReadU32(p, 12), e ? reinterpret_cast<const char*>(EntityPayload(e)) : "(none)"});
      ReleaseTower(&v);
    }
    ReleaseTower(&a);
    return out;
  }
  // Copies the payloads out, so the result stays usable after the handle is released or the
  // locators are deleted.
  std::vector<AttributeLocatorPayload> StoredLocators() {
    std::vector<AttributeLocatorPayload> out;
    Tower* t = GetChildTower(schematic_, Type_AttributeLocator);
    while (t && FindNextEntity(t)) {
      // Pins the stored size, so a change to the payload layout shows up in each test that reads
      // locators back through here.
      EXPECT_EQ(TowerEntity(t)->payloadSize, 96u);
      AttributeLocatorPayload p;
      std::memcpy(&p, TowerPayload(t), sizeof p);
      out.push_back(p);
    }
    ReleaseTower(&t);
    return out;
  }
  Tower* schematic_ = nullptr;
  // Value-initialised, so a test starts with edit mode 0, no pending target and no size table.
  CurrentWindowData w_{};
  // The item in hand between start and insert. Assigning a new start to it destroys the previous
  // record, but that alone removes nothing from the store.
  std::unique_ptr<EntityRecord> record_;
  std::unique_ptr<locatorfont::Font> font_;
};

// The same cursor point serves both kinds, and its lower digits tell the snaps apart: 2,001,234
// gives 2,001,000 for the pin kind and 2,000,000 for a Value.
TEST_F(AttributeLocators, StartSnapsByKindAndSetsUpThePlacing) {
  record_ = Start(kLocatorPinNumber, {2001234, 3005678});
  EXPECT_EQ(L().x, 2001000);  // fine snap: pin kinds attach to pin ends
  EXPECT_EQ(L().y, 3005000);
  EXPECT_EQ(L().kind, kLocatorPinNumber);
  EXPECT_EQ(L().head.sizeFlags & kSizeByIndex, kSizeByIndex);
  EXPECT_EQ(w_.EditMode, kEditModePlacingLocator);
  EXPECT_EQ(w_.InsertionTypeCode, Type_AttributeLocator);
  EXPECT_EQ(gMenuKind, LocatorMenuKind(kLocatorPinNumber));
  record_ = Start(kLocatorValue, {2001234, 3005678});
  EXPECT_EQ(L().x, 2000000);  // grid snap
  EXPECT_EQ(L().y, 3000000);
  EXPECT_EQ(L().textX, 0);
  EXPECT_EQ(L().attributeId, 0u);
}

// A new locator holds the size its index gives beside the index, as every
// new item does: a schematic that takes the symbol in drops the index and
// keeps that size.
TEST_F(AttributeLocators, ANewLocatorHoldsTheSizeItsIndexGives) {
  const char* sizes = DefaultSizeText(kEditorSchematic);
  // The window takes the table as a raw pointer, and TearDown does not free it, so this test has
  // to do so itself at the end.
  w_.sizeTable = ParseSizeText(sizes, std::strlen(sizes)).release();
  for (std::uint16_t kind : {kLocatorPinName, kLocatorPinNumber, kLocatorDesignator}) {
    record_ = Start(kind);
    EXPECT_EQ(L().head.sizeFlags & kSizeByIndex, kSizeByIndex);
    // Checked before the comparison with ReturnRealSize, which would also hold if both sides were
    // zero.
    EXPECT_GT(L().textSize, 0) << kind;
    EXPECT_EQ(L().textSize, ReturnRealSize(Type_Text, L().head.sizeIndex)) << kind;
  }
  // The result goes back into the field so that the window does not keep a pointer to the freed
  // table.
  w_.sizeTable = FreeSizeTable(w_.sizeTable);
}

// The Designator is remembered last, yet the Value starts with 32, 8 and R90 from the Pin Number.
// RememberLocatorDefaults therefore has to pass over a Designator instead of overwriting what a
// keeping kind left.
TEST_F(AttributeLocators, ValueAfterDesignatorKeepsTheLastKeepingKindsDefaults) {
  AttributeLocatorPayload pin{};
  pin.kind = kLocatorPinNumber;
  pin.style1 = 32;
  pin.style2 = 8;
  pin.head.transform = pl3::R90;
  RememberLocatorDefaults(&pin);
  AttributeLocatorPayload designator{};
  designator.kind = kLocatorDesignator;
  designator.style1 = 16;
  designator.style2 = 4;
  designator.head.transform = pl3::R180;
  RememberLocatorDefaults(&designator);

  record_ = Start(kLocatorValue);
  EXPECT_EQ(L().style1, 32u);
  EXPECT_EQ(L().style2, 8u);
  EXPECT_TRUE(SameRotation(L().head.transform, pl3::R90));
  record_ = Start(kLocatorDesignator);  // takes none of them
  EXPECT_EQ(L().style1, 0u);
  EXPECT_EQ(L().style2, 0u);
  EXPECT_TRUE(SameRotation(L().head.transform, pl3::R0));
}

TEST_F(AttributeLocators, TextDragReachesExactlyOneInchByTruncatedDistance) {
  // With the locator at the origin, the cursor's coordinates are the offsets themselves, so the
  // distances in the cases can be read off directly.
  record_ = Start(kLocatorPinNumber, {0, 0});
  ASSERT_EQ(L().x, 0);
  // The last case is less than an inch away on each axis but about 1.41 inches along the diagonal,
  // so a check per axis would wrongly let it move.
  struct Case {
    pl3::Point cursor;
    bool moves;
  };
  // (one inch, 1) is a hair farther than an inch, but its truncated distance is one inch.
  for (const Case c : {Case{{kInch, 0}, true}, Case{{0, -kInch}, true}, Case{{kInch, 1}, true},
                       Case{{kInch + 1, 0}, false}, Case{{kInch - 1, kInch - 1}, false}}) {
    // 7 is not a multiple of the grid step, so no snapped position can equal it. Finding it again
    // afterwards proves that the drag left the text alone.
    L().textX = 7;
    L().textY = 7;
    DragLocatorText(nullptr, record_.get(), c.cursor);
    if (c.moves) {
      // The reach is judged on the raw cursor and the snap comes after. One inch and one inch plus
      // a unit both snap to 36,000,000, yet only the first is accepted.
      pl3::Point snapped = c.cursor;
      SnapXY(&snapped.x, &snapped.y, 0);
      EXPECT_EQ(L().textX, snapped.x) << c.cursor.x << "," << c.cursor.y;
      EXPECT_EQ(L().textY, snapped.y) << c.cursor.x << "," << c.cursor.y;
    } else {
      EXPECT_EQ(L().textX, 7) << c.cursor.x << "," << c.cursor.y;
    }
  }
}

TEST_F(AttributeLocators, MoveFollowsTheSnappedCursor) {
  record_ = Start(kLocatorIOPort, {0, 0});
  // An IO Port follows the fine snap as well: 5,001,999 becomes 5,001,000, where the grid would
  // give 5,000,000. The negative y is cut towards zero.
  MoveNewLocator(nullptr, record_.get(), {5001999, -4000500});
  EXPECT_EQ(L().x, 5001000);
  EXPECT_EQ(L().y, -4000000);
}

TEST_F(AttributeLocators, SecondPinNumberAtOnePointBeepsAndStays) {
  record_ = Start(kLocatorPinNumber, {1000000, 1000000});
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {1000000, 1000000}), kLocatorClickStay);
  EXPECT_EQ(w_.EditMode, kEditModeLocatorText);
  L().textX = 2000000;
  L().textY = 1000000;
  // The duplicate check below looks at stored locators, so the first Pin Number has to be inserted
  // for real and not just clicked.
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);

  // The count is compared as a difference, so beeps from before this point do not matter.
  const int beeps = pl3::BeepCount();
  record_ = Start(kLocatorPinNumber, {1000000, 1000000});
  // The refused click returns the same result as the accepted one above. Only the beep and the
  // unchanged edit mode tell them apart, so both are checked.
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {1000000, 1000000}), kLocatorClickStay);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w_.EditMode, kEditModePlacingLocator);
  // A Pin Name at the same point is another kind: no beep.
  record_ = Start(kLocatorPinName, {1000000, 1000000});
  AcceptLocatorClick(nullptr, record_.get(), {1000000, 1000000});
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w_.EditMode, kEditModeLocatorText);
}

// Kinds that are complete after one click answer insert and leave the mode at 71, the placing
// mode. The others answer stay and move on to 74, where the text point is still to be chosen.
TEST_F(AttributeLocators, ClickResultsByKind) {
  struct Case {
    std::uint16_t kind;
    LocatorClickResult result;
    std::uint8_t mode;
  };
  for (const Case c : {Case{6, kLocatorClickInsert, 71}, Case{9, kLocatorClickInsert, 71},
                       Case{10, kLocatorClickInsert, 71}, Case{13, kLocatorClickInsert, 71},
                       Case{14, kLocatorClickInsert, 71}, Case{16, kLocatorClickInsert, 71},
                       Case{17, kLocatorClickInsert, 71}, Case{12, kLocatorClickStay, 74},
                       Case{0, kLocatorClickStay, 74}, Case{5, kLocatorClickStay, 74}}) {
    record_ = Start(c.kind);
    EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), c.result) << c.kind;
    EXPECT_EQ(w_.EditMode, c.mode) << c.kind;
  }
}

TEST_F(AttributeLocators, NetNameProposalIsEmptyForNoneAndConflict) {
  struct Case {
    const char* net;
    const char* proposed;
  };
  for (const Case c : {Case{"None", ""}, Case{"Conflict!", ""}, Case{"VCC", "VCC"}}) {
    gNetAtPoint = c.net;
    // Each case checks the first and only proposal, so the one from the case before has to go.
    gProposals.clear();
    record_ = Start(kLocatorNetName);
    EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickStay);
    ASSERT_EQ(gProposals.size(), 1u);
    EXPECT_EQ(gProposals[0], c.proposed) << c.net;
  }
  // Cancelled every time: no attribute, still following the cursor.
  EXPECT_TRUE(Attributes().empty());
  EXPECT_EQ(w_.EditMode, kEditModePlacingLocator);
}

// The attribute is created when the dialog is confirmed, before the locator itself is stored.
// Until the insert, the record knows it by id and the window holds a handle to it in
// PendingTarget.
TEST_F(AttributeLocators, NetNameOkCreatesItsAttributeAndInsertsIt) {
  gDialogAnswer = 1;
  gEntered = "CLK";
  record_ = Start(kLocatorNetName);
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickStay);
  EXPECT_EQ(w_.EditMode, kEditModeLocatorText);
  ASSERT_NE(L().attributeId, 0u);
  auto attributes = Attributes();
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0].kind, 3u);
  EXPECT_EQ(attributes[0].id, L().attributeId);
  EXPECT_EQ(attributes[0].value, "CLK");
  ASSERT_NE(w_.PendingTarget, nullptr);
  // The name in hand stands where the mouse is, on the grid, before it moves.
  pl3::Point at{2000000, 3000000};
  SnapXY(&at.x, &at.y, 0);
  EXPECT_EQ(L().textX, at.x);
  EXPECT_EQ(L().textY, at.y);
  // A fresh locator has a text point of 0, so the comparison above would prove nothing if the
  // snapped point were 0 too.
  EXPECT_NE(at.x, 0);

  L().textX = 4000000;
  L().textY = 3000000;
  EXPECT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  EXPECT_EQ(w_.PendingTarget, nullptr);  // released, the attribute stays
  EXPECT_EQ(Attributes().size(), 1u);
  ASSERT_EQ(StoredLocators().size(), 1u);
  EXPECT_EQ(StoredLocators()[0].attributeId, attributes[0].id);
  // One insert entry followed by the caption, although the placing made both an attribute and a
  // locator. The order is part of the check.
  EXPECT_EQ(gUndo, (std::vector<std::string>{"insert 20", "Insert Attribute Locator"}));
  EXPECT_NE(GetEntityData(schematic_, Type_ModifiedNote), nullptr);
}

// This kind gets its attribute at the start, before any click, so abandoning the placing at any
// later moment has an attribute to clean up.
TEST_F(AttributeLocators, NamedIOPortStartsWithANullAttribute) {
  record_ = Start(kLocatorNamedIOPort);
  auto attributes = Attributes();
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0].kind, 15u);
  EXPECT_EQ(attributes[0].value, "NULL");
  EXPECT_EQ(attributes[0].id, L().attributeId);
  EXPECT_NE(L().attributeId, 0u);
}

TEST_F(AttributeLocators, CancelledPlacingLeavesNoAttribute) {
  // A Named IO Port cancelled while following the cursor.
  record_ = Start(kLocatorNamedIOPort);
  ASSERT_EQ(Attributes().size(), 1u);
  // Has two effects, both checked: the attribute made at the start is deleted, and the window's
  // handle to it is given up.
  CancelLocatorPlacing(record_.get());
  EXPECT_TRUE(Attributes().empty());
  EXPECT_EQ(w_.PendingTarget, nullptr);

  // A Named IO Port whose name dialog is cancelled ends the operation.
  record_ = Start(kLocatorNamedIOPort);
  // gDialogAnswer is still 0 here, so the dialog counts as cancelled. The result only tells the
  // caller to end the operation, and the test makes the cancel call itself.
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickCancel);
  CancelLocatorPlacing(record_.get());
  EXPECT_TRUE(Attributes().empty());

  // A Net Name cancelled while its text is positioned.
  gDialogAnswer = 1;
  gEntered = "GND";
  record_ = Start(kLocatorNetName);
  AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000});
  ASSERT_EQ(Attributes().size(), 1u);
  CancelLocatorPlacing(record_.get());
  EXPECT_TRUE(Attributes().empty());
  EXPECT_TRUE(StoredLocators().empty());
}

// CancelLocatorPlacing may delete the pending attribute only if this placing created it. The two
// halves cover a kind that never owns its pending target and a kind that can, but holds a
// different id.
TEST_F(AttributeLocators, CancelKeepsAPendingTargetItDidNotCreate) {
  // A User locator's pending target is the placed symbol: it must survive.
  const AttributePayload other{3, 0, 0, 77};
  w_.PendingTarget = InsertEntity(schematic_, sizeof other, Type_Attribute, &other);
  record_ = Start(kLocatorUserAttribute);
  CancelLocatorPlacing(record_.get());
  // The handle is given up either way; what must survive is the attribute behind it, as the count
  // on the next line shows.
  EXPECT_EQ(w_.PendingTarget, nullptr);
  EXPECT_EQ(Attributes().size(), 1u);
  // A Net Name whose pending target has another id is not its own either.
  w_.PendingTarget = FindAttributeById(schematic_, 77);
  record_ = Start(kLocatorNetName);
  CancelLocatorPlacing(record_.get());
  EXPECT_EQ(Attributes().size(), 1u);
}

// The confirmed name does not overwrite the "NULL" text in place. A new attribute with a new id
// takes over and the old one is removed, so the record's id has to change with it or it would
// point at nothing.
TEST_F(AttributeLocators, NamedIOPortOkReplacesTheNullAttribute) {
  record_ = Start(kLocatorNamedIOPort);
  const std::uint32_t nullId = L().attributeId;
  gDialogAnswer = 1;
  gEntered = "DATA0";
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickInsert);
  auto attributes = Attributes();
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0].value, "DATA0");
  EXPECT_EQ(attributes[0].kind, 15u);
  EXPECT_NE(attributes[0].id, nullId);
  EXPECT_EQ(attributes[0].id, L().attributeId);
  EXPECT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  EXPECT_EQ(w_.PendingTarget, nullptr);
  EXPECT_EQ(Attributes().size(), 1u);
}

// No attribute exists until the insert, which asks for the net at the locator's own point. The
// expected name carries those coordinates, so a lookup at another point would fail here.
TEST_F(AttributeLocators, IOPortInsertNamesItsAttributeAfterTheNet) {
  record_ = Start(kLocatorIOPort, {5000000, 6000000});
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  auto attributes = Attributes();
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes[0].kind, 9u);
  EXPECT_EQ(attributes[0].value, "N5000000_6000000");
  auto stored = StoredLocators();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].attributeId, attributes[0].id);
  EXPECT_NE(stored[0].attributeId, 0u);
}

TEST_F(AttributeLocators, PinInsertsKeepTheirOwnTextDefaults) {
  // Recognisable values for x, y, justification and rotation, to show that storing a Pin Number
  // leaves the Pin Name defaults as they were.
  PinNameTextDefaults = {11, 12, 13, pl3::R180};
  record_ = Start(kLocatorPinNumber, {1000000, 2000000});
  L().textX = 3000000;
  L().textY = 1000000;
  L().style1 = 16;
  L().style2 = 8;
  L().head.transform = pl3::R270;
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  // The default is kept as an offset from the locator, not as a position: 3,000,000 - 1,000,000 =
  // 2,000,000 and 1,000,000 - 2,000,000 = -1,000,000. The next pin can then use it wherever it is
  // placed.
  EXPECT_EQ(PinNumberTextDefaults.x, 2000000);
  EXPECT_EQ(PinNumberTextDefaults.y, -1000000);
  // Both style words are kept in one value: 16 | 8 = 24.
  EXPECT_EQ(PinNumberTextDefaults.justification, 24u);
  EXPECT_TRUE(SameRotation(PinNumberTextDefaults.rotation, pl3::R270));
  EXPECT_EQ(PinNameTextDefaults.x, 11);  // untouched by a Pin Number
  EXPECT_EQ(PinNameTextDefaults.justification, 13u);

  record_ = Start(kLocatorPinName, {0, 0});
  L().textX = -5000000;
  L().textY = 0;
  L().style2 = 4;
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  EXPECT_EQ(PinNameTextDefaults.x, -5000000);
  // The mask keeps only the bits 4 and 8 that come from style2. This test does not set style1 for
  // the Pin Name, so the rest of the value is left open.
  EXPECT_EQ(PinNameTextDefaults.justification & 12u, 4u);
  EXPECT_EQ(PinNumberTextDefaults.x, 2000000);
}

// The list name waits in a global until the insert, which stores it as a child of the new locator
// and clears the global, so the next locator cannot pick it up by mistake.
TEST_F(AttributeLocators, GlobalNetsInsertStoresThePendingListName) {
  SetPendingLocatorName("Power Nets");
  record_ = Start(kLocatorDisplayGlobalNets);
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  EXPECT_EQ(PendingLocatorName, nullptr);
  Tower* locator = GetChildTower(schematic_, Type_AttributeLocator);
  ASSERT_TRUE(locator && FindNextEntity(locator));
  const char* name = static_cast<const char*>(GetEntityData(locator, Type_GlobalNetListName));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Power Nets");
  ReleaseTower(&locator);
}

TEST_F(AttributeLocators, PlainKindsTakeANewAttributeIdEach) {
  record_ = Start(kLocatorFootprint);
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  record_ = Start(kLocatorGateName);
  ASSERT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  auto stored = StoredLocators();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NE(stored[0].attributeId, 0u);
  EXPECT_NE(stored[1].attributeId, 0u);
  EXPECT_NE(stored[0].attributeId, stored[1].attributeId);
  // A User locator goes to its own handler: stored with its pending name,
  // which is then freed.
  SetPendingLocatorName("MPN");
  record_ = Start(kLocatorUserAttribute);
  EXPECT_EQ(RunLocatorInsertHandler(record_.get()), 1);
  stored = StoredLocators();
  ASSERT_EQ(stored.size(), 3u);
  // Relies on the walk reaching the User locator first, although it was stored after the other
  // two.
  Tower* user = GetChildTower(schematic_, Type_AttributeLocator);
  ASSERT_TRUE(user && FindNextEntity(user));
  EXPECT_EQ(ReadLocatorPayload(user).kind, kLocatorUserAttribute);
  EXPECT_EQ(GetLocatorNameChild(user, Type_UserAttributeName), "MPN");
  ReleaseTower(&user);
  EXPECT_EQ(PendingLocatorName, nullptr);
}

TEST_F(AttributeLocators, DeleteWithAttributeRemovesBoth) {
  gDialogAnswer = 1;
  gEntered = "A";
  record_ = Start(kLocatorNetName);
  AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000});
  RunLocatorInsertHandler(record_.get());
  ASSERT_EQ(Attributes().size(), 1u);
  Tower* locator = GetChildTower(schematic_, Type_AttributeLocator);
  ASSERT_TRUE(locator && FindNextEntity(locator));
  // Drops the entries of the insert, so the list compared below holds nothing but the delete.
  gUndo.clear();
  EXPECT_EQ(DeleteLocatorWithAttribute(locator), 1);
  // The entity is gone, but the handle is still the test's to release.
  ReleaseTower(&locator);
  EXPECT_TRUE(Attributes().empty());
  EXPECT_TRUE(StoredLocators().empty());
  EXPECT_EQ(gUndo, (std::vector<std::string>{"delete 31", "delete 20"}));
}

TEST_F(AttributeLocators, GhostTextByKind) {
  AttributeLocatorPayload l{};
  l.x = 1000;
  l.y = 1000;
  struct Case {
    std::uint16_t kind;
    bool textPoint;
    GhostTextPlacement placement;
    const char* text;
  };
  for (const Case c : {Case{1, false, GhostTextPlacement::None, ""}, Case{1, true, GhostTextPlacement::Placed, "Pin"},
                       Case{3, true, GhostTextPlacement::Placed, "Name"},
                       Case{4, true, GhostTextPlacement::Placed, "Name"},
                       Case{6, false, GhostTextPlacement::AtPoint, "Designator"},
                       Case{10, false, GhostTextPlacement::AtPoint, "Value"},
                       Case{16, false, GhostTextPlacement::AtPoint, "Net Name"},
                       Case{9, false, GhostTextPlacement::Shape, ""}, Case{13, false, GhostTextPlacement::Shape, ""},
                       Case{17, false, GhostTextPlacement::Placed, "Global Net Names"},
                       Case{12, false, GhostTextPlacement::None, ""},
                       Case{12, true, GhostTextPlacement::Placed, "Footprint"},
                       Case{300, true, GhostTextPlacement::Placed, ""}}) {
    l.kind = c.kind;
    // A non-zero textX alone marks the text point as set; textY stays 0 in all cases. Kind 1 shows
    // nothing without it and "Pin" with it, while kind 17 counts as placed even without one.
    l.textX = c.textPoint ? 5000 : 0;
    const GhostText g = GetLocatorGhostText(&l);
    EXPECT_EQ(g.placement, c.placement) << c.kind;
    EXPECT_EQ(g.text, c.text) << c.kind;
  }
  // A Net Name shows its attribute's value.
  Tower* a = InsertAttributeWithId(schematic_, 3, "RESET", 0, 42);
  ReleaseTower(&a);
  l.kind = kLocatorNetName;
  l.attributeId = 42;
  l.textX = 5000;
  EXPECT_EQ(GetLocatorGhostText(&l).text, "RESET");
}

// At 180 degrees each justification bit gives way to its counterpart: 16 becomes 32 and 4 becomes
// 8, so 20 turns into 40. At R0 the 20 passes through unchanged.
TEST_F(AttributeLocators, GhostTextSpecAdjustsJustificationForTheRotation) {
  AttributeLocatorPayload l{};
  l.style1 = 16;
  l.style2 = 4;
  l.head.transform = pl3::R180;
  l.head.sizeFlags = 0;
  l.textSize = 123;
  LocatorTextSpec s = LocatorTextOf(&l, "x");
  EXPECT_EQ(s.justification, 32u | 8u);
  EXPECT_EQ(s.sizeByIndex, 0);
  EXPECT_EQ(s.size, 123);
  l.head.transform = pl3::R0;
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = 3;
  s = LocatorTextOf(&l, "x");
  EXPECT_EQ(s.justification, 16u | 4u);
  EXPECT_EQ(s.sizeByIndex, 1);
  // textSize still holds 123 here. Once the flag says the size goes by index, the index 3 is what
  // counts and the explicit size is ignored.
  EXPECT_EQ(s.size, 3);
}

TEST_F(AttributeLocators, GhostRadiusByKind) {
  for (std::uint16_t k : {1, 3, 4, 13}) EXPECT_EQ(LocatorGhostRadius(k), 365760) << k;
  for (std::uint16_t k : {6, 9, 10, 14, 15, 16, 17}) EXPECT_EQ(LocatorGhostRadius(k), 182880) << k;
}

using locatordraw::Drawn;

TEST_F(AttributeLocators, DrawDispatchSetsLocatorTextFlagAndRestoresIt) {
  // A handled kind is drawn by its kind handler, its texts from the stored locator.
  w_.editorKind = kEditorSchematicSymbol;
  w_.WalkFlags = 0x100;
  AttributeLocatorPayload l{};
  l.kind = kLocatorPinNumber;
  l.x = 700;
  Tower* stored = InsertEntity(schematic_, sizeof l, Type_AttributeLocator, &l);
  DrawAttributeLocator(&l, &pl3::kIdentityTransform, 0, stored);
  ASSERT_EQ(Drawn().texts.size(), 1u);
  EXPECT_EQ(Drawn().texts[0].text, "Pin");
  EXPECT_EQ(Drawn().texts[0].walkFlags, 0x100 | kDrawLocatorText);
  EXPECT_EQ(w_.WalkFlags, 0x100u);
  // Drawn by type alone (the walk's draw), the locator is the walk's current entity.
  Drawn() = {};
  // Without the fourth argument the draw takes the stored locator from this global. It is cleared
  // right after the call so that a later draw does not pick up this entity.
  pl3::g_raster.currentEntity = stored;
  DrawAttributeLocator(&l, &pl3::kIdentityTransform, 0);
  pl3::g_raster.currentEntity = nullptr;
  ASSERT_EQ(Drawn().texts.size(), 1u);
  EXPECT_EQ(Drawn().texts[0].text, "Pin");
  ReleaseTower(&stored);

  // A plain kind under a symbol whose origin is at x = 1,000: mirrored about it.
  Tower* symbol = InsertEmptyEntity(schematic_, 30);
  const std::int32_t origin[2] = {1000, 0};
  Tower* o = InsertEntity(symbol, sizeof origin, Type_Origin, origin);
  ReleaseTower(&o);
  l.kind = kLocatorFootprint;
  l.x = 500;
  stored = InsertEntity(symbol, sizeof l, Type_AttributeLocator, &l);
  Drawn() = {};
  w_.WalkFlags = kDrawMirrored | 0x100;
  DrawAttributeLocator(&l, &pl3::kIdentityTransform, 0, stored);
  ASSERT_EQ(Drawn().texts.size(), 1u);
  EXPECT_EQ(Drawn().texts[0].text, "Footprint");
  EXPECT_EQ(Drawn().texts[0].walkFlags, 0x100 | kDrawLocatorText) << "the text itself is drawn unmirrored";
  // Mirroring about the origin gives 2 x 1,000 - 500 = 1,500. It has to be done on a copy, or each
  // redraw would flip the stored point again.
  EXPECT_EQ(Drawn().texts[0].textTransform.tx, 1500);  // the copy is mirrored, and has no text point still
  EXPECT_EQ(l.x, 500);                                 // the stored payload is not
  EXPECT_EQ(w_.WalkFlags, kDrawMirrored | 0x100u);
  w_.WalkFlags = 0;
  Drawn() = {};
  DrawAttributeLocator(&l, &pl3::kIdentityTransform, 0, stored);
  ASSERT_EQ(Drawn().texts.size(), 1u);
  EXPECT_EQ(Drawn().texts[0].textTransform.tx, 500);  // not mirrored without the flag
  ReleaseTower(&stored);
  ReleaseTower(&symbol);
}

// The ghost's circle and cross, XOR-drawn into a 64 x 64 bitmap at 36,576
// units (1 thou) per pixel: 10 thou is 10 pixels.
TEST_F(AttributeLocators, GhostCircleSizeByKindAndXorRestores) {
  // With origin 0 and 36,576 units per pixel, the point at 32 x 36,576 lies 32 pixels in, so a
  // radius of 10 pixels stays well inside the bitmap.
  pl3::ViewMapping view{0, 0, 36576};
  pl3::ViewMapping* savedView = pl3::g_raster.view;
  // The global points at a local variable from here on, so the saved view has to be put back
  // before the test returns.
  pl3::g_raster.view = &view;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 64);
  HBITMAP old = SelectObject(dc, bitmap);
  SetDefaultNamedColours();
  AttributeLocatorPayload l{};
  l.head.layer = 3;  // a colour class with a colour that shows
  l.x = 32 * 36576;
  l.y = 32 * 36576;
  std::int32_t cx = l.x, cy = l.y;
  pl3::WorldToView(cx, cy);
  const auto lit = [&](int x, int y) { return GetPixel(dc, x, y) != RGB(0, 0, 0); };
  struct Case {
    std::uint16_t kind;
    std::int32_t worldRadius;
  };
  for (const Case c : {Case{kLocatorPinNumber, 365760}, Case{kLocatorDesignator, 182880},
                       Case{kLocatorGraphicNetName, 365760}}) {
    l.kind = c.kind;
    std::int32_t vx = l.x, vy = l.y;
    pl3::WorldToView(vx, vy);  // sets the scale for the radius too
    const int radius = pl3::ScaleToView(c.worldRadius);
    // The probes below sit one or two pixels from the circle and the cross. With a smaller radius
    // they would run into each other.
    ASSERT_GT(radius, 3);
    GhostLocatorRecord(dc, &l);
    for (const pl3::Point p : {pl3::Point{cx + radius, cy}, pl3::Point{cx, cy - radius},  // the circle
                               pl3::Point{cx, cy}, pl3::Point{cx + radius - 1, cy},           // the cross
                               pl3::Point{cx, cy + radius - 1}, pl3::Point{cx, cy - 1}}) {
      EXPECT_TRUE(lit(p.x, p.y)) << c.kind << " at " << p.x << "," << p.y;
    }
    EXPECT_FALSE(lit(cx + radius + 1, cy)) << c.kind;
    // Inside the circle but two pixels off the arm of the cross: at radius 10 it is 9 across and 2
    // down, about 9.2 from the centre. A lit pixel here would mean a filled circle or a thick
    // cross.
    EXPECT_FALSE(lit(cx + radius - 1, cy + 2)) << c.kind;
    GhostLocatorRecord(dc, &l);  // the second draw erases the first
    // Checks the whole bitmap, not just the probes. The next case draws into the same bitmap, and
    // with XOR any pixel left over would invert its result.
    for (int x = 0; x < 64; ++x) {
      for (int y = 0; y < 64; ++y) ASSERT_FALSE(lit(x, y)) << c.kind << " at " << x << "," << y;
    }
  }
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  pl3::g_raster.view = savedView;
}

TEST_F(AttributeLocators, PlainKindsDrawTheirNameAndDamagedKindsAnEmptyOne) {
  AttributeLocatorPayload l{};
  std::vector<std::string> labels;
  // 500 names no kind. It must still produce a drawn text, an empty one, which is why three labels
  // are expected and not two.
  for (std::uint16_t kind : {12, 5, 500}) {
    l.kind = kind;
    DrawAttributeLocator(&l, nullptr, 0);
  }
  for (const auto& t : Drawn().texts) {
    labels.push_back(t.text);
    EXPECT_EQ(t.mode, 1) << "drawn into the plane";
    EXPECT_EQ(t.walkFlags & kDrawLocatorText, kDrawLocatorText);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Footprint", "Function Name", ""}));
  EXPECT_EQ(w_.WalkFlags & kDrawLocatorText, 0u);
}

TEST_F(AttributeLocators, SetLocatorTargetStoresTheEntityReference) {
  record_ = Start(kLocatorUserAttribute);
  Tower* a = InsertAttributeWithId(schematic_, 14, "VALUE", 0, 5);
  SetLocatorTarget(record_.get(), a);
  // The record keeps a node reference and not the handle, so the handle is released below as
  // usual.
  EXPECT_EQ(L().markedEntity, NodeRefOf(TowerEntity(a)));
  EXPECT_NE(L().markedEntity, 0u);
  ReleaseTower(&a);
}

}  // namespace

// ---- Placing through the whole chain ---------------------------------------------------
// Insert mode, start, the placing click, the text point, the insert by kind,
// then the box and the delete of what was stored, in the library editor.

namespace {

using locatorfont::CharacterWidth;
using locatorfont::GlyphHeight;
constexpr std::int32_t kTextSize = 10;

}  // namespace

class LocatorPlacingFlow : public AttributeLocators {
 protected:
  // The base SetUp sets the schematic editor, so the symbol editor has to be chosen after it.
  void SetUp() override {
    AttributeLocators::SetUp();
    w_.editorKind = kEditorSchematicSymbol;
  }
  // Arms the insert mode and starts the kind at the cursor, as the engine does.
  void Arm(std::uint16_t kind, pl3::Point cursor) {
    // SetInsertLocatorMode leaves the kind in PendingLocatorKind, and the start below reads it
    // from there, so the two calls cannot be swapped.
    ASSERT_EQ(SetInsertLocatorMode(kind), 1);
    ASSERT_EQ(w_.InsertType, Type_AttributeLocator);
    // The size fields are overwritten only after this call, because the start itself marks the
    // size as going by index.
    ASSERT_EQ(StartNewLocator(nullptr, record_, cursor, PendingLocatorKind), 1);
    // An explicit text size: the window has no size table.
    L().head.sizeFlags = 0;
    L().textSize = kTextSize;
  }
  // Returns the first locator found, or null if there is none; it does not check for a second. The
  // caller has to release the handle.
  Tower* OnlyLocator() {
    Tower* t = GetChildTower(schematic_, Type_AttributeLocator);
    if (t && FindNextEntity(t)) return t;
    ReleaseTower(&t);
    return nullptr;
  }
};

TEST_F(LocatorPlacingFlow, PinNumberIsPlacedWithItsTextThenMeasuredAndDeleted) {
  Arm(kLocatorPinNumber, {2000000, 3000000});
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickStay);
  ASSERT_EQ(w_.EditMode, kEditModeLocatorText);
  // About 3.16 million units from the locator, well within the one-inch reach, and already on the
  // grid, so the text lands exactly here.
  DragLocatorText(nullptr, record_.get(), {5000000, 4000000});
  // Takes the record by reference, stores it and leaves record_ null, so L() cannot be used again
  // until the next Arm.
  InsertLocator(record_);
  EXPECT_EQ(record_, nullptr);
  EXPECT_EQ(w_.InsertType, 0);

  Tower* pin = OnlyLocator();
  ASSERT_NE(pin, nullptr);
  const LocatorPayload p = ReadLocatorPayload(pin);
  EXPECT_EQ(p.kind, kLocatorPinNumber);
  EXPECT_EQ(p.textX, 5000000);
  EXPECT_EQ(p.textY, 4000000);
  EXPECT_EQ(PinNumberTextDefaults.x, 3000000) << "the text offset is kept for the next pin";

  // "Pin" centred on the text point, grown by the text size, united with the
  // 10-thou square around the locator point: the text reaches furthest right
  // and up, the square left and down.
  pl3::Box box{-1, -1, 0, 0};
  ASSERT_EQ(GetLocatorBox(pin, &box), 1);
  // Half the width of the three letters of "Pin". Centred text reaches this far to each side of
  // its point before the growth is added.
  const std::int32_t grow = kTextSize * kTextBoxGrowthPerSize, half = 3 * CharacterWidth(kTextSize) / 2;
  EXPECT_EQ(box.xmin, 2000000 - kLocatorLargeDot);
  EXPECT_EQ(box.xmax, 5000000 + half + grow);
  EXPECT_EQ(box.ymin, 3000000 - kLocatorLargeDot);
  EXPECT_EQ(box.ymax, 4000000 + GlyphHeight(kTextSize) / 2 + grow);

  // A second Pin Number at the same point beeps and stays in mode 71.
  w_.EditMode = 0;
  Arm(kLocatorPinNumber, {2000000, 3000000});
  EXPECT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickStay);
  EXPECT_EQ(w_.EditMode, kEditModePlacingLocator);
  // The refused pin never reached the store and made no attribute, so dropping its record is all
  // the clean-up it needs.
  record_.reset();

  // Success is 0 here, unlike DeleteLocatorWithAttribute, which an earlier test expects to return
  // 1.
  EXPECT_EQ(DeleteLocator(pin), 0);
  ReleaseTower(&pin);
  EXPECT_TRUE(StoredLocators().empty());
}

TEST_F(LocatorPlacingFlow, DesignatorIsInsertedByTheFirstClickWithItsSmallSquare) {
  Arm(kLocatorDesignator, {4000000, 1000000});
  ASSERT_EQ(AcceptLocatorClick(nullptr, record_.get(), {4000000, 1000000}), kLocatorClickInsert);
  InsertLocator(record_);
  Tower* designator = OnlyLocator();
  ASSERT_NE(designator, nullptr);
  EXPECT_EQ(ReadLocatorPayload(designator).kind, kLocatorDesignator);
  pl3::Box box{-1, -1, 0, 0};
  ASSERT_EQ(GetLocatorBox(designator, &box), 1);
  // These are bounds and not exact values, because the text sits at the locator point and may
  // reach past the square. The check against the large dot then rules out the bigger square on the
  // left side.
  EXPECT_LE(box.xmin, 4000000 - kLocatorSmallDot);
  EXPECT_LE(box.ymin, 1000000 - kLocatorSmallDot);
  EXPECT_GE(box.xmax, 4000000 + kLocatorSmallDot);
  EXPECT_GE(box.ymax, 1000000 + kLocatorSmallDot);
  EXPECT_GT(box.xmin, 4000000 - kLocatorLargeDot) << "a Designator's square is the 5-thou one";
  EXPECT_EQ(DeleteLocator(designator), 0);
  ReleaseTower(&designator);
  EXPECT_TRUE(StoredLocators().empty());
}

TEST_F(LocatorPlacingFlow, NamedIOPortTakesTheEnteredNameAndGoesWithIt) {
  Arm(kLocatorNamedIOPort, {2000000, 3000000});
  ASSERT_EQ(Attributes().size(), 1u);
  EXPECT_EQ(Attributes()[0].value, "NULL");
  gDialogAnswer = 1;
  gEntered = "RESET";
  ASSERT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickInsert);
  InsertLocator(record_);
  auto attributes = Attributes();
  ASSERT_EQ(attributes.size(), 1u) << "the NULL attribute made at the start is gone";
  EXPECT_EQ(attributes[0].value, "RESET");

  Tower* port = OnlyLocator();
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(ReadLocatorPayload(port).attributeId, attributes[0].id);
  // The outline around "RESET" reaches past the text's width from the point.
  pl3::Box box{-1, -1, 0, 0};
  ASSERT_EQ(GetLocatorBox(port, &box), 1);
  EXPECT_GE(box.xmax, 2000000 + 5 * CharacterWidth(kTextSize));
  EXPECT_LE(box.xmin, 2000000 - kLocatorLargeDot);

  // Deleting the locator has to take its attribute along; otherwise "RESET" would stay behind in
  // the design with nothing referring to it.
  EXPECT_EQ(DeleteLocator(port), 0);
  ReleaseTower(&port);
  EXPECT_TRUE(StoredLocators().empty());
  EXPECT_TRUE(Attributes().empty());
}

// The engine ends the operation when the name dialog is cancelled; its cancel
// runs CancelLocatorPlacing before it frees the record.
TEST_F(LocatorPlacingFlow, CancelledNamedIOPortLeavesNoNullAttribute) {
  Arm(kLocatorNamedIOPort, {2000000, 3000000});
  gDialogAnswer = 0;
  ASSERT_EQ(AcceptLocatorClick(nullptr, record_.get(), {2000000, 3000000}), kLocatorClickCancel);
  CancelLocatorPlacing(record_.get());
  record_.reset();
  EXPECT_TRUE(Attributes().empty());
  EXPECT_TRUE(StoredLocators().empty());
  EXPECT_EQ(w_.PendingTarget, nullptr);
}

TEST_F(LocatorPlacingFlow, GhostsOfAUserLocatorAndANamedIOPortShowTheirTexts) {
  SetPendingLocatorName("MPN");
  Arm(kLocatorUserAttribute, {2000000, 3000000});
  // No attribute of that name exists yet, so the ghost shows the pending name between question
  // marks. Once the attribute is set, the same record shows its value without being started again.
  EXPECT_EQ(GetLocatorGhostText(&L()).text, "??MPN??");
  Tower* attribute = SetUserAttribute(schematic_, "MPN", "BC547");
  ReleaseTower(&attribute);
  const GhostText g = GetLocatorGhostText(&L());
  EXPECT_EQ(g.placement, GhostTextPlacement::Placed);
  EXPECT_EQ(g.text, "BC547");
  record_.reset();

  w_.EditMode = 0;
  Arm(kLocatorNamedIOPort, {2000000, 3000000});
  // Clears what earlier draws recorded, so the counts below belong to this ghost alone.
  Drawn() = {};
  GhostIOPortLocator(nullptr, L());
  ASSERT_EQ(Drawn().texts.size(), 1u);
  EXPECT_EQ(Drawn().texts[0].text, "NULL");
  EXPECT_EQ(Drawn().texts[0].mode, 8) << "XOR-drawn, its glyphs filled";
  EXPECT_TRUE(Drawn().entities.empty()) << "nothing stays in the plane";
  EXPECT_GE(Drawn().ghosts.size(), 4u) << "the outline is XOR-drawn";
}
