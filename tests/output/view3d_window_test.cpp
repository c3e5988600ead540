// The 3D view window drawn through OSMesa, headless: the clear colour round
// the board and the board's image on it, the view modes, the extruded body
// outlines' sides and caps, the wheel, the origin commands, the pick, the
// menu checks, and two windows drawing their own scenes.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/settings_block.h"
#include "app/startup_seams.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "output/output_commands.h"
#include "output/view3d.h"
#include "platform/dialog_hooks.h"
#include "platform/gl_calls.h"
#include "platform/image_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_windows.h"

namespace {

// Stored lengths are whole numbers of 1/1,440,000 mm. A board side of 100 mm is 144,000,000, and a
// signed 32-bit value reaches about 1,491 mm.
constexpr std::int32_t kMm = 1440000;
constexpr std::uint32_t kClear = 0xF9EFBB;  // (0.976, 0.937, 0.733) in bytes
constexpr std::uint32_t kTopColour = 0x196106;     // bare board
constexpr std::uint32_t kBottomColour = 0xFFE93A;  // silkscreen yellow

// A w x h mm scene with solid-colour tiles on each side, its outline and
// pieces, and the components given.
struct SceneBuilder {
  // The builder holds this handle until Open releases it, so components must be added before the
  // window is opened, and a builder serves for one window.
  Tower* scene = nullptr;
  Scene3DHeader header;
  // `cutTile`: that tile's PNG is cut to half its bytes.
  explicit SceneBuilder(double wMm, double hMm, bool withOutline = true, std::uint32_t cutTile = 99) {
    scene = NewTopLevelEntity(Type_View3D);
    header.widthMm = wMm;
    header.heightMm = hMm;
    // The longer side gets 2048 pixels and the other its share, cut to a whole number: a 100 x 50
    // mm board has an image of 2048 x 1024.
    header.imageWidth = wMm >= hMm ? 2048 : static_cast<std::uint32_t>(2048 * wMm / hMm);
    header.imageHeight = wMm >= hMm ? static_cast<std::uint32_t>(2048 * hMm / wMm) : 2048;
    header.thicknessMm = 1.6;
    Tower* h = InsertEntity(scene, sizeof header, Type_Scene3DHeader, &header);
    ReleaseTower(&h);
    Tower* set = InsertEmptyEntity(scene, Type_Scene3DImageSet);
    std::vector<std::uint32_t> pixels(16 * 16);
    // Tiles 0 to 15 belong to the top image and 16 to 31 to the bottom one. Each side has one
    // colour, so a single pixel tells which side is seen. The default `cutTile` of 99 matches no
    // tile.
    for (std::uint32_t index = 0; index < 32; ++index) {
      std::fill(pixels.begin(), pixels.end(), index < 16 ? kTopColour : kBottomColour);
      std::vector<std::uint8_t> png;
      pl3::EncodePngBytes(pixels.data(), 16, 16, 16, png);
      // The cut is made before the info record is written, so the recorded size agrees with the
      // stored bytes and the PNG data alone is damaged.
      if (index == cutTile) png.resize(png.size() / 2);
      Tower* tile = InsertEmptyEntity(set, Type_Scene3DImageTile);
      const Scene3DTileInfo info{index, 0, static_cast<std::uint32_t>(png.size())};
      Tower* a = InsertEntity(tile, sizeof info, Type_Scene3DTileInfo, &info);
      Tower* b = InsertEntity(tile, static_cast<std::uint32_t>(png.size()), Type_Scene3DTileImage, png.data());
      ReleaseTower(&a);
      ReleaseTower(&b);
      ReleaseTower(&tile);
    }
    ReleaseTower(&set);
    if (withOutline) {
      const std::int32_t w = static_cast<std::int32_t>(wMm * kMm), hh = static_cast<std::int32_t>(hMm * kMm);
      // The corners run round the rectangle from the origin. The two triangles below share the
      // diagonal from corner 0 to corner 2.
      const std::int32_t pts[4][2] = {{0, 0}, {w, 0}, {w, hh}, {0, hh}};
      std::vector<std::uint8_t> polygon(BoardPolygonSize(4), 0);
      WriteU32(polygon.data(), kBoardPolygonCount, 4);
      for (int i = 0; i < 4; ++i) {
        WriteI32(polygon.data(), kBoardPolygonPoints + 8 * i, pts[i][0]);
        WriteI32(polygon.data(), kBoardPolygonPoints + 8 * i + 4, pts[i][1]);
      }
      const std::uint32_t tri[6] = {0, 1, 2, 0, 2, 3};
      // Four points of 8 bytes each put the triangle indices 32 bytes after the first point. The
      // board's indices are 32-bit numbers, while those of a body outline are single bytes.
      std::memcpy(polygon.data() + kBoardPolygonPoints + 32, tri, sizeof tri);
      EXPECT_EQ(AddBoardToScene(scene, polygon.data()), 1);
    }
  }
  // A component at (x, y) mm from the top left with a w x h mm body outline
  // starting there, of the height, on the side.
  void Component(double xMm, double yMm, double wMm, double hMm, double heightMm, std::uint32_t side,
                 const char* model = nullptr) {
    Tower* c = InsertEmptyEntity(scene, Type_Scene3DComponent);
    Scene3DPlacement p;
    p.x = xMm;
    p.y = yMm;
    p.side = side;
    Tower* a = InsertEntity(c, sizeof p, Type_Scene3DPlacement, &p);
    ReleaseTower(&a);
    if (model) {
      // The extra byte stores the name's closing zero, so the payload can be read back as a C
      // string.
      a = InsertEntity(c, static_cast<std::uint32_t>(std::strlen(model) + 1), Type_Scene3DModelName, model);
      ReleaseTower(&a);
    }
    const auto x0 = static_cast<std::int32_t>(xMm * kMm), y0 = static_cast<std::int32_t>(yMm * kMm);
    const auto x1 = static_cast<std::int32_t>((xMm + wMm) * kMm), y1 = static_cast<std::int32_t>((yMm + hMm) * kMm);
    std::vector<std::uint8_t> o(PolygonStoredSize(4), 0);
    // The number of points is at byte 48. The buffer starts zeroed, so setting this one byte is
    // enough for a small count.
    o[48] = 4;
    const std::int32_t pts[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    // The points start at byte 68 and take 32 bytes, which puts the six index bytes at 100.
    std::memcpy(o.data() + 68, pts, sizeof pts);
    const std::uint8_t tri[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(o.data() + 68 + 32, tri, sizeof tri);
    WriteU32(o.data(), kBodyOutlineHeight, static_cast<std::uint32_t>(heightMm * kMm));
    a = InsertEntity(c, static_cast<std::uint32_t>(o.size()), Type_ComponentBodyOutline, o.data());
    ReleaseTower(&a);
    ReleaseTower(&c);
  }
};

// The settings' model folder set to `dir` while it lives.
struct ModelFolder {
  explicit ModelFolder(const std::string& dir) : folder(dir), saved(Settings) {
    // The settings keep a pointer into this object's own string, so the string must not change or
    // go away while they are in use.
    settings.ModelPath3D = folder.data();
    Settings = &settings;
  }
  ~ModelFolder() { Settings = saved; }
  // A copy's settings would still point into the first object's string, and both destructors would
  // put the settings back.
  ModelFolder(const ModelFolder&) = delete;
  ModelFolder& operator=(const ModelFolder&) = delete;
  SettingsBlock settings{};
  std::string folder;
  SettingsBlock* saved;
};

class View3DWindowTest : public testing::Test {
 protected:
  // The order matters: the store has to run before scenes are built, and the frame and MDI client
  // must be in their globals before a view is created, since the creating call is passed no
  // parent.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    frame = MakeTestParentWindow("View3DTestFrame");
    ASSERT_NE(frame, nullptr);
    MoveWindow(frame, 0, 0, 400, 300, FALSE);
    // A child of a hidden window is not painted, and the tests read their pixels from this frame's
    // surface.
    ShowWindow(frame, SW_SHOW);
    FrameWindow = frame;
    CLIENTCREATESTRUCT ccs{nullptr, 2455};
    MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                      frame, nullptr, nullptr, &ccs);
    ASSERT_NE(MDIClientWindow, nullptr);
    RegisterConsoleClass(nullptr);
    DiagramConsoleWindow =
        CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(RegisterView3DClass(nullptr), 0);
    SetActiveWindow(frame);
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // Takes the first remaining view until none is left, so the loop relies on each message really
    // removing its child. The views go before the frame and before their class is unregistered.
    while (HWND child = GetWindow(MDIClientWindow, GW_CHILD))
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    DestroyFrameMenus();
    DestroyWindow(DiagramConsoleWindow);
    DiagramConsoleWindow = nullptr;
    DestroyWindow(frame);
    UnregisterClassA(kView3DClassName, nullptr);
    UnregisterClassA("CONSOLECLASS", nullptr);
    // The globals are cleared so that the next test cannot reach windows that no longer exist.
    MDIClientWindow = nullptr;
    FrameWindow = nullptr;
    ActiveWindowData = nullptr;
  }
  HWND Open(SceneBuilder& b, RECT place = {0, 0, 320, 240}) {
    HWND w = CreateView3DWindow(nullptr, b.scene);
    ReleaseTower(&b.scene);
    EXPECT_NE(w, nullptr);
    // Restored before it is moved, so that the rectangle is applied to a normal window and not to
    // a maximised one.
    if (w) SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(w), 0);
    if (w) MoveWindow(w, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    return w;
  }
  // UpdateWindow has the window paint before it returns, so a test may read pixels right after
  // this. Without the invalidation there might be nothing to paint.
  static void Paint(HWND w) {
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
  }
  // A client pixel of the view, found in its frame's surface.
  std::uint32_t At(HWND w, int x, int y) const {
    // The point goes from the view's client area to the screen and from there to the frame's top
    // left corner, because the surface covers the whole frame with its borders.
    const pl3::PixelSurface* s = pl3::WindowSurface(w);
    POINT p{x, y};
    ClientToScreen(w, &p);
    RECT top{};
    GetWindowRect(frame, &top);
    const int sx = p.x - top.left, sy = p.y - top.top;
    // The value for a point off the surface has its top byte set. Real pixels are masked to 24
    // bits, so an exact comparison cannot take the one for the other.
    if (!s || sx < 0 || sy < 0 || sx >= s->width || sy >= s->height) return 0xFFFFFFFFu;
    // Rows are a stride apart, which is counted in pixels here and need not equal the width.
    return s->pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(s->stride) + static_cast<std::size_t>(sx)] &
           0xFFFFFFu;
  }
  static RECT Client(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r;
  }
  static bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
    // Each of the three colour bytes is compared by itself, so a large difference in one cannot be
    // offset by the others.
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
        return false;
    return true;
  }
  // How many pixels of the client area are near the colour.
  int Count(HWND w, std::uint32_t colour, int tolerance = 40) const {
    const RECT r = Client(w);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) n += Near(At(w, x, y), colour, tolerance);
    return n;
  }

  HWND frame = nullptr;
};

