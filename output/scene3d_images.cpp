// The board images of a 3D scene: one side of the board rendered through the
// PCB window's display list into 512 x 512 tiles, each coloured as the board
// looks (silkscreen, copper in and under the resist, bare board) and stored
// as a PNG under the scene's image set.
#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "geometry/plane_bitmaps.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/layer_table.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "output/scene3d.h"
#include "platform/image_files.h"
#include "platform/long_work.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

// Each member is an index into the window's layer table; ColourBoardImage turns it into that
// layer's plane bit.
struct SideLayers {
  std::uint8_t silk;
  std::uint8_t copper;
  std::uint8_t resist;
};
constexpr SideLayers kTopLayers{Layer_TopSilkscreen, Layer_Top, Layer_TopSolderResist};
constexpr SideLayers kBottomLayers{Layer_BottomSilkscreen, Layer_Bottom, Layer_BottomSolderResist};

// The view's mapping and the kernel's state, put back when the tiles are done.
struct TileRenderSave {
  // The reference is to the live block, while the members after it are copies taken before the
  // first tile changes anything.
  CurrentWindowData& w;
  pl3::ViewMapping view;
  std::uint32_t stateFlags;
  pl3::RasterState raster;
  explicit TileRenderSave(CurrentWindowData& block)
      : w(block), view(block.View), stateFlags(block.StateFlags), raster(pl3::g_raster) {}
  // The view goes back before UpdateViewGlobals runs, and the raster state comes last so that the
  // saved one stands whatever the update did to it. As a destructor it covers every return after
  // the save is made.
  ~TileRenderSave() {
    w.View = view;
    w.StateFlags = stateFlags;
    UpdateViewGlobals();
    pl3::g_raster = raster;
  }
  TileRenderSave(const TileRenderSave&) = delete;
  TileRenderSave& operator=(const TileRenderSave&) = delete;
};

// Keeps the upper 32 bits of a 64-bit product, so the factor is a fraction of 2^32: world 1000
// with factor 2^31 gives 500. Widening has to come before the multiplication, which would
// otherwise wrap at 32 bits.
std::int32_t PixelOf(std::uint32_t world, std::uint32_t factor) {
  return static_cast<std::int32_t>((std::uint64_t{world} * factor) >> 32);
}

// The tile's pixels, top row (view row 0) first, as the PNG keeps them.
std::vector<std::uint32_t> TilePixels() {
  // PlaneWordIndex says where a pixel lies in the colour buffer, so the copy goes pixel by pixel
  // into plain row order. The mask drops the top byte of each word.
  std::vector<std::uint32_t> pixels(kSceneTileSide * kSceneTileSide);
  for (std::uint32_t y = 0; y < kSceneTileSide; ++y)
    for (std::uint32_t x = 0; x < kSceneTileSide; ++x)
      pixels[y * kSceneTileSide + x] = pl3::g_raster.colourBuffer[pl3::PlaneWordIndex(x, y)] & 0xFFFFFFu;
  return pixels;
}

// One list for the whole process, indexed by tile number: StoreTile fills it, TakeBuiltTilePixels
// empties single slots and ForgetBuiltTiles clears it.
std::vector<BuiltTile>& BuiltTiles() {
  static std::vector<BuiltTile> tiles;
  return tiles;
}

// The tile's pixels as decoding its PNG gives them: bottom row first, blue,
// green, red and an opaque alpha byte.
std::vector<std::uint8_t> DecodedTilePixels(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> bgra(4 * pixels.size());
  std::uint8_t* to = bgra.data();
  // The decrement sits in the test, so the unsigned row runs from the last row down to 0 and stops
  // there without another pass.
  for (std::uint32_t row = kSceneTileSide; row-- > 0;)
    for (std::uint32_t x = 0; x < kSceneTileSide; ++x, to += 4) {
      const std::uint32_t p = pixels[row * kSceneTileSide + x];
      to[0] = static_cast<std::uint8_t>(p);
      to[1] = static_cast<std::uint8_t>(p >> 8);
      to[2] = static_cast<std::uint8_t>(p >> 16);
      to[3] = 255;
    }
  return bgra;
}

