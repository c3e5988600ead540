/*
 * Drives a property grid by window messages, as a user's mouse and keys would, and checks its
 * rows, its value editors, its choice pop-up and the notices it sends. The fixture makes an owner
 * window with the grid as its child; the owner's procedure puts the grid's notices in a global
 * list, which the tests count. Clicks go to the list box inside the grid, at places worked out
 * from the current row rectangles. Messages are sent rather than posted, so their effects can be
 * checked as soon as the call returns.
 */
#include "ui/property_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/ui_colours.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/controls.h"
#include "platform/user.h"
#include "platform/user_constants.h"

namespace {

// What the grid's owner heard.
struct Heard {
  UINT message;
  PropertyItem* item;
};
// Global because a window procedure has no access to the fixture; it is cleared before each test,
// and by tests that count afresh for each case.
std::vector<Heard> gHeard;

// Both notices carry the item in wParam. They are recorded and then still go to the default
// procedure, as all other messages do.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPropertyGridChanged || message == kPropertyGridActionNotify)
    gHeard.push_back({message, reinterpret_cast<PropertyItem*>(wParam)});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Count(UINT message) {
  int n = 0;
  for (const Heard& h : gHeard) n += h.message == message;
  return n;
}

class PropertyGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHeard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "PropertyGridOwner";
    // The class may still be registered from an earlier test, so the result is not checked; the
    // window creation below shows whether the class is usable.
    RegisterClassA(&wc);
    RegisterPropertyGridClasses(nullptr);
    owner = CreateWindowExA(0, "PropertyGridOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    grid = CreateWindowExA(0, "PROPERTYGRID", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, owner, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed ASSERT, so the owner may be missing.
    // Destroying it takes the child grid along.
    if (IsWindow(owner)) DestroyWindow(owner);
  }

  HWND List() const { return GetDlgItem(grid, kPropertyListId); }
  // The rectangle is in the list's client coordinates, the same ones its mouse messages use.
  RECT Row(int row) const {
    RECT r{};
    SendMessageA(List(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The row is measured anew for each click, since folding and adding move rows. A double click
  // sends what Windows sends: press, release, double-click message, release. It therefore contains
  // a whole single click, whose effects come first.
  void Click(int row, int x, bool doubleClick = false) {
    const RECT r = Row(row);
    const LPARAM at = MAKELPARAM(x, (r.top + r.bottom) / 2);
    SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(List(), WM_LBUTTONUP, 0, at);
    if (doubleClick) {
      SendMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      SendMessageA(List(), WM_LBUTTONUP, 0, at);
    }
  }
  // The value area starts at 14 + the splitter (100 at first).
  static constexpr int kValueX = 14 + 100 + 30;
  // Gives the full names of the visible rows from the top; a child carries its parent's name
  // before a dot, as in "Tools.Drill".
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < PropertyGridRowCount(grid); ++i) names.push_back(PropertyGridRowItem(grid, i)->fullName);
    return names;
  }
  // The buffer has one place more than the text for the NUL that GetWindowTextA writes, and
  // pop_back takes it off again. An editor must be open.
  std::string EditorText() const {
    HWND editor = PropertyGridEditor(grid);
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(editor)) + 1, '\0');
    GetWindowTextA(editor, text.data(), static_cast<int>(text.size()));
    text.pop_back();
    return text;
  }

  HWND owner = nullptr;
  HWND grid = nullptr;
};