// The longer side spans 2 scene units, so the scale is 2 / 100 mm = 0.02, and half of the 1.6 mm
// thickness is 0.8 x 0.02 = 0.016. The background must match exactly, while the drawn board is
// allowed small differences in colour.
TEST_F(View3DWindowTest, PaintShowsTheClearColourRoundTheBoardAndItsTopImage) {
  SceneBuilder b(100, 50);
  HWND w = Open(b);
  ASSERT_NE(w, nullptr);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->context, nullptr);
  EXPECT_DOUBLE_EQ(s->scene.header.scale, 0.02);
  EXPECT_DOUBLE_EQ(s->halfThickness, 0.016);
  EXPECT_FLOAT_EQ(s->zoom, -6.0f);
  EXPECT_EQ(s->mode, 3u);
  Paint(w);
  const RECT r = Client(w);
  EXPECT_EQ(At(w, 0, 0), kClear);
  EXPECT_EQ(At(w, r.right - 1, 0), kClear);
  EXPECT_TRUE(Near(At(w, r.right / 2, r.bottom / 2), kTopColour)) << std::hex << At(w, r.right / 2, r.bottom / 2);
  // The axis indicator sits in the lower left 120 x 120 square: its sphere is grey.
  EXPECT_NE(At(w, 60, r.bottom - 60), kClear);
  // At x 125 the point is just right of the 120-pixel square, which bounds the indicator's width.
  EXPECT_EQ(At(w, 125, r.bottom - 60), kClear);
}

