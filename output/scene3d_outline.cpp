// The board outline of a 3D scene: the outline lines and arcs of the display
// list chained into one closed polygon (arcs cut into chords), and that
// polygon normalised to -1..1 and cut into textured pieces, one per board
// triangle and tile cell.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "draw/display_list.h"
#include "edit/polygon_points.h"
#include "geometry/pot2.h"
#include "geometry/rect_clip.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "output/scene3d.h"

namespace {

// The ends are indices into the vertex pool, which stay valid because the pool only grows at its
// end. Radius and centre mean something only when arc is set; used marks an edge that the chain
// has consumed or that chords have replaced.
struct OutlineEdge {
  std::uint32_t a;
  std::uint32_t b;
  bool arc;
  bool used;
  double radius;
  double cx;
  double cy;
};

// The points are taken by value because pooling may move them onto an earlier vertex; only the
// indices are kept.
void AddPooledEdge(std::vector<OutlineVertex>& vertices, std::vector<OutlineEdge>& edges, pl3::Point p, pl3::Point q,
                   bool arc, double radius, double cx, double cy) {
  const std::uint32_t a = PoolOutlineVertex(vertices, p.x, p.y);
  const std::uint32_t b = PoolOutlineVertex(vertices, q.x, q.y);
  edges.push_back({a, b, arc, false, radius, cx, cy});
}

// Step 1: an edge per outline line and arc, end points pooled.
void CollectOutlineEdges(const DisplayList* list, std::vector<OutlineVertex>& vertices,
                         std::vector<OutlineEdge>& edges) {
  for (const DisplayNode* n = list->lists[DisplayList_General]; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (!item) continue;
    if (item->kind == Type_BoardOutlineLine) {
      const pl3::TrackLayout& r = reinterpret_cast<const LineItem*>(item)->record;
      AddPooledEdge(vertices, edges, {r.x1, r.y1}, {r.x2, r.y2}, false, 0, 0, 0);
    } else if (item->kind == Type_BoardOutlineArc) {
      const pl3::ArcLayout& r = reinterpret_cast<const ArcItem*>(item)->record;
      // An arc's record holds its ends as offsets from the centre, so the centre is added before
      // pooling.
      const pl3::Point start{r.centreX + r.startX, r.centreY + r.startY};
      const pl3::Point end{r.centreX + r.endX, r.centreY + r.endY};
      AddPooledEdge(vertices, edges, start, end, true, r.radius, r.centreX, r.centreY);
    }
  }
}

// Step 3: each arc becomes chords from its start round (clockwise, the way
// arcs are drawn) to its end; the arc's own edge is marked used.
void CutArcsIntoChords(std::vector<OutlineVertex>& vertices, std::vector<OutlineEdge>& edges) {
  // The count is fixed beforehand, since the chords are appended to the same vector and must not
  // be visited as arcs.
  const std::size_t count = edges.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!edges[i].arc) continue;
    // A copy, because appending chords can reallocate the vector and leave a reference dangling.
    const OutlineEdge arc = edges[i];
    edges[i].used = true;
    double a0 = AngleAboutCentre(arc.cx, arc.cy, vertices[arc.a].x, vertices[arc.a].y);
    const double a1 = AngleAboutCentre(arc.cx, arc.cy, vertices[arc.b].x, vertices[arc.b].y);
    // An arc whose ends lie at the same angle is a full circle. Raising the start by 360 makes its
    // sweep 360 instead of 0.
    if (a0 == a1) a0 += 360.0;
    // The sweep is measured by falling angle: from 90 to 0 it is 90, and from 10 past zero to 350
    // it is 360 - 340 = 20.
    const double sweep = a0 > a1 ? a0 - a1 : std::fabs(360.0 - (a1 - a0));
    const std::uint32_t chords = ArcChordCount(sweep, arc.radius);
    pl3::Point previous{vertices[arc.a].x, vertices[arc.a].y};
    for (std::uint32_t k = 1; k <= chords; ++k) {
      const double angle = (a0 - sweep * k / chords) * std::numbers::pi / 180.0;
      pl3::Point next{static_cast<std::int32_t>(arc.cx + arc.radius * std::cos(angle)),
                      static_cast<std::int32_t>(arc.cy + arc.radius * std::sin(angle))};
      // The last chord ends on the arc's own end vertex, so that rounding in the cosine and sine
      // cannot leave the loop open.
      if (k == chords) next = {vertices[arc.b].x, vertices[arc.b].y};
      const std::uint32_t from = PoolOutlineVertex(vertices, previous.x, previous.y);
      const std::uint32_t to = PoolOutlineVertex(vertices, next.x, next.y);
      // Chord ends that pool together would be an edge from a vertex to itself.
      if (from != to) edges.push_back({from, to, false, false, 0, 0, 0});
      // Pooling may have moved next onto an existing vertex, so the following chord starts from
      // exactly that vertex.
      previous = next;
    }
  }
}