TEST_F(PropertyGridTest, AnItemUnderAFoldedParentIsCountedButNotShown) {
  PropertyItem* tools = AddPropertyCategory(grid, nullptr, "Tools", 1, 0);
  PropertyItem* drill = AddPropertyText(grid, tools, "Drill", "0.8", 2, 0);
  AddPropertyCategory(grid, nullptr, "Output", 3, kPropertyExpanded);
  // Three items but two rows: the count covers hidden items, while the rows and the list box leave
  // out what lies under a folded parent.
  EXPECT_EQ(PropertyGridItemCount(grid), 3);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Tools", "Output"}));
  EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 2);
  // Levels start at 0, so a child of a top-level item has level 1.
  EXPECT_EQ(drill->level, 1u);

  // A click on the glyph unfolds it; the new row sits under its parent.
  Click(0, 5);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Tools", "Tools.Drill", "Output"}));
  // The click that unfolds a row also selects it.
  EXPECT_EQ(SendMessageA(List(), LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(drill->visibleIndex, 1u);
  // An item added deeper under the open parent shows at once, in order.
  PropertyItem* sizes = AddPropertyCategory(grid, tools, "Sizes", 4, 0);
  AddPropertyText(grid, sizes, "Hidden", "x", 5, 0);
  // "Hidden" raises the count to 5 but adds no row, because its own parent "Sizes" is folded even
  // though "Tools" is open.
  EXPECT_EQ(PropertyGridItemCount(grid), 5);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Tools", "Tools.Drill", "Tools.Sizes", "Output"}));
  // A double click on the name of an item with children folds it too.
  Click(0, 40, true);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Tools", "Output"}));
  // A double click on an action row goes to the owner; a single one does not.
  PropertyItem* run = AddPropertyAction(grid, nullptr, "Run", "now", 6, 0);
  // The item was added with flags 0, so the grey name comes from its being an action.
  EXPECT_TRUE(run->flags & kPropertyGreyName);
  // With "Tools" folded the rows are "Tools", "Output" and "Run", so the action is row 2.
  Click(2, 40);
  EXPECT_EQ(Count(kPropertyGridActionNotify), 0);
  Click(2, 40, true);
  // An ASSERT, because back() on an empty list is undefined.
  ASSERT_EQ(Count(kPropertyGridActionNotify), 1);
  EXPECT_EQ(gHeard.back().item, run);

  ClearPropertyGrid(grid);
  EXPECT_EQ(PropertyGridItemCount(grid), 0);
  EXPECT_EQ(PropertyGridRowCount(grid), 0);
  EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(PropertyGridTest, CommittingTextTellsTheOwnerOnlyOfARealChange) {
  // Long enough to show up a fixed buffer that would cut the text on its way from the editor to
  // the item.
  const std::string longText(5000, 'w');
  struct Case {
    const char* name;
    std::string before;
    std::string typed;
    bool changed;
  } cases[] = {
      {"unchanged", "1.5", "1.5", false},
      {"changed", "1.5", "2.0", true},
      {"emptied", "1.5", "", true},
      {"from empty", "", "x", true},
      {"long", "a", longText, true},
      {"case only", "abc", "ABC", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Notices add up over the cases, so without this the expected count of 0 or 1 would hold for
    // the first case at most.
    gHeard.clear();
    ClearPropertyGrid(grid);
    PropertyItem* item = AddPropertyText(grid, nullptr, "Width", c.before.c_str(), 1, 0);
    AddPropertyText(grid, nullptr, "Other", "o", 2, 0);
    Click(0, kValueX);
    HWND editor = PropertyGridEditor(grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(EditorText(), c.before);
    SetWindowTextA(editor, c.typed.c_str());
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
    // The comparison minds case: "abc" typed over as "ABC" is a change, while typing the same
    // "1.5" again is none.
    EXPECT_EQ(Count(kPropertyGridChanged), c.changed ? 1 : 0);
    EXPECT_EQ(std::string(item->value), c.typed);
    // The editor stays open after Enter; a second Enter changes nothing more.
    EXPECT_EQ(PropertyGridEditor(grid), editor);
    // The second Enter is measured against the value just committed, not the one the editor opened
    // with: after "1.5" became "2.0", "2.0" is no change.
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(Count(kPropertyGridChanged), c.changed ? 1 : 0);
  }
}

TEST_F(PropertyGridTest, AClickOnAnotherRowCommitsAndClosesTheEditor) {
  PropertyItem* width = AddPropertyText(grid, nullptr, "Width", "1", 1, 0);
  PropertyItem* depth = AddPropertyText(grid, nullptr, "Depth", "2", 2, 0);
  Click(0, kValueX);
  HWND first = PropertyGridEditor(grid);
  ASSERT_NE(first, nullptr);
  SetWindowTextA(first, "7");
  // One click does three things: it commits "7" to the first row, destroys that row's editor and
  // opens one on the second row.
  Click(1, kValueX);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_STREQ(width->value, "7");
  ASSERT_EQ(Count(kPropertyGridChanged), 1);
  EXPECT_EQ(gHeard.back().item, width);
  // The new editor holds the other row's value, one editor at a time.
  EXPECT_EQ(EditorText(), "2");
  // The first search finds the open editor and the second goes on from there and finds nothing, so
  // the list holds exactly one edit control.
  EXPECT_EQ(FindWindowExA(List(), nullptr, "EDIT", nullptr), PropertyGridEditor(grid));
  EXPECT_EQ(FindWindowExA(List(), PropertyGridEditor(grid), "EDIT", nullptr), nullptr);
  (void)depth;
}

TEST_F(PropertyGridTest, TheSplitterDragMovesTheValueColumnAndTheOpenEditor) {
  AddPropertyText(grid, nullptr, "Width", "1", 1, 0);
  Click(0, 200);
  HWND editor = PropertyGridEditor(grid);
  ASSERT_NE(editor, nullptr);
  RECT before;
  GetWindowRect(editor, &before);
  // The zone is 10 to 18 pixels right of the splitter: 114 grabs it, 110 does not.
  const RECT row = Row(0);
  SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, row.top + 4));
  // Without the mouse capture no drag has begun, so the splitter is still where it was and the
  // position measured above still holds.
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(110, row.top + 4));
  Click(0, 200);
  // The editor is opened again and its handle read again, as the press at 110 landed outside the
  // value area and the old handle may be stale.
  editor = PropertyGridEditor(grid);
  SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(114, row.top + 4));
  EXPECT_EQ(GetCapture(), List());
  // The drag comes in two moves, 20 and then 10 pixels further. Adding the distance from the
  // starting point at each move would give 20 + 30 = 50 instead of the 30 expected below.
  SendMessageA(List(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(134, row.top + 4));
  SendMessageA(List(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(144, row.top + 4));
  SendMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(144, row.top + 4));
  EXPECT_EQ(GetCapture(), nullptr);
  RECT after;
  GetWindowRect(editor, &after);
  EXPECT_EQ(after.left - before.left, 30);
}

TEST_F(PropertyGridTest, ChoosingFromThePopupTellsTheOwnerOnlyOfANewChoice) {
  // The item is made on its own and gets its choices first; the add message then puts it in the
  // grid and answers 1.
  PropertyItem* item = NewPropertyItem(kPropertyChoice, nullptr, "Shape", 9, 0);
  const char* const choices[] = {"Round", "Square", "Oblong"};
  SetPropertyChoices(item, choices, 3, 1);
  ASSERT_EQ(SendMessageA(grid, kPropertyGridAdd, reinterpret_cast<WPARAM>(item), 0), 1);
  const RECT row = Row(0);
  const int button = row.right - 4;  // the drop button at the row's right end

  // A click on the value area opens the box; one on its button its pop-up.
  Click(0, kValueX);
  HWND box = PropertyGridEditor(grid);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(PropertyChoicePopup(box), nullptr);
  Click(0, button);
  // Clicking the button may have replaced the box, so its handle is read again before the pop-up
  // is looked up.
  box = PropertyGridEditor(grid);
  HWND popup = PropertyChoicePopup(box);
  ASSERT_NE(popup, nullptr);
  // The pop-up finds its box through this window property, so the name is part of what the two
  // windows agree on.
  EXPECT_EQ(GetPropA(popup, "PropertyGrid.hWndParent"), box);
  EXPECT_EQ(SendMessageA(popup, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(popup, LB_GETCURSEL, 0, 0), 1);
  // Three choices: four rows high, right below the box.
  RECT popupRect, boxRect;
  GetWindowRect(popup, &popupRect);
  GetWindowRect(box, &boxRect);
  const int rowHeight = static_cast<int>(SendMessageA(popup, LB_GETITEMHEIGHT, 0, 0));
  // The height is one row more than the number of choices: 3 + 1 = 4.
  EXPECT_EQ(popupRect.bottom - popupRect.top, 4 * rowHeight);
  EXPECT_EQ(popupRect.top, boxRect.bottom);

  // Enter on the current choice closes the pop-up and tells nobody.
  SendMessageA(popup, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(PropertyChoicePopup(box), nullptr);
  EXPECT_EQ(Count(kPropertyGridChanged), 0);
  EXPECT_EQ(item->currentChoice, 1u);

  // The button opens the pop-up again; a row is picked and a key pressed there.
  auto pick = [&](int row, WPARAM key) {
    // The box's width less 3 falls on its drop button. The rectangle is in screen coordinates, but
    // its width serves as a client coordinate too.
    SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(boxRect.right - boxRect.left - 3, 3));
    popup = PropertyChoicePopup(box);
    if (!popup) return false;
    // Setting the selection by message chooses nothing yet; the key that follows decides. The
    // lambda is true if the pop-up opened and then closed.
    SendMessageA(popup, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(popup, WM_KEYDOWN, key, 1);
    return !IsWindow(popup);
  };
  // Escape closes it without a change.
  EXPECT_TRUE(pick(0, VK_ESCAPE));
  EXPECT_EQ(item->currentChoice, 1u);
  EXPECT_EQ(Count(kPropertyGridChanged), 0);
  // A new choice by Enter is told once.
  EXPECT_TRUE(pick(2, VK_RETURN));
  EXPECT_EQ(item->currentChoice, 2u);
  ASSERT_EQ(Count(kPropertyGridChanged), 1);
  EXPECT_EQ(gHeard.back().item, item);
  // A double click on a row chooses it too.
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(boxRect.right - boxRect.left - 3, 3));
  popup = PropertyChoicePopup(box);
  ASSERT_NE(popup, nullptr);
  SendMessageA(popup, LB_SETCURSEL, 0, 0);
  SendMessageA(popup, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 3));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(item->currentChoice, 0u);
  // One notice from Enter and one from the double click; the count runs on through the whole test.
  EXPECT_EQ(Count(kPropertyGridChanged), 2);
  // The focus going elsewhere, with the pointer away from the box, closes it.
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(boxRect.right - boxRect.left - 3, 3));
  popup = PropertyChoicePopup(box);
  ASSERT_NE(popup, nullptr);
  // The pop-up must hold the focus first, or moving it to the owner would take nothing away and
  // the check below would prove nothing.
  ASSERT_EQ(GetFocus(), popup);
  SetCursorPos(boxRect.left - 50, boxRect.bottom + 150);
  SetFocus(owner);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(PropertyChoicePopup(box), nullptr);
  EXPECT_EQ(item->currentChoice, 0u);
}

