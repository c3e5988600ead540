/*
 * Tests the crosshair lines, the edit cursors and a few window operations through real windows and
 * small hand-built designs. The crosshair tests read the window's surface before and after each
 * call and compare pixels, so an erase counts as right only if the whole picture is back. The code
 * under test takes its state from ActiveWindowData, so a test points that at its own block first
 * and clears it at the end. The two display list functions are replaced here by recorders, which
 * lets a test check the order of removing and putting back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/crosshair.h"
#include "objects/display_list_seams.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "platform/surface.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/support/test_windows.h"
#include "tests/support/remove_each_fake.h"

// The display list is built elsewhere: record what the designator bits do to it.
namespace {
std::vector<std::string> gDisplayCalls;
}
// Hands back the list it was given, so a caller that keeps the result goes on with the same list.
void* RemoveFromDisplayList(void* list, const Tower*) {
  gDisplayCalls.push_back("remove");
  return list;
}
void PutEntityOnDisplayList(void*, const Tower*) { gDisplayCalls.push_back("put"); }

namespace {

// A window whose framebuffer shows the crosshair, with the active block.
class CrosshairTest : public ::testing::Test {
 protected:
  HWND window = nullptr;
  CurrentWindowData block;
  void SetUp() override {
    // The messages that come from showing the window are handled before the block becomes active,
    // so the tests start from a settled picture.
    window = MakeTestParentWindow("CrosshairView");
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    pl3::PumpMessages();
    ActiveWindowData = &block;
    block.Window = window;
  }
  void TearDown() override {
    // The block is a member of the fixture, so the global pointer must not outlive it. It is
    // cleared before the window goes, so messages sent during the destruction no longer find the
    // block.
    ActiveWindowData = nullptr;
    DestroyWindow(window);
  }
  std::vector<std::uint32_t> Pixels() {
    const pl3::PixelSurface* s = pl3::WindowSurface(window);
    std::vector<std::uint32_t> out;
    // Rows are stride pixels apart, which need not equal the width, so they are copied one by one
    // and any padding stays out of the comparison.
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) out.push_back(s->pixels[static_cast<std::size_t>(y) * s->stride + x]);
    return out;
  }
  // The client pixel (x, y) differs from white.
  bool Drawn(int x, int y) {
    // The surface covers the whole window, frame and caption included, so a client point goes
    // through screen coordinates to an offset from the window's corner. With a frame 8 wide and 30
    // high at the top, client (100, 10) would be read at (108, 40). The top byte is masked off
    // because only the colour counts.
    POINT p{x, y};
    ClientToScreen(window, &p);
    RECT w{};
    GetWindowRect(window, &w);
    const pl3::PixelSurface* s = pl3::WindowSurface(window);
    return (s->pixels[static_cast<std::size_t>(p.y - w.top) * s->stride + (p.x - w.left)] & 0xFFFFFF) != 0xFFFFFF;
  }
};

TEST_F(CrosshairTest, MovingDrawsAtTheNewPlaceAndErasesTheOld) {
  const auto blank = Pixels();
  // The lines show at the record's position once drawn there (as a paint does).
  block.CrosshairPos = {10, 10};
  DrawCrosshair(window, &block.Crosshair);
  const auto atStart = Pixels();
  EXPECT_NE(atStart, blank);
  MoveCrosshair(window, &block.Crosshair, 10, 10);  // the same position: nothing
  EXPECT_EQ(Pixels(), atStart);
  // The probes at x = 100 keep clear of the vertical lines at 10, 40 and 60, so only a horizontal
  // line can light them. Likewise (40, 100) can only be lit by the vertical line, and (100, 31)
  // shows that the line at 30 does not spill into the next row.
  MoveCrosshair(window, &block.Crosshair, 40, 30);
  EXPECT_FALSE(Drawn(100, 10));
  EXPECT_EQ(block.CrosshairPos.x, 40);
  EXPECT_TRUE(Drawn(100, 30));
  EXPECT_TRUE(Drawn(40, 100));
  EXPECT_FALSE(Drawn(100, 31));
  MoveCrosshair(window, &block.Crosshair, 60, 50);
  EXPECT_FALSE(Drawn(100, 30));
  EXPECT_TRUE(Drawn(100, 50));
  const auto shown = Pixels();
  // Drawing the same lines twice cancels out, which is how the old place is erased. Each draw must
  // therefore be paired with one at the same position, or stray lines stay behind.
  DrawCrosshair(window, &block.Crosshair);
  EXPECT_EQ(Pixels(), blank);  // drawn twice, the window is as before
  DrawCrosshair(window, &block.Crosshair);
  EXPECT_EQ(Pixels(), shown);
}

TEST_F(CrosshairTest, ZoomModesAndTargetCursorsDrawNoLines) {
  const auto blank = Pixels();
  for (const std::uint8_t mode : {35, 36, 37, 55}) {
    block.EditMode = mode;
    // Neither call may touch the picture, and the move must not store its position either: x stays
    // at the new block's 0 and does not become 40.
    MoveCrosshair(window, &block.Crosshair, 40, 30);
    DrawCrosshair(window, &block.Crosshair);
    EXPECT_EQ(Pixels(), blank);
    EXPECT_EQ(block.CrosshairPos.x, 0);
  }
  // Back to an ordinary mode, so that only the style word can hold the lines back.
  block.EditMode = 0;
  block.CrosshairWord = 1;
  MoveCrosshair(window, &block.Crosshair, 40, 30);
  EXPECT_EQ(Pixels(), blank);
  EXPECT_EQ(block.CrosshairPos.x, 0);  // not updated while the style is 1
}

TEST_F(CrosshairTest, CursorKindsLoadTheirNamedCursors) {
  const HMODULE program = GetModuleHandleA(nullptr);
  struct Case {
    std::uint32_t kind, style;
    const char* name;
  };
  // A null name means the call must leave a null handle: kinds 0 and 42 have a cursor in style 1
  // but none in style 0.
  const Case cases[] = {
      {42, 1, "CURSOR_CROSS"}, {0, 1, "CURSOR_CROSS"}, {42, 0, nullptr}, {0, 0, nullptr},
      {1, 1, "CURSOR_A"},      {1, 0, "CURSOR_A_NO_TARGET"}, {10, 0, "CURSOR_NO"}, {26, 1, "CURSOR_P"},
      {32, 0, "CURSOR_+N_NO_TARGET"}, {41, 1, "CURSOR_RADIUS"}, {22, 1, "CURSOR_PAD_CENTRE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    block.CrosshairWord = c.style;
    SetEditCursor(c.kind);
    EXPECT_EQ(block.CursorKind, c.kind);
    if (c.name) {
      const HCURSOR expected = LoadCursorA(program, c.name);
      // Rules out a missing resource, which would otherwise let two null handles pass as equal.
      // The comparison relies on LoadCursorA giving the same handle for the same resource each
      // time.
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(block.CursorHandle, expected);
    } else {
      EXPECT_EQ(block.CursorHandle, nullptr);
    }
  }
  // Every kind has its resource with both styles.
  for (std::uint32_t kind = 0; kind <= 42; ++kind) {
    const CursorNames names = CursorNamesOfKind(kind);
    EXPECT_NE(LoadCursorA(program, names.withTarget), nullptr) << kind;
    // A null name is allowed here, since some kinds have no cursor of their own beside the lines.
    if (names.withLines) {
      EXPECT_NE(LoadCursorA(program, names.withLines), nullptr) << kind;
    }
  }
}

TEST_F(CrosshairTest, SetEditCursorMovesTheCrosshairToTheMouse) {
  // No move is made in this test, so the position can only come from MousePixel.
  block.MousePixel = {70, 20};
  SetEditCursor(6);
  EXPECT_EQ(block.CrosshairPos.x, 70);
  EXPECT_TRUE(Drawn(150, 20));
}

TEST_F(CrosshairTest, LinesErasedWhenTheMouseLeftStayOffUntilItMovesOverTheViewAgain) {
  const auto blank = Pixels();
  block.CrosshairPos = kCrosshairOffView;  // as a new view starts
  MoveCrosshair(window, &block.Crosshair, 40, 30);
  EXPECT_TRUE(Drawn(100, 30));
  block.MousePixel = {40, 30};
  EraseCrosshair(window, &block.Crosshair);  // the mouse left the view
  EXPECT_EQ(Pixels(), blank);
  // MousePixel still holds (40, 30) here, so it is the off-view position that must keep the next
  // SetEditCursor from drawing. The tool's kind is still stored.
  EXPECT_TRUE(IsCrosshairOffView(block.Crosshair));
  // A tool taken from a menu, or a full redraw, while the mouse is elsewhere.
  SetEditCursor(6);
  EXPECT_EQ(block.CursorKind, 6u);
  EXPECT_EQ(Pixels(), blank) << "no lines where the mouse last was over the view";
  EXPECT_TRUE(IsCrosshairOffView(block.Crosshair));
  // The mouse comes back: its move draws the lines, and a tool then follows it.
  MoveCrosshair(window, &block.Crosshair, 60, 50);
  EXPECT_TRUE(Drawn(100, 50));
  block.MousePixel = {80, 55};
  SetEditCursor(0);
  EXPECT_FALSE(Drawn(100, 50));
  EXPECT_TRUE(Drawn(100, 55));
}

// ---- Window operations ---------------------------------------------------------

Tower* NewDesign() {
  // The root level gets its type before the entity is inserted. The caller ends with DeleteEntity
  // for the design and ReleaseTower for the handle.
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = Type_PCB;
  InsertAtLastLevel(t, 0);
  return t;
}

// The child tower starts before the first match, so each successful step is one child. With no
// child tower the count is 0.
std::uint32_t CountChildren(const Tower* parent, std::uint16_t code) {
  std::uint32_t n = 0;
  Tower* c = GetChildTower(parent, code);
  while (c && FindNextEntity(c)) ++n;
  ReleaseTower(&c);
  return n;
}

TEST(WindowOperations, SubNetPointListsAreClearedUnderEveryNet) {
  Tower* design = NewDesign();
  Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);
  // These handles stay open across the clearing, so the same sub-nets can be counted afterwards,
  // and are released before the design is deleted.
  std::vector<Tower*> subNets;
  for (int n = 0; n < 2; ++n) {
    Tower* net = InsertEmptyEntity(group, Type_Net);
    for (int s = 0; s < 2; ++s) {
      Tower* sub = InsertEmptyEntity(net, Type_SubNetHier);
      for (int p = 0; p < 3; ++p) {
        Tower* list = InsertEmptyEntity(sub, Type_SubNetPointsListInfo);
        ReleaseTower(&list);
      }
      // A child of another type, which must survive while its three list siblings go.
      Tower* other = InsertEmptyEntity(sub, 120);
      ReleaseTower(&other);
      subNets.push_back(sub);
    }
    ReleaseTower(&net);
  }
  ClearSubNetPointLists(design);
  for (Tower*& sub : subNets) {
    EXPECT_EQ(CountChildren(sub, Type_SubNetPointsListInfo), 0u);
    EXPECT_EQ(CountChildren(sub, 120), 1u);
    ReleaseTower(&sub);
  }
  // A null design must be accepted and do nothing.
  ClearSubNetPointLists(nullptr);
  ReleaseTower(&group);
  DeleteEntity(design);
  ReleaseTower(&design);
}

TEST(WindowOperations, DesignatorInfoBitsAreSetAndClearedOnEverySymbol) {
  gDisplayCalls.clear();
  Tower* design = NewDesign();
  std::vector<DesignatorInfo*> infos;
  for (int i = 0; i < 2; ++i) {
    Tower* symbol = InsertEmptyEntity(design, Type_SymbolInstance);
    Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
    Tower* data = InsertEmptyEntity(designator, Type_DesignatorData);
    DesignatorInfo info{};
    info.display = 0x0C;
    Tower* stored = InsertEntity(data, sizeof info, Type_DesignatorInfo, &info);
    // Points at the record inside the store, not at the local info, so later changes show through
    // it. It may be read only until the design is deleted.
    infos.push_back(reinterpret_cast<DesignatorInfo*>(TowerPayload(stored)));
    for (Tower* t : {symbol, designator, data, stored}) ReleaseTower(&t);
  }
  CurrentWindowData block(kEditorPcb, design);
  ActiveWindowData = &block;
  // Setting turns 0x0C into 0x4C, and clearing 0x08 then leaves 0x44. Each of the two calls takes
  // both symbols off the list before the change and puts them back after it, which gives four
  // remove and put pairs.
  SetDesignatorInfoBits(kDesignatorHidden, 1);
  for (const DesignatorInfo* info : infos) EXPECT_EQ(+info->display, 0x4C);
  SetDesignatorInfoBits(0x08, 0);
  for (const DesignatorInfo* info : infos) EXPECT_EQ(+info->display, 0x44);
  EXPECT_EQ(gDisplayCalls, (std::vector<std::string>{"remove", "put", "remove", "put", "remove", "put", "remove", "put"}));
  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
}

// The default frame procedure needs the MDI client's handle, which is still null while the frame
// itself is being created.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(hwnd, MDIClientWindow, m, w, l); }
LPARAM gCreationParameter = 0;
LRESULT CALLBACK SchematicProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    // For an MDI child, lpCreateParams points to the MDICREATESTRUCT, and the value the creator
    // passed is in its lParam.
    gCreationParameter = reinterpret_cast<const MDICREATESTRUCTA*>(create->lpCreateParams)->lParam;
  }
  return DefMDIChildProcA(hwnd, m, w, l);
}

TEST(WindowOperations, SchematicWindowIsMaximisedWhenTheActiveChildIs) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &FrameProc;
  wc.lpszClassName = "SchematicTestFrame";
  ASSERT_TRUE(RegisterClassA(&wc));
  wc.lpfnWndProc = &SchematicProc;
  wc.lpszClassName = "SCHEMATIC_CHILD";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND frame = CreateWindowExA(0, "SchematicTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                               nullptr, nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 100};
  // Stored in the global because both FrameProc and CreateSchematicWindow work through it.
  MDIClientWindow = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame, nullptr,
                                    nullptr, &ccs);
  ASSERT_NE(MDIClientWindow, nullptr);
  int parameter = 0;
  HWND first = CreateSchematicWindow(&parameter);
  ASSERT_NE(first, nullptr);
  char title[64];
  GetWindowTextA(first, title, sizeof title);
  EXPECT_STREQ(title, "Schematic Window");
  EXPECT_EQ(gCreationParameter, reinterpret_cast<LPARAM>(&parameter));
  // No child was active before this one, so it must open at normal size. Only after it is
  // maximised may the next one open maximised.
  EXPECT_FALSE(IsZoomed(first));
  SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(first), 0);
  HWND second = CreateSchematicWindow(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(IsZoomed(second));
  // Takes the MDI client and both children with it, so only the global is left to clear.
  DestroyWindow(frame);
  MDIClientWindow = nullptr;
}

}  // namespace
