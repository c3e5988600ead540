// The docking tree: the layout pass, the splitter drag, tab groups, closing
// and floating panes, and the messages to the pane clients.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/pane_clients.h"
#include "draw/image_cache.h"
#include "edit/status_seams.h"
#include "tests/ui/docking_fixture.h"
#include "ui/toolbar_seams.h"

namespace {

using dockingtest::DockingHost;
using dockingtest::Journal;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& r, LONG l, LONG t, LONG rr, LONG b) {
  if (Same(r, RECT{l, t, rr, b})) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom
                                       << ") expected (" << l << "," << t << ")-(" << rr << "," << b << ")";
}

class DockingTree : public DockingHost {
 protected:
  // Two tool panes split at the side: "Info" first, "Layers" second.
  DockingPane* Split(std::uint32_t side, std::uint32_t size, DockingPane* first, DockingPane* second) {
    DockingPane* s = Docking_CreateSplitter(host, side, size, first, second, 1);
    first->placement = second->placement = kPlacementShown;
    return s;
  }
};

TEST_F(DockingTree, ARootSplitterDividesItsRectangleBySideWithTheBarOnTheDockedChildsInnerEdge) {
  struct Case {
    std::uint32_t side;
    RECT first, bar, second;
    std::int32_t barPos;
  };
  const Case cases[] = {
      {1, {0, 0, 1000, 256}, {0, 256, 1000, 260}, {0, 260, 1000, 600}, 260},
      {2, {0, 0, 256, 600}, {256, 0, 260, 600}, {260, 0, 1000, 600}, 260},
      {4, {0, 0, 1000, 340}, {0, 340, 1000, 344}, {0, 344, 1000, 600}, 340},
      {8, {0, 0, 740, 600}, {740, 0, 744, 600}, {744, 0, 1000, 600}, 740},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    DockingPane* root = Split(c.side, 260, Pane(6), Pane(4));
    Docking_SetRoot(root);
    const RECT whole{0, 0, 1000, 600};
    Docking_SetDockArea(&whole);
    EXPECT_TRUE(RectIs(Pane(6)->rect, c.first.left, c.first.top, c.first.right, c.first.bottom));
    EXPECT_TRUE(RectIs(Pane(4)->rect, c.second.left, c.second.top, c.second.right, c.second.bottom));
    EXPECT_TRUE(RectIs(InHost(Pane(6)->window), c.first.left, c.first.top, c.first.right, c.first.bottom));
    EXPECT_TRUE(RectIs(InHost(root->window), c.bar.left, c.bar.top, c.bar.right, c.bar.bottom));
    EXPECT_TRUE(IsWindowVisible(root->window));
    EXPECT_EQ(root->barPos, c.barPos);
    // The next case builds its own splitter over the same panes.
    Docking_DetachFromTree(Pane(6));
  }
}

