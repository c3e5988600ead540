/*
 * Moves single records between an item's stream and plain bytes, and paints a decoded picture.
 * Reading and writing each build their record under a scratch entity that is deleted before the
 * stream code returns. A read runs from file bytes through decompression and parsing to a payload;
 * a write runs from a payload through serialising to the file.
 */
#include "library/item_stream_records.h"

#include "store/container_store.h"
#include "store/item_stream.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

std::vector<std::uint8_t> ReadItemStreamRecord(NetFSHandle* handle, const char* streamPath, std::uint16_t code) {
  if (!handle || !streamPath) return {};
  std::optional<ByteBuffer> bytes = NetFS_ReadFile(handle, streamPath);
  if (!bytes || NetFS_GetLastError() != kNetfsOk || !DecompressStoredFile(*bytes)) return {};
  Tower* scratch = NewScratchEntity();
  Tower* first = ParseRecordStream(bytes->data(), bytes->size(), scratch);
  std::vector<std::uint8_t> payload;
  const Entity* e = first ? TowerEntity(first) : nullptr;
  // Copied, because the bytes belong to the record and go with the scratch entity below. Another
  // code leaves the result empty.
  if (e && e->typeCode == code) payload.assign(EntityPayload(e), EntityPayload(e) + e->payloadSize);
  ReleaseTower(&first);
  DeleteTopLevelEntity(&scratch);
  return payload;
}

int WriteItemStreamRecord(NetFSHandle* handle, const char* streamPath, std::uint16_t code, const void* payload,
                          std::uint32_t size) {
  if (!handle || !streamPath) return 0;
  Tower* scratch = NewScratchEntity();
  Tower* record = InsertEntity(scratch, size, code, payload);
  const std::vector<std::uint8_t> stream = record ? WriteRecordStream(TowerEntity(record)) : std::vector<std::uint8_t>{};
  ReleaseTower(&record);
  DeleteTopLevelEntity(&scratch);
  // Nothing inserted or serialised means no file call, so an existing stream is not overwritten
  // with nothing.
  if (stream.empty()) return 0;
  return NetFS_WriteFile(handle, streamPath, stream.data(), static_cast<std::uint32_t>(stream.size()));
}

void DrawItemBitmap(HDC dc, const pl3::DecodedPng& image, int x, int y, int width, int height) {
  if (image.width <= 0 || image.height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = image.height;  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, x, y, width, height, 0, 0, image.width, image.height, image.bgra.data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
}