// OSMesa is loaded at the first 3D view: when it cannot be, no view opens and
// the box names the library and the reason. In a process of its own: the
// library is tried once per process.
TEST_F(View3DWindowTest, WithoutOsMesaNoViewOpensAndTheBoxSaysWhichLibraryAndWhy) {
  // Runs in the process that EXPECT_EXIT starts, so the replaced library names and the failed load
  // do not reach the other tests. The exit code is 0 only if no view opened and exactly one box
  // with the right caption and owner came up.
  const auto child = [&] {
    pl3::SetOpenGlLibraryNames("/nonexistent/libOSMesa.so.8", "libGLU.so.1");
    pl3::ClearResponderRecords();
    SceneBuilder b(100, 50);
    HWND w = CreateView3DWindow(nullptr, b.scene);
    ReleaseTower(&b.scene);
    const auto& boxes = pl3::ResponderRecords();
    const bool ok = w == nullptr && GetWindow(MDIClientWindow, GW_CHILD) == nullptr && boxes.size() == 1 &&
                    boxes[0].caption == "View In 3D" && boxes[0].owner == frame;
    // The box's text goes to stderr because that is the stream EXPECT_EXIT matches its pattern
    // against. "no box" would not match it.
    std::fprintf(stderr, "%s\n", boxes.empty() ? "no box" : boxes[0].text.c_str());
    std::exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0),
              "cannot load library /nonexistent/libOSMesa.so.8: .*No such file or directory");
}

TEST_F(View3DWindowTest, TurnedOverTheBoardShowsItsBottomImage) {
  SceneBuilder b(100, 50);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  // A half turn about y.
  s->Transform.m[0] = -1;
  // Turning the signs of x and z and leaving y alone brings the underside to the front without
  // putting the board upside down.
  s->Transform.m[10] = -1;
  Paint(w);
  const RECT r = Client(w);
  EXPECT_TRUE(Near(At(w, r.right / 2, r.bottom / 2), kBottomColour, 6)) << std::hex << At(w, r.right / 2, r.bottom / 2);
}

TEST_F(View3DWindowTest, BoardWithoutOutlineIsAPlainSlab) {
  SceneBuilder b(100, 50, false);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  // With no outline stored there are no pieces to draw, yet the centre must still show the top
  // image, so the board is drawn from its width and height.
  EXPECT_TRUE(s->scene.pieces.empty());
  Paint(w);
  const RECT r = Client(w);
  EXPECT_TRUE(Near(At(w, r.right / 2, r.bottom / 2), kTopColour)) << std::hex << At(w, r.right / 2, r.bottom / 2);
  EXPECT_EQ(At(w, r.right - 1, 0), kClear);
}