TEST_F(DockingTree, ASplitBetweenToolPanesScalesWithTheAreaAndOneBesideTheDocumentsKeepsItsPixels) {
  struct Case {
    const char* what;
    int documents;  // 0 none, 1 the first child, 2 the second
    LONG newWidth;
    LONG firstRight;  // where the docked (second) child begins, less the bar
    std::int32_t committed;
  };
  const Case cases[] = {
      {"tool panes, twice as wide", 0, 2000, 2000 - 520, 520},
      {"tool panes, half as wide", 0, 500, 500 - 130, 130},
      {"tool panes, rounded to the nearest pixel", 0, 1003, 1003 - 261, 261},
      {"beside the documents", 1, 2000, 2000 - 260, 260},
      {"the documents docked", 2, 2000, 2000 - 260, 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DockingPane* first = c.documents == 1 ? document : Pane(6);
    DockingPane* second = c.documents == 2 ? document : Pane(4);
    DockingPane* root = Split(8, 260, first, second);
    Docking_SetRoot(root);
    const RECT old{0, 0, 1000, 600};
    Docking_InitLayout(&old);
    Docking_SetDockArea(&old);
    const RECT wider{0, 0, c.newWidth, 600};
    Docking_SetDockArea(&wider);
    EXPECT_EQ(first->rect.right, c.firstRight);
    EXPECT_EQ(second->rect.left, c.firstRight + 4);
    EXPECT_EQ(root->size, 260) << "placing stores nothing";
    Docking_Layout(root, &wider, kLayoutCommit);
    EXPECT_EQ(root->size, c.committed);
    EXPECT_TRUE(Same(root->splitRect, wider));
    Docking_DetachFromTree(first);
  }
}

TEST_F(DockingTree, CommittingStoresTheRoundedSizeAndTheRectangle) {
  DockingPane* root = Split(2, 101, Pane(6), Pane(4));
  root->splitRect = {0, 0, 200, 600};
  Docking_SetRoot(root);
  const RECT r{0, 0, 301, 600};  // 101 * 301 / 200 = 152.005
  Docking_Layout(root, &r, kLayoutCommit);
  EXPECT_EQ(root->size, 152);
  const RECT s{0, 0, 303, 600};  // 152 * 303 / 301 = 153.01
  Docking_Layout(root, &s, kLayoutMeasure);
  EXPECT_EQ(root->size, 152) << "measuring stores nothing";
  EXPECT_EQ(Pane(6)->rect.right, 153 - 4);
}

TEST_F(DockingTree, ASplitterWithOneHiddenChildHidesItsBarAndGivesTheWholeRectangleToTheOther) {
  DockingPane* root = Split(8, 260, Pane(6), Pane(4));
  Docking_SetRoot(root);
  Docking_SetDockArea(&area);
  ASSERT_TRUE(IsWindowVisible(root->window));
  for (DockingPane* hidden : {Pane(4), Pane(6)}) {
    DockingPane* shown = hidden == Pane(4) ? Pane(6) : Pane(4);
    hidden->placement = 0;
    shown->placement = kPlacementShown;
    Docking_SetDockArea(&area);
    EXPECT_FALSE(IsWindowVisible(root->window));
    EXPECT_TRUE(RectIs(shown->rect, 0, 0, 1000, 600));
  }
  // Neither shown: nothing is placed.
  Pane(6)->placement = Pane(4)->placement = 0;
  Pane(6)->rect = {};
  Docking_SetDockArea(&area);
  EXPECT_TRUE(IsRectEmpty(&Pane(6)->rect));
}

TEST_F(DockingTree, AutoHiddenPanesShrinkTheRootTwentyPixelsPerEdgeAndShowThoseChannelBars) {
  DockingPane* inner = Split(1, 100, Pane(6), Pane(4));
  DockingPane* root = Split(2, 200, inner, document);
  Docking_SetRoot(root);
  Pane(6)->placement = kPlacementLeft;
  Pane(4)->placement = kPlacementShown | kPlacementBottom;
  Docking_SetDockArea(&area);
  EXPECT_TRUE(RectIs(root->rect, 20, 0, 1000, 580));
  EXPECT_TRUE(RectIs(InHost(Docking.channelBars[kBarLeft]), 0, 0, 20, 600));
  EXPECT_TRUE(RectIs(InHost(Docking.channelBars[kBarBottom]), 20, 580, 1000, 600));
  EXPECT_TRUE(IsWindowVisible(Docking.channelBars[kBarLeft]));
  EXPECT_TRUE(IsWindowVisible(Docking.channelBars[kBarBottom]));
  EXPECT_FALSE(IsWindowVisible(Docking.channelBars[kBarRight]));
  EXPECT_FALSE(IsWindowVisible(Docking.channelBars[kBarTop]));
  // All four: the top and bottom bars lie between the side bars.
  Pane(6)->placement = kPlacementLeft | kPlacementTop;
  Pane(4)->placement = kPlacementShown | kPlacementRight | kPlacementBottom;
  Docking_SetDockArea(&area);
  EXPECT_TRUE(RectIs(root->rect, 20, 20, 980, 580));
  EXPECT_TRUE(RectIs(InHost(Docking.channelBars[kBarRight]), 980, 0, 1000, 600));
  EXPECT_TRUE(RectIs(InHost(Docking.channelBars[kBarTop]), 20, 0, 980, 20));
}

TEST_F(DockingTree, ResizingTakesEachSizeFromItsBarPosition) {
  struct Case {
    std::uint32_t side;
    std::int32_t barPos;
    std::int32_t size;
  };
  const Case cases[] = {{1, 110, 100}, {2, 230, 200}, {4, 390, 100}, {8, 700, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    DockingPane* s = Split(c.side, 5, Pane(6), Pane(4));
    s->barPos = c.barPos;
    const RECT r{30, 10, 950, 490};
    Docking_Layout(s, &r, kLayoutResize);
    EXPECT_EQ(s->size, c.size);
    EXPECT_TRUE(Same(s->splitRect, r));
    s->first = s->second = nullptr;
    Docking_FreeRecord(s);
  }
}

// Presses, moves and releases the left button on a splitter's bar.
void DragBar(HWND bar, int dx, int dy) {
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1 + dx, 1 + dy));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(1 + dx, 1 + dy));
}

