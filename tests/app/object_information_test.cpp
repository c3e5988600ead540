/*
 * Checks the text lines that describe a design object and the two dialogs that show them for a
 * clicked point. Tests insert entities into the fixture's design, then either fill the fixture's
 * own list box through FillObjectInfoList and read it back, or prepare a view and call
 * ShowObjectInformationAt, where a hook reads the dialog. The expected lines rest on the layer
 * names, size table and net that SetUp builds, on the window's editor kind, and on whether the
 * type line is asked for.
 */
#include "app/object_information.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/frame_seams.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "platform/controls.h"
#include "platform/scroll.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "tests/app/object_info_support.h"
#include "tests/draw/display_fixture.h"
#include "tests/geometry/raster_fixture.h"
#include "tests/support/test_windows.h"

namespace {

using objectinfotest::Entry;
using objectinfotest::ListLines;
using namespace displaytest;

// Line and hole entries hold half widths: 182880 is 5 x 36576, which the list shows doubled as "10
// Thou", and the hole entry of 10 thou reads "20 Thou".
constexpr std::int32_t kThou = 36576;
constexpr std::int32_t kZoom = 1000;
// Bit 0x4 is what turns the plating line from "Mechanical unplated hole" into "Plated through
// hole".
constexpr std::uint8_t kViaPlated = kHoleIsVia | 0x4;

// A PCB window with named layers, a size table, one net "GND" (id 1) and a
// list box to fill.
class ObjectInformation : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    window->Zoom = kZoom;
    std::strcpy(window->layerTable.layers[Layer_Top].name, "Top Copper");
    std::strcpy(window->layerTable.layers[Layer_Bottom].name, "Bottom Copper");
    // The entries cover the different formats: the via's 720000 and 1440000 are half of 1 mm and 2
    // mm, the rectangle's 36576000 is 1000 thou and is shown undoubled as 1 Inch, and font sizes
    // have no unit. An entry without a name is shown without brackets.
    table = NewSizeTable();
    (*table)[SizeKind_Lines].entries = {Entry("Fine", 0, 182880), Entry("", 0, 182880)};
    (*table)[SizeKind_Fonts].entries = {Entry("", kSizeUnitNone, 12), Entry("Big", kSizeUnitNone, 40)};
    (*table)[SizeKind_Vias].entries = {Entry("V1", 2, 720000, 1440000)};
    (*table)[SizeKind_Holes].entries = {Entry("", 0, 10 * kThou)};
    (*table)[SizeKind_Rectangles].entries = {Entry("", 1, 36576000, 2 * 36576000)};
    // The window only borrows the table; the unique_ptr keeps it, and TearDown clears this
    // pointer.
    window->sizeTable = table.get();
    Tower* nets = Own(InsertEmptyEntity(design, Type_NetHierGroup));
    Tower* net = Own(InsertEmptyEntity(nets, Type_Net));
    // The first word is the net id that TrackOn writes into netIds[0], which is how a track's line
    // comes to read "Net : GND".
    const std::uint32_t info[2] = {1, 0};
    Own(InsertEntity(net, sizeof info, Type_NetInfo, info));
    Own(InsertEntity(net, 4, Type_NetName, "GND"));
    parent = MakeTestParentWindow("ObjectInformationOwner");
    list = CreateWindowA("LISTBOX", "", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0, 200, 200, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInfoList)), nullptr, nullptr);
  }
  // Pointers are cleared before what they lead to goes: the raster view before the plane is
  // destroyed, and the window's size table before the base TearDown runs.
  void TearDown() override {
    CurrentHitList = FreeHitList(CurrentHitList);
    pl3::ClearDialogHooks();
    DestroyWindow(parent);
    window->sizeTable = nullptr;
    pl3::g_raster.view = nullptr;
    plane.reset();
    DisplayTest::TearDown();
  }
  // Tests compare whole lists after several calls on the same list box, so a fill has to replace
  // the earlier lines. A withType of 1 asks for the leading type line.
  std::vector<std::string> Lines(const Tower* t, int withType) {
    FillObjectInfoList(parent, t, kInfoList, withType);
    return ListLines(list);
  }
  // DescribeSize hands over malloc memory or null; null becomes "(null)" so that a polygon, which
  // has no size text, fits the same table of strings.
  std::string Size(const Tower* t) {
    char* text = DescribeSize(t);
    std::string out = text ? text : "(null)";
    std::free(text);
    return out;
  }
  // The line runs from x 10000 to 90000 at y 20000, so a pick at (50000, 20000) meets its middle.
  // The index selects an entry in the Lines list only while flags holds kSizeByIndex.
  Tower* TrackOn(std::uint8_t layer, std::uint32_t index, std::uint16_t flags = kSizeByIndex) {
    pl3::TrackLayout t = Track(layer, 10000, 20000, 90000, 20000, 2000);
    t.head.sizeFlags = flags;
    t.head.sizeIndex = index;
    t.head.netIds[0] = 1;
    return Add(design, Type_Track, t);
  }
  // Centred on the middle of TrackOn's line, so one pick finds both. The low two bits of tenting
  // describe the top and the next two the bottom.
  Tower* Via(std::uint8_t flags, std::uint32_t tenting) {
    HolePayload h = Hole(50000, 20000, 20000, 30000, flags);
    h.hole.head.sizeFlags = kSizeByIndex;
    h.word72 = tenting;
    return Add(design, Type_Hole, h);
  }
  Tower* Bytes(std::uint16_t code, std::size_t size, std::uint8_t fill = 0) {
    return AddBytes(design, code, std::vector<std::uint8_t>(size, fill));
  }
  // The view a pick paints: 200 x 120 pixels at kZoom units per pixel.
  void PrepareView() {
    PickDistance = 40;
    plane = std::make_unique<geomtest::Plane>(200, 120);
    UpdateViewGlobals();
  }

  std::unique_ptr<SizeTable> table;
  std::unique_ptr<geomtest::Plane> plane;
  HWND parent = nullptr;
  HWND list = nullptr;
};