TEST_F(View3DWindowTest, ModesDecideWhichComponentsAreDrawn) {
  SceneBuilder b(100, 50);
  // The body covers 40 to 60 mm across and 15 to 35 mm down, so the board's centre at (50, 25)
  // lies inside it and the centre pixel shows whether the outline was drawn.
  b.Component(40, 15, 20, 20, 10, kSideTop);  // no model: an outline in Mixed and IDF modes
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  ActiveWindowData = &s->block;
  struct Case {
    UINT id;
    std::uint32_t mode;
    bool outline;
  };
  // The command ids do not follow the order of the mode numbers. The view opens in mode 3, so that
  // mode comes last, where reaching it takes a real change.
  const Case cases[] = {{2621, 4, false}, {2599, 2, true}, {2619, 1, false}, {2617, 3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetView3DModeCommand(c.id, w), 1);
    EXPECT_EQ(s->mode, c.mode);
    Paint(w);
    const RECT r = Client(w);
    const std::uint32_t centre = At(w, r.right / 2, r.bottom / 2);
    // The centre differs from the bare board's colour exactly when the outline is drawn over it.
    EXPECT_EQ(!Near(centre, kTopColour, 10), c.outline) << c.id << ": " << std::hex << centre;
  }
  EXPECT_EQ(SetView3DModeCommand(2571, w), 0) << "not a mode";
}

TEST_F(View3DWindowTest, ModelNamesDifferingInCaseShareOneList) {
  const std::string dir = pl3test::MakeTempDir("view3d_models");
  {
    // The inner block closes the stream, so the whole file is on disk before the view reads it.
    std::ofstream model(dir + "/Box.ac");
    model << "AC3Db\nMATERIAL \"grey\" rgb 0.5 0.5 0.5  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 10  trans 0\n"
             "OBJECT world\nkids 1\nOBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\n"
             "refs 3\n0 0 0\n1 0 0\n2 0 0\nkids 0\n";
  }
  SceneBuilder b(40, 40);
  b.Component(5, 5, 2, 2, 1, kSideTop, "Box.ac");
  b.Component(10, 5, 2, 2, 1, kSideTop, "BOX.AC");
  b.Component(15, 5, 2, 2, 1, kSideBottom, "missing.ac");
  b.Component(20, 5, 2, 2, 1, kSideTop);
  HWND w = nullptr;
  {
    // The model folder is set just while the view opens, which shows that the models are loaded
    // then and not at the first paint.
    const ModelFolder models(dir);
    w = Open(b);
  }
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  // The name that fails to load takes an entry of its own in the count; the component without a
  // model takes none.
  EXPECT_EQ(s->listCount, 2u) << "Box.ac and missing.ac";
  ASSERT_EQ(s->scene.components.size(), 4u);
  std::vector<std::uint32_t> lists;
  for (const View3DComponent& c : s->scene.components) lists.push_back(c.placement.displayList);
  // Sorting removes any dependence on the order of the components in the scene. The value for "no
  // list" is the largest unsigned number, so the two usable lists come first.
  std::sort(lists.begin(), lists.end());
  EXPECT_NE(lists[0], 0xFFFFFFFFu);
  EXPECT_EQ(lists[0], lists[1]) << "one list for both spellings";
  EXPECT_EQ(lists[2], 0xFFFFFFFFu) << "a model that does not load";
  EXPECT_EQ(lists[3], 0xFFFFFFFFu) << "no model";
  // Positions and model scale in scene units (scale 2 / 40 mm).
  for (const View3DComponent& c : s->scene.components) {
    EXPECT_DOUBLE_EQ(c.placement.modelScale, 0.05 * 0.1);
    // All four components lie 5 mm down, which at 0.05 units a millimetre is 0.25. Across they
    // differ, so that value is not checked here.
    EXPECT_NEAR(c.placement.y, 5 * 0.05, 1e-12);
  }
}

// The program's log caught in a pane of its own while one lives: its lines
// holding a text, each with its icon.
struct ProgramLog {
  Tower* holder = towertest::NewTopLevelEntity(Type_SymbolDefinition);
  Tower* lines = InsertEmptyEntity(holder, Type_ConsoleLines);
  ConsolePane pane{};
  // Read while the members are initialised, before the constructor's body puts its own pane in
  // place, so the destructor can restore the pane that was there.
  ConsolePane* saved = ProgramLogPane;
  ProgramLog() {
    pane.lines = lines;
    ProgramLogPane = &pane;
  }
  // The old pane is put back before the lines are released, so nothing can be logged into a store
  // entity that has gone.
  ~ProgramLog() {
    ProgramLogPane = saved;
    ReleaseTower(&lines);
    ReleaseTower(&holder);
  }
  std::vector<std::pair<std::string, std::uint32_t>> Lines(const char* holding) const {
    std::vector<std::pair<std::string, std::uint32_t>> found;
    Tower* line = GetChildTower(lines, Type_ConsoleLine);
    // Steps through the line entities one at a time until there are no more; the handle is
    // released after the loop.
    while (line && FindNextEntity(line)) {
      const char* text = GetNewestChildText(line, Type_ConsoleLineText);
      Tower* flags = GetChildTower(line, Type_ConsoleLineFlags);
      std::uint32_t value = 0;
      // A line without flags keeps the value 0. The mask below drops the other bits, leaving the
      // icon to compare.
      if (flags && FindNextEntity(flags)) std::memcpy(&value, TowerPayload(flags), sizeof value);
      ReleaseTower(&flags);
      if (text && std::strstr(text, holding)) found.emplace_back(text, value & kConsoleIconMask);
    }
    ReleaseTower(&line);
    return found;
  }
};

