// The status bar's texts over the sources the program registers at start-up
// (RegisterProgramStatusSources), reading items of a design in the store:
// the selection records, the symbols placed and being placed, the text and
// the tool in hand. Nothing of the status bar's neighbours is faked: the
// netlist's values are the schematic side's own reader.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "app/small_dialogs.h"
#include "edit/edit_modes.h"
#include "edit/measure_tool.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/group_texts.h"
#include "objects/item_helpers.h"
#include "objects/layer_table.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "pcb/symbol_definitions.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

// Lengths are whole numbers in one fine unit. An inch is 1000 * 36576 = 36576000 and also 25.4 *
// 1440000, so thou and millimetres both convert to it without rounding.
constexpr std::int32_t kThou = 36576;
constexpr std::int32_t kMm = 1440000;

// Each test gets a window block on a fresh PCB design, published through ActiveWindowData. Helpers
// add items under the design, Pick or the test itself puts them in the block, and Selection, Mode
// and Layer read back the texts. The block is declared first and so destroyed last, which is why
// TearDown clears its pointers into the other members.
class ProgramStatusSources : public testing::Test {
 protected:
  CurrentWindowData block{kEditorPcb};
  std::unique_ptr<SizeTable> sizes = NewSizeTable();
  Tower* design = nullptr;
  // One handle for each entity that Add made. Tests only borrow these pointers, so a handle stored
  // in the block must be a duplicate, or TearDown would release it twice.
  std::vector<Tower*> owned;
  // Backing storage for block.SelectionList, whose links point from one element of this vector to
  // another. It must not be resized while the list is in use.
  std::vector<SelectionInfo> records;