TEST_F(ObjectInformation, DescribeSizeNamesTheEntryInItsOwnUnit) {
  // Builds a payload that is zero but for the size flags at offset 2 and the index at offset 4.
  // The type code decides which list of the size table the index is looked up in.
  auto text = [&](std::uint16_t code, std::uint32_t index, std::uint16_t flags = kSizeByIndex) {
    std::vector<std::uint8_t> bytes(code == Type_Text ? 110 : 68, 0);
    std::memcpy(bytes.data() + 2, &flags, 2);
    std::memcpy(bytes.data() + 4, &index, 4);
    return AddBytes(design, code, bytes);
  };
  // Index 2 is one past the two Lines entries, and flags of 0 ignore the index; both fall back to
  // "Imported Size". The nameless font keeps a leading space, " 12".
  const struct {
    const Tower* item;
    const char* expected;
  } cases[] = {
      {TrackOn(Layer_Top, 0), "Fine (10 Thou)"},
      {TrackOn(Layer_Top, 1), "10 Thou"},
      {text(Type_Text, 0), " 12"},
      {text(Type_Text, 1), "Big (40)"},
      {TrackOn(Layer_Top, 0, 0), "Imported Size"},
      {TrackOn(Layer_Top, 0xFFFFFFFC), "Imported Size"},
      {TrackOn(Layer_Top, 2), "Imported Size"},  // past the window's list
      {text(Type_Rectangle, 0), "1 Inch * 2 Inch"},
      {text(Type_Hole, 0), "20 Thou"},
      {Via(kViaPlated, 0), "V1 (1 mm hole 2 mm land)"},
      {text(Type_Polygon, 0), "(null)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Size(c.item), c.expected) << c.expected;
}

TEST_F(ObjectInformation, TrackLinesGiveNetLayerSizeAndPlacement) {
  Tower* track = TrackOn(Layer_Top, 0);
  TowerEntity(track)->flags |= 0x1000 | 0x4000;
  EXPECT_EQ(Lines(track, 1), (std::vector<std::string>{"Type : Track", "Net : GND", "Layer : Top Copper",
                                                      "Size : Fine (10 Thou)", "Object is fixed in place",
                                                      "Object has been automatically placed"}));
  // The Info dialog's list has no type line; a track without a net says so.
  Tower* loose = Add(design, Type_Track, Track(Layer_Bottom, 0, 0, 10, 10, 100));
  EXPECT_EQ(Lines(loose, 0), (std::vector<std::string>{"Net : (none)", "Layer : Bottom Copper", "Size : Imported Size"}));
}

TEST_F(ObjectInformation, HolesGivePlatingAndViasTheirTentingInEachListsOrder) {
  // 1 | 8 gives the top 1, always tented, and the bottom 8 >> 2 = 2, never tented; 3 in either
  // pair, as in 3 | 12 below, means the global option.
  Tower* via = Via(kViaPlated, 1 | 8);
  EXPECT_EQ(Lines(via, 1), (std::vector<std::string>{"Type : Via", "Net : (none)", "Plated through hole",
                                                    "Top always tented", "Bottom never tented",
                                                    "Size : V1 (1 mm hole 2 mm land)"}));
  // Without the type line the plating comes after the tenting instead of before it.
  EXPECT_EQ(Lines(via, 0), (std::vector<std::string>{"Net : (none)", "Top always tented", "Bottom never tented",
                                                    "Plated through hole", "Size : V1 (1 mm hole 2 mm land)"}));
  Tower* global = Via(kHoleIsVia, 3 | 12);
  const std::vector<std::string> lines = Lines(global, 1);
  EXPECT_EQ(lines[2], "Mechanical unplated hole");
  EXPECT_EQ(lines[3], "Top uses global tenting option");
  EXPECT_EQ(lines[4], "Bottom uses global tenting option");
  // Without kHoleIsVia the tenting word of 1 is ignored and the size comes from the Holes list,
  // not the Vias list.
  Tower* drilled = Via(0, 1);
  EXPECT_EQ(Lines(drilled, 1), (std::vector<std::string>{"Type : Hole", "Net : (none)", "Mechanical unplated hole",
                                                        "Size : 20 Thou"}));
}

TEST_F(ObjectInformation, ShortPayloadsLeaveTheirLinesOut) {
  // A hole without byte 49, and a via without its tenting word (the store
  // keeps payloads in steps of 16 bytes).
  EXPECT_EQ(Lines(Bytes(Type_Hole, 48), 1),
            (std::vector<std::string>{"Type : Hole", "Net : (none)", "Size : Imported Size"}));
  std::vector<std::uint8_t> via(64, 0);
  // Byte 49 holds the hole flags, so the 64-byte payload is known as a plated via although the
  // tenting lines are left out.
  via[49] = kViaPlated;
  Tower* shortVia = AddBytes(design, Type_Hole, via);
  EXPECT_EQ(Lines(shortVia, 1), (std::vector<std::string>{"Type : Via", "Net : (none)", "Plated through hole",
                                                         "Size : Imported Size"}));
  // A symbol without its info or definition, a placed pad naming nothing.
  Tower* symbol = Own(InsertEmptyEntity(design, Type_SymbolInstance));
  EXPECT_EQ(Lines(symbol, 1), (std::vector<std::string>{"Type : Symbol"}));
  Tower* pad = Bytes(Type_PadStackInstanceInfo, 8, 0xFF);
  (void)pad;
  Tower* padOnSymbol = Own(InsertEntity(symbol, 8, Type_PadStackInstanceInfo, "\xff\xff\xff\xff\xff\xff\xff"));
  EXPECT_EQ(Lines(padOnSymbol, 1), (std::vector<std::string>{"Type : Pad", "Net : (none)"}));
  // An empty locator, a keepout and an unknown code.
  EXPECT_EQ(Lines(Bytes(Type_AttributeLocator, 64), 1),
            (std::vector<std::string>{"Type : Attribute Locator", "Size : Imported Size"}));
  // The single payload byte is the layer; the via keepout below has no payload and so no layer
  // line.
  EXPECT_EQ(Lines(Bytes(Type_PolygonKeepout, 1, Layer_Top), 1),
            (std::vector<std::string>{"Type: Polygon Keepout", "Net : (none)", "Layer : Top Copper"}));
  EXPECT_EQ(Lines(Bytes(Type_PolygonViaKeepout, 0), 1), (std::vector<std::string>{"Type: Via Keepout", "Net : (none)"}));
  EXPECT_EQ(Lines(Bytes(900, 4), 1), (std::vector<std::string>{"Type : Unknown"}));
}

TEST_F(ObjectInformation, LongTextsAreCutToTheLineBuffer) {
  // 56 + 6008 is 6064, or 379 x 16, so the store adds no padding after the text that might end it
  // in the unterminated case.
  std::vector<std::uint8_t> label(56 + 6008, 'A');
  label.back() = 0;
  Tower* item = AddBytes(design, Type_Label, label);
  const std::vector<std::string> lines = Lines(item, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), kInfoLineLimit);
  EXPECT_EQ(lines[1].substr(0, 10), "Text : AAA");
  // An unterminated name gives no line at all.
  label.back() = 'A';
  EXPECT_EQ(Lines(AddBytes(design, Type_Label, label), 1), (std::vector<std::string>{"Type : Label"}));
}

TEST_F(ObjectInformation, SchematicWindowsShowNoNetOrLayerAndLinesAreLines) {
  window->editorKind = kEditorSchematic;
  Tower* line = TrackOn(Layer_Top, 0);
  EXPECT_EQ(Lines(line, 1), (std::vector<std::string>{"Type : Line", "Size : Fine (10 Thou)"}));
  EXPECT_STREQ(InfoTypeName(line, true), "Line");
  char* net = GetInfoNetName(line);
  // The track still carries net id 1, so it is the schematic editor that makes this "(none)", in
  // memory the caller frees.
  EXPECT_STREQ(net, "(none)");
  std::free(net);
}

// A placed schematic symbol queried by its record (32), as a click on its
// body names it: its designator, its definition's library and name, and the
// package its package instance names; "Package : [none]" only when it has no
// package. The page is shown by the window, as a schematic window shows one.
TEST_F(ObjectInformation, APlacedSchematicSymbolNamesItsDefinitionAndPackage) {
  Tower* schematic = Own(InsertEmptyEntity(design, Type_Schematic));
  Tower* page = Own(InsertEmptyEntity(schematic, Type_Page));
  Tower* definition = Own(InsertEmptyEntity(schematic, 25));
  Own(InsertEntity(definition, sizeof "C:\\lib\\Parts.p3l", Type_LibraryName, "C:\\lib\\Parts.p3l"));
  Own(InsertEntity(definition, sizeof "RES", Type_FileName, "RES"));
  Tower* package = Own(InsertEmptyEntity(schematic, 11006));
  Own(InsertEntity(package, sizeof "C:\\lib\\Parts.p3l", Type_LibraryName, "C:\\lib\\Parts.p3l"));
  Own(InsertEntity(package, sizeof "RESPKG", Type_FileName, "RESPKG"));
  Tower* instance = Own(InsertEmptyEntity(schematic, 11008));
  const std::uint32_t packageRef = NodeRefOf(TowerEntity(package));
  // The package is reached in two steps: a symbol's 11015 child refers to the instance, whose
  // 11010 child refers to the package.
  Own(InsertEntity(instance, sizeof packageRef, 11010, &packageRef));
  // Returns the Type_SchematicSymbol record, not its parent, since that is the entity the list is
  // asked about. The second word of info refers to the definition, from which the library and
  // symbol names come.
  const auto placed = [&](const char* designator, bool packaged) {
    Tower* symbol = Own(InsertEmptyEntity(page, 30));
    const std::uint32_t info[3] = {0, NodeRefOf(TowerEntity(definition)), 0};
    Tower* record = Own(InsertEntity(symbol, sizeof info, Type_SchematicSymbol, info));
    Tower* attribute = Own(InsertAttributeWithId(symbol, 6, designator, 0, 0));
    (void)attribute;
    if (packaged) {
      const std::uint32_t link = NodeRefOf(TowerEntity(instance));
      Own(InsertEntity(symbol, sizeof link, 11015, &link));
    }
    return record;
  };
  Tower* packaged = placed("R1", true);
  Tower* bare = placed("R7", false);
  window->editorKind = kEditorSchematic;
  window->design = page;
  // The definition's library is cut to its file name, while the package's keeps its path:
  // C:\lib\Parts.p3l becomes /lib/Parts.p3l.
  EXPECT_EQ(Lines(packaged, 0), (std::vector<std::string>{"Designator : R1", "Library Name : Parts.p3l",
                                                          "Schematic Symbol Name : RES",
                                                          "Package Library : /lib/Parts.p3l",
                                                          "Package Name : RESPKG"}));
  EXPECT_EQ(Lines(bare, 0), (std::vector<std::string>{"Designator : R7", "Library Name : Parts.p3l",
                                                      "Schematic Symbol Name : RES", "Package : [none]"}));
  window->design = design;
}

TEST_F(ObjectInformation, FirstLayerFollowsTheSymbolsSide) {
  Tower* symbol = Own(InsertEmptyEntity(design, Type_SymbolInstance));
  EXPECT_EQ(GetInfoFirstLayer(symbol), -1);  // no Symbol Instance Info
  const std::uint32_t bottom[2] = {2, 0};
  // A first word of 2 puts the symbol on the bottom; the pad stack info below reaches the same
  // layer from a 1.
  Own(InsertEntity(symbol, sizeof bottom, Type_SymbolInstanceInfo, bottom));
  EXPECT_EQ(GetInfoFirstLayer(symbol), Layer_Bottom);
  const std::uint32_t padInfo[3] = {1, 0, 0};
  Tower* pad = Own(InsertEntity(design, sizeof padInfo, Type_PadStackInfo, padInfo));
  EXPECT_EQ(GetInfoFirstLayer(pad), Layer_Bottom);  // the top side's mirror
  EXPECT_EQ(GetInfoFirstLayer(TrackOn(45, 0)), 45);
  EXPECT_EQ(GetInfoFirstLayer(Bytes(Type_Wire, 68)), -1);
}

// A pad names its pad stack's library as a person writes the path.
TEST_F(ObjectInformation, APadNamesItsLibraryAsAPersonWritesThePath) {
  Tower* definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  Tower* stack = AddPadStackDefinition(definition, 0, pl3::Box{0, 0, 10, 10});
  Own(InsertEntity(stack, sizeof "C:\\home\\ann\\Pads.p3l", Type_LibraryName, "C:\\home\\ann\\Pads.p3l"));
  Own(InsertEntity(stack, sizeof "Round", Type_FileName, "Round"));
  Tower* pad = AddPad(definition, 1, stack, pl3::kIdentityTransform);
  const std::vector<std::string> lines = Lines(pad, 1);
  // Only the library and stack names are looked for, so the pad's other lines do not affect the
  // test.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Library Name : /home/ann/Pads.p3l"), lines.end())
      << testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Pad Stack Name : Round"), lines.end());
}

TEST_F(ObjectInformation, OneObjectOpensInfoTitledByItsType) {
  PrepareView();
  Put(TrackOn(Layer_Top, 0));
  static std::string title;
  static std::vector<std::string> lines;
  pl3::SetDialogHook(kInfoDialogId, [](HWND dialog) {
    char text[128] = {};
    GetWindowTextA(dialog, text, sizeof text);
    title = text;
    lines = ListLines(GetDlgItem(dialog, kInfoList));
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // One object goes straight to the Info dialog and returns 1; its type stands in the title, so
  // the list has no type line.
  EXPECT_EQ(ShowObjectInformationAt(parent, {50000, 20000}), 1);
  EXPECT_EQ(title, "Query Track");
  EXPECT_EQ(lines, (std::vector<std::string>{"Net : GND", "Layer : Top Copper", "Size : Fine (10 Thou)"}));
  EXPECT_EQ(CurrentHitList, nullptr);
}

TEST_F(ObjectInformation, SeveralObjectsAreChosenInSelectObjectAndClosingFreesTheHits) {
  PrepareView();
  Put(TrackOn(Layer_Top, 0));
  Put(Via(kViaPlated, 0));
  static std::vector<std::string> objects, first, second;
  static bool hitsWhileOpen = false;
  // Runs the dialog twice, as OK and the close box must both free the hit list.
  for (const bool closeBox : {false, true}) {
    pl3::SetDialogHook(kSelectObjectDialogId, [closeBox](HWND dialog) {
      // The hits have to last while the dialog is open, since picking another line below fills in
      // that object's information.
      hitsWhileOpen = CurrentHitList != nullptr;
      objects = ListLines(GetDlgItem(dialog, kSelectObjectList));
      first = ListLines(GetDlgItem(dialog, kSelectObjectInfoList));
      pl3::PickDialogListItem(dialog, kSelectObjectList, 1);
      second = ListLines(GetDlgItem(dialog, kSelectObjectInfoList));
      if (closeBox)
        SendMessageA(dialog, WM_CLOSE, 0, 0);
      else
        pl3::ClickDialogButton(dialog, IDOK);
    });
    EXPECT_EQ(ShowObjectInformationAt(parent, {50000, 20000}), 0);
    EXPECT_TRUE(hitsWhileOpen);
    EXPECT_EQ(CurrentHitList, nullptr) << closeBox;
    // The lines come in drawing order; each line's object fills the list.
    ASSERT_EQ(objects.size(), 2u);
    // Finds out which object came first so that the checks hold for either drawing order.
    const bool viaFirst = objects[0] == "Via";
    EXPECT_EQ(objects[viaFirst ? 1 : 0], "Track - Top Copper");
    EXPECT_EQ(objects[viaFirst ? 0 : 1], "Via");
    EXPECT_EQ(first.front(), viaFirst ? "Type : Via" : "Type : Track");
    EXPECT_EQ(second.front(), viaFirst ? "Type : Track" : "Type : Via");
  }
}

TEST_F(ObjectInformation, NothingInformativeOpensNoDialog) {
  PrepareView();
  static int opened = 0;
  pl3::SetDialogHook(kInfoDialogId, [](HWND dialog) {
    ++opened;
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // Nothing was put in the view, so there is no hit; the result is 1 all the same.
  EXPECT_EQ(ShowObjectInformationAt(parent, {150000, 100000}), 1);
  EXPECT_EQ(opened, 0);
}

TEST_F(ObjectInformation, QueryModeIsEnteredOnlyWhenIdle) {
  EnterQueryMode();
  EXPECT_EQ(window->EditMode, '+');
  // A non-zero mode stands for an operation in progress, which the query must not replace.
  window->EditMode = 56;
  EnterQueryMode();
  EXPECT_EQ(window->EditMode, 56);
}

TEST_F(ObjectInformation, ExtentFitsTheWidestLine) {
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
  FitListBoxExtent(list);
  const LRESULT narrow = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a much longer line of information text"));
  FitListBoxExtent(list);
  const LRESULT wide = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
  EXPECT_GT(narrow, GetSystemMetrics(SM_CXHSCROLL));
  EXPECT_GT(wide, narrow);
  // A list narrower than its widest line scrolls sideways to that line's end.
  MoveWindow(list, 0, 0, 60, 200, FALSE);
  // Fitted again at 60 pixels: the extent stays as it was, and the furthest scroll position is the
  // extent less the client width, so an extent of 260 over 60 would end at 200.
  FitListBoxExtent(list);
  ASSERT_NE(GetWindowLongPtrA(list, GWL_STYLE) & WS_HSCROLL, 0);
  RECT client;
  GetClientRect(list, &client);
  SendMessageA(list, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), wide - client.right);
}

}  // namespace
