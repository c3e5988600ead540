// The first record of an item's stream ("description", "bitmap",
// "completioninfo") read from its container, a one-record stream written, and
// an item's decoded "bitmap" picture drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/image_files.h"

struct NetFSHandle;

// The payload of the stream's first record when it has the code; empty when
// the stream is missing, damaged or starts with another record.
std::vector<std::uint8_t> ReadItemStreamRecord(NetFSHandle* handle, const char* streamPath, std::uint16_t code);
// Writes a stream holding one record of the code (the container is saved);
// 1 on success, else 0 with the store's last error.
int WriteItemStreamRecord(NetFSHandle* handle, const char* streamPath, std::uint16_t code, const void* payload,
                          std::uint32_t size);
// Draws the decoded picture stretched into the rectangle at (x, y).
void DrawItemBitmap(HDC dc, const pl3::DecodedPng& image, int x, int y, int width, int height);