TEST_F(DockingTree, DraggingABarMovesItByThePointerAndTheDocumentsKeepTheirSide) {
  struct Case {
    std::uint32_t side;
    int dx, dy;
    std::int32_t size;
  };
  const Case cases[] = {{8, -50, 0, 310}, {2, 40, 0, 300}, {1, 0, 30, 290}, {4, 0, 25, 235}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const std::int32_t start = c.side == 8 ? 260 : c.side == 2 ? 260 : 260;
    DockingPane* root = c.side == 8 || c.side == 4 ? Split(c.side, start, document, Pane(4))
                                                    : Split(c.side, start, Pane(4), document);
    Docking_SetRoot(root);
    Docking_SetDockArea(&area);
    DragBar(root->window, c.dx, c.dy);
    EXPECT_EQ(root->size, c.size);
    DockingPane* docked = c.side == 8 || c.side == 4 ? root->second : root->first;
    const long extent = c.side == 1 || c.side == 4 ? docked->rect.bottom - docked->rect.top
                                                   : docked->rect.right - docked->rect.left;
    EXPECT_EQ(extent, c.size - 4);
    EXPECT_EQ(GetCapture(), nullptr);
    Docking_DetachFromTree(Pane(4));
  }
}

TEST_F(DockingTree, DraggingABarBetweenToolPanesKeepsTheInnerBarsWhereTheyWere) {
  // Documents | (Info over (Layers | Grids)): dragging the outer bar 100 to
  // the left widens the right column; the inner bar stays in place.
  DockingPane* inner = Split(8, 100, Pane(4), Pane(5));
  DockingPane* column = Split(1, 200, Pane(6), inner);
  DockingPane* root = Split(8, 400, document, column);
  Docking_SetRoot(root);
  Docking_InitLayout(&area);
  Docking_SetDockArea(&area);
  const long innerBar = Pane(5)->rect.left;
  ASSERT_EQ(innerBar, 904);
  DragBar(root->window, -100, 0);
  EXPECT_EQ(root->size, 500);
  EXPECT_EQ(Pane(6)->rect.left, 504);
  EXPECT_EQ(Pane(5)->rect.left, innerBar);
  EXPECT_EQ(Pane(4)->rect.left, 504);
  EXPECT_TRUE(RectIs(InHost(Pane(6)->client), 504, 22, 1000, 196));
}