// Step 4: the vertex order round the loop, or empty when the edges do not
// make one closed chain through every vertex.
std::vector<std::uint32_t> ChainOutline(const std::vector<OutlineVertex>& vertices, std::vector<OutlineEdge>& edges) {
  std::vector<std::uint32_t> order;
  auto first = std::find_if(edges.begin(), edges.end(), [](const OutlineEdge& e) { return !e.used; });
  if (first == edges.end()) return order;
  first->used = true;
  order.push_back(first->a);
  std::uint32_t current = first->b;
  while (order.size() < vertices.size()) {
    bool placed = false;
    for (OutlineEdge& e : edges) {
      if (e.used || (e.a != current && e.b != current)) continue;
      e.used = true;
      // The vertex being left is the one appended, and current moves to the edge's other end,
      // whichever way round the edge was drawn. The scan goes on with the new current, so edges
      // already in order chain in a single pass.
      order.push_back(current);
      current = e.a == current ? e.b : e.a;
      placed = true;
      if (order.size() == vertices.size()) break;
    }
    // No unused edge touches the current vertex although some vertices are still missing, as when
    // the outline consists of two separate loops.
    if (!placed) return {};
  }
  // An edge left over after all vertices are placed means the edges form more than one simple
  // loop.
  if (std::any_of(edges.begin(), edges.end(), [](const OutlineEdge& e) { return !e.used; })) return {};
  return order;
}

// The shoelace sum of `count` points (x, y pairs of 32-bit words) from `points`.
double ShoelaceSum(const std::uint8_t* points, std::uint32_t count) {
  // The sum is twice the signed area, positive for counter-clockwise points with y upwards: the
  // unit square (0,0), (1,0), (1,1), (0,1) gives 2. Doubles keep the products of 32-bit
  // coordinates from overflowing, and a count of 0 gives 0.
  double sum = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t j = (i + 1) % count;
    const double xi = ReadI32(points, 8 * i), yi = ReadI32(points, 8 * i + 4);
    const double xj = ReadI32(points, 8 * j), yj = ReadI32(points, 8 * j + 4);
    sum += xi * yj - xj * yi;
  }
  return sum;
}

// Reverses points 1..count-1 (8 bytes each); with renumber the triangle
// indices (`count - 2` triangles of three `indexSize`-byte words) follow.
void ReversePointsAndTriangles(std::uint8_t* points, std::uint32_t count, std::uint8_t* triangles,
                               std::uint32_t indexSize, int renumber) {
  // Also keeps count - 2 below from wrapping round as an unsigned value.
  if (count < 3) return;
  // Point 0 stays in place: five points 0 1 2 3 4 become 0 4 3 2 1.
  for (std::uint32_t i = 1, j = count - 1; i < j; ++i, --j) {
    std::uint8_t tmp[8];
    std::memcpy(tmp, points + 8 * i, 8);
    std::memcpy(points + 8 * i, points + 8 * j, 8);
    std::memcpy(points + 8 * j, tmp, 8);
  }
  if (!renumber) return;
  // A point that was at v is now at count - v, so each index is changed to match and every
  // triangle keeps its corners: with five points 1 becomes 4 and 3 becomes 2. Index 0 is skipped
  // because its point did not move.
  for (std::uint32_t k = 0; k < 3 * (count - 2); ++k) {
    std::uint8_t* at = triangles + indexSize * k;
    if (indexSize == 1) {
      if (*at) *at = static_cast<std::uint8_t>(count - *at);
    } else {
      const std::uint32_t v = ReadU32(at, 0);
      if (v) WriteU32(at, 0, count - v);
    }
  }
}

