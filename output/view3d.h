// The 3D view window: a board shown as a solid, turned with the mouse
// (arcball), zoomed with the wheel, centred on a picked point, in one of four
// view modes. The window owns an OpenGL context drawn off-screen, the board
// image textures of its scene (output/scene3d.h) and one display list per
// distinct component model.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "output/arcball.h"
#include "output/scene3d.h"
#include "objects/type_codes.h"
#include "platform/gl_context.h"
#include "platform/user.h"

inline constexpr std::uint32_t kKindView3D = 256;
inline constexpr char kView3DClassName[] = "VIEW3D_CHILD";
inline constexpr std::uint8_t kModePickCentre = 34;  // the next left-button release picks the centre

// View modes and their menu items.
enum View3DMode : std::uint32_t {
  View3D_Symbols = 1,       // models only (2619)
  View3D_IDF = 2,           // extruded body outlines only (2599)
  View3D_Mixed = 3,         // the model where there is one, else the outline (2617)
  View3D_NoComponents = 4,  // (2621)
};
inline constexpr UINT kView3DModeMenuIds[4] = {2619, 2599, 2617, 2621};

inline constexpr float kStartZoom = -6.0f;
inline constexpr float kZoomStep = 0.2f;
// The adjust factors of a 640 x 480 client area, kept until the first WM_SIZE.
inline constexpr float kStartAdjustWidth = 0.0031298904f;
inline constexpr float kStartAdjustHeight = 0.0041753654f;

// One component as the window draws it, read from the scene once.
struct View3DComponent {
  Scene3DPlacement placement;  // x and y in scene units once the window is made
  std::string model;
  std::vector<std::vector<std::uint8_t>> outlines;  // body outline payloads (45), bounded
};
struct View3DPiece {
  std::uint32_t tile;
  std::vector<Scene3DVertex> vertices;
};
// The scene's records, checked once: a piece or outline whose count runs past
// its record, or a tile number past the textures, is left out.
struct View3DScene {
  bool hasHeader = false;
  Scene3DHeader header{};
  std::vector<View3DPiece> pieces;
  std::vector<Scene3DVertex> outline;
  std::vector<View3DComponent> components;
};

// The window's state: the common editor block (kind 256, design = the scene)
// and the 3D view's own fields.
struct View3DState {
  CurrentWindowData block{kKindView3D};
  HWND window = nullptr;
  HDC dc = nullptr;           // the window's own DC, kept for its life
  HGLRC context = nullptr;
  std::vector<std::uint32_t> textures;  // 2·n² board tile textures
  std::uint32_t firstList = 0;
  std::uint32_t listCount = 0;
  std::vector<int> modelTextures;  // texture table entries the models use
  Matrix4f Transform{};
  Matrix3f LastRot{};
  Matrix3f ThisRot{};
  ArcBall arcBall{};
  std::uint8_t buttonDown = 0;
  std::uint8_t dragging = 0;
  float zoom = kStartZoom;
  double panX = 0;
  double panY = 0;
  std::uint32_t mode = View3D_Mixed;
  double halfThickness = 0;
  View3DScene scene;
};

// ---- Drawing -----------------------------------------------------------------------------------

// Draws the scene into the window's context; with the swap the picture
// reaches the window. 0 when the context cannot be made current or released.
int DrawView3DScene(HWND window, HDC dc, HGLRC context, View3DState& state, int withIndicator, int withSwap);
// The viewport of the client size, the 45 degree perspective over 0.1 to
// 100 and an identity model-view, in the current context.
void SetView3DProjection(int width, int height);
// One body outline as a prism standing on the board's side.
void DrawExtrudedOutline(const Scene3DHeader& header, const std::uint8_t* outline, const Scene3DPlacement& placement,
                         double t, double sx, double sy);
// The wall normal (dy, -dx, 0) / sqrt(dx² + dy² + 4).
void WallNormal(double x2, double y2, double x1, double y1, double* nx, double* ny, double* nz);
// The board's half extents and the used fractions of a tile image.
struct View3DExtents {
  double sx, sy, fx, fy;
};
View3DExtents SceneExtents(const Scene3DHeader& header);
// Reads the scene's records into `out` (bounded); false without a header.
bool ReadView3DScene(const Tower* scene, View3DScene* out);

// ---- The window --------------------------------------------------------------------------------

ATOM RegisterView3DClass(HINSTANCE instance);
// The OpenGL libraries loaded at the first 3D view; when they cannot be,
// the reason naming the library is shown to `owner` and false returned, and
// no view opens.
bool LoadView3DLibraries(HWND owner);
// Opens a 3D view of the scene (a duplicate of it is kept), or of a new
// empty scene; the window or null.
HWND CreateView3DWindow(HINSTANCE instance, const Tower* scene);
LRESULT CALLBACK View3DWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The state of a 3D view window, or null (output/view3d_state.cpp, with
// the list of open views, apart from the window so that the frame's menu
// checks reach it without the window's code).
View3DState* View3DStateOf(HWND window);
extern std::vector<View3DState*> OpenViews;
// Makes the state of a new window from its scene: scale, GL context,
// textures, model lists; null when no state can be made.
View3DState* CreateView3DWindowData(HWND window, Tower* scene);
// The state of a window made while a document loads: no scene data is read.
View3DState* AllocateView3DWindowData(HWND window, Tower* design);
// Centres the view on the board point under the cursor; 1 when done.
int PickView3DCentre(HWND window, View3DState& state);
// Checks the current mode's menu item in the frame's menu.
void UpdateView3DModeMenu(HWND frame);
// The model file of a name: "%s\%s" of the models folder and the name.
std::string View3DModelPath(const char* folder, const char* name);
