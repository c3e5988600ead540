// The Component Bin pane: the order of its entries, a board's and a
// schematic's lists, the editors' messages 1124 to 1126 through their
// senders, the header sort, the preview and dragging an entry onto the
// active document (the placements answered by tests/ui/component_bin_fakes.cpp).
#include "ui/component_bin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/pane_clients.h"
#include "draw/display_list.h"
#include "edit/status_seams.h"
#include "objects/io_ports.h"
#include "objects/symbol_instances.h"
#include "pcb/net_editing_seams.h"
#include "schematic/component_bin_seams.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/pcb/netlist_records.h"
#include "tests/ui/component_bin_fakes.h"
#include "tests/ui/list_view_texts.h"
#include "ui/component_bin_internal.h"

namespace {

using Texts = std::vector<std::string>;

// ---- The order alone ------------------------------------------------------------------------------

struct Row {
  const char* designator;
  const char* value;
  std::uint32_t placed;
};

// Sets the column and direction before the first insertion, because InsertBinEntry puts an entry
// at its sorted place straight away. Name and component stay empty, so designator, value and mark
// alone decide the order. The callers end with ClearBinOrder.
BinOrder OrderOf(const std::vector<Row>& rows, int column = BinColumn_Designator, int descending = 0) {
  BinOrder order;
  order.sortColumn = column;
  order.descending = descending;
  for (const Row& r : rows) InsertBinEntry(order, NewBinEntry(r.designator, r.value, "", r.placed, nullptr));
  return order;
}

Texts Designators(const BinOrder& order) {
  Texts out;
  for (const BinEntry* e : order.rows) out.push_back(e->designator);
  return out;
}

TEST(BinOrder, UnplacedFirstEachGroupInNaturalOrder) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int column, descending;
    Texts expected;
  };
  // Digits compare as numbers, so R2 stands before R10 and the value 2k before 10k. The mark
  // outranks the column: U9 has the lowest value, 1k, yet comes last because it is placed.
  // Descending reverses ties as well, which puts U3 before U2 at 10k.
  const Case cases[] = {
      {"numbers by value", {{"R10", "", 0}, {"R2", "", 0}, {"C3", "", 0}}, 0, 0, {"C3", "R2", "R10"}},
      {"placed last", {{"r1", "", 1}, {"R10", "", 0}, {"C3", "", 1}, {"R2", "", 0}}, 0, 0, {"R2", "R10", "C3", "r1"}},
      {"descending reverses each group",
       {{"r1", "", 1}, {"R10", "", 0}, {"C3", "", 1}, {"R2", "", 0}}, 0, 1, {"R10", "R2", "r1", "C3"}},
      {"by value, the designator breaks ties",
       {{"U3", "10k", 0}, {"U1", "2k", 0}, {"U2", "10k", 0}, {"U9", "1k", 1}}, 1, 0, {"U1", "U2", "U3", "U9"}},
      {"by value descending", {{"U3", "10k", 0}, {"U1", "2k", 0}, {"U2", "10k", 0}}, 1, 1, {"U3", "U2", "U1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinOrder order = OrderOf(c.rows, c.column, c.descending);
    EXPECT_EQ(Designators(order), c.expected);
    // The count of unplaced entries is also the row at which the placed group begins.
    EXPECT_EQ(order.unplacedCount, static_cast<std::size_t>(std::count_if(
                                       c.rows.begin(), c.rows.end(), [](const Row& r) { return !r.placed; })));
    // A new sort of the same rows keeps them where they are.
    SortBinOrder(order);
    EXPECT_EQ(Designators(order), c.expected);
    ClearBinOrder(order);
  }
}

TEST(BinOrder, APlacedMarkMovesOneEntryToItsPlaceInTheOtherGroup) {
  BinOrder order = OrderOf({{"U1", "", 0}, {"U2", "", 0}, {"U3", "", 0}, {"U4", "", 1}, {"U10", "", 1}});
  const int row = FindBinDesignator(order, "u2");
  ASSERT_EQ(row, 1) << "found without regard to case";
  // U2 leaves row 1 and U1 and U3 close up as rows 0 and 1; U2 sorts before U4 in the placed
  // group, so it lands on row 2, the number returned.
  EXPECT_EQ(SetBinEntryPlaced(order, row, 1), 2);
  EXPECT_EQ(Designators(order), (Texts{"U1", "U3", "U2", "U4", "U10"}));
  EXPECT_EQ(order.unplacedCount, 2u);
  // U10 goes back up from row 4 and stands after U3, since 10 is greater than 3.
  EXPECT_EQ(SetBinEntryPlaced(order, FindBinDesignator(order, "U10"), 0), 2);
  EXPECT_EQ(Designators(order), (Texts{"U1", "U3", "U10", "U2", "U4"}));
  EXPECT_EQ(SetBinEntryPlaced(order, 0, 0), 0) << "no change, no move";
  EXPECT_EQ(FindBinDesignator(order, "U7"), -1);
  EXPECT_EQ(FindBinDesignator(order, nullptr), -1);
  RemoveBinRow(order, FindBinDesignator(order, "u3"));
  EXPECT_EQ(Designators(order), (Texts{"U1", "U10", "U2", "U4"}));
  EXPECT_EQ(FindBinDesignator(order, "U3"), -1) << "gone from the index too";
  // Three entries were unplaced before the removal, U1, U3 and U10; taking U3 out has to lower the
  // count too.
  EXPECT_EQ(order.unplacedCount, 2u);
  ClearBinOrder(order);
}

TEST(BinOrder, EntriesAlikeInEveryTextAreEachFoundAndMoved) {
  BinOrder order = OrderOf({{"U1", "", 0}, {"U1", "", 0}, {"U1", "", 0}});
  // Alike entries stand in the order of their addresses, which the
  // allocator decides: each move names its row, and returns where the very
  // entry it moved went.
  for (int row : {1, 0}) {
    // The pointer is kept as the entry's identity, because the texts cannot tell the three apart.
    const BinEntry* moved = order.rows[static_cast<std::size_t>(row)];
    const int at = SetBinEntryPlaced(order, row, 1);
    // The range is checked before the number is used as an index below.
    ASSERT_TRUE(at >= 0 && at < 3) << at;
    EXPECT_EQ(order.rows[static_cast<std::size_t>(at)], moved);
    EXPECT_EQ(moved->placed, 1u);
  }
  EXPECT_EQ(order.unplacedCount, 1u);
  // Which of the three is found is left open; it only has to be a valid row.
  const int found = FindBinDesignator(order, "U1");
  ASSERT_TRUE(found >= 0 && found < 3) << found;
  EXPECT_EQ(order.rows.size(), 3u);
  // Two of the three are now placed, so row 0 holds the unplaced one and row 2 a placed one,
  // whichever entries they are.
  EXPECT_EQ(order.rows[0]->placed, 0u);
  EXPECT_EQ(order.rows[2]->placed, 1u);
  ClearBinOrder(order);
}

// ---- The pane ----------------------------------------------------------------------------------

std::vector<UINT> gParentMessages;

// Notes the key the pane hands up in wParam. The record is a global because a window procedure has
// no test object to write to.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBinEscape) gParentMessages.push_back(static_cast<UINT>(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

// Records what it is sent: the active document of the tests.
std::vector<UINT> gDocumentMessages;
LRESULT CALLBACK DocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) gDocumentMessages.push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}