std::vector<std::uint8_t> VertexListPayload(std::uint32_t word, const std::vector<Scene3DVertex>& vertices) {
  std::vector<std::uint8_t> bytes(sizeof(Scene3DVertexListHead) + vertices.size() * sizeof(Scene3DVertex));
  const Scene3DVertexListHead head{word, static_cast<std::uint32_t>(vertices.size())};
  std::memcpy(bytes.data(), &head, sizeof head);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!vertices.empty())
    std::memcpy(bytes.data() + sizeof head, vertices.data(), vertices.size() * sizeof(Scene3DVertex));
  return bytes;
}

void InsertBytes(const Tower* parent, std::uint16_t code, const std::vector<std::uint8_t>& bytes) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(bytes.size()), code, bytes.data());
  ReleaseTower(&t);
}

}  // namespace

// Returns the first vertex within tolerance on both axes, not the nearest, and moves the caller's
// x and y onto it; otherwise the point becomes a new vertex. The uses count how many edge ends
// landed there, which BuildBoardOutlinePolygon relies on.
std::uint32_t PoolOutlineVertex(std::vector<OutlineVertex>& vertices, std::int32_t& x, std::int32_t& y) {
  for (std::uint32_t i = 0; i < vertices.size(); ++i) {
    OutlineVertex& v = vertices[i];
    // The differences are taken in 64 bits, as two 32-bit coordinates can lie further apart than
    // 32 bits hold.
    if (std::llabs(std::int64_t{v.x} - x) <= kPoolToleranceX && std::llabs(std::int64_t{v.y} - y) <= kPoolToleranceY) {
      x = v.x;
      y = v.y;
      ++v.uses;
      return i;
    }
  }
  vertices.push_back({x, y, 1});
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

// Gives degrees from 0 up to but not including 360, so atan2's -90 becomes 270. The last line is
// needed because a tiny negative angle plus 360 can round to exactly 360.
double AngleAboutCentre(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx) * 180.0 / std::numbers::pi;
  if (a < 0) a += 360.0;
  return a >= 360.0 ? a - 360.0 : a;
}

// About one chord per millimetre of arc length, held between 10 and 250, plus 2. A quarter circle
// of 20 mm radius is 31.4 mm long and gets 33 chords. Clamping before the conversion keeps a huge
// length within the integer's range.
std::uint32_t ArcChordCount(double sweep, double radius) {
  const double mm = sweep * radius * std::numbers::pi / 180.0 / kWorldUnitsPerMm;
  const double k = std::clamp(std::trunc(mm), 10.0, 250.0);
  return static_cast<std::uint32_t>(k) + 2;
}