// Encoding comes before any insertion, so a failed encode leaves no tile entity behind.
void StoreTile(Tower* imageSet, std::uint32_t index) {
  std::vector<std::uint8_t> png;
  const std::vector<std::uint32_t> pixels = TilePixels();
  // The fastest level: the tiles are made while the user waits for the view,
  // and are read back only by it.
  if (!pl3::EncodePngBytes(pixels.data(), kSceneTileSide, kSceneTileSide, kSceneTileSide, png,
                           pl3::PngCompression::Fastest))
    return;
  Tower* tile = InsertEmptyEntity(imageSet, Type_Scene3DImageTile);
  if (!tile) return;
  Tower* image = InsertEntity(tile, static_cast<std::uint32_t>(png.size()), Type_Scene3DTileImage, png.data());
  const Scene3DTileInfo info{index, 0, static_cast<std::uint32_t>(png.size())};
  Tower* infoTower = InsertEntity(tile, sizeof info, Type_Scene3DTileInfo, &info);
  ReleaseTower(&image);
  ReleaseTower(&infoTower);
  ReleaseTower(&tile);
  std::vector<BuiltTile>& built = BuiltTiles();
  // Index 5 on an empty list makes six slots; the five before it stay empty, which
  // TakeBuiltTilePixels treats as not held.
  if (built.size() <= index) built.resize(index + 1);
  // The PNG is moved only here, after its bytes and size have gone into the tile's entities.
  built[index] = BuiltTile{std::move(png), DecodedTilePixels(pixels)};
}

}  // namespace

// Hands over a tile's pixels once, which spares decoding the PNG. The PNG must equal the kept one
// byte for byte, so a different image under the same index is refused; on false *bgra is left as
// it was.
bool TakeBuiltTilePixels(std::uint32_t index, const std::uint8_t* png, std::uint32_t length,
                         std::vector<std::uint8_t>* bgra) {
  std::vector<BuiltTile>& built = BuiltTiles();
  if (index >= built.size() || built[index].bgra.empty() || built[index].png.size() != length ||
      !std::equal(built[index].png.begin(), built[index].png.end(), png))
    return false;
  *bgra = std::move(built[index].bgra);
  built[index] = BuiltTile{};
  return true;
}

// BuildScene3D calls this before it renders and again when a build is stopped, so tiles of an
// earlier or broken-off build do not linger.
void ForgetBuiltTiles() { BuiltTiles() = {}; }

// The order of the tests decides what covers what. With silk 1, copper 2 and resist 4, the value 7
// is silkscreen, 6 is copper with the resist bit, 2 is copper alone, and 4 or 0 is the bare board.
std::uint32_t BoardImageColour(std::uint32_t value, std::uint32_t silk, std::uint32_t copper, std::uint32_t resist) {
  if (value > 0xFFFFFFu) return 0x000000;
  if (value & silk) return 0xFFE93A;                   // (255, 233, 58)
  if ((value & copper) && (value & resist)) return 0xFFC705;  // (255, 199, 5)
  if (value & copper) return 0x29B404;                 // (41, 180, 4)
  return 0x196106;                                     // (25, 97, 6)
}

// Reads the plane words and writes the colour words, so it must run after RenderBoardImage and
// before StoreTile, while the tile's bitmap is still attached.
void ColourBoardImage(int top) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !pl3::g_raster.plane || !pl3::g_raster.colourBuffer) return;
  const SideLayers& side = top ? kTopLayers : kBottomLayers;
  const LayerRecord* layers = w->layerTable.layers;
  const std::uint32_t silk = layers[side.silk].planeBit, copper = layers[side.copper].planeBit;
  const std::uint32_t resist = layers[side.resist].planeBit;
  const std::size_t words = std::size_t{pl3::g_raster.width} * pl3::g_raster.height;
  for (std::size_t i = 0; i < words; ++i)
    pl3::g_raster.colourBuffer[i] = BoardImageColour(pl3::g_raster.plane[i], silk, copper, resist);
}

