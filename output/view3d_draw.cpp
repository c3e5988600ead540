// Drawing a 3D view's scene with OpenGL in immediate mode: the board slab
// with its image textures and edge, the components as model display lists or
// extruded body outlines by view mode, and the axis indicator in the lower
// left corner.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "objects/payload_access.h"
#include "output/view3d.h"
#include "platform/gl_calls.h"
#include "platform/user.h"

using pl3::gl;
using pl3::glu;

namespace {

// Reads a scene's records into plain vectors and turns those vectors into OpenGL calls at each
// draw. DrawView3DScene sets the projection, then draws the board faces, the edge, the components
// of the current mode and the axis indicator. The order matters: texturing is on just for the
// faces, and the indicator comes last because it replaces the viewport and projection and clears
// the depth buffer. Coordinates are scene units with the board centred on the origin, its top face
// at z = t and its bottom at -t.
constexpr GLfloat kBoardEdge[3] = {0.098f, 0.38f, 0.0235f};
constexpr GLfloat kModelGrey[3] = {0.5f, 0.5f, 0.5f};
constexpr GLfloat kOutlineRed[3] = {0.5f, 0.0f, 0.0f};

// World units of a body outline in scene units.
double SceneLength(const Scene3DHeader& header, double worldUnits) {
  // The scale is scene units per mm: on a board whose longer side is 100 mm it is 0.02, so a 10 mm
  // length becomes 0.2.
  return worldUnits / kWorldUnitsPerMm * header.scale;
}

std::uint32_t TextureAt(const View3DState& s, std::uint32_t index) {
  return index < s.textures.size() ? s.textures[index] : 0;
}

// GL applies the last matrix first, so the scene is turned about its own origin and then moved
// away by the negative zoom.
void BeginView(const View3DState& s) {
  gl.LoadIdentity();
  gl.Translatef(0.0f, 0.0f, s.zoom);
  gl.MultMatrixf(s.Transform.m);
}

void DrawBoardPieces(const View3DState& s, double t) {
  // The first n² textures are the top face and the next n² the bottom: with n = 2, tile 3 takes
  // texture 3 above and 7 below.
  const std::uint32_t nn = s.scene.header.tiles * s.scene.header.tiles;
  for (const View3DPiece& piece : s.scene.pieces) {
    gl.BindTexture(GL_TEXTURE_2D, TextureAt(s, piece.tile));
    gl.Begin(GL_POLYGON);
    gl.Normal3f(0, 0, 1);
    for (const Scene3DVertex& v : piece.vertices) {
      gl.TexCoord2d(v.u, v.v);
      gl.Vertex3d(v.x, v.y, t);
    }
    gl.End();
    gl.BindTexture(GL_TEXTURE_2D, TextureAt(s, piece.tile + nn));
    gl.Begin(GL_POLYGON);
    gl.Normal3f(0, 0, -1);
    for (const Scene3DVertex& v : piece.vertices) {
      gl.TexCoord2d(v.u, v.v);
      gl.Vertex3d(v.x, v.y, -t);
    }
    gl.End();
  }
}

// Without a board polygon: n x n quads on each face, row 0 at the top.
void DrawBoardGrid(const View3DState& s, const View3DExtents& e, double t) {
  const std::uint32_t n = s.scene.header.tiles;
  if (n == 0) return;
  // With n = 2, sx = 1 and sy = 0.5 a cell is 1 by 0.5; row 0, column 1 covers x 0 to 1 and y 0 to
  // 0.5, with textures 1 and 5.
  const double cw = 2 * e.sx / n, ch = 2 * e.sy / n;
  for (std::uint32_t r = 0; r < n; ++r)
    for (std::uint32_t c = 0; c < n; ++c) {
      const double x0 = -e.sx + c * cw, x1 = x0 + cw;
      const double y1 = e.sy - r * ch, y0 = y1 - ch;
      for (int side = 0; side < 2; ++side) {
        const double z = side == 0 ? t : -t;
        gl.BindTexture(GL_TEXTURE_2D, TextureAt(s, side == 0 ? r * n + c : (n + r) * n + c));
        gl.Begin(GL_QUADS);
        gl.Normal3f(0, 0, side == 0 ? 1.0f : -1.0f);
        gl.TexCoord2d(0, 1 - e.fy);
        gl.Vertex3d(x0, y0, z);
        gl.TexCoord2d(e.fx, 1 - e.fy);
        gl.Vertex3d(x1, y0, z);
        gl.TexCoord2d(e.fx, 1);
        gl.Vertex3d(x1, y1, z);
        gl.TexCoord2d(0, 1);
        gl.Vertex3d(x0, y1, z);
        gl.End();
      }
    }
}

void EdgeQuad(double ax, double ay, double bx, double by, double nx, double ny, double t) {
  gl.Normal3d(nx, ny, 0);
  gl.Vertex3d(ax, ay, -t);
  gl.Vertex3d(bx, by, -t);
  gl.Vertex3d(bx, by, t);
  gl.Vertex3d(ax, ay, t);
}

void DrawBoardEdge(const View3DState& s, const View3DExtents& e, double t) {
  gl.Begin(GL_QUADS);
  const std::vector<Scene3DVertex>& p = s.scene.outline;
  if (!p.empty()) {
    for (std::size_t i = 1; i <= p.size(); ++i) {
      const Scene3DVertex& a = p[i - 1];
      const Scene3DVertex& b = p[i % p.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      // Repeated points, such as a closing copy of the first, would divide by zero.
      if (len == 0) continue;
      // The normal points to the right of the direction of travel, which is outward for a
      // counter-clockwise outline: an edge running along +x gets (0, -1).
      EdgeQuad(a.x, a.y, b.x, b.y, dy / len, -dx / len, t);
    }
  } else {
    EdgeQuad(e.sx, e.sy, -e.sx, e.sy, 0, 1, t);
    EdgeQuad(-e.sx, -e.sy, e.sx, -e.sy, 0, -1, t);
    EdgeQuad(e.sx, -e.sy, e.sx, e.sy, 1, 0, t);
    EdgeQuad(-e.sx, e.sy, -e.sx, -e.sy, -1, 0, t);
  }
  gl.End();
}

bool HasModel(const View3DComponent& c) { return c.placement.displayList != 0xFFFFFFFFu; }

// Lets GL build the placement matrix from identity, reads it back and multiplies it after the view
// matrix. The push and pop leave the caller's matrix as it was.
void DrawModels(const View3DState& s, const View3DExtents& e, double t) {
  gl.Color3fv(kModelGrey);
  for (const View3DComponent& c : s.scene.components) {
    if (!HasModel(c)) continue;
    const bool bottom = c.placement.side == kSideBottom;
    gl.PushMatrix();
    gl.LoadIdentity();
    // Positions count from the board's corner, so the half extents are taken off: x = 1.0 on a
    // board with sx = 1 lands in the middle.
    gl.Translated(c.placement.x - e.sx, c.placement.y - e.sy, bottom ? -t : t);
    gl.Translated(s.panX, s.panY, 0);
    gl.Scaled(c.placement.modelScale, c.placement.modelScale, c.placement.modelScale);
    gl.Rotated(c.placement.rotation, 0, 0, -1);
    GLfloat placed[16];
    gl.GetFloatv(GL_MODELVIEW_MATRIX, placed);
    BeginView(s);
    gl.MultMatrixf(placed);
    gl.Rotatef(90.0f, 1, 0, 0);
    // Applied before the turn about x: a model's +y axis becomes -y and then -z, so the part hangs
    // below the board instead of standing on it.
    if (bottom) gl.Rotatef(180.0f, 0, 0, 1);
    gl.CallList(c.placement.displayList);
    gl.PopMatrix();
  }
}

void DrawOutlines(const View3DState& s, const View3DExtents& e, double t) {
  BeginView(s);
  gl.Translated(s.panX, s.panY, 0);
  gl.Color3fv(kOutlineRed);
  for (const View3DComponent& c : s.scene.components) {
    if (s.mode == View3D_Mixed && HasModel(c)) continue;
    for (const std::vector<std::uint8_t>& outline : c.outlines)
      DrawExtrudedOutline(s.scene.header, outline.data(), c.placement, t, e.sx, e.sy);
  }
}

// Draws along +z and leaves the matrix moved by 0.8, so the caller must push and pop around it.
void DrawArrow() {
  GLUquadric* q = glu.NewQuadric();
  if (!q) return;
  glu.QuadricDrawStyle(q, GLU_FILL);
  glu.QuadricNormals(q, GLU_SMOOTH);
  glu.QuadricOrientation(q, GLU_OUTSIDE);
  glu.Cylinder(q, 0.15, 0.15, 0.8, 20, 1);
  gl.Translatef(0, 0, 0.8f);
  glu.Cylinder(q, 0.3, 0.0, 0.5, 20, 1);
  glu.QuadricOrientation(q, GLU_INSIDE);
  glu.Disk(q, 0.0, 0.3, 20, 1);
  glu.QuadricOrientation(q, GLU_OUTSIDE);
  glu.DeleteQuadric(q);
}

// Uses the rotation but neither zoom nor pan, so it keeps its size and place. Clearing the depth
// buffer puts it in front of the scene, but leaves no scene depth to read back; PickView3DCentre
// therefore draws without it.
void DrawAxisIndicator(const View3DState& s) {
  GLUquadric* q = glu.NewQuadric();
  if (!q) return;
  gl.Viewport(0, 0, 120, 120);
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  glu.Perspective(45.0, 1.0, 0.1, 100.0);
  gl.MatrixMode(GL_MODELVIEW);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.PushMatrix();
  gl.LoadIdentity();
  gl.Translatef(0, 0, -4.0f);
  gl.MultMatrixf(s.Transform.m);
  gl.Color3fv(kModelGrey);
  glu.QuadricDrawStyle(q, GLU_FILL);
  glu.QuadricNormals(q, GLU_SMOOTH);
  glu.QuadricOrientation(q, GLU_OUTSIDE);
  glu.Sphere(q, 0.3, 20, 20);
  glu.DeleteQuadric(q);
  struct Axis {
    GLfloat colour[3];
    GLfloat angle, x, y;
  };
  const Axis axes[] = {{{1, 0, 0}, 0, 0, 0}, {{0, 1, 0}, 90, 1, 0}, {{0, 0, 1}, 90, 0, 1}};
  for (const Axis& a : axes) {
    gl.PushMatrix();
    gl.Color3fv(a.colour);
    if (a.angle != 0) gl.Rotatef(a.angle, a.x, a.y, 0);
    DrawArrow();
    gl.PopMatrix();
  }
  gl.PopMatrix();
  gl.Flush();
}

}  // namespace

// Needs a height other than zero. Callers build on the identity model-view matrix and the matrix
// mode it leaves.
void SetView3DProjection(int width, int height) {
  gl.Viewport(0, 0, width, height);
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  glu.Perspective(45.0, static_cast<double>(width) / height, 0.1, 100.0);
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
}

// Takes the end point of the edge before its start. The added 4 keeps the root at 2 or more, so an
// edge without length gives a zero vector, not a division by zero. For (0, 0) to (1, 0) the result
// is (0, -0.447, 0).
void WallNormal(double x2, double y2, double x1, double y1, double* nx, double* ny, double* nz) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy + 4);
  *nx = dy / len;
  *ny = -dx / len;
  *nz = 0;
}

