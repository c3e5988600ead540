// The "Layers" pane's control: its rows and columns for each kind of
// window, solo and visibility by double click and by keys, and its rows as
// drawn.
#include "ui/layer_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/select_layer_dialog.h"
#include "draw/ui_colours.h"
#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "tests/app/grid_seam_fakes.h"
#include "tests/ui/list_view_texts.h"

namespace {

// Holds the wParam of each kLayerControlEscape the parent got, in order of arrival. It is at file
// scope because a window procedure has no fixture to write to, so SetUp must empty it for each
// test.
std::vector<WPARAM> gEscapes;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLayerControlEscape) gEscapes.push_back(wParam);
  return DefWindowProc(window, message, wParam, lParam);
}

class LayerControl : public testing::Test {
 protected:
  HWND parent = nullptr;
  HWND control = nullptr;
  CurrentWindowData window{kEditorPcb};
  void SetUp() override {
    gEscapes.clear();
    // SetUp runs for each test, so within one process the registration must give non-zero again
    // when the class exists already.
    ASSERT_NE(RegisterLayerControlClass(nullptr), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "LayerControlTestParent";
    // The result is not checked: in later tests of the same process the name is taken, the call
    // fails and the class from the first test serves, with the same procedure.
    RegisterClass(&wc);
    // The parent is a real visible window because some tests inject mouse and key input, which
    // needs windows on screen and the focus.
    parent = CreateWindowEx(0, "LayerControlTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 500, nullptr,
                            nullptr, nullptr, nullptr);
    control = CreateWindowEx(0, kLayerControlClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 460, parent, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(control, nullptr);
    // The order matters: the default table comes first, then the copper count marks which of its
    // layers are in use. With 4 these are the top, two inner and the bottom layer.
    BuildDefaultLayerTable(window.layerTable, kEditorPcb);
    ApplyCopperLayerCount(window.layerTable, 4);
    ActiveWindowData = &window;
  }
  void TearDown() override {
    // Destroying the parent takes the control and its list with it. It is done while `window` and
    // ActiveWindowData still hold, so a message sent during destruction finds live data; the
    // pointer is then cleared, as the fixture that it points into is about to go.
    DestroyWindow(parent);
    ActiveWindowData = nullptr;
  }
  // Looked up afresh on every call, since a rebuild can make the list or take it away. Null means
  // that the control has no list at present.
  HWND List() { return GetDlgItem(control, kLayerControlListId); }
  void Rebuild(CurrentWindowData* w) { SendMessage(control, kLayerControlRebuild, 0, reinterpret_cast<LPARAM>(w)); }
  std::vector<std::string> Names() { return listtest::ColumnTexts(List(), LayerColumn_Name); }
  // The present layers in layer order, as the table holds them.
  std::vector<int> PresentLayers() {
    std::vector<int> layers;
    for (int i = 0; i < static_cast<int>(kLayerCount); ++i)
      if (window.layerTable.layers[i].flags & kLayerPresent) layers.push_back(i);
    return layers;
  }
  // Gives a row, not a layer number: layers that are not in use have no row, so the two can
  // differ. The result is -1 when no row has the name.
  int RowOf(const char* name) {
    const std::vector<std::string> names = Names();
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  }
  LayerRecord& Layer(int number) { return window.layerTable.layers[number]; }
  // Hands the control the notification that its list would send, without the list's own hit
  // testing. That lets a test name a column directly, or a row that does not exist.
  void Notify(UINT code, int item, int subItem = 0) {
    NMITEMACTIVATE note{};
    note.hdr = {List(), static_cast<UINT_PTR>(kLayerControlListId), code};
    note.iItem = item;
    note.iSubItem = subItem;
    SendMessage(control, WM_NOTIFY, kLayerControlListId, reinterpret_cast<LPARAM>(&note));
  }
  void Select(std::initializer_list<int> rows) {
    LVITEM none{};
    none.stateMask = LVIS_SELECTED;
    // Item -1 applies the state to every row, and a zero state under the LVIS_SELECTED mask
    // deselects. An empty `rows` therefore just clears the selection.
    SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows) {
      LVITEM one{};
      one.stateMask = LVIS_SELECTED;
      one.state = LVIS_SELECTED;
      SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&one));
    }
  }
  void Key(int vk, bool ctrl = false) {
    // Injected keys go to the window with the focus, so the list must have it first. The pump
    // afterwards has the key handled before the caller checks anything.
    SetFocus(List());
    pl3::InjectKeyStroke(vk, false, ctrl);
    pl3::PumpMessages();
  }
  // Counts over all calls that the fakes have recorded so far, and the fixture does not empty that
  // record. Tests therefore take the count beforehand and compare the difference.
  int Redraws() {
    return static_cast<int>(std::count(gridfakes::Calls().begin(), gridfakes::Calls().end(), "redraw"));
  }
};