// A model cut short is drawn with what it holds, and the log says so with
// the file, its last line and the objects read.
TEST_F(View3DWindowTest, AModelCutShortIsDrawnAndLoggedAsAWarning) {
  const std::string dir = pl3test::MakeTempDir("view3d_cut");
  {
    std::ofstream model(dir + "/Cut.ac");
    // The text ends inside its 19th line, the first vertex of the second polygon. The file
    // announces three objects, the world and two polygons, of which the world and the first
    // polygon are whole: "2 of 3".
    model << "AC3Db\nOBJECT world\nkids 2\nOBJECT poly\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\nSURF 0x10\n"
             "mat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\nkids 0\nOBJECT poly\nnumvert 3\n0 0";
  }
  // The log has to be caught before the window opens, because the warning is written while the
  // model loads.
  ProgramLog log;
  SceneBuilder b(40, 40);
  b.Component(5, 5, 2, 2, 1, kSideTop, "Cut.ac");
  HWND w = nullptr;
  {
    const ModelFolder models(dir);
    w = Open(b);
  }
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->scene.components.size(), 1u);
  EXPECT_NE(s->scene.components[0].placement.displayList, 0xFFFFFFFFu) << "drawn with what it holds";
  const auto logged = log.Lines("3D model");
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"The 3D model \"" + dir + "/Cut.ac\" ends at line 19 before its last object: it looks cut short. 2 of 3 "
       "objects were read and are drawn.",
       kConsoleIconWarning}};
  // Comparing the whole list checks the wording and the icon, and also that the warning was logged
  // once.
  EXPECT_EQ(logged, expected);
}

// A scene read back holds its tiles' PNG bytes, which the image decoder
// decodes: a damaged tile is drawn blank and the log says, once, which and
// why.
TEST_F(View3DWindowTest, ADamagedTileIsDrawnBlankAndLogged) {
  ProgramLog log;
  SceneBuilder b(40, 40, true, 5);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  // The damaged tile still gets a texture, so the number of textures stays at one for each tile.
  EXPECT_EQ(s->textures.size(), 32u);
  std::vector<std::string> logged;
  for (const auto& [text, icon] : log.Lines("Tile")) {
    logged.push_back(text);
    EXPECT_EQ(icon, kConsoleIconWarning);
  }
  ASSERT_EQ(logged.size(), 1u);
  // The reason between these two parts comes from the image decoder, so its wording is not tested,
  // just that there is some.
  const std::string head = "Tile 5 of the board's images cannot be read: ", tail = ". It is drawn blank.";
  EXPECT_EQ(logged[0].substr(0, head.size()), head);
  EXPECT_GT(logged[0].size(), head.size() + tail.size()) << "no reason given";
  // Taking the smaller length keeps the start position from going below zero, so a line shorter
  // than the tail fails the comparison and does not throw.
  EXPECT_EQ(logged[0].substr(logged[0].size() - std::min(tail.size(), logged[0].size())), tail);
}

TEST_F(View3DWindowTest, MenuChecksFollowTheMode) {
  SceneBuilder b(40, 40);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  // A bar of the four items in place of the one the activation made.
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  for (UINT id : kView3DModeMenuIds) AppendMenuA(popup, MF_STRING, id, "mode");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "View Mode");
  HMENU previous = GetMenu(frame);
  SetMenu(frame, bar);
  // The checks are brought up to date for the active window, so this view has to be the active one
  // before the commands run.
  ActiveWindowData = &s->block;
  for (UINT id : kView3DModeMenuIds) {
    SetView3DModeCommand(id, w);
    // All four items are looked at after every command, which shows that the new check is set and
    // also that the previous one is cleared.
    for (UINT other : kView3DModeMenuIds)
      EXPECT_EQ((GetMenuState(bar, other, MF_BYCOMMAND) & MF_CHECKED) != 0, other == id) << id << " " << other;
  }
  // Another kind of window active: the checks stay as they are.
  CurrentWindowData board(kEditorPcb);
  ActiveWindowData = &board;
  // The mode is changed behind the menu's back. Had the update gone by this view, the check would
  // have moved from 2621 to 2619, the item of mode 1.
  s->mode = 1;
  UpdateView3DModeMenu(frame);
  EXPECT_TRUE(GetMenuState(bar, 2621, MF_BYCOMMAND) & MF_CHECKED);
  // The active data points at a local object, so it is cleared before that object goes out of
  // scope.
  ActiveWindowData = nullptr;
  // The frame gets its earlier menu back first, so the bar is no longer in use when it is
  // destroyed. Destroying the bar takes its popup along.
  SetMenu(frame, previous);
  DestroyMenu(bar);
}