TEST_F(PropertyGridTest, APopupIsNeverTallerThan200Pixels) {
  PropertyItem* item = NewPropertyItem(kPropertyChoice, nullptr, "Many", 1, 0);
  std::vector<std::string> texts(40);
  std::vector<const char*> pointers;
  // The pop-up's texts are passed as pointers into these strings. The vector has its full size
  // from the start, so the strings do not move; letting it grow in this loop could leave earlier
  // pointers dangling.
  for (std::size_t i = 0; i < texts.size(); ++i) pointers.push_back((texts[i] = "T" + std::to_string(i)).c_str());
  SetPropertyChoices(item, pointers.data(), 40, 0);
  SendMessageA(grid, kPropertyGridAdd, reinterpret_cast<WPARAM>(item), 0);
  Click(0, Row(0).right - 4);
  HWND popup = PropertyChoicePopup(PropertyGridEditor(grid));
  ASSERT_NE(popup, nullptr);
  RECT r;
  GetWindowRect(popup, &r);
  // Forty choices and the spare row would pass 200 pixels at any row height from 5 upwards, so the
  // limit has to apply.
  EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(PropertyGridTest, SavedFoldingIsRestoredAfterARefill) {
  // Fills the grid with the same identifiers each time, which lets folding saved from one filling
  // be applied to the next. "B" stays folded in both.
  auto fill = [&](std::uint32_t open) {
    PropertyItem* a = AddPropertyCategory(grid, nullptr, "A", 1, open);
    PropertyItem* a1 = AddPropertyCategory(grid, a, "A1", 2, open);
    AddPropertyText(grid, a1, "Leaf", "v", 3, open);
    PropertyItem* b = AddPropertyCategory(grid, nullptr, "B", 4, 0);
    AddPropertyText(grid, b, "Other", "v", 5, 0);
    AddPropertyCategory(grid, nullptr, "Empty", 6, open);  // expanded, but no children
  };
  fill(kPropertyExpanded);
  const std::vector<std::string> open = RowNames();
  EXPECT_EQ(open, (std::vector<std::string>{"A", "A.A1", "A.A1.Leaf", "B", "Empty"}));

  // The grid hands over a linked list that the caller owns and must free with FreePropertyFoldList
  // once it is restored.
  auto* saved = reinterpret_cast<PropertyFoldNode*>(SendMessageA(grid, kPropertyGridSaveFolding, 0, 0));
  std::vector<std::uint32_t> ids;
  for (PropertyFoldNode* n = saved; n; n = n->next) ids.push_back(n->identifier);
  // Just open items with children are saved: "A1" is 2 and "A" is 1. "Leaf" and "Empty" carry the
  // expanded flag too but have nothing to unfold.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 1}));  // children before their parents

  ClearPropertyGrid(grid);
  // The new items are folded, so whatever opens below comes from the saved list, matched by
  // identifier and not by the old items.
  fill(0);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "B", "Empty"}));
  SendMessageA(grid, kPropertyGridRestoreFolding, reinterpret_cast<WPARAM>(saved), 0);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "A.A1", "A.A1.Leaf", "B", "Empty"}));
  FreePropertyFoldList(saved);

  SendMessageA(grid, kPropertyGridFoldAll, 0, 0);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "B", "Empty"}));
  EXPECT_EQ(SendMessageA(List(), LB_GETCOUNT, 0, 0), 3);
}

