// Ghost symbols: the conversion of earlier-generation symbol definitions into
// plain entities, "PL2 Ghost..." placing one, their records and the layers
// their pads are drawn on, and "Find Symbol Flag".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "draw/pl2_symbol_drawing.h"
#include "draw/display_list_seams.h"
#include "edit/window_data.h"
#include "legacy/find_symbol_flag.h"
#include "legacy/pl2_ghost_symbols.h"
#include "legacy/pl2_symbols.h"
#include "legacy/select_symbol_dialog.h"
#include "objects/editor_modes.h"
#include "objects/entity_record.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "objects/pl2_ghost_records.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/legacy/pl2_fixture.h"
#include "tests/legacy/pl2_writer.h"

namespace pl2ghosttest {

using pl2test::Bytes;
using pl2test::Put16;

// Writes small boards and libraries in memory or on disk, runs the ghost symbol code on them and
// reads the resulting entities back from the design. Conversion tests go through Load, which
// parses the bytes into a context, and then ConvertPl2GhostSymbol, which reads that context. The
// command tests write a file instead and answer the selection dialog through a hook that has to be
// set before the import runs. Payloads and Count are the common way to look at what was stored.
// The later tests build entities directly to check references, pad layers, drawing and the search
// for a symbol's flag.
constexpr std::int32_t kOriginX = 300000000, kOriginY = 500000000;

// Symbol bodies as the definitions lay them out (tests/legacy/pl2_writer.h).
using Item = pl2test::BodyItem;
using pl2test::SymbolBody;

// A pin item: name (field 0), label (field 1), position (field 2), number (5).
Item Pin(const std::string& name, std::int16_t px, std::int16_t py, std::uint8_t number, const std::string& label = "") {
  // The position field is two 16-bit values back to back, x and then y. They are copied as bytes
  // into a string of fixed length 4, so zero bytes inside them do not shorten the field.
  std::string position(4, '\0');
  std::memcpy(position.data(), &px, 2);
  std::memcpy(position.data() + 2, &py, 2);
  Item i;
  i.x = 77;  // the item's own place is not the pin's
  i.kind = 15;
  i.data = pl2test::FieldRecord({{0, name}, {1, label}, {2, position}, {3, "\x01"}, {4, "\x01"}, {5, std::string(1, static_cast<char>(number))}});
  return i;
}

Item Text(const std::string& text, std::int16_t x, std::int16_t y, std::uint8_t kind) {
  Item i;
  i.x = x;
  i.y = y;
  i.kind = kind;
  // The text is stored without a terminating zero; its length is that of the data.
  i.data.assign(text.begin(), text.end());
  return i;
}

// Two 32-bit words, as the infos 164 and 166 hold them.
struct Words {
  // The defaulted comparison covers both words, which lets EXPECT_EQ compare single infos and
  // whole vectors of them.
  std::uint32_t first, second;
  bool operator==(const Words&) const = default;
};

// Copies the payload of each direct child of one code. T has to be a plain type that can be filled
// by memcpy. The walk meets the newest child first, so inserting at the front turns the result
// into storing order, and tests can index it by the order of the file.
template <typename T>
std::vector<T> Payloads(const Tower* parent, std::uint16_t code) {
  std::vector<T> out;
  Tower* t = GetChildTower(parent, code);
  while (t && FindNextEntity(t)) {
    const Entity* e = TowerEntity(t);
    T value{};
    // The smaller of the two sizes is copied. A payload shorter than T leaves the rest of the
    // value zero, and a longer one is cut instead of written past it.
    std::memcpy(&value, EntityPayload(e), std::min<std::size_t>(sizeof value, e->payloadSize));
    out.insert(out.begin(), value);  // in the order stored
  }
  ReleaseTower(&t);
  return out;
}

// Counts direct children only; entities nested deeper, such as the shapes inside a pad group, need
// a call with their own parent. No child of the code gives 0.
std::uint32_t Count(const Tower* parent, std::uint16_t code) {
  std::uint32_t n = 0;
  Tower* t = GetChildTower(parent, code);
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

class Pl2Ghosts : public pl2test::Pl2DesignTest {
 protected:
  // Neither coordinate of the origin is zero and the two differ, so a result that forgets the
  // origin or swaps the axes does not match.
  void SetUp() override { SetUpAt({kOriginX, kOriginY}); }
  void Load(const Bytes& bytes, bool library = false) {
    // A fresh context per call keeps state of an earlier file out of the next one. The parse must
    // succeed before any conversion, which relies on what it found in the buffer. A failed ASSERT
    // here leaves Load only, not the test that called it.
    context = std::make_unique<Pl2ImportContext>();
    context->buffer = bytes;
    ASSERT_EQ(library ? LoadPl2LibraryDirectory(context.get()) : ParsePl2Header(context.get()), Pl2Read_Ok);
  }
  // The newest ghost definition (162) of the design.
  Tower* Definition() { return Own(NewestChildTower(design, Type_Pl2SymbolDefinition)); }

  // Kept as a member because the tests pass it on to the conversion and read fields such as
  // currentSymbolName from it afterwards.
  std::unique_ptr<Pl2ImportContext> context;
};

// A board with nothing but symbol definitions; the other parts keep the writer's defaults. The
// position in the vector is the zero-based index ConvertPl2GhostSymbol takes.
pl2test::PcbFile BoardWith(std::vector<pl2test::Symbol> symbols) {
  pl2test::PcbFile file;
  file.symbols = std::move(symbols);
  return file;
}

// ---- The conversion ---------------------------------------------------------------------

TEST_F(Pl2Ghosts, LinesTakeTheWidthOfTheirFirstPointAndTheLayerOfTheirSecond) {
  // Each point is x, y, width code, layer code. Three points make two tracks: the first takes
  // width 2 and layer 9, the second width 5 and layer 1. The first point's layer 0 and the last
  // point's width 0 go unused.
  Load(BoardWith({{"DIP8", SymbolBody({{{10, 20, 2, 0}, {30, 20, 5, 9}, {30, -40, 0, 1}}}, {}, {})}}).Write());
  // The index is zero-based, and a null parent asks for a new definition under the design.
  ConvertPl2GhostSymbol(context.get(), 0, nullptr);
  Tower* definition = Definition();
  ASSERT_NE(definition, nullptr);
  const auto tracks = Payloads<LinePayload>(definition, Type_Track);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].x1, Pl2Length(10));
  EXPECT_EQ(tracks[0].y1, -Pl2Length(20)) << "file y grows upwards";
  EXPECT_EQ(tracks[0].x2, Pl2Length(30));
  // With code 2 this is 5 x 38,100 = 190,500, and with code 5 it is 11 x 38,100 = 419,100.
  EXPECT_EQ(tracks[0].width, Pl2HalfSize(2)) << "code 2 of the first point: (2c + 1) x 38,100";
  EXPECT_EQ(tracks[0].head.layer, 9) << "the second point's layer code, taken as it is";
  EXPECT_EQ(tracks[0].head.sizeFlags, kSizeCustom);
  EXPECT_EQ(tracks[1].y2, Pl2Length(40));
  EXPECT_EQ(tracks[1].width, Pl2HalfSize(5));
  EXPECT_EQ(tracks[1].head.layer, 1);
  // The Xref holds the index that was converted. Placement finds the definition by it, so it has
  // to be there even for index 0.
  const auto xref = Payloads<std::uint32_t>(definition, Type_Xref);
  ASSERT_EQ(xref.size(), 1u);
  EXPECT_EQ(xref[0], 0u);
  const auto box = Payloads<pl3::Box>(definition, Type_BoundingBox);
  ASSERT_EQ(box.size(), 1u);
  // The stored width is a half width, so the box grows by its full value on every side. The left
  // edge belongs to the first track alone and uses code 2; the other three edges are reached by
  // the wider second track and use code 5.
  EXPECT_EQ(box[0].xmin, Pl2Length(10) - Pl2HalfSize(2));
  EXPECT_EQ(box[0].xmax, Pl2Length(30) + Pl2HalfSize(5));
  EXPECT_EQ(box[0].ymin, -Pl2Length(20) - Pl2HalfSize(5));
  EXPECT_EQ(box[0].ymax, Pl2Length(40) + Pl2HalfSize(5));
}

