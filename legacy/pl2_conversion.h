// The conversions of an earlier-generation board's free primitives into
// entities of the receiving design (the design of the active window): track
// polylines, texts, vias and free pads, plane polygons, the fit of the view
// and the netlist refresh that closes an import with generated symbols.
#pragma once
#include <cstdint>

#include "legacy/pl2_reader.h"

struct Tower;
struct ConsoleLine;

// Eight Lines entries from the size block's track-width codes, then one
// track (a Thermal Break where the point is flagged) per segment of each
// polyline whose two ends differ.
void ConvertPl2Tracks(Pl2ImportContext* context);
// Eight text sizes (found by name or appended), then one text per entry.
void ConvertPl2Texts(Pl2ImportContext* context);
// Moves a text's insertion point by the width of its first character in
// font 3, scaled by its size index (1, 2, 3, 4, 6, 8, 12, 16), by its turn.
void AdjustTextOrigin(std::int32_t* x, std::int32_t* y, unsigned char first, std::uint32_t sizeIndex,
                      std::uint32_t quarterTurns, bool mirror);
// Stores a text in font 3 under `tower`: with sizeMode 1 `size` is a Fonts
// index, otherwise an explicit size. The caller releases the returned Tower.
Tower* MakeGhostText(const Tower* tower, std::int32_t x, std::int32_t y, std::int32_t size, std::uint8_t layer,
                     const char* text, std::uint32_t quarterTurns, bool mirror, std::uint32_t justification,
                     std::uint32_t sizeMode);

// A plane polygon over the box on the layer, under the active design.
void AddPlanePolygon(const pl3::Box& box, std::uint8_t layer);
// Plane polygons over the design's box for the set plane-layer flags, then
// the view fitted to that box. An empty design or a window without client
// area keeps its view.
void AddPlaneLayersAndFitView(Pl2ImportContext* context);
// The netlist refresh of an import with generated symbols.
void RefreshImportedNetlist();

// ---- Vias and free pads -----------------------------------------------------------------

// The import modes of the driver.
constexpr std::uint32_t kPl2ModeGeneratedSymbols = 4012;
constexpr std::uint32_t kPl2ModeGhostSymbols = 2411;
constexpr std::uint32_t kPl2ModeSymbolFlags = 2014;

// Sixteen via sizes, then every pad/via entry: vias as discrete objects or
// earlier-generation via objects by mode and type, free pads as a zero-length
// linked cut, a square polygon or a line pad (which consumes the next entry).
void ConvertPl2Vias(Pl2ImportContext* context, std::uint32_t mode);

// Inserts the discrete objects of one pad or via under the active design:
// its primitives on each layer of its span (all copper layers, or the first
// layer for a surface-mount pad), the console line attached to each, and the
// paste and solder-resist copies of a one-layer pad when asked.
void MakeDiscretePadObjects(ConsoleLine* line, std::int32_t x, std::int32_t y, std::int32_t r, std::int32_t h,
                            std::uint32_t layerCode, std::uint8_t attributes, bool mirror,
                            const pl3::Transform& transform, bool maskCopies);

// Inserts a primitive's payload under `tower` as the entity of its kind (the
// state bits choosing the stored code of a track); the caller releases the Tower.
Tower* StoreImportPrimitive(const Tower* tower, const ImportPrimitive& primitive, std::uint8_t state);

// The entities of one pad shape (codes 0-13) centred at (x, y) under `tower`.
void MakePadShapeEntities(const Tower* tower, std::uint32_t code, std::int32_t x, std::int32_t y, std::int32_t r,
                          std::int32_t h, std::uint8_t layer);
void AddPadCircle(const Tower* tower, std::int32_t x, std::int32_t y, std::int32_t size, std::uint8_t layer);
void AddPadHole(const Tower* tower, std::int32_t x, std::int32_t y, std::int32_t size);
void AddPadRectangle(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::uint8_t layer);
void AddPadLine(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t width, std::uint8_t layer);
void AddSquarePolygon(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::uint8_t layer);
void AddLinkedCutLine(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t width, std::uint8_t layer);
