/*
 * Drives the docking framework through its window messages, its functions and injected mouse
 * input, and checks the pane tree, the window rectangles and, in places, the painted pixels. Every
 * test starts from the default arrangement that the fixture builds, where two tab groups, consoles
 * and bin, sit beside single panes. The tests first cover auto-hiding, slide-outs and their
 * timers, then drops by target code, drags with the pointer, and last floating windows and the
 * look of the channel bars. Much of the state is shared in the global Docking, so the order of
 * calls matters: pointers are fetched after the arrangement is built, and posted input or timers
 * act only once messages are pumped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "draw/ui_colours.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/user.h"
#include "tests/ui/docking_fixture.h"
#include "ui/docking_moves.h"
#include "ui/docking_panes.h"

namespace dockingtest {
namespace {

// Adds short ways to auto-hide a pane, read a bar's buttons and place the pointer. Coordinates
// given to PointAt are the host's client coordinates, while those for Click belong to the window
// clicked.
class DockingMoves : public DockingHost {
 protected:
  void SetUp() override {
    DockingHost::SetUp();
    BuildDefault();
    // The groups are found through their members, since they have no id to look them up by. They
    // must be fetched again after each BuildDefault, which the test that repeats SetUp relies on.
    consoles = Pane(0)->parent;
    bin = Pane(3)->parent;
  }
  ChannelBar* Bar(int index) {
    return reinterpret_cast<ChannelBar*>(GetWindowLongPtrA(Docking.channelBars[index], GWLP_USERDATA));
  }
  // Lists the buttons in bar order as pane and member index. A pane that stands alone has index
  // -1, a tab group has one entry per member, counted from 0.
  std::vector<std::pair<DockingPane*, int>> Buttons(int index) {
    std::vector<std::pair<DockingPane*, int>> out;
    for (ChannelButton* b = Bar(index)->first; b; b = b->next) out.emplace_back(b->pane, b->member);
    return out;
  }
  // Picks the bar as the framework would and sends it the pane. A failed assertion in here only
  // leaves this helper, and the calling test runs on.
  void AutoHide(DockingPane* pane) {
    const int bar = Docking_AutoHideBar(pane);
    ASSERT_GE(bar, 0);
    SendMessageA(Docking.channelBars[bar], kDockAutoHide, reinterpret_cast<WPARAM>(pane), 1);
  }
  // Puts the pointer on a host client point.
  void PointAt(POINT client) {
    // The pointer is set in screen coordinates. The point is passed by value, so the caller's copy
    // keeps its client coordinates.
    ClientToScreen(host, &client);
    SetCursorPos(client.x, client.y);
  }
  void Click(HWND window, POINT client) {
    // Sends the press alone, without a release, straight to the window and past the message queue.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  }
  // Counts from 0 and answers in the bar's client coordinates. If the bar has too few buttons the
  // result is -1,-1, which a caller can test before using it.
  POINT ButtonCentre(int bar, int n) {
    ChannelButton* b = Bar(bar)->first;
    for (int i = 0; i < n && b; ++i) b = b->next;
    return b ? POINT{(b->rect.left + b->rect.right) / 2, (b->rect.top + b->rect.bottom) / 2} : POINT{-1, -1};
  }
  RECT Screen(RECT r) {
    MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  DockingPane* consoles = nullptr;
  DockingPane* bin = nullptr;
};

// What decides is the split that parts the pane from the documents, not the pane's nearest
// splitter. Info is the upper half of its own splitter, but the documents aren't in there, so the
// search goes on to the root and ends at the right.
TEST_F(DockingMoves, EachPaneAutoHidesToTheEdgeOfTheSplitBesideTheDocuments) {
  EXPECT_EQ(Docking_AutoHideBar(Pane(2)), kBarLeft);      // Workspace: left of the documents' splitter
  EXPECT_EQ(Docking_AutoHideBar(consoles), kBarBottom);   // under the documents
  EXPECT_EQ(Docking_AutoHideBar(Pane(6)), kBarRight);     // Info: up to the root, right of the documents
  EXPECT_EQ(Docking_AutoHideBar(bin), kBarRight);
}

TEST_F(DockingMoves, AutoHidingReplacesThePlacementByTheEdgeAndShrinksTheTree) {
  DockingPane* workspace = Pane(2);
  workspace->placement |= kPlacementSlidOut;  // bit 5 survives
  // The shown bit goes and the left edge comes in, while the other bit is kept.
  AutoHide(workspace);
  EXPECT_EQ(workspace->placement, kPlacementLeft | kPlacementSlidOut);
  EXPECT_FALSE(IsWindowVisible(workspace->window));
  EXPECT_TRUE(IsWindowVisible(Docking.channelBars[kBarLeft]));
  // The bar itself is 20 pixels wide, and the documents now start right after it.
  EXPECT_EQ(document->rect.left, 20);
  ASSERT_EQ(Buttons(kBarLeft).size(), 1u);
  EXPECT_EQ(Buttons(kBarLeft)[0], std::make_pair(workspace, -1));
  // The bit was only set by hand, with no slide-out behind it, so it is cleared again before the
  // pane is given back.
  workspace->placement &= ~kPlacementSlidOut;

  // A tab group gets one button per member.
  AutoHide(consoles);
  EXPECT_EQ(Buttons(kBarBottom), (std::vector<std::pair<DockingPane*, int>>{{consoles, 0}, {consoles, 1}}));
  // 600 less the 20 pixels of the bottom bar.
  EXPECT_EQ(document->rect.bottom, 580);

  // Giving back: the buttons go, the pane is shown and the focus goes back to the host.
  Journal().clear();
  // The journal was emptied just before, so the focus message looked for below can only come from
  // this step.
  SendMessageA(Docking.channelBars[kBarLeft], kDockGiveBack, reinterpret_cast<WPARAM>(workspace), 0);
  EXPECT_EQ(workspace->placement, kPlacementShown);
  EXPECT_TRUE(IsWindowVisible(workspace->window));
  EXPECT_TRUE(Buttons(kBarLeft).empty());
  // The documents begin after the pane and its splitter bar, no longer after the channel bar.
  EXPECT_EQ(document->rect.left, InHost(workspace->window).right + kSplitterBar);
  EXPECT_FALSE(IsWindowVisible(Docking.channelBars[kBarLeft]));
  EXPECT_TRUE(std::any_of(Journal().begin(), Journal().end(),
                          [&](const Received& r) { return r.window == host && r.message == kDockFocusBack; }));
}

TEST_F(DockingMoves, ButtonsFollowTheirGroupsMembers) {
  AutoHide(bin);
  EXPECT_EQ(Buttons(kBarRight).size(), 3u);
  // Layers leaves the group: the later member moves up one.
  Docking_ClosePane(Pane(4));
  // Pane 5 was member 2 and is now member 1. A button that kept the old index would point past the
  // end of the group.
  EXPECT_EQ(Buttons(kBarRight), (std::vector<std::pair<DockingPane*, int>>{{bin, 0}, {bin, 1}}));
  // Down to one member, the member takes the group's button.
  Docking_ClosePane(Pane(5));
  // With pane 3 alone the group is gone, so the button must name the pane itself, with -1 for no
  // member.
  EXPECT_EQ(Buttons(kBarRight), (std::vector<std::pair<DockingPane*, int>>{{Pane(3), -1}}));
  EXPECT_EQ(Pane(3)->placement & kPlacementAutoHide, kPlacementRight);
}

// Follows one slide-out through its two delays: 500 milliseconds of hovering before it opens, and
// a check after a further second that closes it only if the pointer has left. The test clock
// stands in for waiting.
TEST_F(DockingMoves, AButtonSlidesThePaneOutAlongItsEdgeUntilThePointerLeaves) {
  DockingPane* workspace = Pane(2);
  AutoHide(workspace);
  const POINT button = ButtonCentre(kBarLeft, 0);
  ASSERT_GE(button.x, 0);
  RECT bar = InHost(Docking.channelBars[kBarLeft]);
  // Button coordinates are relative to the bar, so the bar's own origin is added. The pointer
  // really has to be there, because the later check looks for it on the button, and a mouse
  // message alone wouldn't move it.
  PointAt(POINT{bar.left + button.x, bar.top + button.y});
  SendMessageA(Docking.channelBars[kBarLeft], WM_MOUSEMOVE, 0, MAKELPARAM(button.x, button.y));
  // One millisecond short of the delay nothing may open yet; the single step after it completes
  // the 500.
  pl3::AdvanceTestClock(499);
  pl3::PumpMessages();
  EXPECT_EQ(Docking.slideOut, nullptr);
  pl3::AdvanceTestClock(1);
  pl3::PumpMessages();
  ASSERT_NE(Docking.slideOut, nullptr);
  EXPECT_EQ(Docking.slideOut->pane, workspace);
  // While it is out, the pane's window is a child of the slide-out window and not of the host.
  EXPECT_EQ(GetParent(workspace->window), Docking.slideOut->window);
  EXPECT_TRUE(workspace->placement & kPlacementSlidOut);
  const RECT slid = InHost(Docking.slideOut->window);
  EXPECT_EQ(slid.left, 20);
  // 20 for the bar, 250 for the pane's width and 4 for the border make 274.
  EXPECT_EQ(slid.right, 20 + 250 + 4);
  EXPECT_EQ(slid.top, 0);
  EXPECT_EQ(slid.bottom, 600);
  EXPECT_EQ(InHost(workspace->window).right, 20 + 250);  // the border stays on the inner edge

  // The pointer on the pane's own button keeps it out; elsewhere it closes after a second.
  pl3::AdvanceTestClock(1000);
  pl3::PumpMessages();
  ASSERT_NE(Docking.slideOut, nullptr);
  // Well to the right of 274, so the pointer is neither on the slide-out nor on the bar.
  PointAt(POINT{700, 300});
  pl3::AdvanceTestClock(1000);
  pl3::PumpMessages();
  EXPECT_EQ(Docking.slideOut, nullptr);
  EXPECT_FALSE(workspace->placement & kPlacementSlidOut);
  EXPECT_FALSE(IsWindowVisible(workspace->window));
  // Closing must hand the window back to the host, so that it doesn't go down with the slide-out
  // window.
  EXPECT_EQ(GetParent(workspace->window), host);
  // The stored width excludes the border. If the 4 pixels were counted in, the pane would grow
  // with each slide-out.
  EXPECT_EQ(workspace->paneWidth, 250);
}

TEST_F(DockingMoves, AMemberButtonSlidesTheGroupOutWithThatMemberCurrent) {
  AutoHide(bin);
  RECT bar = InHost(Docking.channelBars[kBarRight]);
  const POINT first = ButtonCentre(kBarRight, 0);
  // A click opens the slide-out at once, so no clock is advanced here. It also changes the current
  // tab, from 2 in the default arrangement to 0.
  Click(Docking.channelBars[kBarRight], first);
  ASSERT_NE(Docking.slideOut, nullptr);
  EXPECT_EQ(Docking.slideOut->pane, bin);
  EXPECT_EQ(bin->current, 0);
  EXPECT_TRUE(IsWindowVisible(Pane(3)->client));
  EXPECT_FALSE(IsWindowVisible(Pane(5)->client));
  EXPECT_EQ(InHost(Docking.slideOut->window).right, bar.left);  // ends at the area's right, before the bar
  // Closing the slid-out member closes the slide-out first.
  Docking_ClosePane(Pane(3));
  // The slide-out belongs to the whole group, yet closing one member ends it. The group itself
  // lives on with two members.
  EXPECT_EQ(Docking.slideOut, nullptr);
  EXPECT_EQ(Pane(3)->state, kPaneHidden);
  EXPECT_EQ(bin->members.size(), 2u);
}

// Opens the consoles at the bottom, drags the border up and checks that the height outlives the
// slide-out. It is stored with the current member alone, not with the whole group.
TEST_F(DockingMoves, TheSlideOutsInnerBorderResizesItAndTheSizeIsKept) {
  DockingPane* consolesGroup = consoles;
  AutoHide(consolesGroup);  // bottom bar
  Click(Docking.channelBars[kBarBottom], ButtonCentre(kBarBottom, 1));
  ASSERT_NE(Docking.slideOut, nullptr);
  EXPECT_EQ(consolesGroup->current, 1);
  HWND slide = Docking.slideOut->window;
  const RECT before = InHost(slide);
  // The pane's height of 250 plus the 4 pixel border.
  EXPECT_EQ(before.bottom - before.top, 250 + 4);
  EXPECT_EQ(before.bottom, 580);  // above the bottom bar
  // The border lies along the top; dragging it up 40 pixels makes the slide-out taller.
  PointAt(POINT{300, before.top + 1});
  SendMessageA(slide, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 1));
  // The press was 1 pixel below the top edge and the pointer is now 39 above it, a move of 40.
  PointAt(POINT{300, before.top - 39});
  // The message carries position 0, so the right result depends on the pointer set by PointAt and
  // not on the message.
  SendMessageA(slide, WM_MOUSEMOVE, MK_LBUTTON, 0);
  SendMessageA(slide, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(InHost(slide).top, before.top - 40);
  EXPECT_EQ(InHost(consolesGroup->window).top, before.top - 40 + 4);
  Docking_CloseAutoHideWindow(nullptr);
  // 250 plus the 40 pixels dragged, without the border.
  EXPECT_EQ(Pane(1)->paneHeight, 290);  // the current member keeps the new height
  EXPECT_EQ(Pane(0)->paneHeight, 250);
}

// ---- Drops ------------------------------------------------------------------------------------------

TEST_F(DockingMoves, EachDockTargetPutsThePaneOnItsSide) {
  // Codes 0 to 3 dock at the edges of the whole area, 4 to 7 at the pane under the pointer. Both
  // runs go through the sides in the order 1 top, 2 left, 4 bottom, 8 right.
  struct Case {
    int code;
    std::uint32_t side;
    bool onRoot;
  } cases[] = {{0, 1, true}, {1, 2, true}, {2, 4, true}, {3, 8, true},
               {4, 1, false}, {5, 2, false}, {6, 4, false}, {7, 8, false}};
  for (const Case& c : cases) {
    // Each drop rebuilds the tree, so every case starts from a new default arrangement. Tearing
    // down first also balances the SetUp that ran before the test, and the last SetUp is matched
    // by the fixture's own TearDown.
    TearDown();
    SetUp();
    DockingPane* info = Pane(6);
    DockingPane* workspace = Pane(2);
    DockingPane* oldRoot = Docking.root;
    // Null stands for the whole tree as the target.
    DockingPane* target = c.onRoot ? nullptr : workspace;
    const RECT before = c.onRoot ? Docking.dockArea : workspace->rect;
    Docking_Drop(info, nullptr, c.code, target, 77, &before);
    DockingPane* split = info->parent;
    ASSERT_NE(split, nullptr) << c.code;
    EXPECT_EQ(split->kind, kPaneSplitter) << c.code;
    EXPECT_EQ(split->side, c.side) << c.code;
    const DockingPane* other = c.onRoot ? oldRoot : workspace;
    // At the top or left the dragged pane becomes the first child, at the bottom or right the
    // second.
    const bool draggedFirst = c.side == 1 || c.side == 2;
    EXPECT_EQ(split->first, draggedFirst ? info : other) << c.code;
    EXPECT_EQ(split->second, draggedFirst ? other : info) << c.code;
    EXPECT_EQ(info->state, kPaneDocked) << c.code;
    // On a pane target the new splitter takes that pane's place, here the first child of the root.
    // Moving Info away only folds its old splitter, so the root stays.
    if (c.onRoot) EXPECT_EQ(Docking.root, split) << c.code;
    else EXPECT_EQ(split->parent, bin->parent == nullptr ? nullptr : Docking.root->first) << c.code;
    EXPECT_TRUE(IsWindowVisible(info->window)) << c.code;
    const RECT placed = InHost(info->window);
    EXPECT_GT(placed.right - placed.left, 0) << c.code;
    // The docked extent (with the bar) is the size the target gave.
    EXPECT_EQ(split->size, 77) << c.code;
    // 5 is 1 | 4, top or bottom, where the size counts vertically. The other two sides use the
    // width.
    const int extent = (c.side & 5) ? placed.bottom - placed.top : placed.right - placed.left;
    EXPECT_EQ(extent + kSplitterBar, 77) << c.code;
  }
}

// Code 8 is the centre. On a single pane it wraps both panes in a new group, on an existing group
// it adds to it.
TEST_F(DockingMoves, TheCentreTargetMakesATabGroupOrJoinsOne) {
  DockingPane* workspace = Pane(2);
  DockingPane* info = Pane(6);
  DockingPane* place = workspace->parent;
  Docking_Drop(info, nullptr, 8, workspace, 100, &workspace->rect);
  DockingPane* group = workspace->parent;
  ASSERT_NE(group, place);
  EXPECT_EQ(group->kind, kPaneTabGroup);
  EXPECT_EQ(group->state, kPaneDocked);
  EXPECT_EQ(group->parent, place);
  // The group takes over the very slot the target pane had, so the splitter above it is unchanged.
  EXPECT_EQ(place->first, group);
  EXPECT_EQ(group->members, (std::vector<DockingPane*>{workspace, info}));
  EXPECT_EQ(workspace->state, kPaneTabbed);
  // A whole group dropped on a group's centre brings every member.
  Docking_Drop(bin, nullptr, 8, group, 100, &group->rect);
  // The members are appended in their own order behind those already there, and each one's parent
  // must change to the new group.
  EXPECT_EQ(group->members, (std::vector<DockingPane*>{workspace, info, Pane(3), Pane(4), Pane(5)}));
  for (DockingPane* m : group->members) EXPECT_EQ(m->parent, group);
  EXPECT_TRUE(Docking_HoldsDocument(Docking.root));
  EXPECT_EQ(Docking_AutoHideBar(group), kBarLeft);
}

TEST_F(DockingMoves, WithoutATargetAPaneFloatsWhereItWasDropped) {
  DockingPane* info = Pane(6);
  const RECT at{300, 250, 520, 420};
  // Code -1 means no target, so the rectangle is taken as the new window's frame in screen
  // coordinates.
  Docking_Drop(info, nullptr, -1, nullptr, 0, &at);
  EXPECT_EQ(info->state, kPaneFloating);
  EXPECT_EQ(info->parent, nullptr);
  ASSERT_EQ(Docking.floating, (std::vector<DockingPane*>{info}));
  RECT r{};
  GetWindowRect(info->window, &r);
  EXPECT_EQ(r.left, at.left);
  EXPECT_EQ(r.top, at.top);
  EXPECT_EQ(r.right, at.right);
  EXPECT_EQ(r.bottom, at.bottom);
  EXPECT_TRUE(GetWindowLongA(info->window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetParent(info->client), info->window);
  // Info's splitter had two children. With Info gone the group moves up into its place, directly
  // under the root.
  EXPECT_EQ(bin->parent, Docking.root);  // Info's place went to its sibling
  // Dropped again without a target, the window only moves; on a target it docks again.
  const RECT again{100, 100, 320, 270};
  Docking_Drop(info, nullptr, -1, nullptr, 0, &again);
  GetWindowRect(info->window, &r);
  EXPECT_EQ(r.left, 100);
  // Still one entry: a pane that already floats must not be listed a second time.
  EXPECT_EQ(Docking.floating.size(), 1u);
  HWND floating = info->window;
  Docking_Drop(info, nullptr, 3, nullptr, 200, &again);
  // The handle was saved before the drop, since docking destroys the floating frame and gives the
  // pane another window.
  EXPECT_FALSE(IsWindow(floating));
  EXPECT_TRUE(Docking.floating.empty());
  EXPECT_EQ(Docking.root->second, info);
  EXPECT_EQ(GetParent(info->client), info->window);
  EXPECT_EQ(InHost(info->window).right, 1000);
}

TEST_F(DockingMoves, ATabDraggedOutLeavesItsGroup) {
  DockingPane* layers = Pane(4);
  // The second argument names the tab being dragged, so only that member moves and not the group.
  // Code 5 docks it to the left of pane 2.
  Docking_Drop(bin, layers, 5, Pane(2), 60, &Pane(2)->rect);
  EXPECT_EQ(bin->members, (std::vector<DockingPane*>{Pane(3), Pane(5)}));
  ASSERT_NE(layers->parent, nullptr);
  EXPECT_EQ(layers->parent->first, layers);
  EXPECT_EQ(layers->parent->second, Pane(2));
  EXPECT_EQ(GetParent(layers->client), layers->window);
  // Without a target the next one floats, and the group's last member takes its place.
  DockingPane* grids = Pane(5);
  const RECT at{50, 60, 250, 260};
  DockingPane* split = bin->parent;
  // The group is reduced to pane 3 by this drop and folds, so its parent was read beforehand and
  // the group isn't used afterwards.
  Docking_Drop(bin, grids, -1, nullptr, 0, &at);
  EXPECT_EQ(grids->state, kPaneFloating);
  EXPECT_EQ(Pane(3)->parent, split);
  EXPECT_EQ(Pane(3)->state, kPaneDocked);
}

// Compares the host's pixels before and after a cancelled drag, as well as the tree.
TEST_F(DockingMoves, EscapeGivesTheScreenBackAndChangesNothing) {
  DockingPane* info = Pane(6);
  pl3::PumpMessages();
  const pl3::PixelSurface* surface = pl3::WindowSurface(host);
  ASSERT_NE(surface, nullptr);
  // Copies the whole surface, rows at full stride, after pending painting has been pumped.
  // Otherwise late painting could look like a trace of the drag.
  const std::vector<std::uint32_t> before(surface->pixels, surface->pixels + surface->stride * surface->height);
  DockingPane* root = Docking.root;
  const RECT infoRect = info->rect;
  PointAt(POINT{info->rect.left + 40, info->rect.top + 10});
  Docking_BeginDrag(info, nullptr, info->window);
  EXPECT_TRUE(Docking_Dragging());
  PointAt(POINT{30, 300});  // the outer left arrow
  SendMessageA(info->window, WM_MOUSEMOVE, MK_LBUTTON, 0);
  EXPECT_EQ(Docking.paneDrag.code, 1);
  SendMessageA(info->window, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_FALSE(Docking_Dragging());
  EXPECT_EQ(Docking.root, root);
  EXPECT_EQ(info->parent->first, info);
  EXPECT_EQ(info->rect.left, infoRect.left);
  // Nothing is pumped between Escape and this copy, so the picture must have been restored by the
  // key handling itself and not by a later repaint.
  const std::vector<std::uint32_t> after(surface->pixels, surface->pixels + surface->stride * surface->height);
  EXPECT_TRUE(before == after);
}

TEST_F(DockingMoves, ACaptionDraggedOntoTheLeftOuterTargetDocksTheGroupAtTheLeft) {
  Docking_SelectTab(bin, 1);  // the group's caption reads "Layers"
  // Input is injected and pumped instead of being sent to a window, so hit testing and mouse
  // capture take part as with a real pointer.
  auto move = [&](POINT client) {
    ClientToScreen(host, &client);
    pl3::InjectMouseMove(client);
    pl3::PumpMessages();
  };
  auto button = [&](bool down, POINT client) {
    ClientToScreen(host, &client);
    pl3::InjectMouseButton(pl3::MouseButton::Left, down, client);
    pl3::PumpMessages();
  };
  const POINT press{bin->rect.left + 50, bin->rect.top + 10};
  move(press);
  button(true, press);
  // Three pixels are not yet a drag.
  move(POINT{press.x + 3, press.y - 3});
  EXPECT_FALSE(Docking_Dragging());
  // The pointer leaves the caption for the pane's body: the pane still follows it.
  move(POINT{press.x - 20, press.y + 100});
  // The pointer is now outside the caption it was pressed in, so the drag can only continue if the
  // moves still reach the pane.
  ASSERT_TRUE(Docking_Dragging());
  // Over the document area the compass offers no centre; its arrows stay.
  move(POINT{(document->rect.left + document->rect.right) / 2, (document->rect.top + document->rect.bottom) / 2});
  EXPECT_EQ(Docking.paneDrag.under, document);
  EXPECT_EQ(Docking.paneDrag.code, -1);
  move(POINT{10 + 15, 300});
  EXPECT_EQ(Docking.paneDrag.code, 1);
  // The preview starts at the left edge and takes 300 of the 1000 pixels.
  EXPECT_EQ(Docking.paneDrag.preview.right, 300);
  button(false, POINT{10 + 15, 300});
  EXPECT_FALSE(Docking_Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(Docking.root->first, bin);
  EXPECT_EQ(Docking.root->side, kSideLeft);
  EXPECT_EQ(bin->current, 1);
  EXPECT_EQ(InHost(bin->window).left, 0);
  // The splitter bar is part of the 300, so the pane ends short of it.
  EXPECT_EQ(InHost(bin->window).right, 300 - kSplitterBar);
  // Info takes the place the group left, and is painted there.
  EXPECT_EQ(InHost(Pane(6)->window).bottom, 600);
  pl3::PumpMessages();
  const pl3::PixelSurface* surface = pl3::WindowSurface(host);
  POINT below{40, 400};
  MapWindowPoints(Pane(6)->window, host, &below, 1);
  // The point lies 400 pixels down in Info, which was given only 230 before, so it was covered by
  // the group. White there shows the gained area was painted. The mask leaves out the top byte of
  // the pixel.
  EXPECT_EQ(surface->pixels[below.y * surface->stride + below.x] & 0xFFFFFF, 0xFFFFFFu);
}

// Press and release at the same spot are queued together. The press takes the capture for a
// possible drag, and the release must give it back and still activate the pane.
TEST_F(DockingMoves, AClickInACaptionStartsNoDragAndLetsThePointerGo) {
  const POINT press{Pane(2)->rect.left + 30, Pane(2)->rect.top + 10};
  POINT screen = press;
  ClientToScreen(host, &screen);
  pl3::InjectMouseMove(screen);
  pl3::InjectMouseButton(pl3::MouseButton::Left, true, screen);
  pl3::InjectMouseButton(pl3::MouseButton::Left, false, screen);
  pl3::PumpMessages();
  EXPECT_FALSE(Docking_Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Pane(2)->state, kPaneDocked);
  EXPECT_TRUE(Pane(2)->active);
}


// ---- Floating windows and the channel bars' look ------------------------------------------------------

TEST_F(DockingMoves, AFloatingTabGroupShowsItsCurrentMemberAndClosesOnlyIt) {
  const RECT at{200, 150, 500, 450};
  Docking_Drop(bin, nullptr, -1, nullptr, 0, &at);
  ASSERT_EQ(bin->state, kPaneFloating);
  HWND window = bin->window;
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Grids");
  for (DockingPane* m : bin->members) EXPECT_EQ(GetParent(m->client), window);
  EXPECT_TRUE(IsWindowVisible(Pane(5)->client));
  EXPECT_FALSE(IsWindowVisible(Pane(3)->client));
  // A click on the first tab makes it current and retitles the window.
  RECT client{};
  GetClientRect(window, &client);
  // Painting is forced before the tab rectangles are read, and the assertion below stops the test
  // if they are still empty, since a click at 0,0 would prove nothing.
  UpdateWindow(window);
  SendMessageA(window, WM_PAINT, 0, 0);
  TabStripTab* first = TabStrip_TabAt(bin->tabs, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_FALSE(IsRectEmpty(&first->rect));
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM((first->rect.left + first->rect.right) / 2, (first->rect.top + first->rect.bottom) / 2));
  EXPECT_EQ(bin->current, 0);
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Component Bin");
  EXPECT_TRUE(IsWindowVisible(Pane(3)->client));
  // The member's client fills the window except for the tab strip.
  EXPECT_EQ(InHost(Pane(3)->client).bottom - InHost(Pane(3)->client).top, client.bottom - kTabStripHeight);
  // Closing the window closes its current member only.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(Pane(3)->state, kPaneHidden);
  // Closing removes pane 3 alone. Two members are left, enough to stay a group, so the same window
  // remains.
  EXPECT_EQ(bin->members, (std::vector<DockingPane*>{Pane(4), Pane(5)}));
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(DockingMoves, AFloatingWindowsTitleBarDragsItOntoATarget) {
  DockingPane* info = Pane(6);
  const RECT at{400, 300, 600, 450};
  Docking_Drop(info, nullptr, -1, nullptr, 0, &at);
  HWND floating = info->window;
  POINT grab{at.left + 40, at.top + 8};
  SetCursorPos(grab.x, grab.y);
  // Non-client messages carry screen coordinates, unlike the client messages sent elsewhere. The
  // point is 8 pixels below the frame's top edge, in the title bar.
  SendMessageA(floating, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grab.x, grab.y));
  ASSERT_TRUE(Docking_Dragging());
  // Dragging a floating window has its own state, floatDrag, apart from the paneDrag used for
  // docked panes.
  EXPECT_TRUE(Docking.floatDrag.dragging);
  EXPECT_EQ(GetCapture(), floating);
  // Onto the compass's top arrow over the Workspace pane.
  const RECT w = Pane(2)->rect;
  POINT top{(w.left + w.right) / 2, (w.top + w.bottom) / 2 - 30};
  ClientToScreen(host, &top);
  SetCursorPos(top.x, top.y);
  // The position in the message is 0, so the target found must come from the pointer set just
  // before.
  SendMessageA(floating, WM_MOUSEMOVE, MK_LBUTTON, 0);
  EXPECT_EQ(Docking.floatDrag.code, 4);
  EXPECT_EQ(Docking.floatDrag.under, Pane(2));
  SendMessageA(floating, WM_LBUTTONUP, 0, 0);
  EXPECT_FALSE(IsWindow(floating));
  EXPECT_EQ(info->state, kPaneDocked);
  ASSERT_NE(info->parent, nullptr);
  EXPECT_EQ(info->parent->side, kSideTop);
  EXPECT_EQ(info->parent->first, info);
  EXPECT_EQ(info->parent->second, Pane(2));
  // The new pane gets 30 percent of the target's height. The rectangle was copied before the drop,
  // because docking shrinks the target.
  EXPECT_EQ(info->parent->size, (w.bottom - w.top) * 30 / 100);
}

TEST_F(DockingMoves, ChannelBarButtonsAreTheirCaptionsPlusThirtyPixels) {
  InitUIColours();
  // The pixel checks below tell outline from face by these colours, so they would mean nothing if
  // slots 5 and 8 were equal.
  ASSERT_NE(GetUIColour(5), GetUIColour(8));
  ASSERT_NE(GetUIColour(4), GetUIColour(5));
  AutoHide(Pane(2));  // left bar
  AutoHide(consoles);  // bottom bar
  HWND left = Docking.channelBars[kBarLeft];
  HWND bottom = Docking.channelBars[kBarBottom];
  HDC dc = GetDC(left);
  LOGFONTA lf{};
  // A negative height asks for the character height without internal leading. The measured widths
  // only match if this is the font the bars draw with.
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "Tahoma");
  HFONT font = CreateFontIndirectA(&lf);
  HFONT old = SelectObject(dc, font);
  auto width = [&](const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return static_cast<int>(size.cx);
  };
  const RECT workspace = Bar(kBarLeft)->first->rect;
  // On a vertical bar the caption runs along the height, so the text width sets the height of the
  // button and its width is that of the bar.
  EXPECT_EQ(workspace.bottom - workspace.top, width("Workspace") + 30);
  EXPECT_EQ(workspace.right - workspace.left, kChannelBarWidth);
  const ChannelButton* system = Bar(kBarBottom)->first;
  ASSERT_NE(system->next, nullptr);
  EXPECT_EQ(system->rect.right - system->rect.left, width("System Console") + 30);
  EXPECT_EQ(system->next->rect.left, system->rect.right);
  EXPECT_EQ(system->next->rect.right - system->next->rect.left, width("Diagram Console") + 30);
  // The old font goes back in first, since a font must not be deleted while it is selected in a
  // device context.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(left, dc);
  // Painted: the button's face, its outline open towards the frame's left edge, text turned.
  pl3::PumpMessages();
  const pl3::PixelSurface* surface = pl3::WindowSurface(host);
  // Takes a point in a bar's client area and reads it from the host's surface, where the bars are
  // painted too.
  auto at = [&](HWND bar, int x, int y) {
    POINT p{x, y};
    MapWindowPoints(bar, host, &p, 1);
    return surface->pixels[p.y * surface->stride + p.x] & 0xFFFFFFu;
  };
  // COLORREF keeps red in the lowest byte, the surface keeps blue there, so the channels are put
  // together the other way round.
  auto colour = [](int slot) {
    const COLORREF c = GetUIColour(slot);
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  // 19 is the last column of a bar 20 pixels wide.
  EXPECT_EQ(at(left, 19, workspace.top + 5), colour(8));   // the right edge is outlined
  EXPECT_EQ(at(left, 0, workspace.top + 5), colour(5));    // the left one is open
  EXPECT_EQ(at(left, 10, workspace.top), colour(8));       // the top line
  EXPECT_EQ(at(bottom, system->rect.left + 5, 0), colour(8));   // the bottom bar: top outlined
  EXPECT_EQ(at(bottom, system->rect.left + 5, 19), colour(5));  // bottom open
  // The text runs down the left bar between the 15-pixel margins: its turned glyphs are taller
  // along the bar than across it.
  int text = 0, margin = 0, top = workspace.bottom, bottomMost = 0, leftMost = 20, rightMost = 0;
  // Skips the outline on each side and counts what is not the face colour. Anything in the 14 rows
  // next to either end counts as margin, the rest as text.
  for (int y = workspace.top + 1; y < workspace.bottom - 1; ++y)
    for (int x = 1; x < 19; ++x) {
      if (at(left, x, y) == colour(5)) continue;
      (y < workspace.top + 14 || y >= workspace.bottom - 14 ? margin : text)++;
      top = std::min(top, y);
      bottomMost = std::max(bottomMost, y);
      leftMost = std::min(leftMost, x);
      rightMost = std::max(rightMost, x);
    }
  EXPECT_GT(text, 40);
  EXPECT_EQ(margin, 0);
  // Upright letters would stay within the bar's width and leave a small box. The turned caption
  // must be more than three times as long as it is wide.
  EXPECT_GT(bottomMost - top, 3 * (rightMost - leftMost));
}

}  // namespace
}  // namespace dockingtest