// Stores the text with its closing zero, so "NAME" takes 5 bytes. Releasing the handle leaves the
// entity in its parent.
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

class ComponentBinPane : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // These records are globals that outlive a test, so what an earlier one left has to go before
    // the windows are made.
    bintest::DropCalls().clear();
    bintest::InsertionResult = 1;
    gParentMessages.clear();
    gDocumentMessages.clear();
    // The pane's class has to be registered before CreateWindowEx can make a pane of it.
    ASSERT_NE(RegisterComponentBin(nullptr), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = "BinTestHost";
    RegisterClass(&wc);
    wc.lpfnWndProc = &DocumentProc;
    wc.lpszClassName = "BinTestDocument";
    RegisterClass(&wc);
    // Pane, document and other are children of one host and do not overlap: the pane covers x 0 to
    // 300, document starts at x 400 and ends at y 400, and other starts at y 450. A drop point
    // therefore names one window without doubt.
    host = CreateWindowEx(0, "BinTestHost", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                          nullptr, nullptr);
    pane = CreateWindowEx(0, kComponentBinClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 500, host, nullptr, nullptr,
                          nullptr);
    document = CreateWindowEx(0, "BinTestDocument", "", WS_CHILD | WS_VISIBLE, 400, 0, 400, 400, host, nullptr,
                              nullptr, nullptr);
    other = CreateWindowEx(0, "BinTestDocument", "", WS_CHILD | WS_VISIBLE, 400, 450, 400, 200, host, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(pane, nullptr);
    // Ties the fixture's window data to the document's window, which makes that window the valid
    // target for a drop.
    window->Window = document;
    // The editors' senders take no window handle, so the pane is registered here for them to
    // reach.
    SetPaneClientWindow(3, pane);
  }
  void TearDown() override {
    // Taken out of the register before the window goes, so that no handle to a destroyed window
    // stays behind. Destroying the host destroys its child windows with it.
    SetPaneClientWindow(3, nullptr);
    DestroyWindow(host);
    DisplayTest::TearDown();
  }

  // A netlist component with its "VALUE" and "NAME" attributes, mapped to a
  // definition when one is given.
  Tower* Component(const char* designator, const char* value = "", const char* name = "",
                   const Tower* mappedTo = nullptr) {
    // A reference of 0 leaves the component unmapped, which gives it no preview.
    Tower* component = Own(netlisttest::AddImportedSymbol(design, designator, {},
                                                          mappedTo ? NodeRefOf(TowerEntity(mappedTo)) : 0));
    // The attributes hang below one 289 entity: each is a 290 with its field name in a 291 and its
    // text in a 292. The handles are released as soon as they are filled.
    Tower* attributes = InsertEmptyEntity(component, 289);
    for (const auto& [field, text] : {std::pair{"NAME", name}, std::pair{"VALUE", value}}) {
      Tower* entry = InsertEmptyEntity(attributes, 290);
      AddText(entry, 291, field);
      AddText(entry, 292, text);
      ReleaseTower(&entry);
    }
    ReleaseTower(&attributes);
    return component;
  }
  Tower* Placed(const char* designator) {
    // Made at the first call and shared by the later instances of a test. The designator of the
    // instance, not its definition, ties it to a component.
    if (!placedDefinition) placedDefinition = Own(netlisttest::AddDefinition(design, {"1"}));
    return Own(netlisttest::PlaceInstance(design, placedDefinition, designator));
  }

  // SendMessage returns after the pane has handled the message, so the list can be read at once. A
  // null window stands for no document.
  void Rebuild(CurrentWindowData* w) { SendMessage(pane, kBinRebuild, reinterpret_cast<WPARAM>(w), 0); }
  // Looked up at each call rather than kept, because the list comes and goes with a rebuild: after
  // one for no window the result is null.
  HWND List() { return GetDlgItem(pane, kBinListId); }
  HWND Header() { return reinterpret_cast<HWND>(SendMessage(List(), LVM_GETHEADER, 0, 0)); }
  std::string Cell(int row, int column) { return listtest::CellText(List(), row, column); }
  Texts Column(int column) { return listtest::ColumnTexts(List(), column); }
  // Reads the marks from the pane's own rows, since the list shows them as a colour and not as
  // text.
  std::vector<std::uint32_t> PlacedFlags() {
    std::vector<std::uint32_t> out;
    for (const BinEntry* e : ComponentBinRows(pane)->rows) out.push_back(e->placed);
    return out;
  }
  // Sends the pane the notification its list would send, so no mouse input is needed. The
  // structure can live on the stack because SendMessage waits for the pane to finish with it.
  void Notify(UINT code, int item, int subItem = 0, POINT at = {5, 5}) {
    NMLISTVIEW note{};
    note.hdr = {List(), static_cast<UINT_PTR>(kBinListId), code};
    note.iItem = item;
    note.iSubItem = subItem;
    note.ptAction = at;
    SendMessage(pane, WM_NOTIFY, kBinListId, reinterpret_cast<LPARAM>(&note));
  }
  void ClickColumn(int column) { Notify(LVN_COLUMNCLICK, -1, column); }
  HDITEM HeaderItem(int column) {
    HDITEM item{};
    // The mask names the fields to be filled; the text is left out because it would need a buffer.
    item.mask = HDI_FORMAT | HDI_IMAGE | HDI_WIDTH;
    SendMessage(Header(), HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item;
  }
  // Drags a row out and lets it go at a point of a window's client area.
  void DragRowTo(int row, HWND target, POINT at) {
    // The release is sent to the pane, not to the target, so the point has to be in the pane's
    // coordinates: (50, 50) in document becomes (450, 50), beyond the pane's right edge at 300.
    Notify(LVN_BEGINDRAG, row);
    MapWindowPoints(target, pane, &at, 1);
    SendMessage(pane, WM_LBUTTONUP, 0, MAKEPOINTLPARAM(at.x, at.y));
  }
  // The darkest grey level of a row drawn as the list asks (the text is
  // smoothed, so its core is the ink's colour or lighter).
  int DarkestInk(int row) {
    // Draws into a bitmap in memory by way of WM_DRAWITEM, so the result does not depend on what
    // is visible on the screen.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 180, 18);
    HBITMAP old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = kBinListId;
    item.itemID = static_cast<UINT>(row);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = List();
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 180, 18};
    SendMessage(pane, WM_DRAWITEM, kBinListId, reinterpret_cast<LPARAM>(&item));
    // Starts at the lightest level, so a row without ink gives 255. The low byte, red, is enough
    // for black and grey text.
    int darkest = 255;
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 180; ++x) darkest = std::min(darkest, static_cast<int>(GetPixel(dc, x, y) & 0xFF));
    // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
    // selected into a device context.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return darkest;
  }

  // The pane is 300 x 500: the preview 0..300 x 295..495. A square symbol
  // fitted into its height with 5 pixels each side and centred across: its
  // four sides lit, black inside and beside it.
  void ExpectSquareFittedIntoPreview() {
    // Carries out a pending repaint now; without it the pixels read below could be those of the
    // state before.
    UpdateWindow(pane);
    HDC dc = GetDC(pane);
    auto drawn = [&](int x0, int y0, int x1, int y1) {
      int n = 0;
      // Both bounds are included. The result is the number of pixels that are not black.
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
      return n;
    };
    // Five pixels off both ends of 295..495 leave a side of 190: the square runs from y 300 to 490
    // and, centred on x 150, from x 55 to 245. The probes are small rectangles across those edges,
    // so a shift of a pixel or two does not matter.
    EXPECT_EQ(drawn(140, 385, 160, 405), 0) << "black inside the square";
    EXPECT_GT(drawn(48, 390, 62, 400), 0) << "its left side";
    EXPECT_GT(drawn(238, 390, 252, 400), 0) << "its right side";
    EXPECT_GT(drawn(145, 300, 155, 308), 0) << "its top";
    EXPECT_GT(drawn(145, 482, 155, 492), 0) << "its bottom";
    EXPECT_EQ(drawn(10, 390, 30, 400), 0) << "black beside it";
    ReleaseDC(pane, dc);
  }

  HWND host = nullptr, pane = nullptr, document = nullptr, other = nullptr;
  Tower* placedDefinition = nullptr;
};

