// Frames per second of the 3D view's drawing at 1024 x 768: DrawView3DScene
// over a board scene (a 160 x 100 mm board, 32 textured tiles, 200
// components each with a body outline of eight points), against a minimal
// OSMesa program that draws the same faces, edges and prisms in immediate
// mode, with the same state and textures, into a buffer of the same size.
// Both leave out the axis indicator and the swap: the drawing alone is
// compared. The ratio (ours / minimal) is printed; the goal is 1.5 at most.
//
// RealisticFirstFrame: View In 3D's work on realistic boards of 1,000, 10,000
// and 100,000 items (bench/drc/realistic_board.h: tracks, vias, pads in
// placed symbols whose definition has a body outline, two planes, nets):
// the scene built from the board (BuildScene3D), the view's state made from
// it and its first frame drawn, in processor time, with the growth from
// 10,000 to 100,000 items (goal: 100,000 under 2 s and within 12 times
// 10,000). The scene's component and body outline counts are printed.
//
// FirstFrameOfASceneReadFromFile: the view's state and first frame of the
// 1,000-item board's scene in wall time, once with the tiles' pixels the
// build kept and once with its 32 stored tiles decoded, as a scene read from
// a file is (the image decoder is a program of its own, so its work is wall
// time, not this process's).
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/application_globals.h"
#include "bench/drc/realistic_board.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "output/view3d.h"
#include "platform/image_files.h"
#include "platform/user.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "store/node_pool.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr std::int32_t kMm = 1440000;
constexpr double kBoardW = 160, kBoardH = 100;
constexpr int kComponents = 200, kOutlinePoints = 8;

void Insert(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}

Tower* MakeScene() {
  Tower* scene = NewTopLevelEntity(Type_View3D);
  Scene3DHeader header;
  header.widthMm = kBoardW;
  header.heightMm = kBoardH;
  header.imageWidth = 2048;
  header.imageHeight = 1280;
  header.thicknessMm = 1.6;
  Insert(scene, Type_Scene3DHeader, &header, sizeof header);
  Tower* set = InsertEmptyEntity(scene, Type_Scene3DImageSet);
  std::vector<std::uint32_t> pixels(kSceneTileSide * kSceneTileSide);
  for (std::uint32_t index = 0; index < 32; ++index) {
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 2654435761u + index) & 0xFFFFFFu;
    std::vector<std::uint8_t> png;
    pl3::EncodePngBytes(pixels.data(), kSceneTileSide, kSceneTileSide, kSceneTileSide, png);
    Tower* tile = InsertEmptyEntity(set, Type_Scene3DImageTile);
    const Scene3DTileInfo info{index, 0, static_cast<std::uint32_t>(png.size())};
    Insert(tile, Type_Scene3DTileInfo, &info, sizeof info);
    Insert(tile, Type_Scene3DTileImage, png.data(), static_cast<std::uint32_t>(png.size()));
    ReleaseTower(&tile);
  }
  ReleaseTower(&set);
  // The board: a rectangle with one corner cut, so that it has pieces of
  // several shapes.
  const std::int32_t w = static_cast<std::int32_t>(kBoardW * kMm), h = static_cast<std::int32_t>(kBoardH * kMm);
  const std::int32_t pts[5][2] = {{0, 0}, {w, 0}, {w, h - 10 * kMm}, {w - 10 * kMm, h}, {0, h}};
  std::vector<std::uint8_t> polygon(BoardPolygonSize(5), 0);
  WriteU32(polygon.data(), kBoardPolygonCount, 5);
  for (int i = 0; i < 5; ++i) {
    WriteI32(polygon.data(), kBoardPolygonPoints + 8 * i, pts[i][0]);
    WriteI32(polygon.data(), kBoardPolygonPoints + 8 * i + 4, pts[i][1]);
  }
  const std::uint32_t tri[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  std::memcpy(polygon.data() + kBoardPolygonPoints + 40, tri, sizeof tri);
  AddBoardToScene(scene, polygon.data());
  // 200 components in 20 x 10 rows, each an octagon of 3 mm, 2 to 6 mm tall.
  for (int k = 0; k < kComponents; ++k) {
    Tower* c = InsertEmptyEntity(scene, Type_Scene3DComponent);
    Scene3DPlacement p;
    p.x = 4 + 8 * (k % 20);
    p.y = 5 + 9.5 * (k / 20);
    p.side = k % 5 == 0 ? kSideBottom : kSideTop;
    Insert(c, Type_Scene3DPlacement, &p, sizeof p);
    std::vector<std::uint8_t> o(PolygonStoredSize(kOutlinePoints), 0);
    o[48] = kOutlinePoints;
    for (int i = 0; i < kOutlinePoints; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / kOutlinePoints;
      WriteI32(o.data(), 68 + 8 * i, static_cast<std::int32_t>((p.x + 3 * std::cos(a)) * kMm));
      WriteI32(o.data(), 72 + 8 * i, static_cast<std::int32_t>((p.y + 3 * std::sin(a)) * kMm));
    }
    for (int t = 0; t < kOutlinePoints - 2; ++t) {
      o[68 + 8 * kOutlinePoints + 3 * t] = 0;
      o[68 + 8 * kOutlinePoints + 3 * t + 1] = static_cast<std::uint8_t>(t + 1);
      o[68 + 8 * kOutlinePoints + 3 * t + 2] = static_cast<std::uint8_t>(t + 2);
    }
    WriteU32(o.data(), kBodyOutlineHeight, static_cast<std::uint32_t>((2 + k % 5) * kMm));
    Insert(c, Type_ComponentBodyOutline, o.data(), static_cast<std::uint32_t>(o.size()));
    ReleaseTower(&c);
  }
  return scene;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// The window of the scene: its state made as the 3D view makes it, the view
// turned a little so that walls and caps are seen.
struct Fixture {
  HWND window = nullptr;
  View3DState* state = nullptr;
  Fixture() {
    InitTowerStore();
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "View3DBench";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "View3DBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
    state = CreateView3DWindowData(window, MakeScene());
    state->mode = View3D_IDF;
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    state->Transform.m[5] = c;
    state->Transform.m[6] = s;
    state->Transform.m[9] = -s;
    state->Transform.m[10] = c;
  }
};
Fixture& TheFixture() {
  static Fixture* f = new Fixture;
  return *f;
}

double g_oursSeconds = 0;
double g_minimalSeconds = 0;

void Report(benchmark::State& state, double seconds, double* slot) {
  *slot = seconds;
  state.counters["fps"] = 1.0 / seconds;
  if (g_oursSeconds > 0 && g_minimalSeconds > 0) state.counters["ours_vs_minimal"] = g_oursSeconds / g_minimalSeconds;
}

// Times the frames drawn by `draw` and reports them into the slot.
template <typename Draw>
void TimeFrames(benchmark::State& state, Draw draw, double* slot) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  Report(state,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
             static_cast<double>(state.iterations()),
         slot);
}