// False comes back only when the long-work call says to stop. An empty box, a window without a
// display list or a bitmap that cannot be made returns true with no tile stored. The sizes
// returned are pixels over all n by n tiles.
bool RenderBoardImageTiles(HWND owner, Tower* design, const pl3::Box& box, Tower* scene, std::uint32_t n,
                           std::uint32_t* width, std::uint32_t* height, std::uint32_t side) {
  (void)design;
  *width = *height = 0;
  const double w = static_cast<double>(static_cast<std::uint32_t>(box.xmax) - static_cast<std::uint32_t>(box.xmin));
  const double h = static_cast<double>(static_cast<std::uint32_t>(box.ymax) - static_cast<std::uint32_t>(box.ymin));
  const bool boxEmpty = static_cast<std::uint32_t>(box.xmax) < static_cast<std::uint32_t>(box.xmin) ||
                        static_cast<std::uint32_t>(box.ymax) < static_cast<std::uint32_t>(box.ymin);
  std::uint32_t W = 0, H = 0;
  if (!boxEmpty && w > 0 && h > 0) {
    // The longer side gets n full tiles and the other follows in proportion: with n 2, a box of
    // 200 by 100 gives 1024 by 512. A side that truncates to 0 pixels ends in the message below.
    if (w >= h) {
      W = n * kSceneTileSide;
      H = static_cast<std::uint32_t>(W * h / w);
    } else {
      H = n * kSceneTileSide;
      W = static_cast<std::uint32_t>(H * w / h);
    }
  }
  *width = W;
  *height = H;
  CurrentWindowData* block = ActiveWindowData;
  if (W == 0 || H == 0 || n == 0) {
    MessageBox(owner, "Nothing to output", "BMP Output", MB_OK);
    return true;
  }
  if (!block || !block->Display) return true;
  // For that 1024 by 512 picture, columns start 512 pixels apart but rows only 256, so tiles
  // overlap along the shorter side. AddBoardToScene scales its texture coordinates by the same
  // proportion.
  const double columnStep = static_cast<double>(W) / n, rowStep = static_cast<double>(H) / n;

  const TileRenderSave save(*block);
  const double ratio = std::max(w / W, h / H);
  // A box with less than one world unit to a pixel would truncate to zoom 0, hence the floor of 1.
  block->Zoom = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(ratio));
  // The kernel scales by the factor of the truncated zoom; the origins use it too.
  const std::uint32_t factor = pl3::ViewFactorForZoom(block->Zoom);
  block->StateFlags &= ~kStatePlaneOutlines;
  const std::int32_t originX = PixelOf(static_cast<std::uint32_t>(box.xmin), factor);
  const std::int32_t originY = PixelOf(static_cast<std::uint32_t>(box.ymin), factor);

  pl3::PlaneBitmap surface{};
  surface.width = kSceneTileSide;
  surface.height = kSceneTileSide;
  pl3::ViewClip clip{};
  if (!pl3::CreatePlaneBitmap(nullptr, &surface, 0, 32, 0)) return true;
  // The call for the second side finds the set that the first one made and adds its tiles to it.
  Tower* imageSet = NewestChildTower(scene, Type_Scene3DImageSet);
  if (!imageSet) imageSet = InsertEmptyEntity(scene, Type_Scene3DImageSet);
  // A tile is a handler's worth of long work: each tells the session's end
  // that the thread is working, and the end stops the build after it.
  bool going = true;
  for (std::uint32_t r = 0; r < n && imageSet && going; ++r)
    for (std::uint32_t c = 0; c < n && going; ++c) {
      block->View = pl3::ViewMapping{originX + static_cast<std::int32_t>(c * columnStep),
                                     originY + static_cast<std::int32_t>(r * rowStep), block->Zoom};
      UpdateViewGlobals();
      pl3::AttachRasterToBitmap(&surface, &clip);
      pl3::g_raster.viewFactor = factor;
      // The world box the tile shows.
      const auto left = static_cast<std::uint32_t>(block->View.originX) * ratio;
      const auto bottom = static_cast<std::uint32_t>(block->View.originY) * ratio;
      // The box is widened by a pixel on each side: left 100 and ratio 4 give 96 to 2152. It is
      // clamped while still a double, because converting a value outside the unsigned 32-bit range
      // is undefined.
      const pl3::Box tileBox{static_cast<std::int32_t>(static_cast<std::uint32_t>(std::max(0.0, left - ratio))),
                             static_cast<std::int32_t>(static_cast<std::uint32_t>(std::max(0.0, bottom - ratio))),
                             static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                 std::min(4294967295.0, left + (kSceneTileSide + 1) * ratio))),
                             static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                 std::min(4294967295.0, bottom + (kSceneTileSide + 1) * ratio)))};
      RenderBoardImage(&tileBox, static_cast<DisplayList*>(block->Display));
      ColourBoardImage(side == kSideTop);
      // Numbers run along the rows, the bottom side after the top: with n 2, row 1 and column 0 is
      // tile 2 on top and 6 below.
      StoreTile(imageSet, r * n + c + (side == kSideTop ? 0 : n * n));
      going = pl3::LongWorkTicks(pl3::kLongWorkTicksPerCall);
    }
  ReleaseTower(&imageSet);
  pl3::FreePlaneBitmap(&surface);
  return going;
}