TEST_F(ComponentBinPane, ABoardListsItsComponentsUnplacedFirstInNaturalOrder) {
  Component("U10", "74HC00", "DIP14");
  Component("U2", "74HC04", "DIP14");
  Component("R1", "10k", "0805");
  Component("C7", "100n", "0603");
  // An instance with the designator R1 in the design makes the component R1 a placed entry when
  // the list is rebuilt.
  Placed("R1");
  Rebuild(window.get());
  EXPECT_EQ(ComponentBinKind(pane), kEditorPcb);
  EXPECT_EQ(Column(0), (Texts{"C7", "U2", "U10", "R1"}));
  EXPECT_EQ(Column(1), (Texts{"100n", "74HC04", "74HC00", "10k"}));
  EXPECT_EQ(Column(2), (Texts{"0603", "DIP14", "DIP14", "0805"}));
  EXPECT_EQ(PlacedFlags(), (std::vector<std::uint32_t>{0, 0, 0, 1}));
  const struct {
    const char* title;
    int width;
  } heads[] = {{"Designator", 80}, {"Value", 50}, {"Name", 50}};
  for (int c = 0; c < 3; ++c) {
    char title[32] = {};
    HDITEM item{};
    // The header copies the title into the buffer given here, and cchTextMax keeps it within the
    // 32 bytes.
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_IMAGE;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    SendMessage(Header(), HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(title, heads[c].title);
    EXPECT_EQ(item.cxy, heads[c].width);
    EXPECT_EQ((item.fmt & HDF_IMAGE) != 0, c == 0) << "the arrow on the sort column only";
  }
  EXPECT_EQ(HeaderItem(0).iImage, 0) << "ascending";
  const auto style = static_cast<DWORD>(GetWindowLongPtr(List(), GWL_STYLE));
  // An owner-data list stores no rows and asks the pane for each text, so the pane's order is what
  // is shown. Drawing the rows itself lets the pane grey the placed ones.
  EXPECT_TRUE(style & LVS_OWNERDATA);
  EXPECT_TRUE(style & LVS_OWNERDRAWFIXED);
}

// Shown from the pane menu, the pane floats at the size it answers: every
// column whole and its entries, 8 to 24 a page, over the preview. Without a
// document it answers for a board's columns and 8 rows, and a board listed
// then shows its columns whole, 8 rows a page.
TEST_F(ComponentBinPane, TheFitSizeShowsEveryColumnAndTheEntriesOverThePreview) {
  // One count below the smallest page of 8 and one above the largest of 24. The second pass starts
  // at the rows already listed, so it adds R4 to R30.
  for (const int count : {3, 30}) {
    for (int i = static_cast<int>(ComponentBinRows(pane)->rows.size()); i < count; ++i)
      Component(("R" + std::to_string(i + 1)).c_str(), "10k", "0805");
    Rebuild(window.get());
    ASSERT_TRUE(listtest::ResizeToFit(pane));
    SCOPED_TRACE(count);
    listtest::ExpectShowsWhole(List());
    const RECT preview = BinPreviewArea(pane);
    EXPECT_EQ(preview.bottom - preview.top, kBinPreviewHeight);
    RECT list{};
    GetWindowRect(List(), &list);
    // A null source window means screen coordinates; the rectangle is converted as its two corner
    // points.
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&list), 2);
    EXPECT_LE(list.bottom, preview.top) << "the list stands above the preview";
  }
  listtest::ExpectFitWithoutADocument(
      pane, [&](bool document) { Rebuild(document ? window.get() : nullptr); }, [&] { return List(); });
}