TEST_F(LayerControl, RowsAreTheInUseLayersInOrderWithFiveColumns) {
  EXPECT_EQ(List(), nullptr) << "empty until it is told of a window";
  Rebuild(&window);
  ASSERT_NE(List(), nullptr);
  std::vector<std::string> expected;
  for (int layer : PresentLayers()) expected.emplace_back(Layer(layer).name);
  // Without this floor, an empty table and an empty list would match and the next check would pass
  // on nothing.
  ASSERT_GE(expected.size(), 4u);
  EXPECT_EQ(Names(), expected);
  // Four copper layers: the top, two inner and the bottom layer, in that order.
  EXPECT_LT(RowOf("Top Layer"), RowOf("Inner Layer 1"));
  EXPECT_LT(RowOf("Inner Layer 2"), RowOf("Bottom Layer"));
  EXPECT_EQ(RowOf("Inner Layer 3"), -1) << "a layer not in use has no row";
  HWND header = reinterpret_cast<HWND>(SendMessage(List(), LVM_GETHEADER, 0, 0));
  ASSERT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), kLayerColumnCount);
  const char* titles[] = {"Name", "Visible", "Solo", "Colour", "Key"};
  // Later tests use the column edges that follow from these widths: Visible starts at 100, Solo at
  // 145, Colour at 180 and Key at 225, and the row ends at 260.
  const int widths[] = {100, 45, 35, 45, 35};
  for (int c = 0; c < kLayerColumnCount; ++c) {
    char text[32] = {};
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessage(List(), LVM_GETCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(text, titles[c]);
    EXPECT_EQ(column.cx, widths[c]) << titles[c];
  }
  // A layer taken out of use leaves the list at the next rebuild.
  Layer(Layer_Top).flags &= ~kLayerPresent;
  Rebuild(&window);
  EXPECT_EQ(RowOf("Top Layer"), -1);
}

TEST_F(LayerControl, OnlyLayerEditorsFillTheList) {
  struct Case {
    std::uint32_t kind;
    bool listed;
  };
  for (const Case& c : {Case{kEditorPcb, true}, Case{kEditorPcbSymbol, true}, Case{kEditorPadStack, true},
                        Case{kEditorShape, false}, Case{kEditorSchematic, false}, Case{kEditorPackage, false}}) {
    // The layer table stays that of a board throughout, so the editor kind alone decides whether
    // there is a list. The kinds without one come last, which also checks that an existing list
    // goes away.
    window.editorKind = c.kind;
    Rebuild(&window);
    EXPECT_EQ(List() != nullptr, c.listed) << c.kind;
    if (c.listed) {
      EXPECT_EQ(Names().size(), PresentLayers().size()) << c.kind;
    }
  }
  Rebuild(nullptr);
  EXPECT_EQ(List(), nullptr) << "no window";
}

// Shown from the pane menu, the pane floats at the size it answers: every
// column whole and its layers, 8 to 24 a page. Without a document it answers
// for the columns and 8 rows, and a board listed then shows its columns
// whole, 8 rows a page.
TEST_F(LayerControl, TheFitSizeShowsEveryColumnAndTheLayers) {
  struct Case {
    int copperLayers;
    int mechanicalTaken;  // mechanical layers taken out of use
  };
  for (const Case c : {Case{4, 0}, Case{2, 0}, Case{2, 16}, Case{16, 0}}) {
    // The table is built anew for each case, as the mechanical layers taken out by one case would
    // otherwise be missing in the next.
    BuildDefaultLayerTable(window.layerTable, kEditorPcb);
    ApplyCopperLayerCount(window.layerTable, c.copperLayers);
    int taken = 0;
    for (int layer = 0; layer < static_cast<int>(kLayerCount) && taken < c.mechanicalTaken; ++layer)
      if ((Layer(layer).flags & kLayerPresent) && std::strncmp(Layer(layer).name, "Mechanical", 10) == 0) {
        Layer(layer).flags &= ~kLayerPresent;
        ++taken;
      }
    Rebuild(&window);
    ASSERT_TRUE(listtest::ResizeToFit(control));
    SCOPED_TRACE(PresentLayers().size());
    listtest::ExpectShowsWhole(List());
  }
  // The list is passed as a function, not a handle, because the helper switches between no
  // document and the board and the window may change in between.
  listtest::ExpectFitWithoutADocument(
      control, [&](bool document) { Rebuild(document ? &window : nullptr); }, [&] { return List(); });
  // With a null lParam there is nowhere to write the size, so the answer has to be 0 and not a
  // write through null.
  EXPECT_EQ(SendMessage(control, kPaneFitSizeMessage, 0, 0), 0) << "no size to fill";
}