  void SetUp() override {
    towertest::EnsureStoreStarted();
    RegisterProgramStatusSources();
    // The sizes in the lists carry their own unit, so with this setting the line size still reads
    // in Thou and the via size in mm.
    DisplayUnitsCode = 2;
    design = towertest::NewTopLevelEntity(Type_PCB);
    block.design = design;
    block.sizeTable = sizes.get();
    block.TopLayer = Layer_Top;
    block.BottomLayer = Layer_Bottom;
    Name(Layer_Top, "Top Layer");
    Name(Layer_Bottom, "Bottom Layer");
    ActiveWindowData = &block;
    // Line sizes are held as half the width: 4 thou here reads as "Track 8 Thou". This is entry 0,
    // the one a zeroed payload with kSizeByIndex refers to.
    Size(SizeKind_Lines, 4 * kThou, 0, 0);                 // 8 thou
    // Both values are radii: kMm / 5 = 288000 is 0.2 mm for the hole, and 7 * kMm / 20 = 504000 is
    // 0.35 mm for the copper.
    Size(SizeKind_Vias, kMm / 5, 7 * kMm / 20, 2);         // 0.4 mm hole, 0.7 mm copper
    Size(SizeKind_Fonts, 12, 0, kSizeUnitNone);
  }
  void TearDown() override {
    // The list points into records, which is destroyed before the block.
    block.SelectionList = nullptr;
    block.sizeTable = nullptr;
    ReleaseTower(&block.Selection);
    ReleaseTower(&block.TemporaryEntity);
    // The record was released from a unique_ptr by the test, so the block's pointer is its sole
    // owner. Deleting null is harmless for tests that drew nothing.
    delete block.PendingRecord;
    block.PendingRecord = nullptr;
    // A pad label goes back through free, not delete, so tests must take it from NewPadLabel.
    std::free(block.PadLabelInHand);
    block.PadLabelInHand = nullptr;
    for (Tower*& t : owned) ReleaseTower(&t);
    ActiveWindowData = nullptr;
    // The design goes last, after the handles to the items below it. DeleteEntity needs the
    // handle, which is therefore released only afterwards.
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // The name is copied without a length check, so it must fit the layer's name field with its
  // terminating null.
  void Name(std::uint8_t layer, const char* name) {
    block.layerTable.layers[layer].flags = kLayerPresent;
    std::strcpy(block.layerTable.layers[layer].name, name);
  }
  // Appends to the list of that kind, so the first call for a kind makes entry 0. Fields not given
  // here stay zero.
  void Size(std::uint32_t kind, std::int32_t v1, std::int32_t v2, std::uint8_t unit) {
    SizeEntry e{};
    e.unit = unit;
    e.value1 = v1;
    e.value2 = v2;
    (*sizes)[kind].entries.push_back(e);
  }
  // Returns a borrowed pointer: the handle is kept in owned and released by TearDown.
  Tower* Add(const Tower* parent, std::uint16_t type, const void* payload, std::uint32_t size) {
    Tower* t = InsertEntity(parent, size, type, payload);
    owned.push_back(t);
    return t;
  }
  Tower* AddText(const Tower* parent, std::uint16_t type, const char* text) {
    // The length counts the terminating null, so the stored payload can be read as a C string.
    return Add(parent, type, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
  }
  Tower* Track(std::uint8_t layer, std::uint16_t sizeFlags) {
    LinePayload t{};
    t.head.layer = layer;
    t.head.sizeFlags = sizeFlags;
    t.head.transform = pl3::kIdentityTransform;
    // Equal to the size list's line entry, so a track with kSizeCustom differs from one with
    // kSizeByIndex by its flag alone, not by its width.
    t.width = 4 * kThou;
    return Add(design, Type_Track, &t, sizeof t);
  }
  // A via is a hole record with kHoleIsVia set. No dimensions are stored in it, so the numbers in
  // its text can only come from entry 0 of the via list.
  Tower* Via() {
    HolePayload h{};
    h.hole.head.layer = Layer_Top;
    h.hole.head.sizeFlags = kSizeByIndex;
    h.hole.flags = kHoleIsVia;
    return Add(design, Type_Hole, &h, sizeof h);
  }
  // The items picked in this order (the list holds the newest first); a
  // null item stands for a secondary record of the track after it.
  void Pick(const std::vector<Tower*>& picked, const std::vector<std::uint16_t>& grabbed = {}) {
    // Sized in one go before any link is made, so the addresses taken below stay valid. For three
    // items the chain is records[2], records[1], records[0], null, with records[2] at its head.
    records.assign(picked.size(), SelectionInfo{});
    for (std::size_t i = 0; i < picked.size(); ++i) {
      records[i].original = picked[i];
      records[i].flags = kSelectionPrimary;
      // A grabbed list shorter than the picked one leaves the remaining parts at 0.
      records[i].grabbedPart = i < grabbed.size() ? grabbed[i] : 0;
      records[i].next = i > 0 ? &records[i - 1] : nullptr;
    }
    // Picking nothing gives a null list; back() on an empty vector would be undefined.
    block.SelectionList = records.empty() ? nullptr : &records.back();
    block.EditMode = Mode_EditSelection;
  }
  // The text is copied into the returned string before the local buffer goes out of scope.
  std::string Selection() {
    char text[kStatusTextSize];
    SelectionText(block, text);
    return text;
  }
  std::string Mode() {
    char text[kStatusTextSize];
    ModeText(block, text);
    return text;
  }
  std::string Layer() {
    char text[kStatusTextSize];
    LayerNameText(block, text);
    return text;
  }
  // A placed symbol of a definition (mechanical or not) with its designator.
  Tower* Definition(std::uint32_t options) {
    // The options are a child entity of the definition, so placed instances get them by following
    // their reference to it.
    Tower* definition = Add(design, Type_SymbolDefinition, nullptr, 0);
    Add(definition, Type_SymbolOptions, &options, sizeof options);
    return definition;
  }
  Tower* Placed(const Tower* definition, const char* designator, bool otherSide) {
    Tower* instance = Add(design, Type_SymbolInstance, nullptr, 0);
    // The instance is a child of the design, not of its definition. The node reference is its one
    // link to the definition, and the side it lies on is a flag of the instance itself.
    const SymbolInstanceInfo info{otherSide ? kSymbolInstanceOtherSide : 0u, NodeRefOf(TowerEntity(definition))};
    Add(instance, Type_SymbolInstanceInfo, &info, sizeof info);
    AddText(Add(instance, Type_Designator, nullptr, 0), Type_DesignatorString, designator);
    return instance;
  }
  // The netlist's component as the netlist import leaves it.
  void Component(const char* designator, const char* name, const char* value) {
    Tower* group = NewestChildTower(design, Type_NetHierGroup);
    // Add's handle already belongs to owned, so it is duplicated here. Either way group is then a
    // handle of this function's own, which the ReleaseTower at the end can give back.
    if (!group) group = DuplicateTower(Add(design, Type_NetHierGroup, nullptr, 0));
    Tower* symbol = Add(group, Type_ImportedSymbol, nullptr, 0);
    AddText(symbol, Type_ImportedDesignator, designator);
    Tower* list = Add(symbol, kTypeImportedAttributeList, nullptr, 0);
    // VALUE is stored before NAME while the status text shows the name first, as in "R1 (RES,
    // 10k)", so the tests cannot pass by reading the attributes in stored order.
    for (const auto& [field, text] : {std::pair{"VALUE", value}, std::pair{"NAME", name}}) {
      Tower* entry = Add(list, kTypeImportedAttribute, nullptr, 0);
      AddText(entry, kTypeImportedAttributeName, field);
      AddText(entry, kTypeImportedAttributeValue, text);
    }
    ReleaseTower(&group);
  }
};

TEST_F(ProgramStatusSources, EveryTableMemberIsSetByTheProgramsRegistration) {
  // SetUp has already registered the sources. Emptying the table first ensures that a member left
  // unset shows as null.
  StatusSources = {};
  RegisterProgramStatusSources();
  const StatusBarSources& s = StatusSources;
  EXPECT_TRUE(s.readSelection && s.readSymbol && s.readPl2Symbol && s.shapeName && s.readPendingTextSize &&
              s.pendingImportedSize && s.grabbedLocatorKind && s.readMeasurement && s.readArcRadius &&
              s.netEditText && s.readCornerRadius);
}

TEST_F(ProgramStatusSources, GraphicItemsShowTheirLayerAndSize) {
  Tower* track = Track(Layer_Top, kSizeByIndex);
  Tower* other = Track(Layer_Top, kSizeByIndex);
  Tower* bottom = Track(Layer_Bottom, kSizeByIndex);
  Tower* imported = Track(Layer_Top, kSizeCustom);
  Tower* via = Via();
  Tower* second = Via();
  struct Case {
    std::vector<Tower*> picked;
    const char* selection;
    const char* layer;
  };
  // The size appears only when the items are of one type: a track with a via gives a bare count.
  // The layer appears only when they share it, so tracks on top and bottom give an empty name.
  const Case cases[] = {
      {{track}, "Track 8 Thou", "Top Layer"},
      {{imported}, "Track (Imported Size)", "Top Layer"},
      {{bottom}, "Track 8 Thou", "Bottom Layer"},
      {{track, other}, "2 Tracks Selected (8 Thou)", "Top Layer"},
      {{via}, "Via 0.4 mm hole 0.7 mm copper", "Top Layer"},
      {{via, second}, "2 Vias Selected (0.4 mm hole 0.7 mm copper)", "Top Layer"},
      {{track, via}, "2 Items Selected", "Top Layer"},
      {{track, bottom}, "2 Tracks Selected (8 Thou)", ""},
  };
  for (const Case& c : cases) {
    Pick(c.picked);
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(Layer(), c.layer) << c.selection;
    EXPECT_EQ(Mode(), "Edit Selection - Move Mode");
  }
  // The tracks that follow a picked part or via are not what was picked.
  Pick({other, via});
  // Must follow Pick, which marks each record as primary. records[0] is the track; while it
  // counted, the text would be "2 Items Selected" as in the table above.
  records[0].flags = 0;
  EXPECT_EQ(Selection(), "Via 0.4 mm hole 0.7 mm copper");
}

TEST_F(ProgramStatusSources, PlacedSymbolsShowTheirNetlistComponent) {
  Component("R1", "RES", "10k");
  Component("R2", "RES", "10k");
  Tower* electrical = Definition(0);
  Tower* r1 = Placed(electrical, "R1", false);
  Tower* r2 = Placed(electrical, "R2", true);
  Tower* u9 = Placed(electrical, "U9", false);
  Tower* mechanical = Placed(Definition(kSymbolOptionMechanical), "M1", false);
  Pick({r1});
  EXPECT_EQ(Selection(), "R1 (RES, 10k)");
  EXPECT_EQ(Layer(), "Top Layer");
  Pick({r2});
  EXPECT_EQ(Selection(), "R2 (RES, 10k, Mirrored)");
  EXPECT_EQ(Layer(), "Bottom Layer") << "a part on the other side";
  Pick({u9});
  EXPECT_EQ(Selection(), "Unknown Symbol") << "a designator the netlist does not know";
  Pick({mechanical});
  EXPECT_EQ(Selection(), "Mechanical Symbol");
  // The list is stored newest first, so the text has to reverse it. Three designators are shown
  // and the fourth symbol appears only in the count; U9 is named although the netlist lacks it.
  Pick({r1, r2, u9, mechanical});
  EXPECT_EQ(Selection(), "4 Symbols Selected (R1, R2, U9,...)") << "in the order they were picked";
}

TEST_F(ProgramStatusSources, ADefinitionBeingPlacedShowsTheDesignatorItWillReceive) {
  Component("R1", "RES", "10k");
  Component("R3", "RES", "4k7");
  Tower* definition = Definition(0);
  AddText(Add(definition, Type_Designator, nullptr, 0), Type_DesignatorString, "R");
  Placed(definition, "R2", false);
  block.EditMode = Mode_NewSymbol;
  // Duplicated because TearDown releases the block's handle as well as the one in owned.
  block.Selection = DuplicateTower(definition);
  // Placed from the netlist: the designator it was begun with.
  block.TemporaryEntity = DuplicateTower(AddText(design, kTypePendingDesignator, "R1"));
  EXPECT_EQ(Selection(), "R1 (RES, 10k)");
  EXPECT_EQ(Mode(), "New Symbol");
  // A definition in hand has no instance to carry a side flag, so the mirrored state is taken from
  // the view.
  block.ViewFlags |= kViewDrawOtherSide;
  EXPECT_EQ(Selection(), "R1 (RES, 10k, Mirrored)");
  block.ViewFlags = 0;
  // Otherwise the one the designator question will offer: the next free one.
  ReleaseTower(&block.TemporaryEntity);
  // R2 is the only designator placed and the definition's own text is the bare prefix "R". The
  // number offered is 3, although no placed symbol bears R1.
  EXPECT_EQ(Selection(), "R3 (RES, 4k7)");
  ReleaseTower(&block.Selection);
  block.Selection = DuplicateTower(Definition(kSymbolOptionMechanical));
  EXPECT_EQ(Selection(), "Mechanical Symbol");
}

TEST_F(ProgramStatusSources, PinsSchematicAndEarlierGenerationSymbols) {
  Tower* pin = Add(design, Type_SymbolPin, nullptr, 0);
  Tower* symbol = Add(design, kStatusSchematicSymbol, nullptr, 0);
  Tower* other = Add(design, kStatusSchematicSymbol, nullptr, 0);
  Tower* pl2 = Add(design, Type_Pl2Symbol, nullptr, 0);
  // A zeroed text payload cut to its header plus three bytes, enough for "U7" and its terminating
  // null.
  std::vector<std::uint8_t> text(offsetof(TextPayload, text) + 3, 0);
  std::memcpy(text.data() + offsetof(TextPayload, text), "U7", 3);
  Add(pl2, Type_Text, text.data(), static_cast<std::uint32_t>(text.size()));
  std::uint8_t link[8] = {};
  link[kTextGroupLinkFlagsOffset] = kTextGroupMirrored;
  Add(pl2, kTypeTextGroupLink, link, sizeof link);
  Pick({pl2});
  EXPECT_EQ(Selection(), "PL2 Symbol (U7, Mirrored)");
  EXPECT_EQ(Layer(), "Bottom Layer") << "a mirrored symbol lies on the other side";
  // The same block is switched to another editor before the next pick, since pins and schematic
  // symbols are read here in their own editors.
  block.editorKind = kEditorSchematicSymbol;
  Pick({pin});
  EXPECT_EQ(Selection(), "1 Pin Selected");
  block.editorKind = kEditorSchematic;
  Pick({symbol});
  EXPECT_EQ(Selection(), "1 Schematic Symbol Selected");
  Pick({symbol, other});
  EXPECT_EQ(Selection(), "2 Schematic Symbols Selected");
}

TEST_F(ProgramStatusSources, AGrabbedLocatorTextNamesItsKind) {
  const std::pair<std::uint16_t, const char*> kinds[] = {{1, "EditSelection - Edit Pin Number Locator"},
                                                         {3, "EditSelection - Edit Net Name Locator"},
                                                         {4, "EditSelection - Edit Pin Name Locator"},
                                                         {10, "EditSelection - Edit Attribute Locator"}};
  for (const auto& [kind, text] : kinds) {
    LocatorPayload l{};
    l.kind = kind;
    l.textSize = 12;
    Tower* locator = Add(design, Type_AttributeLocator, &l, sizeof l);
    // Grabbed part 11 makes the mode text follow the locator's kind; the items picked with part 0
    // in the graphics test read "Edit Selection - Move Mode".
    Pick({locator}, {11});
    EXPECT_EQ(Mode(), text);
  }
  // Add appends, so owned.back() is the locator of the last pass, kind 10. No part is grabbed this
  // time.
  Pick({owned.back()});
  EXPECT_EQ(Selection(), "Value Locator 12") << "a locator's own point size";
}

TEST_F(ProgramStatusSources, TheTextBeingPlacedShowsItsSize) {
  // The font list holds one size, 12 points. A size given in points is
  // the list's entry where it holds that size, and custom elsewhere.
  struct Case {
    std::uint8_t mode;
    std::uint16_t copy, info;
    std::uint16_t flags;
    std::int32_t points;
    const char* expected;
  };
  // Flag 0x2 reports the given points as imported, even for 12, which the list holds. Flag 0x1
  // uses the indexed entry and ignores the points, so 8 still reads "Text 12". With neither flag
  // the points are looked up: 12 is found, 8 and 9 are custom.
  const Case cases[] = {
      {Mode_PlaceDesignator, Type_DesignatorData, Type_DesignatorInfo, 0x2, 8, "Imported designator size - 8 points."},
      {Mode_PlaceDesignator, Type_DesignatorData, Type_DesignatorInfo, 0x2, 12, "Imported designator size - 12 points."},
      {Mode_PlaceDesignator, Type_DesignatorData, Type_DesignatorInfo, 0x0, 8, "Custom Size"},
      {Mode_PlaceDesignator, Type_DesignatorData, Type_DesignatorInfo, 0x0, 12, "Text 12"},
      {Mode_PlaceDesignator, Type_DesignatorData, Type_DesignatorInfo, 0x1, 8, "Text 12"},
      {Mode_PlaceAttributeLocator, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo, 0x2, 8,
       "Imported text size - 8 points."},
      {Mode_PlaceAttributeLocator, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo, 0x0, 12, "Text 12"},
      {Mode_PlaceAttributeLocator, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo, 0x0, 9, "Custom Size"},
      {Mode_PlaceAttributeLocator, kTypeAttributeLocatorGroup, kTypeAttributeLocatorInfo, 0x1, 8, "Text 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Tower* copy = Add(design, c.copy, nullptr, 0);
    // One struct serves both kinds of copy. Its size index stays zero, which is the 12 point
    // entry.
    DesignatorInfo info{};
    info.flags = c.flags;
    info.explicitSize = c.points;
    Add(copy, c.info, &info, sizeof info);
    block.EditMode = c.mode;
    // Gives back the previous case's handle before it is overwritten; on the first pass it is
    // null.
    ReleaseTower(&block.TemporaryEntity);
    block.TemporaryEntity = DuplicateTower(copy);
    EXPECT_EQ(Selection(), c.expected);
  }
  // A pad's name taken up.
  block.EditMode = Mode_MovePadName;
  block.PadLabelInHand = NewPadLabel("1");
  block.PadLabelInHand->flags = 0;
  EXPECT_EQ(Selection(), "User Defined Size");
  block.PadLabelInHand->flags = 1;
  block.PadLabelInHand->sizeIndex = 0;
  EXPECT_EQ(Selection(), "Text 12");
}

TEST_F(ProgramStatusSources, TheItemBeingDrawnShowsItsSizeOrThatItIsImported) {
  block.EditMode = Mode_AddNewTrack;
  // The block takes over the record; TearDown deletes it.
  block.PendingRecord = NewEntityRecord().release();
  block.PendingRecord->header.recordType = Type_Track;
  block.PendingRecord->head().sizeFlags = kSizeByIndex;
  EXPECT_EQ(Selection(), "Track 8 Thou");
  block.PendingRecord->head().sizeFlags = kSizeCustom;
  EXPECT_EQ(Selection(), "Track (Imported Size)");
  // A shape being placed in the pad-stack editor shows its name.
  block.EditMode = Mode_PlaceShape;
  Tower* shape = Add(design, Type_ShapeDefinition, nullptr, 0);
  AddText(shape, Type_FileName, "ROUND60");
  // The pending track record is still there. In this mode the name comes from the selected shape's
  // Type_FileName child.
  block.Selection = DuplicateTower(shape);
  EXPECT_EQ(Selection(), "ROUND60");
}

TEST_F(ProgramStatusSources, TheToolsInHandShowWhatTheyMeasure) {
  block.EditMode = Mode_Measure;
  block.PendingRecord = NewEntityRecord().release();
  block.PendingRecord->header.recordType = kMeasuringType;
  MeasuringPayload* m = MeasuringOf(block.PendingRecord);
  ASSERT_NE(m, nullptr);
  m->start = {10 * kMm, 10 * kMm};
  m->end = {13 * kMm, 6 * kMm};
  // Must run after both ends are set. The offsets are 3 mm and -4 mm, shown without sign; the
  // distance is sqrt(9 + 16) = 5 and the angle atan(4 / 3) = 53.13 degrees.
  UpdateMeasurement(m);
  EXPECT_EQ(Selection(), "Difference : x - 3.00 mm, y - 4.00 mm");
  EXPECT_EQ(Mode(), "Distance - 5.00 mm, Angle - 53.13 degrees");
  block.EditMode = Mode_SetArcCentre;
  // The measuring record is reused as an arc, so m must not be used from here on.
  block.PendingRecord->header.recordType = Type_Arc;
  block.PendingRecord->as<ArcPayload>().radius = 3 * kMm;
  EXPECT_EQ(Mode(), "Set Arc Centre (Radius 3.00 mm)");
  block.EditMode = Mode_RadiusCorner;
  // The corner radius and its unit live outside the fixture and outlast the test. They are saved
  // here and put back at the end; EXPECT_EQ does not leave the test on failure, so the restoring
  // lines still run.
  const std::int32_t radius = CornerRadius();
  const std::uint32_t unit = CornerRadiusUnit();
  CornerRadius() = 25 * kThou;
  CornerRadiusUnit() = 0;
  EXPECT_EQ(Mode(), "Radius Corner (25 Thou)");
  // Only the unit changes, not the stored length: 25 * 36576 = 914400, and 914400 / 1440000 =
  // 0.635 mm.
  CornerRadiusUnit() = 2;
  EXPECT_EQ(Mode(), "Radius Corner (0.635 mm)");
  CornerRadius() = radius;
  CornerRadiusUnit() = unit;
}

}  // namespace