TEST_F(ComponentBinPane, ABoardWithoutANetlistAndNoWindowListNothing) {
  // The design has no netlist yet, but the window still counts as a board, with an empty list.
  Rebuild(window.get());
  EXPECT_EQ(ComponentBinKind(pane), kEditorPcb);
  EXPECT_TRUE(Column(0).empty());
  Component("U1");
  // The component is in the design now, so it is the absent window that empties the list and
  // removes its control.
  Rebuild(nullptr);
  EXPECT_EQ(ComponentBinKind(pane), 0u);
  EXPECT_EQ(List(), nullptr);
  EXPECT_TRUE(ComponentBinRows(pane)->rows.empty());
  CurrentWindowData shape(kEditorShape);
  shape.design = design;
  // A shape editor's window gets no list either, although it shares the design that holds U1.
  Rebuild(&shape);
  EXPECT_EQ(ComponentBinKind(pane), 0u);
  EXPECT_TRUE(ComponentBinRows(pane)->rows.empty());
}

TEST_F(ComponentBinPane, APlacedMarkGreysTheEntryAndMovesItBelowEveryUnplacedOne) {
  for (const char* d : {"U1", "U2", "U3", "U10"}) Component(d);
  Tower* u10 = Placed("U10");
  Rebuild(window.get());
  ASSERT_EQ(Column(0), (Texts{"U1", "U2", "U3", "U10"}));
  const int grey = static_cast<int>(GetSysColor(COLOR_GRAYTEXT) & 0xFF);
  // Keeps the two checks apart: with grey above 0x40, one ink cannot pass both as unplaced and as
  // placed.
  ASSERT_GT(grey, 0x40);
  EXPECT_LT(DarkestInk(1), 0x40) << "U2 unplaced: the window text's ink";
  EXPECT_GE(DarkestInk(3), grey) << "U10 placed: grey";

  // The message carries the designator's address in wParam and the new mark in lParam. U2 joins
  // U10 in the placed group and stands above it, as 2 is less than 10.
  SendMessage(pane, kBinSetPlaced, reinterpret_cast<WPARAM>("u2"), 1);
  EXPECT_EQ(Column(0), (Texts{"U1", "U3", "U2", "U10"}));
  EXPECT_EQ(PlacedFlags(), (std::vector<std::uint32_t>{0, 0, 1, 1}));
  EXPECT_GE(DarkestInk(2), grey);
  EXPECT_LT(DarkestInk(1), 0x40);

  // The editors' sender: an instance unplaced by its designator.
  ComponentBinMarkUnplaced(u10);
  // U10 rises to the end of the unplaced group, below U3, and leaves U2 as the one placed entry.
  EXPECT_EQ(Column(0), (Texts{"U1", "U3", "U10", "U2"}));
  ComponentBinMarkPlaced(u10);
  EXPECT_EQ(Column(0), (Texts{"U1", "U3", "U2", "U10"}));

  // A designator the bin does not hold changes nothing.
  SendMessage(pane, kBinSetPlaced, reinterpret_cast<WPARAM>("Q9"), 1);
  EXPECT_EQ(Column(0), (Texts{"U1", "U3", "U2", "U10"}));
}