TEST_F(DockingTree, TheDefaultArrangementPlacesEveryPaneAndShowsOneMemberOfEachTabGroup) {
  BuildDefault();
  // Root side 8 size 260: the left column to 740, then Workspace 200 wide,
  // the documents above the consoles (150 high); Info 230 high over the bin.
  EXPECT_TRUE(RectIs(Pane(2)->rect, 0, 0, 196, 600));
  EXPECT_TRUE(RectIs(document->rect, 200, 0, 740, 450));
  EXPECT_TRUE(RectIs(InHost(mdi), 200, 0, 740, 450));
  EXPECT_TRUE(RectIs(Pane(0)->parent->rect, 200, 454, 740, 600));
  EXPECT_TRUE(RectIs(Pane(6)->rect, 744, 0, 1000, 226));
  EXPECT_TRUE(RectIs(Pane(3)->parent->rect, 744, 230, 1000, 600));
  DockingPane* bin = Pane(3)->parent;
  ASSERT_EQ(bin->members.size(), 3u);
  EXPECT_EQ(bin->current, 2);
  EXPECT_TRUE(IsWindowVisible(Pane(5)->client));
  EXPECT_FALSE(IsWindowVisible(Pane(3)->client));
  EXPECT_EQ(GetParent(Pane(5)->client), bin->window);
  // The client fills the group below its caption and above its tab strip.
  EXPECT_TRUE(RectIs(InHost(Pane(5)->client), 744, 230 + 22, 1000, 600 - 24));
  EXPECT_TRUE(RectIs(InHost(Pane(2)->client), 0, 22, 196, 600));
  for (std::uint32_t id : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(Pane(id)->state, kPaneTabbed) << id;
  EXPECT_EQ(Pane(8)->state, kPaneHidden);
  EXPECT_EQ(Pane(10)->state, kPaneHidden);
}

TEST_F(DockingTree, TakingTheSecondToLastMemberOutTurnsTheLastBackIntoAPlainPaneInTheSamePlace) {
  BuildDefault();
  DockingPane* bin = Pane(3)->parent;
  DockingPane* column = bin->parent;
  const RECT place = bin->rect;
  Docking_RemoveFromTabGroup(bin, TabStrip_FindByKey(bin->tabs, Pane(5)));
  ASSERT_EQ(Pane(3)->parent, bin);
  EXPECT_EQ(bin->current, 1) << "the previous tab when the last went";
  EXPECT_TRUE(IsWindowVisible(Pane(4)->client));
  EXPECT_EQ(Pane(5)->state, kPaneHidden);
  EXPECT_FALSE(IsWindowVisible(Pane(5)->client));
  Docking_RemoveFromTabGroup(bin, TabStrip_FindByKey(bin->tabs, Pane(3)));
  // "Layers" stands alone where the group stood, in a window of its own.
  EXPECT_EQ(column->second, Pane(4));
  EXPECT_EQ(Pane(4)->parent, column);
  EXPECT_EQ(Pane(4)->state, kPaneDocked);
  ASSERT_NE(Pane(4)->window, nullptr);
  EXPECT_EQ(GetParent(Pane(4)->client), Pane(4)->window);
  EXPECT_TRUE(RectIs(InHost(Pane(4)->window), place.left, place.top, place.right, place.bottom));
  Docking_LayoutAll();
  EXPECT_TRUE(RectIs(Pane(4)->rect, place.left, place.top, place.right, place.bottom));
}

TEST_F(DockingTree, ClosingADockedPaneGivesItsPlaceToItsSiblingAndFloatingBringsItBack) {
  BuildDefault();
  DockingPane* root = Docking_Root();
  DockingPane* left = root->first;  // Workspace | (documents over consoles)
  DockingPane* rest = left->second;
  RECT docked{};
  GetWindowRect(Pane(2)->window, &docked);
  Docking_ClosePane(Pane(2));
  EXPECT_EQ(Pane(2)->state, kPaneHidden);
  EXPECT_EQ(Pane(2)->window, nullptr);
  EXPECT_FALSE(IsWindowVisible(Pane(2)->client));
  EXPECT_EQ(root->first, rest);
  EXPECT_EQ(rest->parent, root);
  EXPECT_TRUE(RectIs(document->rect, 0, 0, 740, 450));
  // A member leaves its group.
  Docking_ClosePane(Pane(4));
  EXPECT_EQ(Pane(4)->state, kPaneHidden);
  EXPECT_EQ(Pane(3)->parent->members.size(), 2u);
  // Back from the pane menu: floating where it stood docked.
  Docking_ShowPaneFloating(Pane(2));
  EXPECT_EQ(Pane(2)->state, kPaneFloating);
  EXPECT_TRUE(RectIs(Pane(2)->floatRect, docked.left, docked.top, docked.left + 150, docked.top + 150));
  EXPECT_TRUE(IsWindowVisible(Pane(2)->window));
  EXPECT_EQ(GetParent(Pane(2)->client), Pane(2)->window);
  // Only a hidden pane floats from the menu.
  const HWND floating = Pane(2)->window;
  Docking_ShowPaneFloating(Pane(2));
  EXPECT_EQ(Pane(2)->window, floating);
  Docking_ShowFloatingPanes(SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(floating));
  Docking_ClosePane(Pane(2));
  EXPECT_EQ(Pane(2)->state, kPaneHidden);
  EXPECT_FALSE(IsWindow(floating));
}

// A client that tells the size its content needs (as the Spice Console does).
LRESULT CALLBACK FittingClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPaneFitSizeMessage) {
    *reinterpret_cast<SIZE*>(lParam) = SIZE{500, 240};
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A pane first floated by the pane menu gets the size its client asks for,
// 30 pixels in from the host's corner, and all of it on the desktop.
TEST_F(DockingTree, APaneFirstFloatedTakesTheSizeItsClientNeedsWhollyOnTheDesktop) {
  SetWindowLongPtrA(Pane(8)->client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FittingClientProc));
  RECT frame{};
  GetWindowRect(host, &frame);
  Docking_ShowPaneFloating(Pane(8));
  ASSERT_EQ(Pane(8)->state, kPaneFloating);
  RECT client{};
  GetClientRect(Pane(8)->client, &client);
  EXPECT_EQ(client.right - client.left, 500);
  EXPECT_EQ(client.bottom - client.top, 240);
  RECT window{};
  GetWindowRect(Pane(8)->window, &window);
  EXPECT_EQ(window.left, frame.left + 30);
  EXPECT_EQ(window.top, frame.top + 30);
  Docking_ClosePane(Pane(8));
  // With the host near the desktop's bottom-right corner a pane floated for
  // the first time is moved in.
  SetWindowLongPtrA(Pane(6)->client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FittingClientProc));
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  SetWindowPos(host, nullptr, width - 300, height - 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Docking_ShowPaneFloating(Pane(6));
  GetWindowRect(Pane(6)->window, &window);
  EXPECT_EQ(window.right, width);
  EXPECT_EQ(window.bottom, height);
  GetClientRect(Pane(6)->client, &client);
  EXPECT_EQ(client.right - client.left, 500) << "moved, not cut";
  // A client that does not answer floats at 150 x 150.
  Docking_ShowPaneFloating(Pane(10));
  GetWindowRect(Pane(10)->window, &window);
  EXPECT_EQ(window.right - window.left, 150);
  EXPECT_EQ(window.bottom - window.top, 150);
}