// The longer side gets half extent 1, matching the scale of 2 / longer side: 100 x 50 mm gives 1
// and 0.5. Missing sizes or tiles give a plain 2 x 2 square.
View3DExtents SceneExtents(const Scene3DHeader& h) {
  const double n512 = static_cast<double>(h.tiles) * kSceneTileSide;
  if (h.widthMm <= 0 || h.heightMm <= 0 || n512 <= 0) return {1, 1, 1, 1};
  if (h.widthMm > h.heightMm) return {1, h.heightMm / h.widthMm, 1, h.imageHeight / n512};
  return {h.widthMm / h.heightMm, 1, h.imageWidth / n512, 1};
}

// The payload has its point count at byte 48, coordinate pairs from byte 68 and then byte triples
// of point indices; with 4 points the triples start at 100. No length is passed, so the payload
// must have been checked, as ReadView3DScene does.
void DrawExtrudedOutline(const Scene3DHeader& header, const std::uint8_t* outline, const Scene3DPlacement& placement,
                         double t, double sx, double sy) {
  const std::uint32_t n = outline[48];
  if (n < 3) return;
  const double h = SceneLength(header, ReadU32(outline, kBodyOutlineHeight));
  const bool bottom = placement.side == kSideBottom;
  const double z0 = bottom ? -t : t, z1 = bottom ? -(t + h) : t + h;
  std::vector<double> px(n), py(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    px[i] = SceneLength(header, ReadI32(outline, 68 + 8 * i)) - sx;
    py[i] = SceneLength(header, ReadI32(outline, 72 + 8 * i)) - sy;
  }
  gl.Begin(GL_QUADS);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t j = (i + 1) % n;
    double nx, ny, nz;
    WallNormal(px[j], py[j], px[i], py[i], &nx, &ny, &nz);
    gl.Normal3d(nx, ny, nz);
    gl.Vertex3d(px[i], py[i], z0);
    gl.Vertex3d(px[j], py[j], z0);
    gl.Vertex3d(px[j], py[j], z1);
    gl.Vertex3d(px[i], py[i], z1);
  }
  gl.End();
  const std::uint8_t* triangles = outline + 68 + 8 * n;
  gl.Begin(GL_TRIANGLES);
  for (std::uint32_t k = 0; k + 2 < n; ++k) {
    const std::uint8_t* tri = triangles + 3 * k;
    if (tri[0] >= n || tri[1] >= n || tri[2] >= n) continue;
    gl.Normal3d(0, 0, z1);
    bool overhangs = false;
    for (int v = 0; v < 3; ++v) {
      gl.Vertex3d(px[tri[v]], py[tri[v]], z1);
      overhangs = overhangs || std::fabs(px[tri[v]]) > sx || std::fabs(py[tri[v]]) > sy;
    }
    // The base lies against the board and is drawn just for triangles with a corner beyond the
    // board's bounding rectangle.
    if (overhangs) {
      gl.Normal3d(0, 0, -z1);
      for (int v = 0; v < 3; ++v) gl.Vertex3d(px[tri[v]], py[tri[v]], z0);
    }
  }
  gl.End();
}