TEST_F(ComponentBinPane, ANonElectricalSymbolIsNeverMarked) {
  Component("M1");
  Component("R1");
  Rebuild(window.get());
  // A mechanical definition (symbol options bit 0) has no electrical pins.
  Tower* mechanical = Own(netlisttest::AddDefinition(design, {"1"}));
  const std::uint32_t options = 1;
  Add(mechanical, Type_SymbolOptions, options);
  ComponentBinMarkPlaced(Own(netlisttest::PlaceInstance(design, mechanical, "M1")));
  // This instance is made after the rebuild, so its mark can come from the sender alone. It shows
  // that the sender works and that M1 was passed over for its definition.
  ComponentBinMarkPlaced(Placed("R1"));
  EXPECT_EQ(Column(0), (Texts{"M1", "R1"}));
  EXPECT_EQ(PlacedFlags(), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(ComponentBinPane, ValueClickedTwiceReversesEachGroupOnItsOwn) {
  Component("A1", "10k");
  Component("A2", "2k");
  Component("A3", "1k");
  Component("B1", "5k");
  Component("B2", "100");
  Placed("B1");
  Placed("B2");
  Rebuild(window.get());
  // Values are compared as text with numbers in it, not as quantities: 5k stands before 100
  // because 5 is less than 100. Unplaced A3, A2, A1 have 1k, 2k, 10k.
  ClickColumn(BinColumn_Value);
  EXPECT_EQ(Column(0), (Texts{"A3", "A2", "A1", "B1", "B2"}));
  EXPECT_TRUE(HeaderItem(1).fmt & HDF_IMAGE);
  EXPECT_FALSE(HeaderItem(0).fmt & HDF_IMAGE);
  EXPECT_EQ(HeaderItem(1).iImage, 0);
  // The same column again turns the direction round inside both groups; the unplaced entries still
  // come first.
  ClickColumn(BinColumn_Value);
  EXPECT_EQ(Column(0), (Texts{"A1", "A2", "A3", "B2", "B1"}));
  EXPECT_EQ(HeaderItem(1).iImage, 1) << "descending";
  // The order is kept for the next rebuild, and a placed mark keeps to it.
  Rebuild(window.get());
  EXPECT_EQ(Column(0), (Texts{"A1", "A2", "A3", "B2", "B1"}));
  SendMessage(pane, kBinSetPlaced, reinterpret_cast<WPARAM>("A2"), 1);
  EXPECT_EQ(Column(0), (Texts{"A1", "A3", "B2", "B1", "A2"})) << "100, 5k, 2k";
  // A column other than the current one drops the descending order left by the second click on
  // Value.
  ClickColumn(BinColumn_Name);
  EXPECT_EQ(HeaderItem(2).iImage, 0) << "a new column starts ascending";
  // A schematic's list sorts by its names; the board's column comes back with the board.
  CurrentWindowData sheet(kEditorSchematic);
  Rebuild(&sheet);
  EXPECT_EQ(ComponentBinRows(pane)->sortColumn, BinColumn_Designator);
  Rebuild(window.get());
  EXPECT_TRUE(HeaderItem(2).fmt & HDF_IMAGE);
  EXPECT_EQ(ComponentBinRows(pane)->sortColumn, BinColumn_Name);
}

TEST_F(ComponentBinPane, ComponentsAreAddedPlacedAndRemovedByDesignator) {
  Component("U1");
  Component("U3");
  Rebuild(window.get());
  // An added component enters as placed, so U2 stands below U3 although its number is lower.
  ComponentBinAddComponent(Component("U2", "7400", "SO14"));
  EXPECT_EQ(Column(0), (Texts{"U1", "U3", "U2"}));
  EXPECT_EQ(Cell(2, 1), "7400");
  ComponentBinAddEntry("J1", "HDR", "PIN2");
  // J1 arrives placed as well and sorts before U2 inside that group.
  EXPECT_EQ(Column(0), (Texts{"U1", "U3", "J1", "U2"}));
  EXPECT_EQ(Cell(2, 2), "PIN2");
  EXPECT_EQ(PlacedFlags(), (std::vector<std::uint32_t>{0, 0, 1, 1}));
  // A designator the bin holds is that entry placed, not a second row.
  ComponentBinAddEntry("u3", "", "");
  // U3 is found without regard to case, keeps its own spelling and moves below U2 because it now
  // counts as placed.
  EXPECT_EQ(Column(0), (Texts{"U1", "J1", "U2", "U3"}));
  ComponentBinRemoveComponent("j1");
  EXPECT_EQ(Column(0), (Texts{"U1", "U2", "U3"}));
  ComponentBinRemoveComponent("Q1");
  EXPECT_EQ(Column(0), (Texts{"U1", "U2", "U3"}));
  // A schematic's definition does not join a board's list.
  Tower* schematic = Own(towertest::NewTopLevelEntity(Type_Schematic));
  Tower* definition = Own(InsertEmptyEntity(schematic, 25));
  // The pane is showing a board, so the sender has to tell a definition's entity from a netlist
  // component and leave the list as it is.
  ComponentBinAddComponent(definition);
  EXPECT_EQ(Column(0), (Texts{"U1", "U2", "U3"}));
  DeleteEntity(schematic);
}

TEST_F(ComponentBinPane, TheSelectedEntryIsPreviewedAndFollowsItsRow) {
  Tower* definition = Own(netlisttest::AddDefinition(design, {}));
  // One silkscreen track and no pins, so the preview has exactly one item to count.
  Add(definition, Type_Track, displaytest::Track(Layer_TopSilkscreen, 0, 0, 1000000, 0, 20000));
  Component("U1", "", "", definition);
  Component("U2");
  Rebuild(window.get());
  EXPECT_EQ(ComponentBinPreview(pane), nullptr) << "nothing selected";
  // Row 0 is U1, the component mapped to the definition with the track.
  Notify(NM_CLICK, 0);
  const DisplayList* preview = ComponentBinPreview(pane);
  ASSERT_NE(preview, nullptr);
  int tracks = 0;
  for (const DisplayNode* n = preview->lists[DisplayList_General]; n; n = n->next) tracks += n->item->kind == Type_Track;
  EXPECT_EQ(tracks, 1);
  // U1 placed moves below U2; the selection and its preview go with it.
  SendMessage(pane, kBinSetPlaced, reinterpret_cast<WPARAM>("U1"), 1);
  EXPECT_NE(ComponentBinPreview(pane), nullptr);
  // U1 was on row 0 and is now on row 1; the selection has to be set again there, since the list
  // itself knows rows and not entries.
  const UINT state = static_cast<UINT>(SendMessage(List(), LVM_GETITEMSTATE, 1, LVIS_SELECTED));
  EXPECT_TRUE(state & LVIS_SELECTED);
  // The preview area below the list is black around the drawing.
  UpdateWindow(pane);
  HDC dc = GetDC(pane);
  RECT client{};
  GetClientRect(pane, &client);
  // The client area is 500 high, so this pixel lies at y 480, inside the preview and away from the
  // drawing.
  EXPECT_EQ(GetPixel(dc, 20, client.bottom - 20) & 0xFFFFFF, 0u);
  ReleaseDC(pane, dc);
  // A click on no row clears the selection and the preview.
  NMLISTVIEW cleared{};
  // An owner-data list reports a change of its rows as a whole with item -1; the old state was
  // selected and the new one is 0.
  cleared.hdr = {List(), static_cast<UINT_PTR>(kBinListId), LVN_ITEMCHANGED};
  cleared.iItem = -1;
  cleared.uOldState = LVIS_SELECTED;
  cleared.uChanged = LVIF_STATE;
  SendMessage(pane, WM_NOTIFY, kBinListId, reinterpret_cast<LPARAM>(&cleared));
  EXPECT_EQ(ComponentBinPreview(pane), nullptr);
  SendMessage(pane, kBinSetPlaced, reinterpret_cast<WPARAM>("U1"), 0);
  EXPECT_EQ(ComponentBinPreview(pane), nullptr) << "no selection comes back with a move";
  // An unmapped component has nothing to show.
  Notify(NM_CLICK, 1);
  EXPECT_EQ(ComponentBinPreview(pane), nullptr);
}

TEST_F(ComponentBinPane, ADropOutsideTheActiveDocumentPlacesNothing) {
  Tower* definition = Own(netlisttest::AddDefinition(design, {"1"}));
  Tower* u1 = Component("U1", "", "", definition);
  Rebuild(window.get());
  DragRowTo(0, pane, POINT{50, 50});
  EXPECT_TRUE(bintest::DropCalls().empty()) << "on the bin itself";
  DragRowTo(0, other, POINT{50, 50});
  EXPECT_TRUE(bintest::DropCalls().empty()) << "on a window that is not the active document";
  // The mouse capture taken for a drag has to be given up after a refused drop too, or later mouse
  // input would keep going to the pane.
  EXPECT_EQ(GetCapture(), nullptr);

  // Another board active in the same view, its list not yet rebuilt: the
  // stale entry is not placed there.
  CurrentWindowData another(kEditorPcb);
  another.design = design;
  // Both window data share one window handle, so comparing handles would accept the drop; the pane
  // has to compare the data its list was built from with the active one.
  another.Window = document;
  ActiveWindowData = &another;
  DragRowTo(0, document, POINT{50, 50});
  EXPECT_TRUE(bintest::DropCalls().empty()) << "a list left over from another window";
  // Put back before the last drop, which then succeeds, and before the local window data goes out
  // of scope.
  ActiveWindowData = window.get();

  DragRowTo(0, document, POINT{50, 50});
  ASSERT_EQ(bintest::DropCalls().size(), 1u);
  const bintest::DropCall& call = bintest::DropCalls()[0];
  EXPECT_EQ(call.what, "board");
  EXPECT_EQ(call.window, document);
  EXPECT_EQ(call.designator, "U1");
  EXPECT_EQ(call.definition, TowerEntity(definition));
  EXPECT_EQ(call.netlistRecord, TowerEntity(u1));
  // A successful drop also hands the keyboard focus to the document, so that keys typed next go
  // there.
  EXPECT_EQ(GetFocus(), document);
}

TEST_F(ComponentBinPane, EscapeInTheListGoesToTheParent) {
  Component("U1");
  Rebuild(window.get());
  NMLVKEYDOWN key{};
  // LVN_KEYDOWN has a structure of its own, with the key in wVKey, so the shared Notify helper
  // does not fit.
  key.hdr = {List(), static_cast<UINT_PTR>(kBinListId), LVN_KEYDOWN};
  key.wVKey = VK_ESCAPE;
  SendMessage(pane, WM_NOTIFY, kBinListId, reinterpret_cast<LPARAM>(&key));
  EXPECT_EQ(gParentMessages, (std::vector<UINT>{VK_ESCAPE}));
}

TEST_F(ComponentBinPane, APreviewFitsTheSymbolAboutItsOriginIntoTheBlackArea) {
  // A silkscreen square about the definition's origin, below zero on both axes.
  Tower* definition = Own(netlisttest::AddDefinition(design, {}));
  const std::int32_t half = 365760, width = 36576;
  // The first corner is repeated as the fifth, so that k + 1 stays in range for the closing side
  // at k = 3.
  const pl3::Point c[5] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}};
  for (int k = 0; k < 4; ++k)
    Add(definition, Type_Track, displaytest::Track(Layer_TopSilkscreen, c[k].x, c[k].y, c[k + 1].x, c[k + 1].y, width));
  Component("U1", "", "", definition);
  // The top silkscreen drawn white.
  std::vector<std::uint32_t> colours(0x10000, 0);
  // The other entries are 0, which is black, so a lit pixel can come from the top silkscreen
  // alone.
  colours[displaytest::kTopSilkBit] = 0xFFFFFF;
  const std::uint32_t* savedTable = pl3::g_raster.colourTable1;
  // Has to be in place before the preview is painted. The vector is local, so the old table is put
  // back at the end and no pointer to freed memory remains.
  pl3::g_raster.colourTable1 = colours.data();
  Rebuild(window.get());
  Notify(NM_CLICK, 0);
  const DisplayList* preview = ComponentBinPreview(pane);
  ASSERT_NE(preview, nullptr);
  for (const DisplayNode* n = preview->lists[DisplayList_General]; n; n = n->next) {
    const pl3::Box& box = n->item->box;
    // Half of the square has negative coordinates, so limits held at zero would leave the sides on
    // the negative side with an empty box.
    EXPECT_LT(box.xmin, box.xmax) << "a box of its own, not cut at zero";
    EXPECT_LT(box.ymin, box.ymax);
  }
  ExpectSquareFittedIntoPreview();
  pl3::g_raster.colourTable1 = savedTable;
}

