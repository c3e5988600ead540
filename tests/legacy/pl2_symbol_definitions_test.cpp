// Generated symbol definitions: their records, pad stacks, pins, the
// remembered import choice and malformed bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "geometry/box_margins.h"
#include "objects/designators.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/placed_item_records.h"
#include "tests/legacy/pl2_symbol_fixture.h"

namespace pl2symboltest {

// These tests write a small symbol definition into an in-memory board file, convert it and read
// back the records stored under the result. The usual path is OneSymbol, then Load, which replaces
// the import context, then Convert, whose result is inspected with Of, Children and the helpers
// here. A dialog hook stands in for the user when mixed pads raise the import question: it counts
// the question, notes the proposal and answers from answerSmd, so that field must be set before
// Convert. The last test skips the file and drives the primitive and layer-slot helpers directly.
class Definitions : public SymbolTest {
 protected:
  void SetUp() override {
    SymbolTest::SetUp();
    asked = 0;
    pl3::SetDialogHook(kImportSymbolOptionsTemplate, [this](HWND dialog) {
      ++asked;
      // The proposal has to be read before the next line sets a button, otherwise the test would
      // see its own answer instead of the preselected one.
      proposedSmd = IsDlgButtonChecked(dialog, kImportSymbolSmd) == BST_CHECKED;
      pl3::SetDialogCheck(dialog, answerSmd ? kImportSymbolSmd : kImportSymbolPth, true);
      pl3::ClickDialogButton(dialog, IDOK);
    });
  }
  static pl2test::PcbFile OneSymbol(const std::string& name, const pl2test::Bytes& body) {
    pl2test::PcbFile file;
    file.symbols = {{name, body}};
    return file;
  }
  // Sorting makes the comparison independent of the order in which the layer records were stored.
  // Duplicates stay in, so a layer recorded twice still fails an equality check.
  std::vector<std::uint8_t> LayersOf(const Tower* stack) {
    std::vector<std::uint8_t> layers;
    for (const Stored& s : Of(stack, Type_PadStackLayerInfo)) layers.push_back(s.as<PadStackLayerRecord>().layer);
    std::sort(layers.begin(), layers.end());
    return layers;
  }
  // Reads the newest record of the code, since Of returns the oldest first. A missing record
  // yields 0xDEADBEEF, which differs from the values the tests expect, so absence shows as a
  // failed comparison rather than as zero.
  std::uint32_t U32(const Tower* parent, std::uint16_t code) {
    const std::vector<Stored> s = Of(parent, code);
    return s.empty() ? 0xDEADBEEFu : s.back().as<std::uint32_t>();
  }
  int asked = 0;
  bool answerSmd = false, proposedSmd = false;
};

TEST_F(Definitions, ADefinitionWithoutPadsIsNotElectricalAndBoxesAtTheCentre) {
  // The text sits at (10, 10), yet the box expected below is the single point C: text takes no
  // part in the bounding box. The two trailing blanks of the name must be gone from the stored
  // file name.
  Load(OneSymbol("LOGO  ", SymbolBody({}, {Text("HELLO", 0, 10, 10)}, {})));
  Tower* definition = Convert(0);
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(asked, 0);
  // Options value 1 marks the definition without pads; the through-pad test expects 0 for one that
  // has a pad.
  EXPECT_EQ(U32(definition, Type_SymbolOptions), 1u);
  EXPECT_EQ(U32(definition, Type_DesignVersion), 14u);
  const pl3::Box box = Of(definition, Type_BoundingBox).back().as<pl3::Box>();
  EXPECT_EQ(box.xmin, C);
  EXPECT_EQ(box.ymin, C);
  EXPECT_EQ(box.xmax, C);
  EXPECT_EQ(box.ymax, C);
  const pl3::Point origin = OriginOf(definition);
  EXPECT_EQ(origin.x, C);
  EXPECT_EQ(origin.y, C);
  EXPECT_EQ(TextOf(definition, Type_FileName), "LOGO");
  EXPECT_EQ(TextOf(definition, Type_LibraryName), "C:\\boards\\old.pcb");
  EXPECT_EQ(U32(definition, Type_CompletionMaskB), 0x00A18064u);
  EXPECT_EQ(U32(definition, Type_CompletionMaskA), 0x031E0808u);
  EXPECT_EQ(Of(definition, Type_Text).size(), 1u);
  EXPECT_TRUE(Of(definition, Type_PadStackDefinition).empty());
  ASSERT_EQ(context->generatedSymbols.size(), 1u);
  EXPECT_EQ(context->generatedSymbols[0].index, 0u);
}

TEST_F(Definitions, SilkscreenLinesBecomeTracksThatBoxTheDefinitionAndCopperLinesDoNot) {
  // Width code 2: half-width 5 x 38,100.
  Load(OneSymbol("OUTLINE", SymbolBody({{{0, 0, 2, 0}, {100, 0, 2, 0}}, {{0, 0, 2, 9}, {0, 50, 2, 9}},
                                        {{0, 0, 2, 1}, {20, 0, 2, 1}}},
                                       {}, {})));
  Tower* definition = Convert(0);
  const std::vector<Stored> tracks = Of(definition, Type_Track);
  ASSERT_EQ(tracks.size(), 2u);
  const auto first = tracks[0].as<LinePayload>();
  EXPECT_EQ(first.head.layer, 0);
  EXPECT_EQ(first.x1, C);
  EXPECT_EQ(first.x2, C + Pl2Length(100));
  EXPECT_EQ(first.width, Pl2HalfSize(2));
  EXPECT_EQ(tracks[1].as<LinePayload>().head.layer, 33);
  // File y runs the other way from world y, so 50 in the file ends below the centre, at C minus
  // the length.
  EXPECT_EQ(tracks[1].as<LinePayload>().y2, C - Pl2Length(50));
  const pl3::Box box = Of(definition, Type_BoundingBox).back().as<pl3::Box>();
  // The box reaches half a line width beyond the end points. With width code 2 that is 5 x 38,100
  // = 190,500, so xmin is C - 190,500 although the line starts at C.
  const std::int32_t w = Pl2HalfSize(2);
  EXPECT_EQ(box.xmin, C - w);
  EXPECT_EQ(box.xmax, C + Pl2Length(100) + w);
  EXPECT_EQ(box.ymin, C - Pl2Length(50) - w);
  EXPECT_EQ(box.ymax, C + w);
}

// A file coordinate of -32768 lies further out than a world coordinate
// reaches: its length saturates, and turned upward it saturates the other way
// instead of overflowing.
TEST_F(Definitions, TheFarthestLineEndsSaturateWhenTurnedUpward) {
  Load(OneSymbol("EDGE", SymbolBody({{{-32768, -32768, 2, 0}, {32767, 32767, 2, 0}}}, {}, {})));
  Tower* definition = Convert(0);
  ASSERT_NE(definition, nullptr);
  const std::vector<Stored> tracks = Of(definition, Type_Track);
  ASSERT_EQ(tracks.size(), 1u);
  const auto t = tracks[0].as<LinePayload>();
  // The centre is added with wrapping because a saturated length plus C can leave the 32-bit
  // range, and plain signed addition would then be undefined.
  EXPECT_EQ(t.x1, pl3::WrappedAdd(C, INT32_MIN));
  EXPECT_EQ(t.y1, pl3::WrappedAdd(C, INT32_MAX));
  EXPECT_EQ(t.x2, pl3::WrappedAdd(C, Pl2Length(32767)));
  // A positive length can be negated directly. The negative extreme cannot, as INT32_MIN has no
  // positive counterpart, which is why the first end expects INT32_MAX here.
  EXPECT_EQ(t.y2, pl3::WrappedAdd(C, -Pl2Length(32767)));
}

TEST_F(Definitions, AThroughPadIsAPadStackOnThreeCopperLayersAndBothResists) {
  // Pin and pad share the position (40, 20); the pad's label checked at the end comes from the
  // pin's name.
  Load(OneSymbol("TH1", SymbolBody({}, {Pin("1", "", 40, 20, 1)}, {ThroughPad(40, 20)})));
  Tower* definition = Convert(0);
  const std::vector<Tower*> stacks = Children(definition, Type_PadStackDefinition);
  ASSERT_EQ(stacks.size(), 1u);
  EXPECT_EQ(LayersOf(stacks[0]), (std::vector<std::uint8_t>{1, 2, 32, 34, 35}));
  EXPECT_EQ(TextOf(stacks[0], Type_FileName), "PL2 Generated PadStack");
  EXPECT_EQ(U32(stacks[0], Type_DesignVersion), 7u);
  // One shape per copper slot holds the pad's circle; the resist records
  // share the outer ones.
  const std::vector<Tower*> shapes = Children(stacks[0], Type_ShapeDefinition);
  ASSERT_EQ(shapes.size(), 3u);
  const pl3::Point pad = {C + Pl2Length(40), C - Pl2Length(20)};
  // References to the shapes really stored under the stack. Each layer record must point at one of
  // them, so a record left with a stale or foreign reference is caught.
  std::vector<std::uint32_t> shapeRefs;
  for (Tower* shape : shapes) {
    EXPECT_EQ(TextOf(shape, Type_LibraryName), "PL2 Generated Shape");
    EXPECT_EQ(U32(shape, Type_DesignVersion), 6u);
    EXPECT_EQ(OriginOf(shape).x, pad.x);
    EXPECT_EQ(OriginOf(shape).y, pad.y);
    EXPECT_FALSE(Of(shape, Type_Circle).empty());
    shapeRefs.push_back(NodeRefOf(TowerEntity(shape)));
  }
  std::map<std::uint8_t, std::uint32_t> shapeOfLayer;
  for (const Stored& s : Of(stacks[0], Type_PadStackLayerInfo)) {
    const auto r = s.as<PadStackLayerRecord>();
    EXPECT_NE(std::find(shapeRefs.begin(), shapeRefs.end(), r.shape), shapeRefs.end());
    shapeOfLayer[r.layer] = r.shape;
    // The shape keeps its origin at the pad's position, so the record's translation has to undo
    // that offset: pad.x + (C - pad.x) = C. The instance checked further down carries the opposite
    // translation, pad.x - C, and the two cancel out.
    EXPECT_EQ(r.transform.tx, C - pad.x) << "the shape's origin moves onto the stack's";
    EXPECT_EQ(r.transform.ty, C - pad.y);
  }
  EXPECT_EQ(shapeOfLayer[34], shapeOfLayer[1]);
  EXPECT_EQ(shapeOfLayer[35], shapeOfLayer[32]);
  // The three copper layers own separate shapes, even though the pad looks the same on them.
  EXPECT_NE(shapeOfLayer[1], shapeOfLayer[32]);
  EXPECT_NE(shapeOfLayer[1], shapeOfLayer[2]);
  // The hole sits at the stack's origin, the stack's origin at the centre.
  const std::vector<Stored> holes = Of(stacks[0], Type_Hole);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0].as<HolePayload>().hole.centreX, C);
  EXPECT_EQ(holes[0].as<HolePayload>().hole.centreY, C);
  const pl3::Point stackOrigin = OriginOf(stacks[0]);
  EXPECT_EQ(stackOrigin.x, C);
  // The pad places the stack back at its position, named after its pin.
  const std::vector<Tower*> pads = Children(definition, Type_PadStackInstanceHier);
  ASSERT_EQ(pads.size(), 1u);
  const auto info = Of(pads[0], Type_PadStackInfo).back().as<PadStackInfoRecord>();
  EXPECT_EQ(info.definition, NodeRefOf(TowerEntity(stacks[0])));
  EXPECT_EQ(info.transform.tx, pad.x - C);
  EXPECT_EQ(info.transform.ty, pad.y - C);
  EXPECT_GT(info.xref, 0u);
  pl3::Point centre{};
  // GetPadCentre works the position out from the instance and its stack, so this confirms that
  // both translations combine to the position given in the file.
  ASSERT_EQ(GetPadCentre(pads[0], &centre), 1);
  EXPECT_EQ(centre.x, pad.x);
  EXPECT_EQ(centre.y, pad.y);
  EXPECT_STREQ(GetPadLabelName(pads[0]), "1");
  EXPECT_EQ(U32(definition, Type_SymbolOptions), 0u);
  EXPECT_EQ(asked, 0);
}