// The item list mixes three kinds: 15 is a pin, 12 the designator's place, and the 9 of the plain
// text is its layer code. The pin's x must come out as 12 from its position field, not as the 77
// of the item around it.
TEST_F(Pl2Ghosts, PinsKeepTheirPositionAndNameTextsTheirLayerAndTheDesignatorIsDropped) {
  Item designator = Text("REF", 5, 5, 12);
  Load(BoardWith(
           {{"R", SymbolBody({}, {Pin("ANODE_PIN_NAME_LONGER", 12, -8, 1), Text("R?", 4, 6, 9), designator}, {})}})
           .Write());
  ConvertPl2GhostSymbol(context.get(), 0, nullptr);
  Tower* definition = Definition();
  const auto pins = Payloads<Pl2PinRecord>(definition, Type_Pl2Pin);
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].x, Pl2Length(12));
  EXPECT_EQ(pins[0].y, Pl2Length(8));
  // The comparison as a C string also needs a terminating zero after the 16 characters kept.
  EXPECT_STREQ(pins[0].name, "ANODE_PIN_NAME_L") << "cut to 16 characters";
  const auto texts = Payloads<TextPayload>(definition, Type_Text);
  ASSERT_EQ(texts.size(), 1u) << "the designator place (kind 12) adds nothing";
  EXPECT_EQ(texts[0].head.layer, 9);
  EXPECT_STREQ(context->currentSymbolName, "R");
}