// ---- A schematic's definitions -----------------------------------------------------------------------

class ComponentBinSchematic : public ComponentBinPane {
 protected:
  void SetUp() override {
    ComponentBinPane::SetUp();
    schematic = Own(towertest::NewTopLevelEntity(Type_Schematic));
    page = Own(InsertEmptyEntity(schematic, Type_Page));
    sheet = std::make_unique<CurrentWindowData>(kEditorSchematic);
    // A schematic's window works on a page, while the definitions hang below the schematic that
    // owns the page.
    sheet->design = page;
    sheet->Window = document;
  }
  void TearDown() override {
    // The sheet goes away with the fixture, so the global pointer has to leave it first. The
    // schematic is deleted before the base class takes its windows and design down.
    if (ActiveWindowData == sheet.get()) ActiveWindowData = window.get();
    DeleteEntity(schematic);
    ComponentBinPane::TearDown();
  }
  Tower* Definition(const char* name, std::uint16_t marker = 0) {
    // The name is a Type_FileName child, and that text is what the bin lists as the designator. A
    // marker is an empty child entity whose mere presence sets the kind of symbol.
    Tower* definition = Own(InsertEmptyEntity(schematic, 25));
    AddText(definition, Type_FileName, name);
    if (marker) ReleaseTowerOf(InsertEmptyEntity(definition, marker));
    return definition;
  }
  // Takes the handle by value, so that the result of a call can be passed straight in;
  // ReleaseTower needs the address of a variable.
  static void ReleaseTowerOf(Tower* t) { ReleaseTower(&t); }

