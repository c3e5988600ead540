// The 3D view's scene: a snapshot of a board taken before its window opens.
// Images of the two sides cut into 512 x 512 texture tiles, the board outline
// cut into textured pieces, and one record per placed symbol with its model
// name and body outlines. Nothing in the scene refers back to the board.
//
// World units: 1 mm = 1,440,000. Scene lengths are millimetres until the
// window multiplies them by the header's scale (2 / the larger board side in
// mm); the board outline and pieces are stored already normalised to -1..1.
// Payloads are only 4-byte aligned: their doubles are read with memcpy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "platform/win_types.h"
#include "store/tower.h"

struct Tower;
struct DisplayList;

inline constexpr double kWorldUnitsPerMm = 1440000.0;
inline constexpr std::uint32_t kSceneTilesPerSide = 4;  // n
inline constexpr std::uint32_t kSceneTileSide = 512;    // pixels
inline constexpr double kDefaultBoardThicknessMm = 1.6;
inline constexpr std::uint16_t kBoardPolygonCode = 48;  // the temporary board polygon entity
inline constexpr std::uint32_t kSideTop = 1;
inline constexpr std::uint32_t kSideBottom = 32;

#pragma pack(push, 4)
// Type_Scene3DHeader (13005).
struct Scene3DHeader {
  std::uint32_t one = 1;
  std::uint32_t unused4 = 0;
  double widthMm = 0;
  double heightMm = 0;
  std::uint32_t imageWidth = 0;   // W, pixels of one side
  std::uint32_t imageHeight = 0;  // H
  std::uint32_t tiles = kSceneTilesPerSide;
  std::uint32_t unused36 = 0;
  double scale = 0;  // written when the window is made
  std::uint32_t unused48[2] = {};
  double thicknessMm = 0;
  std::uint32_t made = 0;  // written (0) when the window is made
  std::uint32_t unused68 = 0;
};
// Type_Scene3DPlacement (13001).
struct Scene3DPlacement {
  std::uint32_t one = 1;
  std::uint32_t unused4 = 0;
  double x = 0;         // mm from the box's left edge (scene units once the window is made)
  double y = 0;         // mm down from the box's top edge
  double rotation = 0;  // degrees
  double modelScale = 0;
  std::uint32_t displayList = 0xFFFFFFFFu;  // the model's list, -1 for none
  std::uint32_t side = kSideTop;            // 1 top, 32 bottom
};
// Type_Scene3DTileInfo (13006).
struct Scene3DTileInfo {
  std::uint32_t index;  // 0..n²-1 top, n²..2n²-1 bottom
  std::uint32_t unused;
  std::uint32_t length;  // bytes of the PNG (13007)
};
// An entry of a board outline (13009) or piece (13008): the point in scene
// coordinates, then the texture coordinates (unused in an outline).
struct Scene3DVertex {
  double x;
  double y;
  double u;
  double v;
};
// The head of 13008 (first word the tile number) and of 13009 (first word unused).
struct Scene3DVertexListHead {
  std::uint32_t word;
  std::uint32_t count;
};
#pragma pack(pop)
static_assert(sizeof(Scene3DHeader) == 72 && offsetof(Scene3DHeader, imageWidth) == 24);
static_assert(offsetof(Scene3DHeader, tiles) == 32 && offsetof(Scene3DHeader, scale) == 40);
static_assert(offsetof(Scene3DHeader, thicknessMm) == 56 && offsetof(Scene3DHeader, made) == 64);
static_assert(sizeof(Scene3DPlacement) == 48 && offsetof(Scene3DPlacement, rotation) == 24);
static_assert(offsetof(Scene3DPlacement, displayList) == 40 && offsetof(Scene3DPlacement, side) == 44);
static_assert(sizeof(Scene3DTileInfo) == 12 && sizeof(Scene3DVertex) == 32);

// Body outline (45) payload: +20 height in world units, +48 point count N
// (one byte), +68 the points, then N - 2 triangles of byte indices.
inline constexpr std::uint32_t kBodyOutlineHeight = 20;
// The board polygon (48): +0 layer 32, +24 a Transform, +48 u32 count M, +76
// the points, then M - 2 triangles of u32 indices; 52 + 20 M bytes.
inline constexpr std::uint32_t kBoardPolygonCount = 48;
inline constexpr std::uint32_t kBoardPolygonPoints = 76;
inline constexpr std::uint32_t BoardPolygonSize(std::uint32_t m) { return 52 + 20 * m; }