TEST_F(Pl2Ghosts, PadsBecomePadGroupsWithTheirSurfaceMountBitAndLayer) {
  // A round through pad (shape 1) and a surface-mount square (shape 2, bit 6)
  // on pad layer code 7.
  Load(BoardWith({{"SOT", SymbolBody({}, {}, {{0, 0, 0, 0x01, 3, 1}, {100, 0, 7, 0x42, 4, 4}})}}).Write());
  // Of the shape byte, 0x42 splits into bit 6 (0x40), the surface-mount mark, and shape 2. The
  // byte 0x01 is shape 1 with the mark clear.
  ConvertPl2GhostSymbol(context.get(), 0, nullptr);
  Tower* definition = Definition();
  std::vector<Words> infos;
  Tower* groups = GetChildTower(definition, Type_Pl2PadGroup);
  while (groups && FindNextEntity(groups)) {
    const auto info = Payloads<Words>(groups, Type_Pl2PadInfo);
    ASSERT_EQ(info.size(), 1u);
    // Inserted at the front, so infos[0] is the first pad of the file although the walk begins
    // with the last.
    infos.insert(infos.begin(), info[0]);
    // Which entity a shape turns into is left open here: the items that have a box, circles,
    // rectangles and polygons are added up, and the sum must not be zero.
    EXPECT_GT(GetPl2SymbolItemsBox(groups, nullptr, 1) + Count(groups, Type_Circle) + Count(groups, Type_Rectangle) +
                  Count(groups, Type_Polygon),
              0u)
        << "each pad group holds the entities of its shape";
  }
  ReleaseTower(&groups);
  ASSERT_EQ(infos.size(), 2u);
  // The first word is the surface-mount mark and the second the pad's layer code, so the second
  // pad gives 1 and 7.
  EXPECT_EQ(infos[0], (Words{0, 0}));
  EXPECT_EQ(infos[1], (Words{1, 7}));
  // A definition of pads only is boxed by its pad shapes.
  const auto box = Payloads<pl3::Box>(definition, Type_BoundingBox);
  ASSERT_EQ(box.size(), 1u);
  pl3::Box expected{};
  ASSERT_GT(GetPl2SymbolItemsBox(definition, &expected, 1), 0);
  EXPECT_EQ(box[0].xmax, expected.xmax);
  // The right edge comes from the pad at x 100 with size code 4, the left edge below from the pad
  // at 0 with size code 3. One unit of slack is allowed on both sides, so the checks do not depend
  // on rounding in the shapes.
  EXPECT_GE(box[0].xmax, Pl2Length(100) + Pl2HalfSize(4) - 1);
  EXPECT_LE(box[0].xmin, -Pl2HalfSize(3) + 1);
}