TEST_F(LayerControl, DoubleClicksSoloAndShowLayers) {
  Rebuild(&window);
  const int top = RowOf("Top Layer"), bottom = RowOf("Bottom Layer");
  ASSERT_GE(top, 0);
  const int before = Redraws();
  Notify(NM_DBLCLK, top, LayerColumn_Solo);
  EXPECT_EQ(window.SingleLayer, Layer_Top);
  Notify(NM_DBLCLK, bottom, LayerColumn_Solo);
  EXPECT_EQ(window.SingleLayer, Layer_Bottom) << "another layer takes the solo";
  Notify(NM_DBLCLK, bottom, LayerColumn_Solo);
  EXPECT_EQ(window.SingleLayer, -1) << "the solo layer again: none";
  // The flags are kept whole and compared by XOR, so the check also fails if a double click
  // changes a bit other than kLayerVisible.
  const std::uint32_t flags = Layer(Layer_Top).flags;
  for (int column : {LayerColumn_Name, LayerColumn_Visible, LayerColumn_Colour, LayerColumn_Key}) {
    Notify(NM_DBLCLK, top, column);
    EXPECT_EQ(Layer(Layer_Top).flags, flags ^ kLayerVisible) << column;
    Notify(NM_DBLCLK, top, column);
    EXPECT_EQ(Layer(Layer_Top).flags, flags) << column;
  }
  // Three solo changes and two visibility changes in each of four columns: 3 + 4 * 2 = 11.
  EXPECT_EQ(Redraws() - before, 11) << "every change redraws the view";
  // A list view reports item -1 for a click off its rows; 10'000 lies past the last row. Both must
  // be turned down before the row is used to look up a layer.
  Notify(NM_DBLCLK, -1, LayerColumn_Visible);
  Notify(NM_DBLCLK, 10'000, LayerColumn_Solo);
  EXPECT_EQ(Redraws() - before, 11) << "no row, no change";
  EXPECT_EQ(window.SingleLayer, -1);
}

// A real double click in the Solo column reaches the control with its column.
TEST_F(LayerControl, ADoubleClickByMouseFindsTheSoloColumn) {
  Rebuild(&window);
  const int top = RowOf("Top Layer");
  RECT row{};
  // LVM_GETITEMRECT reads `left` as the part wanted before it overwrites the rectangle, so this
  // must be set before the call.
  row.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(&row)));
  // Solo begins after Name and Visible, at 145, and is 35 wide; 17 further in is its middle, 162
  // from the row's left edge.
  POINT solo{row.left + 100 + 45 + 17, (row.top + row.bottom) / 2};
  ClientToScreen(List(), &solo);
  // Both clicks are injected at one point before any message is pumped, so they fall close enough
  // in time and place to count as a double click.
  for (int k = 0; k < 2; ++k) {
    pl3::InjectMouseButton(pl3::MouseButton::Left, true, solo);
    pl3::InjectMouseButton(pl3::MouseButton::Left, false, solo);
  }
  pl3::PumpMessages();
  EXPECT_EQ(window.SingleLayer, Layer_Top);
  EXPECT_TRUE(Layer(Layer_Top).flags & kLayerVisible) << "the Solo column does not hide";
}