// Releases the context again on success, so a caller with more GL work, such as the centre pick,
// must make it current anew.
int DrawView3DScene(HWND window, HDC dc, HGLRC context, View3DState& s, int withIndicator, int withSwap) {
  if (!wglMakeCurrent(dc, context)) {
    std::puts("unable to make current window the context");
    return 0;
  }
  RECT client{};
  GetClientRect(window, &client);
  // A client area without height would otherwise divide by zero in the aspect ratio.
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  SetView3DProjection(w, h);

  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  BeginView(s);
  gl.Translated(s.panX, s.panY, 0);
  gl.Color3f(1, 1, 1);
  gl.Enable(GL_TEXTURE_2D);
  const View3DExtents e = SceneExtents(s.scene.header);
  const double t = s.halfThickness;
  if (!s.scene.pieces.empty())
    DrawBoardPieces(s, t);
  else
    DrawBoardGrid(s, e, t);
  gl.Disable(GL_TEXTURE_2D);
  gl.Disable(GL_BLEND);
  gl.Color3fv(kBoardEdge);
  DrawBoardEdge(s, e, t);

  if (s.mode == View3D_Symbols || s.mode == View3D_Mixed) DrawModels(s, e, t);
  if (s.mode == View3D_IDF || s.mode == View3D_Mixed) DrawOutlines(s, e, t);
  gl.Flush();
  if (withIndicator) DrawAxisIndicator(s);
  if (withSwap) SwapBuffers(dc);
  if (!wglMakeCurrent(nullptr, nullptr)) {
    std::puts("unable to unselect current window as the gl context");
    return 0;
  }
  return 1;
}