// One notch is 120: from -6 the first gives -5.8, forty back give -5.8 - 8 = -13.8, and eighty
// forward give -13.8 + 16 = 2.2. The later checks allow a tolerance because rounding adds up over
// many float steps.
TEST_F(View3DWindowTest, WheelZoomsByTwoTenthsWithoutLimit) {
  SceneBuilder b(40, 40);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_FLOAT_EQ(s->zoom, -5.8f);
  // The cast to WORD keeps the negative delta within the upper half of wParam, where the window
  // reads it back as a signed number.
  for (int k = 0; k < 40; ++k) SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_NEAR(s->zoom, -13.8f, 1e-4);
  for (int k = 0; k < 80; ++k) SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_NEAR(s->zoom, 2.2f, 1e-4) << "no limit: the camera may pass the board";
}

// The bounds are 1 over half of the size less one: 201 gives 1 / 100 and 101 gives 1 / 50. A size
// with either side 0 must leave both values alone, as it would otherwise spoil the mapping of the
// mouse.
TEST_F(View3DWindowTest, ZeroSizeChangesNothingAndASizeSetsTheArcballBounds) {
  SceneBuilder b(40, 40);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  const ArcBall before = s->arcBall;
  SendMessageA(w, WM_SIZE, 0, MAKELPARAM(0, 200));
  SendMessageA(w, WM_SIZE, 0, MAKELPARAM(200, 0));
  EXPECT_EQ(s->arcBall.adjustWidth, before.adjustWidth);
  EXPECT_EQ(s->arcBall.adjustHeight, before.adjustHeight);
  SendMessageA(w, WM_SIZE, 0, MAKELPARAM(201, 101));
  EXPECT_FLOAT_EQ(s->arcBall.adjustWidth, 1.0f / 100.0f);
  EXPECT_FLOAT_EQ(s->arcBall.adjustHeight, 1.0f / 50.0f);
}

// All the view's settings are moved off their starting values first, so that what is kept can be
// told from what is reset.
TEST_F(View3DWindowTest, ResetOriginKeepsRotationAndZoom) {
  SceneBuilder b(40, 40);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  s->panX = 0.3;
  s->panY = -0.2;
  s->zoom = -4.0f;
  s->Transform.m[0] = 0.5f;
  ResetView3DOffsets(w);
  EXPECT_EQ(s->panX, 0.0);
  EXPECT_EQ(s->panY, 0.0);
  EXPECT_FLOAT_EQ(s->zoom, -4.0f);
  EXPECT_FLOAT_EQ(s->Transform.m[0], 0.5f);
}

TEST_F(View3DWindowTest, PickCentresThePickedBoardPointAndAClickBesideTheBoardChangesNothing) {
  SceneBuilder b(100, 100);
  HWND w = Open(b);
  View3DState* s = View3DStateOf(w);
  ASSERT_NE(s, nullptr);
  const RECT r = Client(w);
  // A point to the right of and above the centre, so that a swapped axis or a wrong sign in either
  // direction would show.
  const int mx = r.right / 2 + 40, my = r.bottom / 2 - 30;
  POINT screen{mx, my};
  ClientToScreen(w, &screen);
  // The pick is passed no point and works from the cursor's position, so the cursor is moved there
  // in screen coordinates.
  SetCursorPos(screen.x, screen.y);
  ASSERT_EQ(PickView3DCentre(w, *s), 1);
  // Where that pixel's ray meets the top face (z = t) at zoom -6.
  const double t = s->halfThickness, f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
  // The half pixel takes the pixel's middle. Client y grows downwards and the view's y upwards, so
  // the vertical term is subtracted the other way round.
  const double ndcX = (mx + 0.5 - r.right / 2.0) / (r.right / 2.0), ndcY = (r.bottom / 2.0 - my - 0.5) / (r.bottom / 2.0);
  // The camera is 6 units from the board's middle plane, and the top face is nearer by half the
  // thickness: 6 - 0.016 = 5.984.
  const double aspect = static_cast<double>(r.right) / r.bottom, depth = 6.0 - t;
  const double px = ndcX * aspect / f * depth, py = ndcY / f * depth;
  const double pixel = 2.0 / f * depth / r.bottom;  // scene units a pixel
  // Centring a point moves the board the opposite way, hence the minus signs. The tolerance of one
  // and a half pixels allows for the limited exactness of reading a position back from the screen.
  EXPECT_NEAR(s->panX, -px, 1.5 * pixel);
  EXPECT_NEAR(s->panY, -py, 1.5 * pixel);
  // A click on the clear colour beside the board leaves the pan.
  const double panX = s->panX, panY = s->panY;
  screen = {2, 2};
  ClientToScreen(w, &screen);
  SetCursorPos(screen.x, screen.y);
  // The result is not looked at here; what counts is that a point on the background leaves both
  // offsets exactly as they were.
  PickView3DCentre(w, *s);
  EXPECT_EQ(s->panX, panX);
  EXPECT_EQ(s->panY, panY);
}