TEST_F(PropertyGridTest, RowsPaintCategoriesNamesAndValuesInTheirColours) {
  // Two distinct colours are set so that a pixel can tell the grid's lines and categories from a
  // selected name.
  SetUIColour(20, RGB(200, 210, 220));
  SetUIColour(18, RGB(40, 90, 160));
  PropertyItem* category = AddPropertyCategory(grid, nullptr, "Drills", 1, kPropertyExpanded);
  AddPropertyText(grid, category, "Size", "WWWW", 2, 0);
  AddPropertyText(grid, category, "Depth", "", 3, 0);
  SendMessageA(List(), LB_SETCURSEL, 2, 0);
  InvalidateRect(List(), nullptr, FALSE);
  // Paints at once; otherwise the pixels read below could date from before the selection changed.
  UpdateWindow(List());
  HDC dc = GetDC(List());
  const COLORREF slot20 = GetUIColour(20), window = GetSysColor(COLOR_WINDOW);
  const RECT c = Row(0), p = Row(1), selected = Row(2);
  EXPECT_EQ(GetPixel(dc, 250, c.top + 3), slot20) << "a category fills its row";
  EXPECT_EQ(GetPixel(dc, 3, p.top + 2), slot20) << "the glyph column";
  EXPECT_EQ(GetPixel(dc, 100, p.top + 3), window) << "the name area";
  EXPECT_EQ(GetPixel(dc, 100, selected.top + 3), GetUIColour(18)) << "a selected row's name area";
  EXPECT_EQ(GetPixel(dc, 114, p.top + 3), slot20) << "the line at 14 + splitter";
  EXPECT_EQ(GetPixel(dc, 250, p.bottom - 1), slot20) << "the line along the bottom";
  // The value is drawn 2 pixels right of the line; an empty one leaves the area blank.
  auto ink = [&](const RECT& row) {
    // Counts the pixels that differ from the window colour between x = 116, just right of the line
    // at 114, and 199. The row's last line of pixels is left out because the dividing line is
    // drawn there.
    int n = 0;
    for (int y = row.top; y < row.bottom - 1; ++y)
      for (int x = 116; x < 200; ++x) n += GetPixel(dc, x, y) != window;
    return n;
  };
  EXPECT_GT(ink(p), 20);
  // This row is selected, so it also shows that the selection colour stops at the name area and
  // leaves the value area in the window colour.
  EXPECT_EQ(ink(selected), 0);
  ReleaseDC(List(), dc);
}

}  // namespace