// A pad at the file's lowest coordinate lies at the bottom of the world's
// range. Its stack still holds the pad on the stack's origin (the hole
// there too), and the instance moves it back to where the file put it,
// exactly, as the coordinates wrap; the sanitizer build stops at an overflow.
TEST_F(Definitions, APadAtTheLowestCoordinateSitsOnItsStacksOriginAndPlacesBackExactly) {
  // Only the through pad brings a hole. The expected count is part of the case, so the loop over
  // holes cannot pass unnoticed when the hole is missing.
  const struct {
    const char* what;
    BodyPad pad;
    std::size_t holes;
  } cases[] = {{"through", ThroughPad(-32768, 20), 1}, {"surface", SurfacePad(-32768, 20), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load(OneSymbol("EDGE", SymbolBody({}, {Pin("1", "", -32768, 20, 1)}, {c.pad})));
    Tower* definition = Convert(0);
    ASSERT_NE(definition, nullptr);
    const std::vector<Tower*> stacks = Children(definition, Type_PadStackDefinition);
    ASSERT_EQ(stacks.size(), 1u);
    // The x of -32768 saturates to INT32_MIN before the centre is added with wrapping. The y of 20
    // is ordinary and needs no such care.
    const pl3::Point pad = {pl3::WrappedAdd(C, INT32_MIN), C - Pl2Length(20)};
    for (const Stored& s : Of(stacks[0], Type_PadStackLayerInfo)) {
      const auto r = s.as<PadStackLayerRecord>();
      // The sum is compared, not the translation itself: only the wrapped total of position and
      // translation has to land on C.
      EXPECT_EQ(pl3::WrappedAdd(pad.x, r.transform.tx), C) << "the shape's origin moves onto the stack's";
      EXPECT_EQ(pl3::WrappedAdd(pad.y, r.transform.ty), C);
    }
    const std::vector<Stored> holes = Of(stacks[0], Type_Hole);
    ASSERT_EQ(holes.size(), c.holes);
    for (const Stored& h : holes) EXPECT_EQ(h.as<HolePayload>().hole.centreX, C);
    const std::vector<Tower*> pads = Children(definition, Type_PadStackInstanceHier);
    ASSERT_EQ(pads.size(), 1u);
    pl3::Point centre{};
    ASSERT_EQ(GetPadCentre(pads[0], &centre), 1);
    EXPECT_EQ(centre.x, pad.x);
    EXPECT_EQ(centre.y, pad.y);
  }
}

TEST_F(Definitions, ASurfacePadIsItsOuterLayerWithPasteAndResist) {
  struct Case {
    std::uint8_t layerCode;
    std::vector<std::uint8_t> layers;
    // Expected completion mask B. Pads on one side keep 0x64 in the low byte, whichever side it
    // is; surface pads on both sides clear 0x20 and give 0x44.
    std::uint32_t errorMask;
  } cases[] = {{0, {1, 34, 36}, 0x00A18064u}, {7, {32, 34, 36}, 0x00A18064u}};
  for (const Case& c : cases) {
    // Each pass adds another definition to the same design. The checks look only under the
    // definition just returned, so earlier ones do not disturb them.
    Load(OneSymbol("SMD", SymbolBody({}, {}, {SurfacePad(10, 10, c.layerCode)})));
    Tower* definition = Convert(0);
    const std::vector<Tower*> stacks = Children(definition, Type_PadStackDefinition);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(LayersOf(stacks[0]), c.layers) << "layer code " << int{c.layerCode};
    EXPECT_TRUE(Of(stacks[0], Type_Hole).empty());
    EXPECT_EQ(U32(definition, Type_CompletionMaskB), c.errorMask);
    // The body has no pin at all, and the pad still gets its instance.
    EXPECT_EQ(Children(definition, Type_PadStackInstanceHier).size(), 1u);
  }
  // Surface pads on both sides change the error mask.
  Load(OneSymbol("SMD2", SymbolBody({}, {}, {SurfacePad(10, 10, 0), SurfacePad(50, 10, 7)})));
  EXPECT_EQ(U32(Convert(0), Type_CompletionMaskB), 0x00A18044u);
  // Surface pads alone, even on both sides, leave nothing to choose; the question needs through
  // and surface pads together.
  EXPECT_EQ(asked, 0);
}

TEST_F(Definitions, PinsAndLabelsAreKeptForPlacement) {
  Load(OneSymbol("PINS", SymbolBody({}, {Pin("A1", "VCC", 10, 20, 3), Pin("A2", "", -5, 0, 0)}, {})));
  Convert(0);
  const GeneratedSymbolEntry& e = context->generatedSymbols.at(0);
  ASSERT_EQ(e.pins.size(), 2u);
  EXPECT_STREQ(e.pins[0].name, "A1");
  // Pin positions are kept relative to the symbol's centre, with y turned, while the label
  // positions below already include C. Code that places the symbol must not add the centre to
  // both.
  EXPECT_EQ(e.pins[0].x, Pl2Length(10));
  EXPECT_EQ(e.pins[0].y, -Pl2Length(20));
  // Numbers count from 1 in the file and from 0 here, so 3 becomes 2, and a file value of 0
  // becomes -1.
  EXPECT_EQ(e.pins[0].number, 2);
  EXPECT_EQ(e.pins[1].number, -1);
  EXPECT_EQ(e.pins[1].x, -Pl2Length(5));
  ASSERT_EQ(e.pinLabels.size(), 1u) << "an empty label adds none";
  EXPECT_STREQ(e.pinLabels[0].text, "VCC");
  EXPECT_EQ(e.pinLabels[0].x, C + Pl2Length(10));
  EXPECT_EQ(e.pinLabels[0].y, C - Pl2Length(20));
}

TEST_F(Definitions, TheDesignatorPlaceIsADesignatorOfExplicitSize) {
  BodyItem place;
  place.kind = 12;
  place.attributes = 3;  // size index 3: height 36
  place.data = {1, 2, 3};
  Load(OneSymbol("DESIG", SymbolBody({}, {place}, {})));
  Tower* definition = Convert(0);
  const std::vector<Tower*> groups = Children(definition, Type_Designator);
  ASSERT_EQ(groups.size(), 1u);
  // The stored string is DES and not the item's three data bytes.
  EXPECT_EQ(TextOf(groups[0], Type_DesignatorString), "DES");
  // The designator is nested: the group holds the string and one data copy, and that copy holds
  // the info and transform records.
  const std::vector<Tower*> copies = Children(groups[0], Type_DesignatorData);
  ASSERT_EQ(copies.size(), 1u);
  const auto info = Of(copies[0], Type_DesignatorInfo).back().as<DesignatorInfo>();
  EXPECT_EQ(info.flags, 2);
  EXPECT_EQ(info.display, 4);
  EXPECT_EQ(info.explicitSize, 36);
  EXPECT_EQ(info.font, 3u);
  EXPECT_EQ(Of(copies[0], Type_Transform).size(), 1u);
}

TEST_F(Definitions, TheChecksumChainsTheContentInFileOrder) {
  const BodyPad a = ThroughPad(1, 2), b = SurfacePad(300, 4);
  Load(OneSymbol("MIX  ", SymbolBody({}, {}, {a, b})));
  // The hook reads this when the dialog opens, so setting it after Load but before Convert is
  // early enough.
  answerSmd = true;
  Convert(0);
  ASSERT_EQ(asked, 1);
  EXPECT_FALSE(proposedSmd) << "as many surface as through pads: through proposed";
  // The name as read, blanks and all; it is remembered without them.
  std::uint32_t key = FormatChecksum(0xFFFFFFFFu, "%s %d %d %d", "MIX  ", 0, 0, 2);
  key = FormatChecksum(key, "%d %d %d %d %d %d", a.x, a.y, a.layer, a.attributes, a.size1, a.size2);
  key = FormatChecksum(key, "%d %d %d %d %d %d", b.x, b.y, b.layer, b.attributes, b.size1, b.size2);
  ASSERT_EQ(context->importSettings.size(), 1u);
  EXPECT_STREQ(context->importSettings[0].name, "MIX");
  EXPECT_EQ(context->importSettings[0].key, key);
  // Choice 1 records the surface answer, although through was proposed.
  EXPECT_EQ(context->importSettings[0].choice, 1);
  EXPECT_EQ(U32(Children(design, Type_SymbolDefinition).back(), Type_CompletionMaskB), 0x00A18024u)
      << "mixed pads clear 0x40";
}

TEST_F(Definitions, AMixedDefinitionAsksOnceAndAChangedOneAsksAgain) {
  const pl2test::PcbFile file =
      OneSymbol("MIX", SymbolBody({}, {}, {ThroughPad(1, 2), SurfacePad(30, 4), SurfacePad(60, 4)}));
  Load(file);
  Convert(0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(proposedSmd) << "more surface than through pads: surface proposed";
  // A copy is needed because Load builds a new context and drops the remembered choices with the
  // old one.
  std::vector<ImportSettingEntry> remembered = context->importSettings;
  ASSERT_EQ(remembered.size(), 1u);

  // The same definition again, the answers carried over: nothing asked.
  Load(file);
  context->importSettings = remembered;
  Convert(0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(context->importSettings.size(), 1u);

  // One coordinate moved: a new key, asked again.
  Load(OneSymbol("MIX", SymbolBody({}, {}, {ThroughPad(1, 3), SurfacePad(30, 4), SurfacePad(60, 4)})));
  context->importSettings = remembered;
  Convert(0);
  EXPECT_EQ(asked, 2);
  // The new answer is added beside the old one under the same name. The key and not the name
  // decides whether a choice applies.
  ASSERT_EQ(context->importSettings.size(), 2u);
  EXPECT_NE(context->importSettings[0].key, context->importSettings[1].key);
}

TEST_F(Definitions, AMalformedBodyIsSkippedWithOneLine) {
  struct Case {
    const char* what;
    pl2test::Bytes body;
  } cases[] = {
      {"pad table past the body", [] {
         pl2test::Bytes b = SymbolBody({}, {}, {ThroughPad(1, 1)});
         // Damages the head so that the pad table appears to lie beyond the end of the body.
         b[6] = 0xF0;
         return b;
       }()},
      {"line group past the body", [] {
         pl2test::Bytes b = SymbolBody({{{0, 0}, {5, 5}}}, {}, {});
         // Byte 16 belongs to the first line group here. In the next case, which has no lines, the
         // same byte belongs to the item, and 250 far exceeds its two characters.
         b[16] = 200;
         return b;
       }()},
      {"item longer than the body", [] {
         pl2test::Bytes b = SymbolBody({}, {Text("AB", 0)}, {});
         b[16] = 250;
         return b;
       }()},
      {"body shorter than its head", pl2test::Bytes{1, 0, 0}},
  };
  for (const Case& c : cases) {
    Load(OneSymbol("BAD", c.body));
    // Console lines pile up over the cases, so each case compares against the count just before
    // its own conversion.
    const std::size_t before = Lines().size();
    EXPECT_EQ(ConvertPl2SymbolDefinition(context.get(), 0, design), nullptr) << c.what;
    EXPECT_EQ(Lines().size(), before + 1) << c.what;
    EXPECT_TRUE(context->generatedSymbols.empty()) << c.what;
  }
  // Checked after all cases: a conversion that gave up halfway must not leave a partial definition
  // in the design.
  EXPECT_TRUE(Of(design, Type_SymbolDefinition).empty());
  EXPECT_EQ(Lines().back().kind, 2u);
  // A definition number past the count is no definition either.
  EXPECT_EQ(ConvertPl2SymbolDefinition(context.get(), 1, design), nullptr);
}

}  // namespace pl2symboltest

namespace pl2symboltest {

TEST_F(Definitions, PrimitivesGoInOnLayerOneAndCentreAsTheirKindSays) {
  Tower* shape = Own(InsertEmptyEntity(design, Type_ShapeDefinition));
  // This start value counts as an empty box. If it were united like a real one, xmin and ymin
  // would stay -1 instead of becoming 10 and 20 from the rectangle.
  pl3::Box box = {-1, -1, 0, 0};
  // The odd coordinates show how the midpoint is rounded: (1001 + 2000) / 2 is 1500.5 and gives
  // 1500, and (2000 + 4001) / 2 gives 3000.
  const ImportPrimitive line = MakeImportLine(1001, 2000, 2000, 4001, 10, 5, 0, 0, 1, 0);
  const ImportPrimitive circle = MakeImportCircle(300, 400, 50, 7, 0, 0, 1, 0);
  const ImportPrimitive rectangle = MakeImportRectangle(10, 20, 30, 60, 3, 0, 0, 1, 0);
  ImportPrimitive hole = MakeImportHole(5000, 6000, 70, 0, 0, 0, 0);
  hole.payload[0] = 9;  // a hole keeps its own layer byte
  const ImportPrimitive text = MakeImportText(0, 0, 30, 1, "T", 0, false, 4);
  // The case refers to the primitive without copying it, so the primitives must outlive the table
  // and the hole's layer byte has to be set before the loop runs.
  struct Case {
    const ImportPrimitive& p;
    std::uint16_t code;
    bool inserted;
    pl3::Point centre;
  } cases[] = {{line, Type_Track, true, {1500, 3000}},
               {circle, Type_Circle, true, {300, 400}},
               {rectangle, Type_Rectangle, true, {20, 40}},
               {hole, Type_Hole, true, {-7, -7}},
               {text, Type_Text, false, {-7, -7}}};
  for (const Case& c : cases) {
    // Text is the one kind here that is refused: the call returns false and stores nothing.
    EXPECT_EQ(InsertPrimitiveEntity(shape, c.p, &box), c.inserted) << c.code;
    const std::vector<Stored> stored = Of(shape, c.code);
    ASSERT_EQ(stored.size(), c.inserted ? 1u : 0u) << c.code;
    if (c.inserted) {
      const std::uint8_t layer = c.code == Type_Hole ? hole.payload[0] : 1;
      EXPECT_EQ(stored[0].payload[0], layer) << "layer byte of " << c.code;
    }
    // A marker that shows whether the centre was written. Holes and text leave the output
    // untouched, so -7 must survive for them; callers have to supply a sensible value beforehand.
    pl3::Point centre = {-7, -7};
    PrimitiveCentre(c.p, &centre);
    EXPECT_EQ(centre.x, c.centre.x) << c.code;
    EXPECT_EQ(centre.y, c.centre.y) << c.code;
  }
  // The box unites what went in: the line widened by its width, the hole by its size.
  EXPECT_EQ(box.xmin, 10);
  EXPECT_EQ(box.ymin, 20);
  EXPECT_EQ(box.xmax, 5070);
  EXPECT_EQ(box.ymax, 6070);

  PadStackLayerSlots slots;
  // The slot is given a shape first, so the reset has something to release and the null check
  // below means more than a fresh slot would.
  slots[0].shape.reset(DuplicateTower(shape));
  ResetPadStackLayerSlots(slots);
  // Slot order is fixed: the copper layers 1, 2 and 32 come first, then 34 to 37. Reset restores
  // these numbers along with the empty values, -1 in values and 0 in counts.
  const std::uint8_t layers[] = {1, 2, 32, 34, 35, 36, 37};
  for (std::size_t s = 0; s < kPadStackSlotCount; ++s) {
    EXPECT_EQ(slots[s].layer, layers[s]);
    EXPECT_EQ(slots[s].shape, nullptr);
    EXPECT_EQ(slots[s].values[0], -1);
    EXPECT_EQ(slots[s].counts[1], 0);
  }
}

}  // namespace pl2symboltest