TEST_F(View3DWindowTest, TwoWindowsDrawTheirOwnScenesAndOneGoesAlone) {
  SceneBuilder wide(100, 20);
  SceneBuilder square(50, 50);
  // One above the other, so that neither covers the other in the frame, and
  // wide enough that the middle lies right of the axis indicator's square.
  HWND a = Open(wide, {0, 0, 390, 145});
  HWND b = Open(square, {0, 150, 390, 295});
  ASSERT_TRUE(a && b);
  Paint(a);
  Paint(b);
  const RECT r = Client(a);
  // Equal widths let the same point be used in both windows.
  ASSERT_EQ(r.right, Client(b).right);
  // Three eighths down, a quarter of the way up from the centre: the wide
  // board (0.2 high each way) leaves the clear colour there, the square one
  // (1.0 of the 2.5 the view shows each way at zoom -6) covers it.
  EXPECT_EQ(At(a, r.right / 2, 3 * r.bottom / 8), kClear);
  // The view reaches 6 x tan 22.5 degrees = 2.49 units up from the centre, and a quarter of that
  // is 0.62: above the wide board's edge at 0.2 and within the square one's at 1.0.
  EXPECT_TRUE(Near(At(b, r.right / 2, 3 * r.bottom / 8), kTopColour)) << std::hex << At(b, r.right / 2, 3 * r.bottom / 8);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(View3DStateOf(a), nullptr);
  InvalidateRect(b, nullptr, FALSE);
  // The changed zoom makes this a new picture, so a correct result shows that the second window
  // can still draw with its own context and textures after the first has gone.
  View3DStateOf(b)->zoom = -5.0f;
  Paint(b);
  EXPECT_TRUE(Near(At(b, r.right / 2, r.bottom / 2), kTopColour)) << std::hex << At(b, r.right / 2, r.bottom / 2);
  EXPECT_EQ(At(b, 0, 0), kClear);
}

// ---- Body outlines, through GL feedback -----------------------------------------------------------