  Tower* schematic = nullptr;
  Tower* page = nullptr;
  std::unique_ptr<CurrentWindowData> sheet;
};

TEST_F(ComponentBinSchematic, ListsItsDefinitionsButNotNetNameGraphics) {
  Definition("OPAMP10");
  Definition("OPAMP2");
  Definition("NETFLAG", kTypeNetNameGraphicMarker);
  Definition("GND", kTypeSpecialFunctionMarker);
  Rebuild(sheet.get());
  EXPECT_EQ(ComponentBinKind(pane), kEditorSchematic);
  // NETFLAG is left out for its marker, while GND with the special function marker stays. The
  // names sort naturally, so OPAMP2 stands before OPAMP10.
  EXPECT_EQ(Column(0), (Texts{"GND", "OPAMP2", "OPAMP10"}));
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongPtr(List(), GWL_STYLE)) & LVS_NOCOLUMNHEADER);

  ComponentBinAddComponent(Definition("BUF"));
  EXPECT_EQ(Column(0), (Texts{"BUF", "GND", "OPAMP2", "OPAMP10"}));
  ComponentBinAddDefinition(Definition("FLAG2", kTypeNetNameGraphicMarker));
  // The marker is looked at when a definition is added as well as in a rebuild, so FLAG2 does not
  // join the four rows.
  EXPECT_EQ(Column(0).size(), 4u);
  // A definition loaded again (already open in the schematic) stays one row.
  for (const BinEntry* e : ComponentBinRows(pane)->rows)
    if (std::strcmp(e->designator, "BUF") == 0) ComponentBinAddDefinition(e->component);
  EXPECT_EQ(Column(0), (Texts{"BUF", "GND", "OPAMP2", "OPAMP10"}));
  Tower* gnd = nullptr;
  // The removal below is given the handle that the row itself holds, so the entry has to be looked
  // up by its name first.
  for (const BinEntry* e : ComponentBinRows(pane)->rows)
    if (std::strcmp(e->designator, "GND") == 0) gnd = e->component;
  ASSERT_NE(gnd, nullptr);
  ComponentBinRemoveDefinition(gnd);
  EXPECT_EQ(Column(0), (Texts{"BUF", "OPAMP2", "OPAMP10"}));
  // A designator of the same text is no definition.
  ComponentBinRemoveComponent("BUF");
  // After the call by text the BUF row is gone, so the bin matches the text against a schematic's
  // rows too.
  EXPECT_EQ(Column(0), (Texts{"OPAMP2", "OPAMP10"}));
}

