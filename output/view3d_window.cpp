// The 3D view window: its class, its creation from a scene, its state (the
// GL context, the board textures and the model display lists), its messages
// and the centre pick.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "app/ui_seams.h"
#include "edit/status_bar.h"
#include "objects/console_seams.h"
#include "objects/new_documents.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "output/ac3d_model.h"
#include "output/view3d.h"
#include "platform/gl_calls.h"
#include "platform/image_files.h"
#include "platform/mdi.h"
#include "platform/resource_images.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/scratch_entity.h"

using pl3::gl;
using pl3::glu;

namespace {

// Opens 3D view windows, keeps a state for each and turns their messages into rotation, zoom, pan
// and drawing. CreateView3DWindow passes a scene Tower through the MDI creation data to OnCreate;
// CreateView3DWindowData then sets the scale, decodes the images, and builds the context, textures
// and display lists before the components are placed. Messages find the state again through
// View3DStateOf, until OnDestroy frees it. GL work makes the view's own context current and
// releases it afterwards, so several views can take turns. Input handlers change the state and
// invalidate the window, and WM_PAINT draws the picture.
constexpr UINT kView3DActivationMarker = WM_USER + 5;
constexpr char kNoContextText[] = "unable to make current window the context";

// The block the program falls back to when the active 3D view closes.
CurrentWindowData IdleBlock{};

void Identity(Matrix3f* m) {
  *m = Matrix3f{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}
void Identity(Matrix4f* m) {
  *m = Matrix4f{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// A state over the design with the start values: zoom -6.0, Mixed mode,
// identity rotations, the arcball cleared with the adjust factors of a
// 640 x 480 client area; listed among the open views.
View3DState* NewView3DState(HWND window, Tower* design) {
  // Owned through the OpenViews list until OnDestroy takes it out and deletes it.
  auto* s = new View3DState;
  s->window = window;
  s->block.Window = window;
  s->block.design = design;
  s->zoom = kStartZoom;
  s->mode = View3D_Mixed;
  Identity(&s->LastRot);
  Identity(&s->ThisRot);
  Identity(&s->Transform);
  ArcBallInit(&s->arcBall);
  // The start factors are 2 / 639 and 2 / 479, so the pixels of each side span two units; OnSize
  // replaces them through ArcBallSetBounds.
  s->arcBall.adjustWidth = kStartAdjustWidth;
  s->arcBall.adjustHeight = kStartAdjustHeight;
  // Listed before the window's user data is set. Until then View3DStateOf matches the window
  // handle, so messages that arrive during creation already find the state, with a null context
  // that paints nothing.
  OpenViews.push_back(s);
  return s;
}

// The handle is stored as well as shown, because OnMouseMove sets the cursor from the block at the
// next move and would bring the old one back.
void SetArrow(View3DState& s) {
  s.block.CursorHandle = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(static_cast<HCURSOR>(s.block.CursorHandle));
}

// Step 3: the window's DC, its pixel format and a context made current.
bool SetupGLContext(View3DState& s) {
  // Kept until ReleaseGL: the pixel format belongs to this window, and drawing and buffer swaps
  // use the same DC.
  s.dc = GetDC(s.window);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(s.dc, &pfd);
  // Windows lets a window's pixel format be set once, and it must be set before a context can be
  // created on the DC.
  if (!format || !SetPixelFormat(s.dc, format, &pfd)) return false;
  s.context = wglCreateContext(s.dc);
  if (!s.context) return false;
  // On failure the DC and context stay in the state, and ReleaseGL frees them when the window
  // goes. On success the context is left current for the caller's setup.
  if (!wglMakeCurrent(s.dc, s.context)) {
    std::puts(kNoContextText);
    return false;
  }
  const auto* vendor = reinterpret_cast<const char*>(gl.GetString(GL_VENDOR));
  const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  if (ProgramLogPane)
    AddConsoleMessage(ProgramLogPane, 6, 0, 0, 0, 4, "Open GL - %s %s", vendor ? vendor : "", renderer ? renderer : "");
  return true;
}

// A warning in the document's log, else the program's.
void LogWarning(const std::string& text) {
  const CurrentWindowData* w = ActiveWindowData;
  ConsolePane* pane = w && w->Console ? static_cast<ConsolePane*>(w->Console) : ProgramLogPane;
  // The text goes in as an argument, not as the format, so a percent sign in a file name is
  // printed as it is.
  AddConsoleMessage(pane, kConsoleGeneral, 0, 0, 0, kConsoleIconWarning, "%s", text.c_str());
}

void SetGLState() {
  gl.ClearColor(0.97647059f, 0.93725491f, 0.73333335f, 0.5f);
  gl.ClearDepth(1.0);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.ShadeModel(GL_SMOOTH);
  gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  gl.Enable(GL_LIGHT0);
  gl.Enable(GL_LIGHTING);
  // With lighting on, GL takes surface colours from the material; this makes the colour calls of
  // the drawing code set it. Without it the board edge, models and outlines would lose their
  // colours.
  gl.Enable(GL_COLOR_MATERIAL);
  gl.Enable(GL_TEXTURE_2D);
}

// Step 5, its first half: the tiles' PNG images, by their texture index (a
// tile whose bytes are those the build has just stored takes the pixels the
// build kept instead of decoding them again: the same pixels, sooner); a
// tile whose length runs past its image, or whose index is past the table,
// is left out; one the decoder refuses is drawn blank and logged with why.
// The stored ones (a scene read from a file) go to the decoder in one
// request, before the view's drawing context is made current: the windows
// paint while the decoder works, and a paint may draw another 3D view.
std::vector<pl3::DecodedPng> LoadBoardImages(View3DState& s) {
  const std::uint32_t n = s.scene.header.tiles;
  // Bounds the table at 2 * 64 * 64 = 8192 images and keeps a huge tile count from overflowing the
  // product. An empty result means no textures, and drawing then binds texture 0.
  if (n == 0 || n > 64) return {};
  // Both faces share one table, top tiles first: n = 3 gives 18 entries, with the bottom face from
  // 9 on.
  const std::uint32_t count = 2 * n * n;
  std::vector<pl3::DecodedPng> images(count);
  std::vector<pl3::ImageBytes> stored;
  std::vector<std::uint32_t> storedIndex;
  Tower* set = GetChildTower(s.block.design, Type_Scene3DImageSet);
  Tower* tiles = set && FindNextEntity(set) ? GetChildTower(set, Type_Scene3DImageTile) : nullptr;
  while (tiles && FindNextEntity(tiles)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(tiles, Type_Scene3DTileInfo, sizeof(Scene3DTileInfo));
    Tower* image = info ? GetChildTower(tiles, Type_Scene3DTileImage) : nullptr;
    const Entity* e = image ? FindNextEntity(image) : nullptr;
    // A tile without its info record gets index = count, which the range test below rejects.
    const std::uint32_t index = info ? ReadU32(info, 0) : count, length = info ? ReadU32(info, 8) : 0;
    if (e && index < count && length <= e->payloadSize) {
      pl3::DecodedPng& to = images[index];
      if (TakeBuiltTilePixels(index, EntityPayload(e), length, &to.bgra)) {
        to.width = to.height = static_cast<int>(kSceneTileSide);
      } else {
        stored.push_back({EntityPayload(e), length});
        // Kept in step with the stored list, so result i of the decoder belongs to tile
        // storedIndex[i].
        storedIndex.push_back(index);
      }
    }
    ReleaseTower(&image);
  }
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  {
    // The inner block ends this object's life as soon as the decoder returns, before warnings are
    // logged.
    const pl3::ImageDecodeWaitShown waitShown("the board's images");
    pl3::DecodeImageBytesEach(stored, pl3::ImageFormatBit(pl3::kImageFormatPng), decoded, &why);
  }
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // A width of 0 marks a refused image; its entry in the table stays empty, so the other tiles
    // keep their indices.
    if (decoded[i].width > 0)
      images[storedIndex[i]] = std::move(decoded[i]);
    else
      LogWarning("Tile " + std::to_string(storedIndex[i]) + " of the board's images cannot be read: " + why[i] +
                 ". It is drawn blank.");
  }
  ReleaseTower(&tiles);
  ReleaseTower(&set);
  // Must follow the tile loop, which is where the pixels kept by the build are claimed.
  ForgetBuiltTiles();
  return images;
}

// Step 5, its second half: the images as textures, by their index.
void LoadBoardTextures(View3DState& s, const std::vector<pl3::DecodedPng>& images) {
  const auto count = static_cast<std::uint32_t>(images.size());
  if (count == 0) return;
  s.textures.assign(count, 0);
  // Tiles without pixels get a texture name too, so that a tile number remains a direct index. GL
  // treats such an incomplete texture as if texturing were off, which leaves the tile plain white.
  gl.GenTextures(static_cast<GLsizei>(count), s.textures.data());
  for (std::uint32_t i = 0; i < count; ++i) {
    gl.BindTexture(GL_TEXTURE_2D, s.textures[i]);
    if (!images[i].bgra.empty())
      gl.TexImage2D(GL_TEXTURE_2D, 0, 3, images[i].width, images[i].height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                   images[i].bgra.data());
    // GL's default minifying filter needs mipmaps, which are not made here; without this line the
    // texture would count as incomplete and not show.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps the filter from blending in the opposite border of the image, which would show as
    // lines between neighbouring tiles.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // Models are drawn through a scale, and the outline walls have normals shorter than 1; unless GL
  // brings them back to unit length, the lighting would change with them.
  gl.Enable(GL_NORMALIZE);
}

// A model file cut short is drawn with what it held, and said in the
// document's log (else the program's) as a warning.
void LogCutShortModel(const std::string& path, const ACLoadReport& report) {
  LogWarning(ac_cut_short_text(path.c_str(), report));
}

// Step 6: one display list per model name (compared without case); the list
// of each name, or -1 when its file does not load.
std::vector<std::pair<std::string, std::uint32_t>> CompileModels(View3DState& s) {
  std::vector<std::pair<std::string, std::uint32_t>> names;
  for (const View3DComponent& c : s.scene.components) {
    if (c.model.empty()) continue;
    // Names that differ just in case share one list, so "R0805.ac" and "r0805.AC" are loaded once.
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const auto& n) { return pl3::EqualsNoCase(n.first, c.model); });
    if (!known) names.emplace_back(c.model, 0xFFFFFFFFu);
  }
  if (names.empty()) return names;
  s.listCount = static_cast<std::uint32_t>(names.size());
  // One block of consecutive lists, so name i gets firstList + i and ReleaseGL can delete the
  // whole range at once. GL returns 0 when it cannot reserve the block.
  s.firstList = gl.GenLists(static_cast<GLsizei>(s.listCount));
  const char* folder = Settings && Settings->ModelPath3D ? Settings->ModelPath3D : ".";
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    const std::string path = View3DModelPath(folder, names[i].first.c_str());
    ACLoadReport report;
    ACObject* model = ac_load_ac(path.c_str(), &report);
    if (report.cutShort) LogCutShortModel(path, report);
    // The name then keeps 0xFFFFFFFF, which HasModel reads as no model: Mixed mode draws the body
    // outline instead.
    if (!model || s.firstList == 0) {
      ac_free_object_tree(model);
      continue;
    }
    gl.NewList(s.firstList + i, GL_COMPILE);
    ac_draw_object(model, 1.0f);
    gl.EndList();
    // The compiled list still refers to these textures after the object tree is gone, so they are
    // noted here and given back in ReleaseGL.
    ac_tree_textures(model, &s.modelTextures);
    // The list has its own copy of the geometry, so the tree is not needed for drawing.
    ac_free_object_tree(model);
    names[i].second = s.firstList + i;
  }
  return names;
}

// Step 8: each component's model scale and list, and its position in scene units.
void PlaceComponents(View3DState& s, const std::vector<std::pair<std::string, std::uint32_t>>& lists) {
  const double scale = s.scene.header.scale;
  Tower* components = GetChildTower(s.block.design, Type_Scene3DComponent);
  std::size_t k = 0;
  while (components && FindNextEntity(components)) {
    std::uint8_t* p = ChildPayloadOfAtLeast(components, Type_Scene3DPlacement, sizeof(Scene3DPlacement));
    // Skips the same records as ReadView3DScene, so that the k-th accepted record matches the k-th
    // component read.
    if (!p || k >= s.scene.components.size()) continue;
    View3DComponent& c = s.scene.components[k++];
    // Reset first, since a list number stored with the scene means nothing in this window's
    // context.
    c.placement.displayList = 0xFFFFFFFFu;
    c.placement.modelScale = scale * 0.1;
    for (const auto& [name, list] : lists)
      if (!c.model.empty() && pl3::EqualsNoCase(name, c.model)) c.placement.displayList = list;
    // On a board with a longer side of 100 mm the scale is 0.02, so x = 50 becomes 1.0. The step
    // multiplies in place, so running it twice on one state would shrink the positions again.
    c.placement.x *= scale;
    c.placement.y *= scale;
    std::memcpy(p, &c.placement, sizeof c.placement);
  }
  ReleaseTower(&components);
}

void ReleaseGL(View3DState& s) {
  // Lists and textures can be deleted just while their own context is current. If that fails, they
  // go with the context when it is deleted below.
  if (s.context && wglMakeCurrent(s.dc, s.context)) {
    if (s.listCount) gl.DeleteLists(s.firstList, static_cast<GLsizei>(s.listCount));
    if (!s.textures.empty()) gl.DeleteTextures(static_cast<GLsizei>(s.textures.size()), s.textures.data());
    for (int index : s.modelTextures) ac_release_texture(index);
    wglMakeCurrent(nullptr, nullptr);
  }
  s.modelTextures.clear();
  s.textures.clear();
  s.listCount = 0;
  // The context is deleted before its DC is released. The fields are cleared as they go, so a
  // second call finds nothing to free.
  if (s.context) wglDeleteContext(s.context);
  s.context = nullptr;
  if (s.dc) ReleaseDC(s.window, s.dc);
  s.dc = nullptr;
}

void Invalidate(HWND window, BOOL erase) { InvalidateRect(window, nullptr, erase); }

LRESULT OnCreate(HWND window, LPARAM lParam) {
  if (!LoadView3DLibraries(FrameWindow)) {
    DefMDIChildProc(window, WM_CREATE, 0, lParam);
    // A result of -1 from WM_CREATE makes Windows destroy the window and the creation call return
    // null.
    return -1;
  }
  const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  // For an MDI child the creation parameter is the MDICREATESTRUCT; its lParam points at the
  // one-word block filled in CreateView3DWindow.
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
  Tower* const* param = mdi ? reinterpret_cast<Tower* const*>(mdi->lParam) : nullptr;
  View3DState* s = nullptr;
  if (param && *param) {
    s = CreateView3DWindowData(window, *param);
  } else if ((OpenRequestFlags & kOpenTakePendingItem) && PendingItemTower) {
    // A scene loaded from a container: made like a new one when its header is there.
    Tower* design = DuplicateTower(PendingItemTower);
    Scene3DHeader header;
    // Without a header there is nothing to scale or draw, so the state is made without a GL
    // context and the window opens blank.
    s = ReadScene3DHeader(design, &header) ? CreateView3DWindowData(window, design)
                                            : AllocateView3DWindowData(window, design);
  }
  if (!s) {
    DefMDIChildProc(window, WM_CREATE, 0, lParam);
    return -1;
  }
  Tower* modified = InsertEmptyEntity(s->block.design, Type_ModifiedNote);
  ReleaseTower(&modified);
  InsertDocumentWindowRecord(s->block.design, window);
  // From here on View3DStateOf finds the state by its block instead of by the window handle.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s->block));
  s->block.Selection = nullptr;
  SetFocus(window);
  // The first document window fills the client area; later ones keep their size.
  if (CountDocumentWindows() <= 1 && MDIClientWindow)
    SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  WarnReadOnlyDuplicate(s->block.design);
  ConsolePane* pane = CreateDocumentLogPane(s->block, s->block.design);
  SetWindowTextA(window, DocumentWindowTitle(s->block.design).c_str());
  if (MDIClientWindow) AddMDITab(MDIClientWindow, window, s->block.design);
  if (pane) ShowConsolePane(pane);
  LogDocumentStart(DocumentStart::Created);
  return 0;
}

void OnDestroy(HWND window) {
  View3DState* s = View3DStateOf(window);
  if (!s) return;
  if (s->block.design) {
    // Done first, while the window and its DC still exist and the state still holds the list and
    // texture numbers.
    ReleaseGL(*s);
    DestroyDocumentLogPane(s->block);
    CloseDocumentItem(s->block.design);
    DeleteEntity(s->block.design);
    ReleaseTower(&s->block.design);
  }
  // The block is part of the state deleted below, so the active pointer is moved to a block that
  // stays.
  if (ActiveWindowData == &s->block) {
    IdleBlock.design = nullptr;
    ActiveWindowData = &IdleBlock;
  }
  Tower* temporary = s->block.TemporaryEntity;
  // The pointer is taken out of the block before the entity is deleted, so the block does not
  // refer to a dead entity while it is freed.
  s->block.TemporaryEntity = nullptr;
  if (temporary) DeleteEntity(temporary);
  ReleaseTower(&temporary);
  FreeWindowData(s->block);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  // Unlisted before the delete, because View3DStateOf reads through each pointer in the list.
  OpenViews.erase(std::remove(OpenViews.begin(), OpenViews.end(), s), OpenViews.end());
  delete s;
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

void OnSize(HWND window, View3DState& s, LPARAM lParam) {
  const int w = LOWORD(lParam), h = HIWORD(lParam);
  // A minimised window reports a size of 0 x 0, which would divide by zero in the projection.
  if (w == 0 || h == 0 || !s.context) return;
  if (!wglMakeCurrent(s.dc, s.context)) {
    std::puts(kNoContextText);
    return;
  }
  SetView3DProjection(w, h);
  if (!wglMakeCurrent(nullptr, nullptr)) {
    std::puts("unable to deselect the current window as the opengl context");
    return;
  }
  // The arcball must know the new size, or mouse positions would be mapped with the old window's
  // proportions.
  ArcBallSetBounds(&s.arcBall, static_cast<float>(w), static_cast<float>(h));
  Invalidate(window, FALSE);
}

LRESULT OnMouseMove(HWND window, View3DState& s, WPARAM wParam, LPARAM lParam) {
  const HWND active = ActiveMDIChild();
  if (GetFocus() != active) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 0;
  }
  POINT screen{};
  GetCursorPos(&screen);
  const bool over = WindowFromPoint(screen) == active;
  // Capture sends moves here from outside the window too. Without a drag the mouse is given back,
  // unless the left button is held; during a drag the rotation goes on beyond the window's edge.
  if (!over && !s.dragging) {
    if (!(wParam & MK_LBUTTON)) ReleaseCapture();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 0;
  }
  if (GetActiveWindow() != FrameWindow)
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  else if (active == window)
    SetCursor(static_cast<HCURSOR>(s.block.CursorHandle));
  else
    SetCursor(LoadCursorA(nullptr, s.block.EditMode == 0 ? IDC_ARROW : IDC_NO));
  // In the centre pick, and in other edit modes, moving the mouse must not turn the board.
  if (s.block.EditMode != 0) return 0;
  SetCapture(window);
  const Point2f point{static_cast<float>(LOWORD(lParam)), static_cast<float>(HIWORD(lParam))};
  s.buttonDown = (wParam & MK_LBUTTON) ? 1 : 0;
  // There is no button-down case: the first move with the button held starts the drag, saves the
  // present rotation and marks the click point.
  if (!s.dragging && s.buttonDown) {
    s.LastRot = s.ThisRot;
    s.dragging = 1;
    ArcBallClick(&s.arcBall, point);
  } else if (s.dragging && s.buttonDown) {
    Quat4f q{};
    ArcBallDrag(&s.arcBall, point, &q);
    QuaternionToMatrix3(q, &s.ThisRot);
    // The quaternion covers the whole way from the click point, so it is combined with the
    // rotation saved at the start of the drag. Using the previous move's rotation would count the
    // earlier part again.
    MultiplyMatrix3(s.LastRot, &s.ThisRot);
    SetMatrix4Rotation(&s.Transform, s.ThisRot);
    Invalidate(window, FALSE);
  } else if (s.dragging && !s.buttonDown) {
    // The rotation stays as it is and becomes the starting point of the next drag.
    s.dragging = 0;
  }
  return DefMDIChildProc(window, WM_MOUSEMOVE, wParam, lParam);
}

LRESULT OnMDIActivate(HWND window, View3DState* s, WPARAM wParam, LPARAM lParam) {
  PostMessageA(window, kView3DActivationMarker, 0, 0);
  // In WM_MDIACTIVATE a child finds the window losing activation in wParam and the one gaining it
  // in lParam, so this branch is for leaving the view.
  if (reinterpret_cast<HWND>(wParam) == window) {
    ResetFrameOnDeactivation(lParam);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  if (!s) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  SendEditorPaneRefresh(&s->block);
  if (ConsolePane* pane = DocumentLogPane(&s->block)) ShowConsolePane(pane);
  // Set before the menu, toolbar and status bar calls: UpdateView3DModeMenu, for one, finds its
  // view through this pointer.
  ActiveWindowData = &s->block;
  ChangeMenu(1);
  UpdateToolbarStates(kKindView3D);
  SetFocus(window);
  SetStatusBarLayout(kKindView3D);
  return 0;
}

}  // namespace

// A null folder or name counts as empty, and the backslash is put in regardless: "models" and
// "r0805.ac" give "models\r0805.ac".
std::string View3DModelPath(const char* folder, const char* name) {
  return std::string(folder ? folder : "") + "\\" + (name ? name : "");
}


View3DState* CreateView3DWindowData(HWND window, Tower* scene) {
  View3DState* s = NewView3DState(window, scene);
  // Step 1: the header's scale.
  Scene3DHeader header;
  if (ReadScene3DHeader(scene, &header)) {
    const double larger = std::max(header.widthMm, header.heightMm);
    // Makes the longer side 2 scene units, from -1 to 1: 100 x 50 mm gives 0.02. A board without
    // size gets 1.0, not a division by zero.
    header.scale = larger > 0 ? 2.0 / larger : 1.0;
    header.made = 0;
    WriteScene3DHeader(scene, header);
  }
  // Must follow the write above, because it reads the header again and the new scale is used
  // below: 1.6 mm of thickness at 0.02 gives a half thickness of 0.016.
  ReadView3DScene(scene, &s->scene);
  // Step 2: the half thickness; the other start values are the state's own.
  s->halfThickness = s->scene.header.thicknessMm * 0.5 * s->scene.header.scale;
  // Steps 3 to 6 (the images of step 5 decoded first).
  std::vector<std::pair<std::string, std::uint32_t>> lists;
  const std::vector<pl3::DecodedPng> images = LoadBoardImages(*s);
  // A failure here does not stop the window from opening: the list table stays empty, so
  // PlaceComponents marks the components as having no model.
  if (SetupGLContext(*s)) {
    SetGLState();
    LoadBoardTextures(*s, images);
    lists = CompileModels(*s);
    wglMakeCurrent(nullptr, nullptr);
  }
  // Step 7.
  InitialiseWindowData(window, s->block);
  // Written after InitialiseWindowData, so these values stand whatever it puts in the block.
  s->block.editorKind = kKindView3D;
  s->block.design = scene;
  s->block.CursorStyle = 1;
  Tower* stamp = StampCreationTime(scene);
  ReleaseTower(&stamp);
  // Steps 8 and 9.
  PlaceComponents(*s, lists);
  SetArrow(*s);
  return s;
}

View3DState* AllocateView3DWindowData(HWND window, Tower* design) {
  View3DState* s = NewView3DState(window, design);
  InitialiseWindowData(window, s->block);
  s->block.editorKind = kKindView3D;
  s->block.design = design;
  return s;
}

bool LoadView3DLibraries(HWND owner) {
  std::string why;
  if (pl3::LoadOpenGl(&why)) return true;
  ShowMessage(owner, why.c_str(), "View In 3D");
  return false;
}

ATOM RegisterView3DClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // CS_OWNDC gives the window a private DC, which lets the state hold one DC and its pixel format
  // for the window's life.
  wc.style = CS_OWNDC | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &View3DWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(1331), IMAGE_ICON, 16, 16, LR_SHARED));
  wc.lpszClassName = kView3DClassName;
  return RegisterClassExA(&wc);
}