class ExtrudedOutlineTest : public View3DWindowTest {
 protected:
  // The z of every vertex the outline emits, with an identity view and an
  // orthographic projection over -10..10.
  std::vector<double> Feedback(const std::vector<std::uint8_t>& outline, std::uint32_t side, double t, double sx,
                               double sy) {
    // The scene is opened just for its GL context; the outline is drawn directly, with a header
    // and placement made here.
    SceneBuilder b(10, 10);
    HWND w = Open(b);
    View3DState* s = View3DStateOf(w);
    EXPECT_TRUE(s && s->context);
    std::vector<double> z;
    if (!s || !s->context) return z;
    EXPECT_TRUE(wglMakeCurrent(s->dc, s->context));
    std::vector<GLfloat> buffer(4096);
    // GL requires the feedback buffer to be set before the mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Scene3DHeader header;
    header.scale = 1.0;
    Scene3DPlacement placement;
    placement.side = side;
    DrawExtrudedOutline(header, outline.data(), placement, t, sx, sy);
    // Leaving feedback mode returns how many values were written. It is negative if the buffer was
    // too small, in which case the loop does not run and the result is empty.
    const GLint n = glRenderMode(GL_RENDER);
    for (GLint i = 0; i < n;) {
      // A polygon comes back as its token, its number of vertices and then x, y and z for each
      // vertex, which is why the inner loop advances by three.
      const auto token = static_cast<GLint>(buffer[i++]);
      const GLint count = token == GL_POLYGON_TOKEN ? static_cast<GLint>(buffer[i++]) : 0;
      // Turns a window depth of 0 to 1 back into z over the -10 to 10 range: a depth of 0.475
      // gives -10 x (0.95 - 1) = 0.5.
      for (GLint k = 0; k < count; ++k, i += 3) z.push_back(-10.0 * (2.0 * buffer[i + 2] - 1.0));
      // The count runs on from one call to the next, so a test that compares two drawings has to
      // set it back to 0 between them.
      polygons += count > 0;
    }
    wglMakeCurrent(nullptr, nullptr);
    return z;
  }
  // A square outline of side 2 mm at (x, y) mm, height 1 mm (scale 1: scene units are mm).
  static std::vector<std::uint8_t> Square(double x, double y) {
    // The same byte layout as the builder's body outline: the count at 48, the points from 68 and
    // the index bytes from 100.
    std::vector<std::uint8_t> o(PolygonStoredSize(4), 0);
    o[48] = 4;
    const std::int32_t pts[8] = {static_cast<std::int32_t>(x * kMm),       static_cast<std::int32_t>(y * kMm),
                                 static_cast<std::int32_t>((x + 2) * kMm), static_cast<std::int32_t>(y * kMm),
                                 static_cast<std::int32_t>((x + 2) * kMm), static_cast<std::int32_t>((y + 2) * kMm),
                                 static_cast<std::int32_t>(x * kMm),       static_cast<std::int32_t>((y + 2) * kMm)};
    std::memcpy(o.data() + 68, pts, sizeof pts);
    const std::uint8_t tri[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(o.data() + 100, tri, sizeof tri);
    WriteU32(o.data(), kBodyOutlineHeight, kMm);
    return o;
  }
  // The polygons fed back (the walls' quads may come back as two triangles each).
  int polygons = 0;
};

int CountNear(const std::vector<double>& z, double value) {
  // The depths pass through single-precision floats on their way back, so they are matched within
  // 0.0001 and not exactly.
  return static_cast<int>(std::count_if(z.begin(), z.end(), [&](double v) { return std::fabs(v - value) < 1e-4; }));
}

// With the board's face at 0.5 and a body 1 mm high, the top prism runs from 0.5 to 1.5 and the
// bottom one from -0.5 to -1.5. Equal vertex counts at the outer ends show that both get the same
// cap there.
TEST_F(ExtrudedOutlineTest, TopSideStandsOnTheBoardAndBottomSideHangsBelowIt) {
  // Board half extents 5 x 5 mm; the outline lies inside.
  std::vector<double> z = Feedback(Square(3, 3), kSideTop, 0.5, 5, 5);
  ASSERT_FALSE(z.empty());
  EXPECT_NEAR(*std::min_element(z.begin(), z.end()), 0.5, 1e-4);
  EXPECT_NEAR(*std::max_element(z.begin(), z.end()), 1.5, 1e-4);
  const int topVertices = CountNear(z, 1.5);
  z = Feedback(Square(3, 3), kSideBottom, 0.5, 5, 5);
  ASSERT_FALSE(z.empty());
  EXPECT_NEAR(*std::min_element(z.begin(), z.end()), -1.5, 1e-4);
  EXPECT_NEAR(*std::max_element(z.begin(), z.end()), -0.5, 1e-4);
  EXPECT_EQ(CountNear(z, -1.5), topVertices) << "the same prism, turned under the board";
}

TEST_F(ExtrudedOutlineTest, OverhangingOutlineGetsItsBottomCap) {
  const std::vector<double> inside = Feedback(Square(3, 3), kSideTop, 0.5, 5, 5);
  const int insidePolygons = polygons;
  // Both drawings add to the same counter, so the first total is saved and the counter cleared.
  polygons = 0;
  // At x 9..11 mm the outline runs past the board's right edge (x - sx > sx).
  const std::vector<double> over = Feedback(Square(9, 3), kSideTop, 0.5, 5, 5);
  // From the board's centre the outline reaches 11 - 5 = 6, past the half width of 5. Its
  // underside can then be seen, so two triangles with six vertices are added at the base and
  // nothing at the top.
  EXPECT_EQ(polygons, insidePolygons + 2) << "the cap's two triangles again at the base";
  EXPECT_EQ(CountNear(over, 0.5), CountNear(inside, 0.5) + 6);
  EXPECT_EQ(CountNear(over, 1.5), CountNear(inside, 1.5));
}

// The squared length has 2 x 2 added to it: a wall 3 long divides by the root of 9 + 4, one 4 long
// by the root of 16 + 4. The result is therefore shorter than a unit vector. `nz` starts at 1 to
// show that it is set to 0.
TEST(WallNormal, IsThePerpendicularOverTheLengthWithTwoMore) {
  double nx = 0, ny = 0, nz = 1;
  WallNormal(3, 0, 0, 0, &nx, &ny, &nz);
  EXPECT_DOUBLE_EQ(nx, 0);
  EXPECT_DOUBLE_EQ(ny, -3 / std::sqrt(13.0));
  EXPECT_DOUBLE_EQ(nz, 0);
  WallNormal(1, 5, 1, 1, &nx, &ny, &nz);
  EXPECT_DOUBLE_EQ(nx, 4 / std::sqrt(20.0));
  EXPECT_DOUBLE_EQ(ny, 0);
}

// The longer side's half extent is 1 and the other's is in proportion, 50 / 100 = 0.5. The image
// fractions are the used pixels over 2048, so 1024 gives 0.5.
TEST(SceneExtents, FollowTheLongerSideAndTheUsedImageFraction) {
  Scene3DHeader h;
  h.widthMm = 100;
  h.heightMm = 50;
  h.imageWidth = 2048;
  h.imageHeight = 1024;
  View3DExtents e = SceneExtents(h);
  EXPECT_DOUBLE_EQ(e.sx, 1);
  EXPECT_DOUBLE_EQ(e.sy, 0.5);
  EXPECT_DOUBLE_EQ(e.fx, 1);
  EXPECT_DOUBLE_EQ(e.fy, 0.5);
  // Swapping both pairs turns the board upright, and the results must change places with them, so
  // neither direction is fixed as the longer one.
  std::swap(h.widthMm, h.heightMm);
  std::swap(h.imageWidth, h.imageHeight);
  e = SceneExtents(h);
  EXPECT_DOUBLE_EQ(e.sx, 0.5);
  EXPECT_DOUBLE_EQ(e.sy, 1);
  EXPECT_DOUBLE_EQ(e.fx, 0.5);
  EXPECT_DOUBLE_EQ(e.fy, 1);
}

}  // namespace