TEST_F(ComponentBinSchematic, TheSelectedDefinitionsGraphicsAreFittedIntoTheBlackPreview) {
  // A square body far from zero, as a library's symbols lie, drawn in
  // colour 7, and a pin on its left side.
  Tower* amp = Definition("AMP");
  const std::int32_t o = 1005840000, half = 1828800, width = 182880;
  // The corners lie around 1005840000 on both axes, so the square fills the preview only if the
  // view is taken from the symbol's own extent and not from zero.
  const pl3::Point c[5] = {{o - half, o - half}, {o + half, o - half}, {o + half, o + half}, {o - half, o + half},
                           {o - half, o - half}};
  for (int k = 0; k < 4; ++k) Add(amp, Type_Track, displaytest::Track(7, c[k].x, c[k].y, c[k + 1].x, c[k + 1].y, width));
  ReleaseTowerOf(InsertEmptyEntity(amp, Type_SymbolPin));
  Definition("EMPTY");
  std::vector<std::uint32_t> colours(0x10000, 0);
  colours[7] = 0xFFFFFF;
  const std::uint32_t* savedTable = pl3::g_raster.colourTable1;
  pl3::g_raster.colourTable1 = colours.data();
  // The sheet has to be the active window before the click, because the pane makes a preview for
  // the active window's own list alone.
  ActiveWindowData = sheet.get();
  Rebuild(sheet.get());
  ASSERT_EQ(Column(0), (Texts{"AMP", "EMPTY"}));
  EXPECT_EQ(ComponentBinPreview(pane), nullptr) << "nothing selected";
  Notify(NM_CLICK, 0);
  const DisplayList* preview = ComponentBinPreview(pane);
  ASSERT_NE(preview, nullptr);
  int lines = 0;
  for (const DisplayNode* n = preview->lists[DisplayList_General]; n; n = n->next) {
    lines += n->item->kind == Type_Track;
    EXPECT_LT(n->item->box.xmin, n->item->box.xmax);
  }
  EXPECT_EQ(lines, 4) << "the body's four lines, nothing for the pin";
  // The square fitted into the 200-pixel area as a board's is.
  ExpectSquareFittedIntoPreview();
  // A definition of no graphics previews an empty list; the board's window
  // made active again has no use for the schematic's preview.
  Notify(NM_CLICK, 1);
  // An empty definition still gives a preview object, with an empty list; null is the answer when
  // there is nothing to preview at all.
  ASSERT_NE(ComponentBinPreview(pane), nullptr);
  EXPECT_EQ(ComponentBinPreview(pane)->lists[DisplayList_General], nullptr);
  ActiveWindowData = window.get();
  Notify(NM_CLICK, 0);
  // The list is still the sheet's and row 0 still has its graphics, but the board is active, so
  // the click yields no preview.
  EXPECT_EQ(ComponentBinPreview(pane), nullptr);
  pl3::g_raster.colourTable1 = savedTable;
}

TEST_F(ComponentBinSchematic, ADropOnTheSchematicInsertsTheDefinitionAtTheDropPoint) {
  Tower* opamp = Definition("OPAMP");
  Rebuild(sheet.get());
  ActiveWindowData = sheet.get();
  // The sheet is active, yet the point lies in the other window, so the drop is refused just as
  // for a board.
  DragRowTo(0, other, POINT{10, 10});
  EXPECT_TRUE(bintest::DropCalls().empty());
  DragRowTo(0, document, POINT{120, 80});
  ASSERT_EQ(bintest::DropCalls().size(), 1u);
  const bintest::DropCall& call = bintest::DropCalls()[0];
  EXPECT_EQ(call.what, "schematic");
  EXPECT_EQ(call.window, document);
  EXPECT_EQ(call.definition, TowerEntity(opamp));
  // A schematic drop passes the page to insert on, where a board drop passes a designator and a
  // netlist record.
  EXPECT_EQ(call.page, TowerEntity(page));
  EXPECT_EQ(gDocumentMessages, (std::vector<UINT>{WM_MOUSEMOVE})) << "the ghost starts at the drop";
  // An insertion that does not begin leaves the document alone.
  bintest::InsertionResult = 0;
  DragRowTo(0, document, POINT{120, 80});
  // The insertion was asked for a second time but answered 0, so the count of calls grows while no
  // further mouse move reaches the document.
  EXPECT_EQ(bintest::DropCalls().size(), 2u);
  EXPECT_EQ(gDocumentMessages.size(), 1u);
}

}  // namespace