TEST_F(Pl2Ghosts, ABodyCutShortKeepsWhatCameBeforeTheCut) {
  // The body holds one line, one text and one pad in that order. Cutting inside the text therefore
  // loses the text and the pad, since the pad's data lies behind the cut.
  Bytes body = SymbolBody({{{0, 0, 1, 0}, {10, 0, 1, 0}}}, {Text("LONG TEXT", 0, 0, 0)}, {{0, 0, 0, 1, 1, 1}});
  Bytes cut(body.begin(), body.begin() + 16 + 1 + 12 + 5);  // the line, then half an item
  Load(BoardWith({{"CUT", cut}}).Write());
  ConvertPl2GhostSymbol(context.get(), 0, nullptr);
  Tower* definition = Definition();
  EXPECT_EQ(Count(definition, Type_Track), 1u);
  EXPECT_EQ(Count(definition, Type_Text), 0u);
  EXPECT_EQ(Count(definition, Type_Pl2PadGroup), 0u);
  // The index is stored in spite of the cut, so components that name this symbol can still find
  // its definition.
  EXPECT_EQ(Count(definition, Type_Xref), 1u);
}

TEST_F(Pl2Ghosts, AParentReceivesTheItemsInsteadOfANewDefinition) {
  Load(BoardWith({{"A", SymbolBody({{{0, 0, 0, 0}, {1, 1, 0, 0}}}, {}, {})},
                  {"B", SymbolBody({{{0, 0, 0, 0}, {2, 2, 0, 0}}}, {}, {})}})
           .Write());
  Tower* parent = Own(InsertEmptyEntity(design, Type_Pl2Symbol));
  // Index 1 is symbol B, whose line ends at 2; a track ending at 1 would mean that A was
  // converted. With a parent given, the items and the Xref become its children and no definition
  // is added to the design.
  ConvertPl2GhostSymbol(context.get(), 1, parent);
  EXPECT_EQ(Count(design, Type_Pl2SymbolDefinition), 0u);
  const auto xref = Payloads<std::uint32_t>(parent, Type_Xref);
  ASSERT_EQ(xref.size(), 1u);
  EXPECT_EQ(xref[0], 1u);
  const auto tracks = Payloads<LinePayload>(parent, Type_Track);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].x2, Pl2Length(2));
}

// ---- "PL2 Ghost..." ----------------------------------------------------------------------

TEST_F(Pl2Ghosts, FilesThatHoldNothingToPlaceAreRefusedWithTheirMessage) {
  // The four files are an unknown magic, a library and a board that are well formed but hold no
  // definitions, and a file of two bytes that ends inside its header.
  struct Case {
    Bytes bytes;
    const char* expected;
  } cases[] = {
      {{0x1A, 'X', 'Y', 'Z', 0, 0, 0, 0}, "Error: Not a known file type!"},
      {pl2test::WriteLibrary({}), "Error: Library is empty."},
      {BoardWith({}).Write(), "Error: PCB contains no symbol definitions."},
      {{0x1A, 'R'}, "Error: Not a known file type!"},
  };
  for (const Case& c : cases) {
    // The recorded boxes are one static list, so it is emptied before every import; otherwise the
    // messages of the case before would be compared too.
    pl2test::MessageBoxes().clear();
    ImportPl2Symbols(WriteFile("ghost.pcb", c.bytes).c_str());
    EXPECT_EQ(pl2test::MessageBoxes(), std::vector<std::string>{c.expected});
    EXPECT_EQ(Count(design, Type_Pl2Symbol), 0u);
  }
  pl2test::MessageBoxes().clear();
  ImportPl2Symbols((testing::TempDir() + "no such file.pcb").c_str());
  EXPECT_TRUE(pl2test::MessageBoxes().empty()) << "a file that does not open ends the command without a word";
  // One that is there but past the bound says so, unread (a sparse file).
  const std::string giant = WriteFile("giant.pcb", BoardWith({{"A", SymbolBody({}, {}, {})}}).Write());
  // Growing the file keeps the valid board at its start, so its size is the one thing wrong with
  // it. One byte over the bound still prints as 128.0 MB, because the size is shown with one
  // decimal.
  std::filesystem::resize_file(giant, kPl2MaxFileBytes + 1);
  pl2test::MessageBoxes().clear();
  ImportPl2Symbols(giant.c_str());
  EXPECT_EQ(pl2test::MessageBoxes(),
            std::vector<std::string>{"Error: " + giant + " cannot be read: it is larger than 128 MB (128.0 MB)."});
  EXPECT_EQ(Count(design, Type_Pl2Symbol), 0u);
}

