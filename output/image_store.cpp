/*
 * Turns a picture into an encoded image entity under a parent Tower. A design is rendered to a
 * bitmap, the bitmap's 32-bit words are packed into 24-bit rows, and the rows are encoded and
 * inserted as an entity; each stage calls the next and passes its Tower back up. A stage that
 * refuses its input returns null and nothing is stored. No state is kept between calls.
 */
#include "output/image_store.h"

#include "geometry/raster_state.h"
#include "objects/command_workers.h"
#include "platform/gdi.h"
#include "platform/image_files.h"
#include "store/tower.h"

std::uint16_t StoredImageTypeCode(int format) {
  if (format == pl3::kImageFormatJpeg) return Type_StoredJpegImage;
  if (format == pl3::kImageFormatPng) return Type_StoredPngImage;
  return static_cast<std::uint16_t>(format);
}

void ReportFreeImageError(int, const char* message) { pl3::DebugTrace("%s\n", message ? message : ""); }

Tower* SaveImageToStore(const Tower* parent, const EncodableImage& image, int format) {
  // A short row buffer is refused before the encoder could read past its end: 200 x 200 needs
  // 120000 bytes.
  if (image.rows.size() < std::size_t{image.width} * 3 * image.height) return nullptr;
  std::vector<std::uint8_t> bytes;
  if (!pl3::EncodeImageRows(image.rows.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                            std::size_t{image.width} * 3, format, &ReportFreeImageError, bytes)) {
    // The encoders refuse an image without pixels; its record is still
    // stored, empty, so that the design keeps its thumbnail slot (a reader
    // finds no image in it).
    if (image.width && image.height) return nullptr;
    // Drops whatever a failed encode left, so the payload size below is 0.
    bytes.clear();
  }
  return InsertEntity(parent, static_cast<std::uint32_t>(bytes.size()), StoredImageTypeCode(format), bytes.data());
}

Tower* SaveBitmapToStore(const Tower* parent, const StoreImageSource& image, int format) {
  // With both sides at most 32767, width * 3 * height is at most 3221028867, which still fits 32
  // bits.
  if (image.width > 0x7FFF || image.height > 0x7FFF) return nullptr;
  if ((image.width && image.height) && (!image.pixels || image.rowLength < image.width)) return nullptr;
  EncodableImage rows;
  rows.width = image.width;
  rows.height = image.height;
  rows.rows.resize(std::size_t{image.width} * 3 * image.height);
  std::uint8_t* to = rows.rows.data();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint32_t* from = image.pixels + std::size_t{y} * image.rowLength;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // 0x00112233 is written as the bytes 33, 22, 11 (hex).
      const std::uint32_t p = from[x];  // blue, green, red, then the dropped byte
      *to++ = static_cast<std::uint8_t>(p);
      *to++ = static_cast<std::uint8_t>(p >> 8);
      *to++ = static_cast<std::uint8_t>(p >> 16);
    }
  }
  return SaveImageToStore(parent, rows, format);
}

Tower* StoreThumbnailBitmap(const Tower* parent, HBITMAP thumbnail) {
  // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
  // smaller size, and they are refused.
  DIBSECTION section{};
  if (!thumbnail || GetObject(thumbnail, sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
    return nullptr;
  const auto width = static_cast<std::uint32_t>(section.dsBm.bmWidth);
  const auto height = static_cast<std::uint32_t>(section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight
                                                                          : section.dsBm.bmHeight);
  if (section.dsBm.bmBitsPixel != 32) return nullptr;
  // The stride goes from bytes to 32-bit words: 800 bytes make 200.
  StoreImageSource source{width, height, static_cast<const std::uint32_t*>(section.dsBm.bmBits),
                          static_cast<std::uint32_t>(section.dsBm.bmWidthBytes / 4)};
  return SaveBitmapToStore(parent, source, pl3::kImageFormatPng);
}

Tower* StoreDesignThumbnail(const Tower* parent, const Tower* design, CurrentWindowData* state, const pl3::Box* box) {
  HBITMAP image = RenderThumbnailWithWindow(design, state, box);
  if (!image) return nullptr;
  Tower* stored = StoreThumbnailBitmap(parent, image);
  // The pixels have been copied by now, so the bitmap is deleted whether or not storing succeeded.
  DeleteObject(image);
  return stored;
}