HWND CreateView3DWindow(HINSTANCE instance, const Tower* scene) {
  // The creation block: one word holding the scene's Tower, which the window keeps.
  Tower* kept = scene ? DuplicateTower(scene) : NewTopLevelEntity(Type_View3D);
  // A local is enough, because WM_CREATE is handled before the creation call returns and OnCreate
  // takes the Tower out of the block there.
  Tower* block[1] = {kept};
  MDICREATESTRUCTA mdi{};
  mdi.szClass = kView3DClassName;
  mdi.szTitle = "New 3D View";
  mdi.hOwner = instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  // A zero lParam sends OnCreate to the pending item instead of this Tower.
  mdi.lParam = (OpenRequestFlags & kOpenTakePendingItem) ? 0 : reinterpret_cast<LPARAM>(block);
  HWND window = CreateEditorMDIChild(mdi);
  if (!window) ReleaseTower(&kept);
  return window;
}

int PickView3DCentre(HWND window, View3DState& s) {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  if (!s.context) return 0;
  // Fills the depth buffer afresh for the read below. The indicator is left out because it would
  // clear that depth and change the viewport and projection; without the swap nothing shows on
  // screen.
  DrawView3DScene(window, s.dc, s.context, s, 0, 0);
  if (!wglMakeCurrent(s.dc, s.context)) {
    std::puts(kNoContextText);
    return 0;
  }
  gl.MatrixMode(GL_MODELVIEW);
  // Repeats the matrices the board was drawn with, plus a quarter turn about x, so that UnProject
  // can run the cursor position backwards through them.
  gl.LoadIdentity();
  gl.Translatef(0, 0, s.zoom);
  gl.MultMatrixf(s.Transform.m);
  gl.Translated(s.panX, s.panY, 0);
  gl.Rotatef(90.0f, 1, 0, 0);
  GLdouble model[16], projection[16];
  GLint viewport[4];
  gl.GetDoublev(GL_MODELVIEW_MATRIX, model);
  gl.GetDoublev(GL_PROJECTION_MATRIX, projection);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  // Windows counts rows from the top and GL from the bottom: in a view 480 high, y = 100 becomes
  // 380.
  const double winX = cursor.x, winY = viewport[3] - cursor.y;
  GLfloat depth = 1.0f;
  gl.ReadPixels(cursor.x, static_cast<GLint>(winY), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  GLdouble ox = 0, oy = 0, oz = 0;
  const bool ok = glu.UnProject(winX, winY, depth, model, projection, viewport, &ox, &oy, &oz) == GL_TRUE;
  if (!wglMakeCurrent(nullptr, nullptr)) {
    std::puts("unable to unselect current window as the gl context");
    return 0;
  }
  // The model frame is turned 90 degrees about x, so the board point drawn
  // there (before the pan) is (ox, -oz); the pan that brings it to the centre
  // of rotation is its negation. A click beside the board meets the far
  // plane (depth 1) or a point off the board, and changes nothing.
  const double bx = ox, by = -oz;
  // The pan is replaced, not added to, because the point found does not include the old pan:
  // (0.25, -0.5) gives a pan of (-0.25, 0.5).
  if (ok && depth < 1.0f && bx >= -1 && bx <= 1 && by >= -1 && by <= 1) {
    s.panX = -bx;
    s.panY = -by;
    Invalidate(window, FALSE);
  }
  // Also returned when the click met no board point; 0 is for a missing context or a failed switch
  // of it.
  return 1;
}

LRESULT CALLBACK View3DWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AddEntropyFromMessage(message, lParam, wParam);
  // Null until WM_CREATE has made the state, so the cases below test it before use.
  View3DState* s = View3DStateOf(window);
  if (s) s->block.LastMouseLParam = static_cast<std::uint32_t>(lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      BeginPaint(window, &ps);
      if (s && s->context) DrawView3DScene(window, s->dc, s->context, *s, 1, 1);
      EndPaint(window, &ps);
      ValidateRect(window, nullptr);
      return 0;
    }
    case WM_SIZE:
      if (s) OnSize(window, *s, lParam);
      // Passed on after the view's own work, because MDI relies on this message for maximised
      // children.
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
      if (s) {
        // The sign of the wheel delta alone counts, one step for each message: -6.0 becomes -5.8,
        // which is closer. The cast to short is needed because HIWORD is unsigned.
        s->zoom += static_cast<short>(HIWORD(wParam)) > 0 ? kZoomStep : -kZoomStep;
        Invalidate(window, FALSE);
      }
      return 0;
    case WM_MOUSEMOVE:
      return s ? OnMouseMove(window, *s, wParam, lParam) : DefMDIChildProc(window, message, wParam, lParam);
    case WM_LBUTTONUP:
      if (s && s->block.EditMode == kModePickCentre) {
        PickView3DCentre(window, *s);
        // The mode ends after one click, whether or not a point was found, and rotation works
        // again.
        s->block.EditMode = 0;
        SetArrow(*s);
      } else {
        // Gives back the capture that OnMouseMove took.
        ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      LRESULT result = 0;
      if (s) RouteEditorWindowInput(window, &s->block, message, wParam, lParam, &result);
      return DefMDIChildProc(window, message, wParam, lParam);
    }
    case WM_MDIACTIVATE:
      return OnMDIActivate(window, s, wParam, lParam);
    case WM_DESTROY:
      OnDestroy(window);
      return 1;
    case WM_CLOSE:
      // The default handling destroys the window, so OnDestroy has run and s is no longer valid
      // when this call returns.
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_ERASEBKGND:
      // Says the background is done: drawing clears the whole area itself, and erasing first would
      // flicker.
      return 1;
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