TEST_F(Pl2Ghosts, TheMagicDecidesTheKindAndTheChosenDefinitionIsPlacedWithAFlagPerPin) {
  // A board file named ".LL": read as a board.
  const std::string path = WriteFile("board.LL", BoardWith({{"FIRST", SymbolBody({}, {}, {})},
                                                            {"SECOND", SymbolBody({}, {Pin("A", 2, 3, 1), Pin("K", -2, 0, 2)},
                                                                                  {})}})
                                                     .Write());
  // The hook answers the dialog while the import is running. It picks entry 1, the second
  // definition, so a choice that is ignored would show up as index 0 in the Xref below.
  pl3::SetDialogHook(kSelectSymbolDefinitionTemplate, [](HWND dialog) {
    pl3::PickDialogListItem(dialog, kSelectSymbolDefinitionList, 1);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ImportPl2Symbols(path.c_str());
  EXPECT_TRUE(pl2test::MessageBoxes().empty());
  Tower* symbol = Own(NewestChildTower(design, Type_Pl2Symbol));
  ASSERT_NE(symbol, nullptr);
  const auto info = Payloads<Words>(symbol, Type_Pl2SymbolInfo);
  // Both words are zero: the symbol refers to no definition, because it received the items itself
  // as the conversion's parent, and it is not mirrored.
  EXPECT_EQ(info, (std::vector<Words>{{0, 0}}));
  const auto transform = Payloads<pl3::Transform>(symbol, Type_Transform);
  ASSERT_EQ(transform.size(), 1u);
  EXPECT_EQ(std::memcmp(&transform[0], &pl3::kIdentityTransform, sizeof(pl3::Transform)), 0);
  const auto origin = Payloads<pl3::Point>(symbol, Type_Origin);
  ASSERT_EQ(origin.size(), 1u);
  // The symbol lands on the window's coordinate origin with the identity transform, so pin
  // positions need nothing but the origin added.
  EXPECT_EQ(origin[0].x, kOriginX);
  EXPECT_EQ(origin[0].y, kOriginY);
  EXPECT_EQ(Payloads<std::uint32_t>(symbol, Type_Xref), std::vector<std::uint32_t>{1});
  // One flag of kind 0 per pin, at the origin plus the pin.
  Tower* a = Own(FindInfoBox(design, 0, "A"));
  Tower* k = Own(FindInfoBox(design, 0, "K"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(InfoBoxKind(a), 0u);
  pl3::Point at{};
  ASSERT_EQ(GetInfoBoxPoints(a, &at, 1), 1u);
  // Pin A lies at (2, 3). Its flag goes 2 to the right of the origin and 3 down, since the file's
  // y is turned over.
  EXPECT_EQ(at.x, kOriginX + Pl2Length(2));
  EXPECT_EQ(at.y, kOriginY - Pl2Length(3));
}

TEST_F(Pl2Ghosts, ALibraryOffersItsDefinitionsAndCancelPlacesNothing) {
  const std::string path =
      WriteFile("parts.ll", pl2test::WriteLibrary({{"ONE", SymbolBody({}, {}, {{0, 0, 0, 1, 1, 1}})}}));
  // Cancelling must leave the design as it was. That also makes the newest symbol further down
  // certain to come from the second import of the same file.
  pl3::SetDialogHook(kSelectSymbolDefinitionTemplate, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  ImportPl2Symbols(path.c_str());
  EXPECT_EQ(Count(design, Type_Pl2Symbol), 0u);
  // Setting a hook for the same dialog template replaces the cancelling one.
  pl3::SetDialogHook(kSelectSymbolDefinitionTemplate, [](HWND dialog) {
    pl3::PickDialogListItem(dialog, kSelectSymbolDefinitionList, 0);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ImportPl2Symbols(path.c_str());
  Tower* symbol = Own(NewestChildTower(design, Type_Pl2Symbol));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(Count(symbol, Type_Pl2PadGroup), 1u);
}

// ---- Records ----------------------------------------------------------------------------

TEST_F(Pl2Ghosts, ADefinitionIsPlacedWhenAGhostSymbolRefersToIt) {
  Tower* used = Own(InsertEmptyEntity(design, Type_Pl2SymbolDefinition));
  Tower* unused = Own(InsertEmptyEntity(design, Type_Pl2SymbolDefinition));
  Tower* symbol = Own(InsertEmptyEntity(design, Type_Pl2Symbol));
  // The info's first word is the reference to the definition and the second the flags. Only the
  // first decides whether a definition counts as placed.
  const std::uint32_t info[2] = {NodeRefOf(TowerEntity(used)), kPl2SymbolMirrored};
  Add(symbol, Type_Pl2SymbolInfo, info);
  const std::uint32_t usedRef = NodeRefOf(TowerEntity(used)), unusedRef = NodeRefOf(TowerEntity(unused));
  // The answer is 1 when both the reference and the code fit. A used reference under another
  // definition code gives 0, and so does the reference 0. These lookups come before the delete,
  // while both definitions still exist.
  struct Case {
    std::uint32_t reference;
    std::uint16_t code;
    int expected;
  } cases[] = {{usedRef, Type_Pl2SymbolDefinition, 1},
               {unusedRef, Type_Pl2SymbolDefinition, 0},
               {usedRef, Type_SymbolDefinition, 0},
               {0, Type_Pl2SymbolDefinition, 0}};
  for (const Case& c : cases) EXPECT_EQ(IsPl2DefinitionPlaced(design, c.reference, c.code), c.expected);
  // One of the two definitions has no symbol referring to it and is removed. The checks after it
  // show that the one in use survives and can still be found by its old reference.
  EXPECT_EQ(DeleteUnreferencedPl2Symbols(design), 1);
  EXPECT_EQ(Count(design, Type_Pl2SymbolDefinition), 1u);
  EXPECT_EQ(IsPl2DefinitionPlaced(design, usedRef, Type_Pl2SymbolDefinition), 1);
}

TEST(Pl2Boxes, TwoPointsStartOrExtendABox) {
  pl3::Box box{};
  // The corners may come in any order: from (50, -10) and (20, 30) each side takes its own minimum
  // or maximum. The last argument 1 starts the box afresh, and 0 extends what it already holds.
  ExtendBoxByTwoPoints(&box, 50, -10, 20, 30, 1);
  EXPECT_EQ(box.xmin, 20);
  EXPECT_EQ(box.ymin, -10);
  EXPECT_EQ(box.xmax, 50);
  EXPECT_EQ(box.ymax, 30);
  ExtendBoxByTwoPoints(&box, 0, 0, 25, 25, 0);
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.ymin, -10) << "a point inside keeps the side";
  EXPECT_EQ(box.xmax, 50);
  ExtendBoxByTwoPoints(&box, 100, 100, 100, 100, 1);
  EXPECT_EQ(box.xmin, 100) << "start forgets what the box held";
}

// ---- Drawing ----------------------------------------------------------------------------

TEST_F(Pl2Ghosts, PadLayersFollowTheKindOfPadTheSideAndTheWindow) {
  // The paste masks are each other's mirror, as a board's layer table has them.
  window->layerTable.layers[36].oppositeLayer = 37;
  // Both directions have to be set, because a flipped pad looks up the opposite of its paste layer
  // in this table.
  window->layerTable.layers[37].oppositeLayer = 36;
  // Flags 1 is a surface-mount pad, which gets one copper layer, one layer of the pair 34 and 35,
  // and one paste layer. Code 7 gives copper layer 32, code 0 layer 1 and code 2 layer 3. Flags 0
  // is a through pad: it takes both 34 and 35, no paste, and the copper layers 32, 1 and the inner
  // ones, so a copper count of 4 adds 2 and 3. Its code makes no difference. With shape set, every
  // entry becomes 1 but the count stays.
  struct Case {
    std::uint32_t flags, code;
    bool flipped, shape;
    std::uint32_t copper;
    std::vector<std::uint8_t> layers;
  } cases[] = {
      {1, 7, false, false, 2, {32, 35, 37}},
      {1, 7, true, false, 2, {1, 34, 36}},
      {1, 0, false, false, 2, {1, 34, 36}},
      {1, 2, false, false, 4, {3, 34, 36}},
      {0, 0, false, false, 4, {34, 35, 32, 1, 2, 3}},
      {0, 5, false, false, 2, {34, 35, 32, 1}},
      {1, 7, false, true, 2, {1, 1, 1}},
      {0, 0, false, true, 2, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const Pl2LayerSet set = GetPl2PadLayerSet(c.flags, c.code, c.flipped, c.shape, c.copper);
    // Only the first count entries of the fixed array belong to the set, so the comparison stops
    // there.
    EXPECT_EQ(std::vector<std::uint8_t>(set.layers, set.layers + set.count), c.layers)
        << "flags " << c.flags << " code " << c.code << " flipped " << c.flipped << " shape " << c.shape;
  }
  // Codes 9 and 8 are mapped to layers 33 and 32, while 3 stays as it is. With the second argument
  // true, the result is layer 1 whatever the code.
  EXPECT_EQ(Pl2ItemLayer(9, false), 33);
  EXPECT_EQ(Pl2ItemLayer(8, false), 32);
  EXPECT_EQ(Pl2ItemLayer(3, false), 3);
  EXPECT_EQ(Pl2ItemLayer(9, true), 1);
}

TEST_F(Pl2Ghosts, AMirroredGhostSymbolLeavesTheWindowsMirroredBitAsItFoundIt) {
  Load(BoardWith({{"A", SymbolBody({{{0, 0, 0, 0}, {10, 0, 0, 0}}}, {}, {{0, 0, 7, 0x41, 1, 1}})}}).Write());
  ConvertPl2GhostSymbol(context.get(), 0, nullptr);
  Tower* definition = Definition();
  Tower* symbol = Own(InsertEmptyEntity(design, Type_Pl2Symbol));
  const std::uint32_t info[2] = {NodeRefOf(TowerEntity(definition)), kPl2SymbolMirrored};
  Add(symbol, Type_Pl2SymbolInfo, info);
  Add(symbol, Type_Transform, pl3::kIdentityTransform);
  // Both starting states are needed: code that ended by clearing the bit would pass with 0 and
  // fail with the other, and code that ended by setting it would do the reverse.
  for (const std::uint32_t flags : {0u, static_cast<std::uint32_t>(kViewOtherSide)}) {
    window->ViewFlags = flags;
    EXPECT_EQ(DrawPl2Symbol(symbol, nullptr, &pl3::kIdentityTransform, 0), 1);
    EXPECT_EQ(window->ViewFlags, flags);
    GhostPl2Symbol(nullptr, symbol, &pl3::kIdentityTransform);
    EXPECT_EQ(window->ViewFlags, flags);
  }
}

// ---- Find Symbol Flag -------------------------------------------------------------------

class FindFlag : public Pl2Ghosts {
 protected:
  // Runs before the base class takes the window apart. Grids is cleared after the free so no
  // dangling pointer stays behind, and freeing null does nothing in tests where the cursor never
  // moved. Selection is cleared because its tower belongs to the test.
  void TearDown() override {
    // The replayed mouse move gives the window its own grid set.
    std::free(window->Grids);
    window->Grids = nullptr;
    window->Selection = nullptr;
    Pl2Ghosts::TearDown();
  }
  // A placed symbol of a definition with the options word, designated.
  Tower* PlacedSymbol(std::uint32_t options, const char* designator) {
    Tower* definition = Own(InsertEmptyEntity(design, Type_SymbolDefinition));
    Add(definition, Type_SymbolOptions, options);
    Tower* instance = Own(InsertEmptyEntity(design, Type_SymbolInstance));
    std::uint32_t info[2] = {0, NodeRefOf(TowerEntity(definition))};
    Add(instance, Type_SymbolInstanceInfo, info);
    if (designator) {
      Tower* group = Own(InsertEmptyEntity(instance, Type_Designator));
      Own(InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString,
                       designator));
    }
    return instance;
  }
  // A flag is an info box with its text, a kind and a single point, the place the cursor is to go
  // to.
  void Flag(const char* text, std::uint32_t kind, pl3::Point at) {
    Tower* flag = Own(CreateInfoBox(design, text, kind));
    AddInfoBoxPoint(flag, at.x, at.y);
  }
};

TEST_F(FindFlag, ASymbolThatIsNotElectricalIsLeftAloneWithoutAWord) {
  window->EditMode = Mode_NewSymbol;
  window->Selection = PlacedSymbol(1, "U1");
  // A flag that would match exists, so the cursor staying put is due to the symbol's options and
  // not to a failed search.
  Flag("U1", 6, {1000, 2000});
  const pl3::Point before = window->Cursor;
  FindSymbolFlags(nullptr);
  EXPECT_TRUE(pl2test::MessageBoxes().empty());
  EXPECT_EQ(window->Cursor.x, before.x);
  window->Selection = nullptr;
}

TEST_F(FindFlag, AMissingFlagOrDesignatorIsReported) {
  window->EditMode = Mode_NewSymbol;
  window->Selection = PlacedSymbol(0, "U2");
  // Neither flag carries the text U2, and there is one of each kind searched, so both searches
  // have candidates and still miss.
  Flag("U1", 6, {1000, 2000});
  Flag("U9", 8, {1000, 2000});
  FindSymbolFlags(nullptr);
  EXPECT_EQ(pl2test::MessageBoxes(), (std::vector<std::string>{
                         "Failed to find symbol locator: Error - symbol was not imported from Pelmora2 PCB",
                         "Failed to find symbol locator: Error - symbol was not imported from Pelmora2 PCB"}))
      << "kinds 6 and 8 each searched, each miss told";
  pl2test::MessageBoxes().clear();
  window->Selection = PlacedSymbol(0, nullptr);
  FindSymbolFlag(nullptr, nullptr, 6);
  EXPECT_EQ(pl2test::MessageBoxes(), std::vector<std::string>{"FindSymbolFlag: Error - no designator associated with this symbol"});
  pl2test::MessageBoxes().clear();
  // The selection still has no designator, yet nothing is reported: the mode is checked before the
  // symbol.
  window->EditMode = Mode_Idle;
  FindSymbolFlag(nullptr, nullptr, 6);
  EXPECT_TRUE(pl2test::MessageBoxes().empty()) << "any other mode does nothing";
  window->Selection = nullptr;
}

TEST_F(FindFlag, AFoundFlagOfTheKindBringsTheCursorToIt) {
  window->EditMode = Mode_NewSymbol;
  window->Selection = PlacedSymbol(0, "U1");
  Flag("U1", 6, {4572000, 9144000});
  Flag("U1", 0, {7000, 9000});  // a newer pin flag of the same text is no symbol flag
  // The pin flag is newer and has the same text, so a search by text alone could stop at (7000,
  // 9000). The kind has to match as well.
  FindSymbolFlag(nullptr, nullptr, 6);
  EXPECT_TRUE(pl2test::MessageBoxes().empty());
  EXPECT_EQ(window->Cursor.x, 4572000);
  EXPECT_EQ(window->Cursor.y, 9144000);
  window->Selection = nullptr;
}

}  // namespace pl2ghosttest