// Returns null when the outline does not form one closed loop or cannot be triangulated. Otherwise
// the polygon is inserted into the design itself, and the caller has to delete that entity as well
// as release the tower, as BuildScene3D does.
Tower* BuildBoardOutlinePolygon(Tower* design, const DisplayList* list) {
  if (!design || !list) return nullptr;
  std::vector<OutlineVertex> vertices;
  std::vector<OutlineEdge> edges;
  CollectOutlineEdges(list, vertices, edges);
  if (edges.empty()) return nullptr;
  // In a closed loop two edge ends meet at each vertex. The test has to precede the cutting of
  // arcs, because pooling the chords raises the counts further.
  if (std::any_of(vertices.begin(), vertices.end(), [](const OutlineVertex& v) { return v.uses != 2; }))
    return nullptr;
  CutArcsIntoChords(vertices, edges);
  const std::vector<std::uint32_t> order = ChainOutline(vertices, edges);
  if (order.size() < 3) return nullptr;
  const auto m = static_cast<std::uint32_t>(order.size());
  std::vector<std::uint8_t> record(BoardPolygonSize(m), 0);
  record[0] = 32;
  std::memcpy(record.data() + 24, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  WriteU32(record.data(), kBoardPolygonCount, m);
  for (std::uint32_t i = 0; i < m; ++i) {
    WriteI32(record.data(), kBoardPolygonPoints + 8 * i, vertices[order[i]].x);
    WriteI32(record.data(), kBoardPolygonPoints + 8 * i + 4, vertices[order[i]].y);
  }
  // The triangle indices end up in the record behind the points, where AddBoardToScene reads them.
  if (pl3::TriangulateWidePolygonRecord(record.data()) == 0) return nullptr;
  return InsertEntity(design, static_cast<std::uint32_t>(record.size()), kBoardPolygonCode, record.data());
}

// Returns 1 for clockwise points with y upwards. BodyOutlineCopies reverses an outline when this
// is 0, since its later flip of y turns the direction round again.
int BodyOutlineAreaNegative(const std::uint8_t* outline) {
  return ShoelaceSum(outline + 68, outline[48]) < 0 ? 1 : 0;
}

int BoardPolygonAreaNegative(const std::uint8_t* polygon) {
  return ShoelaceSum(polygon + kBoardPolygonPoints, ReadU32(polygon, kBoardPolygonCount)) < 0 ? 1 : 0;
}

// The count is the byte at 48, the points start at 68, and the triangles' one-byte indices follow
// the last point.
void ReverseBodyOutline(std::uint8_t* outline, int renumber) {
  const std::uint32_t n = outline[48];
  ReversePointsAndTriangles(outline + 68, n, outline + 68 + 8 * n, 1, renumber);
}

// Same layout idea as a body outline, but with a 32-bit count and four-byte triangle indices.
void ReverseBoardPolygon(std::uint8_t* polygon, int renumber) {
  const std::uint32_t m = ReadU32(polygon, kBoardPolygonCount);
  ReversePointsAndTriangles(polygon + kBoardPolygonPoints, m, polygon + kBoardPolygonPoints + 8 * m, 4, renumber);
}

// Returns 0 with nothing inserted for a polygon that crosses itself, has fewer than three points
// or has no area. The polygon may be reversed in place, so the caller's record can change.
int AddBoardToScene(Tower* scene, std::uint8_t* polygon) {
  if (IsWidePolygonSelfIntersecting(polygon)) return 0;
  if (BoardPolygonAreaNegative(polygon)) ReverseBoardPolygon(polygon, 1);
  const std::uint32_t m = ReadU32(polygon, kBoardPolygonCount);
  if (m < 3) return 0;
  const std::uint8_t* points = polygon + kBoardPolygonPoints;
  auto px = [&](std::uint32_t i) { return static_cast<double>(ReadI32(points, 8 * i)); };
  auto py = [&](std::uint32_t i) { return static_cast<double>(ReadI32(points, 8 * i + 4)); };
  double minx = px(0), maxx = minx, miny = py(0), maxy = miny;
  for (std::uint32_t i = 1; i < m; ++i) {
    minx = std::min(minx, px(i));
    maxx = std::max(maxx, px(i));
    miny = std::min(miny, py(i));
    maxy = std::max(maxy, py(i));
  }
  const double dx = maxx - minx, dy = maxy - miny;
  // A polygon without area has no side to scale by.
  if (dx <= 0 || dy <= 0) return 0;
  const bool tall = dx <= dy;
  // Both axes are divided by the longer side, which keeps the proportions. A board of 100 by 200
  // spans -0.5 to 0.5 in x and -1 to 1 in y, and y is turned over so that maxy lands on -1.
  auto normal = [&](double x, double y) {
    return tall ? pl3::ClipPoint2D{2 * (x - minx) / dy - dx / dy, 2 * (maxy - y) / dy - 1}
                : pl3::ClipPoint2D{2 * (x - minx) / dx - 1, 2 * (maxy - y) / dx - dy / dx};
  };
  std::vector<Scene3DVertex> outline(m);
  for (std::uint32_t i = 0; i < m; ++i) {
    const pl3::ClipPoint2D p = normal(px(i), py(i));
    outline[i] = {p.x, p.y, 0, 0};
  }
  InsertBytes(scene, Type_Scene3DBoardOutline, VertexListPayload(0, outline));

  // The share of a tile that one cell covers: on the 100 by 200 board su is 0.5, matching the
  // tiles, which overlap along the shorter side.
  const double su = tall ? dx / dy : 1.0, sv = tall ? 1.0 : dy / dx;
  const double cw = dx / kSceneTilesPerSide, ch = dy / kSceneTilesPerSide;
  const std::uint8_t* triangles = points + 8 * m;
  std::vector<pl3::ClipPoint2D> clipped(10000);  // 80,000 bytes
  std::vector<Scene3DVertex> piece;
  for (std::uint32_t t = 0; t + 2 < m; ++t) {
    pl3::ClipPoint2D triangle[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t index = ReadU32(triangles, 12 * t + 4 * k);
      // A corner index outside the polygon drops the whole triangle, so px and py are not asked
      // for points beyond the record.
      if (index >= m) valid = false;
      else triangle[k] = {px(index), py(index)};
    }
    if (!valid) continue;
    for (std::uint32_t r = 0; r < kSceneTilesPerSide; ++r)
      for (std::uint32_t c = 0; c < kSceneTilesPerSide; ++c) {
        const double left = minx + c * cw, bottom = miny + r * ch;
        const int count = pl3::ClipPolygonToRect(left, bottom, minx + (c + 1) * cw, miny + (r + 1) * ch, 3, triangle,
                                                 clipped.data());
        // A result of no point or a single one, as where the triangle misses the cell, makes no
        // piece.
        if (count <= 1) continue;
        piece.clear();
        for (int k = 0; k < count; ++k) {
          const pl3::ClipPoint2D p = normal(clipped[k].x, clipped[k].y);
          // Texture coordinates count from the cell's own corner: u grows from 0 to su, and v
          // falls from 1 at the cell's bottom edge to 1 - sv at its top.
          piece.push_back({p.x, p.y, (clipped[k].x - left) / cw * su, 1 - (clipped[k].y - bottom) / ch * sv});
        }
        // The head's word is the tile number, counted along the rows from miny as
        // RenderBoardImageTiles numbers the top side's tiles.
        InsertBytes(scene, Type_Scene3DBoardPiece, VertexListPayload(c + kSceneTilesPerSide * r, piece));
      }
  }
  return 1;
}

// On failure the vertices are left empty and *word is not written.
bool ReadScene3DVertices(const Entity* e, std::uint32_t* word, std::vector<Scene3DVertex>* vertices) {
  vertices->clear();
  if (!e || e->payloadSize < sizeof(Scene3DVertexListHead)) return false;
  const std::uint8_t* p = EntityPayload(e);
  Scene3DVertexListHead head;
  std::memcpy(&head, p, sizeof head);
  // Dividing the room left, instead of multiplying the stored count, means a huge count cannot
  // overflow and pass the test.
  if (head.count > (e->payloadSize - sizeof head) / sizeof(Scene3DVertex)) return false;
  *word = head.word;
  vertices->resize(head.count);
  if (head.count) std::memcpy(vertices->data(), p + sizeof head, head.count * sizeof(Scene3DVertex));
  return true;
}