void DrawView3DSceneFrame(benchmark::State& state) {
  Fixture& f = TheFixture();
  TimeFrames(state, [&] { DrawView3DScene(f.window, f.state->dc, f.state->context, *f.state, 0, 0); }, &g_oursSeconds);
}
BENCHMARK(DrawView3DSceneFrame)->Unit(benchmark::kMillisecond);

// ---- The minimal program -----------------------------------------------------------------------

struct Minimal {
  OSMesaContext context = nullptr;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4);
  std::vector<GLuint> textures = std::vector<GLuint>(32);
  Minimal() {
    context = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
    glClearColor(0.97647059f, 0.93725491f, 0.73333335f, 0.5f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glGenTextures(32, textures.data());
    std::vector<std::uint32_t> pixels(kSceneTileSide * kSceneTileSide);
    for (GLuint index = 0; index < 32; ++index) {
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 2654435761u + index) & 0xFFFFFFu;
      glBindTexture(GL_TEXTURE_2D, textures[index]);
      glTexImage2D(GL_TEXTURE_2D, 0, 3, kSceneTileSide, kSceneTileSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
  }
};

// The same geometry as the view draws, sent straight from the parsed scene.
void DrawMinimal(Minimal& m, const View3DState& s) {
  OSMesaMakeCurrent(m.context, m.buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0), aspect = double{kWidth} / kHeight;
  const double n = 0.1, fa = 100.0;
  const GLdouble projection[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1,
                                   0,          0, 2 * fa * n / (n - fa), 0};
  glLoadMatrixd(projection);
  glMatrixMode(GL_MODELVIEW);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glTranslatef(0, 0, s.zoom);
  glMultMatrixf(s.Transform.m);
  const double t = s.halfThickness;
  glColor3f(1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  for (const View3DPiece& piece : s.scene.pieces)
    for (int side = 0; side < 2; ++side) {
      glBindTexture(GL_TEXTURE_2D, m.textures[piece.tile + 16 * side]);
      glBegin(GL_POLYGON);
      glNormal3f(0, 0, side ? -1.0f : 1.0f);
      for (const Scene3DVertex& v : piece.vertices) {
        glTexCoord2d(v.u, v.v);
        glVertex3d(v.x, v.y, side ? -t : t);
      }
      glEnd();
    }
  glDisable(GL_TEXTURE_2D);
  glColor3f(0.098f, 0.38f, 0.0235f);
  glBegin(GL_QUADS);
  const auto& p = s.scene.outline;
  for (std::size_t i = 1; i <= p.size(); ++i) {
    const Scene3DVertex& a = p[i - 1];
    const Scene3DVertex& b = p[i % p.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    glNormal3d(dy / len, -dx / len, 0);
    glVertex3d(a.x, a.y, -t);
    glVertex3d(b.x, b.y, -t);
    glVertex3d(b.x, b.y, t);
    glVertex3d(a.x, a.y, t);
  }
  glEnd();
  const View3DExtents e = SceneExtents(s.scene.header);
  glColor3f(0.5f, 0, 0);
  for (const View3DComponent& c : s.scene.components)
    for (const auto& o : c.outlines) DrawExtrudedOutline(s.scene.header, o.data(), c.placement, t, e.sx, e.sy);
  glFinish();
}

void MinimalOSMesaFrame(benchmark::State& state) {
  Fixture& f = TheFixture();
  static Minimal* m = new Minimal;
  TimeFrames(
      state,
      [&] {
        DrawMinimal(*m, *f.state);
        benchmark::DoNotOptimize(m->buffer[0]);
      },
      &g_minimalSeconds);
}
BENCHMARK(MinimalOSMesaFrame)->Unit(benchmark::kMillisecond);

// The ratio once both have run, whatever their order.
void Ratio(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_oursSeconds);
  if (g_minimalSeconds > 0) state.counters["ours_vs_minimal"] = g_oursSeconds / g_minimalSeconds;
}
BENCHMARK(Ratio)->Iterations(1);

// ---- The first frame on realistic boards -------------------------------------------------------

std::map<std::int64_t, double> g_firstFrameCpu;

std::size_t CountChildren(const Tower* parent, std::uint16_t code, std::uint16_t grandchild, std::size_t* inner) {
  std::size_t n = 0;
  Tower* t = GetChildTower(parent, code);
  while (t && FindNextEntity(t)) {
    ++n;
    Tower* g = GetChildTower(t, grandchild);
    while (g && FindNextEntity(g)) ++*inner;
    ReleaseTower(&g);
  }
  ReleaseTower(&t);
  return n;
}

void RealisticFirstFrame(benchmark::State& state) {
  static const bool started = (InitialiseApplication(), true);
  (void)started;
  Fixture& f = TheFixture();  // the window class
  const std::int64_t items = state.range(0);
  CurrentWindowData* block = realboard::Make(static_cast<std::uint64_t>(items));
  HWND window = CreateWindowExA(0, "View3DBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                nullptr, nullptr);
  double seconds = 0, buildSeconds = 0;
  std::size_t components = 0, outlines = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    Tower* scene = NewTopLevelEntity(Type_View3D);
    BuildScene3D(block->design, scene);
    const std::clock_t c1 = std::clock();
    View3DState* s = CreateView3DWindowData(window, scene);
    if (s) DrawView3DScene(window, s->dc, s->context, *s, 0, 0);
    const std::clock_t c2 = std::clock();
    seconds = static_cast<double>(c2 - c0) / CLOCKS_PER_SEC;
    buildSeconds = static_cast<double>(c1 - c0) / CLOCKS_PER_SEC;
    outlines = 0;
    components = CountChildren(scene, Type_Scene3DComponent, Type_ComponentBodyOutline, &outlines);
    if (!s) state.SkipWithError("no view state was made");
    DeleteEntity(scene);
    ReleaseTower(&scene);
  }
  (void)f;
  DestroyWindow(window);
  state.counters["first_frame_cpu_ms"] = seconds * 1e3;
  state.counters["scene_build_cpu_ms"] = buildSeconds * 1e3;
  state.counters["components"] = static_cast<double>(components);
  state.counters["body_outlines"] = static_cast<double>(outlines);
  g_firstFrameCpu[items] = seconds;
  std::printf("3D first frame of the realistic %lld-item board: %.0f ms of processor time (scene %.0f ms), "
              "%zu components, %zu body outlines\n",
              static_cast<long long>(items), seconds * 1e3, buildSeconds * 1e3, components, outlines);
  if (g_firstFrameCpu.count(10000) && g_firstFrameCpu.count(100000))
    std::printf("growth from 10,000 to 100,000 items: %.1f times (goal at most 12; 100,000 under 2,000 ms)\n",
                g_firstFrameCpu[100000] / g_firstFrameCpu[10000]);
  ActiveWindowData = nullptr;
}
BENCHMARK(RealisticFirstFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Arg 0: the tiles the build kept; 1: the stored tiles decoded.
void FirstFrameOfASceneReadFromFile(benchmark::State& state) {
  static const bool started = (InitialiseApplication(), true);
  (void)started;
  Fixture& f = TheFixture();  // the window class
  (void)f;
  const bool fromFile = state.range(0) != 0;
  CurrentWindowData* block = realboard::Make(1000);
  HWND window = CreateWindowExA(0, "View3DBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                nullptr, nullptr);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Tower* scene = NewTopLevelEntity(Type_View3D);
    BuildScene3D(block->design, scene);
    if (fromFile) ForgetBuiltTiles();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    View3DState* s = CreateView3DWindowData(window, scene);
    if (s) DrawView3DScene(window, s->dc, s->context, *s, 0, 0);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!s) state.SkipWithError("no view state was made");
    state.PauseTiming();
    DeleteEntity(scene);
    ReleaseTower(&scene);
    state.ResumeTiming();
  }
  DestroyWindow(window);
  const double ms = total * 1e3 / static_cast<double>(state.iterations());
  state.counters["first_frame_wall_ms"] = ms;
  std::printf("3D first frame of the 1,000-item board's scene, %s: %.1f ms wall\n",
              fromFile ? "its 32 tiles decoded as read from a file" : "the tiles the build kept", ms);
  ActiveWindowData = nullptr;
}
BENCHMARK(FirstFrameOfASceneReadFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