TEST_F(LayerControl, KeysHideShowAndToggleTheSelectedRows) {
  Rebuild(&window);
  const int top = RowOf("Top Layer"), inner = RowOf("Inner Layer 1"), bottom = RowOf("Bottom Layer");
  const auto visible = [&](int number) { return (Layer(number).flags & kLayerVisible) != 0; };
  // Made visible beforehand so that two later checks mean something: H must leave this unselected
  // layer shown, and V must not turn it off.
  Layer(Layer_Bottom).flags |= kLayerVisible;
  Select({top, inner});
  const int before = Redraws();
  // Layer 2 is the one on the "Inner Layer 1" row. Hidden directly before H is pressed, it would
  // come back if H toggled.
  Layer(2).flags &= ~kLayerVisible;
  Key('H');
  EXPECT_FALSE(visible(Layer_Top));
  EXPECT_FALSE(visible(2)) << "H hides, it does not toggle";
  EXPECT_FALSE(visible(2));
  EXPECT_TRUE(visible(Layer_Bottom)) << "not selected";
  Select({top, bottom});
  Key('V');
  EXPECT_TRUE(visible(Layer_Top));
  EXPECT_TRUE(visible(Layer_Bottom)) << "V shows, it does not toggle";
  EXPECT_FALSE(visible(2));
  // Going in, the top and bottom layers are visible and the inner one is hidden, so T has to flip
  // each row by its own state and not set all three alike.
  Select({top, inner, bottom});
  Key('T');
  EXPECT_FALSE(visible(Layer_Top));
  EXPECT_TRUE(visible(2));
  EXPECT_FALSE(visible(Layer_Bottom));
  // One redraw for each of H, V and T, however many rows were selected; one per row would give 2 +
  // 2 + 3 = 7.
  EXPECT_EQ(Redraws() - before, 3);
  Select({});
  Key('A', true);
  EXPECT_EQ(SendMessage(List(), LVM_GETSELECTEDCOUNT, 0, 0), static_cast<LRESULT>(PresentLayers().size()));
  Key(VK_ESCAPE);
  EXPECT_EQ(gEscapes, (std::vector<WPARAM>{VK_ESCAPE}));
  SendMessage(control, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(gEscapes, (std::vector<WPARAM>{VK_ESCAPE, VK_ESCAPE})) << "the control's own Escape too";
}

// The Visible and Solo columns tick their layers; the colour swatch is the
// layer's colour, inset from the cell's edges.
TEST_F(LayerControl, RowsShowTicksAndTheLayersColour) {
  Rebuild(&window);
  const int top = RowOf("Top Layer");
  window.SingleLayer = Layer_Top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen and not with `dc`: a new memory DC holds a monochrome bitmap,
  // and a bitmap matching that would lose the colours. Its 260 by 16 pixels fit one row across all
  // five columns.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 260, 16);
  HBITMAP old = SelectObject(dc, bitmap);
  // Plays the list's part in owner drawing: the control gets WM_DRAWITEM for the row but paints
  // into the bitmap, where pixels can be read whatever covers the window.
  const auto draw = [&] {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.itemID = static_cast<UINT>(top);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = List();
    item.hDC = dc;
    item.rcItem = {0, 0, 260, 16};
    SendMessage(control, WM_DRAWITEM, kLayerControlListId, reinterpret_cast<LPARAM>(&item));
  };
  const COLORREF paper = GetSysColor(COLOR_WINDOW);
  // Counts the pixels in columns left to right - 1, over the full row height, that differ from the
  // window background.
  const auto inked = [&](int left, int right) {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int y = 0; y < 16; ++y) n += GetPixel(dc, x, y) != paper;
    return n;
  };
  Layer(Layer_Top).flags |= kLayerVisible;
  draw();
  EXPECT_GT(inked(100, 145), 4) << "Visible ticked";
  EXPECT_GT(inked(145, 180), 4) << "Solo ticked";
  const COLORREF colour = LayerBitColour(Layer(Layer_Top).planeBit);
  // The Colour cell spans 180 to 225, so 22 in and 8 down is about its middle. The next two
  // probes, 1 from the left and 0 from the top, fall within the insets.
  EXPECT_EQ(GetPixel(dc, 180 + 22, 8), colour);
  EXPECT_EQ(GetPixel(dc, 180 + 1, 8), paper) << "inset 3 at the left";
  EXPECT_EQ(GetPixel(dc, 180 + 22, 0), paper) << "inset 2 at the top";
  Layer(Layer_Top).flags &= ~kLayerVisible;
  window.SingleLayer = -1;
  // Drawn over the first picture without clearing it, so the zero counts below also need the
  // control to paint the old ticks out.
  draw();
  EXPECT_EQ(inked(100, 145), 0) << "a hidden layer has no tick";
  EXPECT_EQ(inked(145, 180), 0) << "no solo layer, no tick";
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first. The
  // screen DC came from GetDC and is released, not deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