// Panes closed and shown again from the pane menu: each where it last
// stood (a docked pane at its fit size with its corner where the docked
// pane's was, a floating one as its window was), a pane that never stood
// anywhere cascaded from the host's corner, and none with its corner near
// another's, where its caption would hide under it.
TEST_F(DockingTree, PanesShownAgainComeBackWhereTheyStoodOrCascadedNoneOverAnother) {
  BuildDefault();
  auto ScreenRect = [](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  };
  // Two members of the group of "Component Bin", "Layers" and "Grids", then
  // "Info" above it and "Workspace", each where it stands as it is closed.
  const RECT group = ScreenRect(Pane(3)->parent->window);
  Docking_ClosePane(Pane(3));
  Docking_ClosePane(Pane(4));
  const RECT info = ScreenRect(Pane(6)->window);
  Docking_ClosePane(Pane(6));
  const RECT workspace = ScreenRect(Pane(2)->window);
  Docking_ClosePane(Pane(2));
  for (std::uint32_t id : {3u, 4u, 6u, 2u, 8u}) Docking_ShowPaneFloating(Pane(id));
  struct Expected {
    std::uint32_t id;
    LONG left, top;
  };
  const Expected expected[] = {
      {3, group.left, group.top},
      {4, group.left + kPaneCascadeStep, group.top + kPaneCascadeStep},  // Component Bin stands at the group's place
      {6, info.left, info.top},
      {2, workspace.left, workspace.top},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(Pane(e.id)->caption);
    ASSERT_EQ(Pane(e.id)->state, kPaneFloating);
    const RECT r = ScreenRect(Pane(e.id)->window);
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right - r.left, 150) << "a client that tells no size floats at 150 x 150";
  }
  // "Spice Console" never stood anywhere: on the cascade from the host's
  // corner, past the places taken ("Workspace" stands near its start).
  const RECT frame = ScreenRect(host);
  const RECT spice = ScreenRect(Pane(8)->window);
  const LONG step = (spice.left - frame.left - 30) / kPaneCascadeStep;
  EXPECT_EQ(spice.left, frame.left + 30 + step * kPaneCascadeStep);
  EXPECT_EQ(spice.top, frame.top + 30 + step * kPaneCascadeStep);
  EXPECT_TRUE(step >= 0 && step <= 2) << step;
  for (std::uint32_t id : {3u, 4u, 6u, 2u, 8u}) {
    const RECT r = ScreenRect(Pane(id)->window);
    for (std::uint32_t other : {3u, 4u, 6u, 2u, 8u}) {
      if (other == id) continue;
      const RECT o = ScreenRect(Pane(other)->window);
      EXPECT_FALSE(std::abs(o.left - r.left) < kPaneCascadeStep && std::abs(o.top - r.top) < kPaneCascadeStep)
          << Pane(other)->caption << " stands over the corner of " << Pane(id)->caption;
    }
  }
  // A floating pane moved by the user and closed comes back as it stood.
  SetWindowPos(Pane(6)->window, nullptr, 600, 420, 260, 190, SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT moved = ScreenRect(Pane(6)->window);
  Docking_ClosePane(Pane(6));
  Docking_ShowPaneFloating(Pane(6));
  EXPECT_TRUE(RectIs(ScreenRect(Pane(6)->window), moved.left, moved.top, moved.right, moved.bottom));
}