// ---- The build ----------------------------------------------------------------------------------

// Builds the scene of the design into the scene entity: the header, the two
// sides' image tiles, the components and, when the outline is a closed
// simple loop, the board outline and pieces. The active window must be the
// PCB window of the design. Each tile counts as long work
// (platform/long_work.h): once the session is ending the build stops and
// returns false, the scene left part-built for the caller to drop.
bool BuildScene3D(Tower* design, Tower* scene);
// Renders one side (1 top, 32 bottom) into n x n tiles under the scene's
// image set; W and H are the side's pixel size. An empty box: "Nothing to
// output" ("BMP Output") and no tile. False when the session's end stopped
// it after a tile.
bool RenderBoardImageTiles(HWND owner, Tower* design, const pl3::Box& box, Tower* scene, std::uint32_t n,
                           std::uint32_t* width, std::uint32_t* height, std::uint32_t side);
// The pixels of the tiles the last build stored, kept so that the view it
// is built for need not decode the PNGs it has just encoded: each tile's
// image bytes beside its pixels as decoding those bytes gives them (blue,
// green, red, 255; bottom row first). A build forgets the last build's.
struct BuiltTile {
  std::vector<std::uint8_t> png;
  std::vector<std::uint8_t> bgra;
};
// The decoded pixels of tile `index` when the last build stored exactly
// these bytes for it, moved out (a second call gets nothing); false otherwise.
bool TakeBuiltTilePixels(std::uint32_t index, const std::uint8_t* png, std::uint32_t length,
                         std::vector<std::uint8_t>* bgra);
void ForgetBuiltTiles();
// The raster plane's layer bits turned into the board colours of one side.
void ColourBoardImage(int top);
// The colour (0x00RRGGBB) of one plane word of a side, by the side's
// silkscreen, copper and resist bits.
std::uint32_t BoardImageColour(std::uint32_t value, std::uint32_t silk, std::uint32_t copper, std::uint32_t resist);

// ---- The board outline ---------------------------------------------------------------------------

struct OutlineVertex {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t uses;
};
inline constexpr std::int32_t kPoolToleranceX = 1000;
inline constexpr std::int32_t kPoolToleranceY = 100;
// The index of the vertex within the tolerances of (x, y), whose coordinates
// (x, y) then take and whose use count grows; else a new vertex.
std::uint32_t PoolOutlineVertex(std::vector<OutlineVertex>& vertices, std::int32_t& x, std::int32_t& y);
// The angle of (x, y) about the centre in degrees, in [0, 360).
double AngleAboutCentre(double cx, double cy, double x, double y);
// The number of chords an arc of the sweep (degrees) and radius (world
// units) becomes: its length in mm, truncated, held to 10..250, plus 2.
std::uint32_t ArcChordCount(double sweep, double radius);
// A new board polygon entity (48) in the design from the display list's
// outline lines (39) and arcs (38), triangulated; null when there is no
// outline or it is open, branched or cannot be chained.
Tower* BuildBoardOutlinePolygon(Tower* design, const DisplayList* list);
// The board polygon's outline (13009) and pieces (13008) into the scene; 0
// when the polygon crosses itself.
int AddBoardToScene(Tower* scene, std::uint8_t* polygon);

// 1 when the shoelace sum of the points is below zero.
int BodyOutlineAreaNegative(const std::uint8_t* outline);
int BoardPolygonAreaNegative(const std::uint8_t* polygon);
// Keep the first point, reverse the others; with renumber every non-zero
// triangle index i becomes N - i.
void ReverseBodyOutline(std::uint8_t* outline, int renumber);
void ReverseBoardPolygon(std::uint8_t* polygon, int renumber);

// ---- Reading a scene -------------------------------------------------------------------------

// The scene's header, false when it has none.
bool ReadScene3DHeader(const Tower* scene, Scene3DHeader* header);
void WriteScene3DHeader(const Tower* scene, const Scene3DHeader& header);
// The vertices of one 13008 or 13009 payload, bounded by its stored size;
// false when the count runs past it.
bool ReadScene3DVertices(const Entity* e, std::uint32_t* word, std::vector<Scene3DVertex>* vertices);
