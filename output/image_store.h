// Images held in the store: a rendered 32-bit image (a design thumbnail)
// encoded as PNG, JPEG or another image format and kept as the payload of a
// new entity, whose type code names the format.
#pragma once
#include <cstdint>
#include <vector>

#include "objects/type_codes.h"
#include "platform/win_types.h"

struct Tower;

// The thumbnail's side in pixels.
inline constexpr std::uint32_t kThumbnailSide = 200;

// The raster kernel's image as it is stored: 0x00RRGGBB words (blue, green,
// red and a spare byte), `rowLength` words from one row to the next; row 0
// becomes scan line 0 of the encoded image.
struct StoreImageSource {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint32_t* pixels = nullptr;
  std::uint32_t rowLength = 0;
};

// 24-bit rows ready to encode: blue, green, red, row 0 first.
struct EncodableImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;  // width * 3 bytes per row
};

// The type code of an image stored in the format: 30050 for JPEG, 30053 for
// PNG, the format number itself for any other.
std::uint16_t StoredImageTypeCode(int format);

// The first three bytes of each source pixel as a 24-bit image, stored in the
// format under the parent. Returns the new entity's Tower (the caller
// releases it), or null when the image could not be encoded or stored.
Tower* SaveBitmapToStore(const Tower* parent, const StoreImageSource& image, int format);
// Encodes the image in the format and stores the bytes as a new entity under the parent.
Tower* SaveImageToStore(const Tower* parent, const EncodableImage& image, int format);

// FreeImage's message handler while it encodes: the message goes to the trace.
void ReportFreeImageError(int format, const char* message);

// A design thumbnail (a 200 x 200 DIB section, as the thumbnail renderer
// returns it) stored as PNG under the parent; null when the bitmap holds no
// pixels. The bitmap stays the caller's.
Tower* StoreThumbnailBitmap(const Tower* parent, HBITMAP thumbnail);

// Renders the design's box with the window state into the 200 x 200
// thumbnail and stores it as PNG under the parent; null when nothing could be
// rendered or stored.
struct CurrentWindowData;
namespace pl3 { struct Box; }
Tower* StoreDesignThumbnail(const Tower* parent, const Tower* design, CurrentWindowData* state, const pl3::Box* box);