// A new document shows in front of the floating panes over it; a pane
// elsewhere stays on top, and one sent back comes forward when activated.
TEST_F(DockingTree, ANewDocumentComesInFrontOfTheFloatingPanesOverIt) {
  BuildDefault();
  RECT frame{};
  GetWindowRect(host, &frame);
  RECT documents{};
  GetWindowRect(mdi, &documents);
  Docking_ClosePane(Pane(6));
  const RECT over{documents.left + 20, documents.top + 20, documents.left + 220, documents.top + 170};
  const RECT aside{frame.right + 40, frame.top, frame.right + 240, frame.top + 150};
  Docking_FloatPane(Pane(8), &over);
  Docking_FloatPane(Pane(10), &aside);
  Docking_FloatPane(Pane(6), &aside);
  // Left of the documents (the pane is 200 wide), over the frame's left column.
  SetWindowPos(Pane(6)->window, nullptr, documents.left - 200, frame.bottom - 160, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const POINT inside{documents.left + 100, documents.top + 100};
  ASSERT_EQ(GetAncestor(WindowFromPoint(inside), GA_ROOT), Pane(8)->window);
  Docking_SendFloatingPanesBack(&documents);
  EXPECT_EQ(GetAncestor(WindowFromPoint(inside), GA_ROOT), host) << "the documents show in front";
  EXPECT_FALSE(GetWindowLongPtrA(Pane(8)->window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongPtrA(Pane(10)->window, GWL_EXSTYLE) & WS_EX_TOPMOST) << "a pane off the documents";
  EXPECT_TRUE(GetWindowLongPtrA(Pane(6)->window, GWL_EXSTYLE) & WS_EX_TOPMOST) << "a pane over the frame only";
  // The keyboard handed back to the pane's client leaves it behind; a click on it brings it forward.
  SetFocus(Pane(8)->client);
  EXPECT_EQ(GetAncestor(WindowFromPoint(inside), GA_ROOT), host);
  SetActiveWindow(host);
  SetWindowPos(Pane(8)->window, nullptr, frame.left - 100, documents.top + 20, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const POINT showing{frame.left - 50, documents.top + 100};
  pl3::InjectMouseButton(pl3::MouseButton::Left, true, showing);
  pl3::InjectMouseButton(pl3::MouseButton::Left, false, showing);
  pl3::PumpMessages();
  EXPECT_EQ(GetAncestor(WindowFromPoint(POINT{frame.left + 50, documents.top + 100}), GA_ROOT), Pane(8)->window)
      << "clicked, the pane is in front";
  EXPECT_TRUE(GetWindowLongPtrA(Pane(8)->window, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// A floating pane sent behind the frame by a new document (wholly hidden by
// it here) comes forward at the first choice of the pane menu and is kept on
// top again; the next choice closes it. A floating tab group comes forward
// with the member chosen as its current tab. Shown again after another
// program was active, a pane sent behind stays behind.
TEST_F(DockingTree, APaneSentBehindComesForwardAtTheFirstChoiceOfThePaneMenu) {
  BuildDefault();
  RECT documents{};
  GetWindowRect(mdi, &documents);
  const RECT over{documents.left + 20, documents.top + 20, documents.left + 220, documents.top + 170};
  const POINT inside{documents.left + 100, documents.top + 100};
  auto menuIndex = [](std::uint32_t id) {
    const auto at = std::find(Docking.panes.begin(), Docking.panes.end(), Docking_FindPaneById(id));
    return static_cast<int>(at - Docking.panes.begin());
  };
  auto inFront = [&] { return GetAncestor(WindowFromPoint(inside), GA_ROOT); };
  auto keptOnTop = [](HWND window) { return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };

  Docking_ClosePane(Pane(8));
  Docking_ShowPaneFloating(Pane(8));
  SetWindowPos(Pane(8)->window, nullptr, over.left, over.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(inFront(), Pane(8)->window);
  Docking_SendFloatingPanesBack(&documents);
  ASSERT_EQ(inFront(), host);
  // Another program active and then this one again: the pane stays behind.
  Docking_ShowFloatingPanes(SW_HIDE);
  Docking_ShowFloatingPanes(SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(Pane(8)->window));
  EXPECT_EQ(inFront(), host) << "shown again, the pane stays behind the frame";
  bool shown = false;
  ASSERT_TRUE(Docking_PaneMenuItem(menuIndex(8), nullptr, &shown));
  EXPECT_TRUE(shown) << "a pane behind the frame is still shown";
  Docking_TogglePaneShown(menuIndex(8));
  EXPECT_EQ(Pane(8)->state, kPaneFloating) << "brought forward, not closed";
  EXPECT_EQ(inFront(), Pane(8)->window);
  EXPECT_TRUE(keptOnTop(Pane(8)->window));
  Docking_TogglePaneShown(menuIndex(8));
  EXPECT_EQ(Pane(8)->state, kPaneHidden) << "a pane in front is closed by the next choice";

  // The tab group of "Component Bin", "Layers" and "Grids", floated over the documents.
  DockingPane* group = Pane(4)->parent;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->kind, kPaneTabGroup);
  Docking_DetachFromTree(group);
  Docking_FloatPane(group, &over);
  Docking_LayoutAll();
  Docking_SelectTab(group, 0);
  Docking_SendFloatingPanesBack(&documents);
  ASSERT_EQ(inFront(), host);
  Docking_TogglePaneShown(menuIndex(4));
  EXPECT_EQ(inFront(), group->window);
  EXPECT_TRUE(keptOnTop(group->window));
  EXPECT_EQ(group->members[static_cast<std::size_t>(group->current)], Pane(4)) << "the member chosen is shown";
  EXPECT_TRUE(IsWindowVisible(Pane(4)->client));
  char title[64] = {};
  GetWindowTextA(group->window, title, sizeof title);
  EXPECT_STREQ(title, "Layers");
  EXPECT_EQ(Pane(4)->state, kPaneTabbed);
}

// The toolbars' "Windows" submenu: one item per pane in creation order,
// checked while shown; choosing one hides a shown pane and floats a hidden one.
TEST_F(DockingTree, ThePaneMenuListsEveryPaneAndTogglesTheOneChosen) {
  BuildDefault();
  std::vector<std::string> captions;
  const char* caption = nullptr;
  bool shown = false;
  for (int i = 0; Docking_PaneMenuItem(i, &caption, &shown); ++i) {
    captions.push_back(caption);
    EXPECT_EQ(shown, Docking.panes[captions.size() - 1]->state != kPaneHidden) << caption;
  }
  ASSERT_EQ(captions.size(), std::size(dockingtest::kFramePanes));
  for (std::size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(captions[i], dockingtest::kFramePanes[i].second);
  EXPECT_FALSE(Docking_PaneMenuItem(-1, &caption, &shown));
  ASSERT_TRUE(Docking_PaneMenuItem(8, &caption, &shown));
  EXPECT_FALSE(shown);  // "Tools" starts hidden

  Docking_TogglePaneShown(0);  // Workspace
  ASSERT_TRUE(Docking_PaneMenuItem(0, &caption, &shown));
  EXPECT_FALSE(shown);
  EXPECT_EQ(Pane(2)->state, kPaneHidden);
  Docking_TogglePaneShown(0);
  ASSERT_TRUE(Docking_PaneMenuItem(0, &caption, &shown));
  EXPECT_TRUE(shown);
  EXPECT_EQ(Pane(2)->state, kPaneFloating);
  Docking_TogglePaneShown(99);  // past the last: nothing
}

TEST_F(DockingTree, BroadcastingReachesEveryPaneClientWithTheCurrentMemberBroughtUpFirst) {
  BuildDefault();
  DockingPane* bin = Pane(3)->parent;
  Docking_SelectTab(bin, 0);
  ShowWindow(Pane(3)->client, SW_HIDE);
  Journal().clear();
  int block = 0;
  Docking_BroadcastToPanes(1030, reinterpret_cast<WPARAM>(&block), 0);
  std::vector<HWND> reached;
  for (const auto& r : Journal())
    if (r.message == 1030 && r.wParam == reinterpret_cast<WPARAM>(&block)) reached.push_back(r.window);
  ASSERT_EQ(reached.size(), 9u);
  for (const auto& [id, caption] : dockingtest::kFramePanes)
    EXPECT_NE(std::find(reached.begin(), reached.end(), Pane(id)->client), reached.end()) << caption;
  EXPECT_TRUE(IsWindowVisible(Pane(3)->client)) << "the current member is shown";
  EXPECT_FALSE(IsWindowVisible(Pane(4)->client));
  // The engine's panes by its own names.
  Journal().clear();
  Docking_SendToPaneClient(Pane_Info, kPaneRefreshMessage, 7, 0);
  Docking_SendToPaneClient(Pane_Grids, kPaneRefreshMessage, 0, 8);
  Docking_SendToPaneClient(Pane_Layers, kLayersPaneRefreshMessage, 0, 0);
  ASSERT_EQ(Journal().size(), 3u);
  EXPECT_EQ(Journal()[0].window, Pane(6)->client);
  EXPECT_EQ(Journal()[1].window, Pane(5)->client);
  EXPECT_EQ(Journal()[2].window, Pane(4)->client);
  EXPECT_EQ(Docking_SendPaneClient(Pane(3)->parent, 1030, 0, 0), 0) << "a tab group has no client";
}

TEST_F(DockingTree, AnEditorsActivationClearsEveryCaptionAndEscapeHandsTheFocusBack) {
  BuildDefault();
  SendMessageA(Pane(2)->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
  SendMessageA(Pane(2)->window, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
  EXPECT_EQ(Pane(2)->active, 1u);
  DockingPane* bin = Pane(3)->parent;
  SendMessageA(bin->window, WM_RBUTTONDOWN, 0, MAKELPARAM(50, 40));
  EXPECT_EQ(bin->active, 1u);
  EXPECT_EQ(Pane(2)->active, 0u) << "one active pane at a time";
  Docking_DeactivatePane(nullptr);
  EXPECT_EQ(bin->active, 0u);
  SendMessageA(Pane(6)->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
  Journal().clear();
  SendMessageA(Pane(6)->window, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(Pane(6)->active, 0u);
  ASSERT_FALSE(Journal().empty());
  EXPECT_EQ(Journal().back().window, host);
  EXPECT_EQ(Journal().back().message, kDockFocusBack);
}

TEST_F(DockingTree, TheCloseButtonOfATabGroupClosesOnlyItsCurrentMember) {
  BuildDefault();
  DockingPane* consoles = Pane(0)->parent;
  RECT c{};
  GetClientRect(consoles->window, &c);
  const LPARAM close = MAKELPARAM(c.right - 11, 11);
  SendMessageA(consoles->window, WM_LBUTTONDOWN, MK_LBUTTON, close);
  SendMessageA(consoles->window, WM_LBUTTONUP, 0, close);
  EXPECT_EQ(Pane(1)->state, kPaneHidden);
  // The group of one became "System Console" alone, under the documents.
  EXPECT_EQ(Pane(0)->state, kPaneDocked);
  EXPECT_EQ(document->parent->second, Pane(0));
  // Its own close button takes it out of the tree.
  GetClientRect(Pane(0)->window, &c);
  SendMessageA(Pane(0)->window, WM_LBUTTONUP, 0, MAKELPARAM(c.right - 11, 11));
  EXPECT_EQ(Pane(0)->state, kPaneHidden);
  EXPECT_EQ(Docking_Root()->first->second, document);
}

}  // namespace

namespace {

TEST_F(DockingHost, TheSixDockTargetImagesAreCachedInTheirOrderWithGreenTransparent) {
  ImageCache* cache = Docking.targetImages;
  ASSERT_NE(cache, nullptr);
  const int sizes[6][2] = {{43, 30}, {30, 43}, {43, 30}, {30, 43}, {33, 33}, {43, 43}};
  const std::uint32_t ids[6] = {1229, 1227, 1230, 1225, 1232, 1223};
  ASSERT_EQ(cache->entries.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    int w = 0, h = 0;
    GetCachedImageSize(cache, i, &w, &h);
    EXPECT_EQ(w, sizes[i][0]);
    EXPECT_EQ(h, sizes[i][1]);
    EXPECT_EQ(cache->entries[static_cast<std::size_t>(i)].resourceId, ids[i]);
    // Each is a framed tile: opaque at its middle.
    EXPECT_EQ(GetCachedImageAlpha(cache, i, w / 2, h / 2), 255);
  }
}

}  // namespace