bool ReadView3DScene(const Tower* scene, View3DScene* out) {
  *out = View3DScene{};
  out->hasHeader = ReadScene3DHeader(scene, &out->header);
  if (!out->hasHeader) return false;
  const std::uint32_t nn = out->header.tiles * out->header.tiles;
  Tower* pieces = GetChildTower(scene, Type_Scene3DBoardPiece);
  while (pieces) {
    const Entity* e = FindNextEntity(pieces);
    if (!e) break;
    View3DPiece piece{};
    if (ReadScene3DVertices(e, &piece.tile, &piece.vertices) && piece.tile < nn && piece.vertices.size() > 1)
      out->pieces.push_back(std::move(piece));
  }
  ReleaseTower(&pieces);
  Tower* outline = GetChildTower(scene, Type_Scene3DBoardOutline);
  if (const Entity* e = outline ? FindNextEntity(outline) : nullptr) {
    std::uint32_t unused = 0;
    // An empty outline makes DrawBoardEdge fall back to the four sides of the rectangle.
    if (!ReadScene3DVertices(e, &unused, &out->outline)) out->outline.clear();
  }
  ReleaseTower(&outline);
  Tower* components = GetChildTower(scene, Type_Scene3DComponent);
  while (components && FindNextEntity(components)) {
    View3DComponent c{};
    const std::uint8_t* p = ChildPayloadOfAtLeast(components, Type_Scene3DPlacement, sizeof(Scene3DPlacement));
    // PlaceComponents skips components by the same test and pairs the rest by position, so a
    // change to one must be made in the other.
    if (!p) continue;
    std::memcpy(&c.placement, p, sizeof c.placement);
    Tower* name = GetChildTower(components, Type_Scene3DModelName);
    if (const Entity* e = name ? FindNextEntity(name) : nullptr) {
      const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
      // The name may fill its record without a terminator, so the search stops at the record's
      // end.
      c.model.assign(text, strnlen(text, e->payloadSize));
    }
    ReleaseTower(&name);
    Tower* outlines = GetChildTower(components, Type_ComponentBodyOutline);
    while (outlines) {
      const Entity* e = FindNextEntity(outlines);
      if (!e) break;
      const std::uint8_t* q = EntityPayload(e);
      // The length test comes first because the point count at byte 48 is read from the record
      // itself.
      if (e->payloadSize < 68 || q[48] < 3 || PolygonEntitySize(q) > e->payloadSize) continue;
      c.outlines.emplace_back(q, q + PolygonEntitySize(q));
    }
    ReleaseTower(&outlines);
    out->components.push_back(std::move(c));
  }
  ReleaseTower(&components);
  return true;
}
