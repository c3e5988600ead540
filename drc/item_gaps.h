// The gap between two DRC objects of a library item check (drc/drc_objects.h):
// the distance in world units between their copper, 0 when they touch, NoGap
// when the pair is not compared (different layers, or no rule for the pair).
// One family function per first type; text, spirals and pads are cut into
// simpler shapes and measured piece by piece, the least gap winning.
#pragma once
#include <cstdint>

#include "drc/clearance_geometry.h"
#include "geometry/graphic_layouts.h"
#include "geometry/types.h"

struct DRCObject;

// Each transform is applied to its object's coordinates before the object's
// own transform. An unknown first type shows "Unknown type in call to DRC"
// and gives 0xFFFFFFFF; an unknown second type gives NoGap silently.
std::uint32_t GetObjectGap(const DRCObject& first, const DRCObject& second, const pl3::Transform* firstTransform,
                           const pl3::Transform* secondTransform);

// The family functions, by the first object's type. The plain shapes'
// share one body: the reversed pairs (text, spiral or pad second) go to the
// second's family, the rest are copied, placed and measured by the pair
// table.
std::uint32_t GetPlainShapeGap(const DRCObject& first, const DRCObject& second, const pl3::Transform* t1,
                               const pl3::Transform* t2);
inline constexpr auto& GetTrackGap = GetPlainShapeGap;
inline constexpr auto& GetArcGap = GetPlainShapeGap;
inline constexpr auto& GetCircleGap = GetPlainShapeGap;
inline constexpr auto& GetPolygonGap = GetPlainShapeGap;
inline constexpr auto& GetRectangleGap = GetPlainShapeGap;
inline constexpr auto& GetHoleGap = GetPlainShapeGap;
inline constexpr auto& GetPlatedSlotGap = GetPlainShapeGap;
inline constexpr auto& GetNonPlatedSlotGap = GetPlainShapeGap;
std::uint32_t GetTextGap(const DRCObject& text, const DRCObject& second, const pl3::Transform* t1,
                         const pl3::Transform* t2);
std::uint32_t GetSpiralGap(const DRCObject& spiral, const DRCObject& second, const pl3::Transform* t1,
                           const pl3::Transform* t2);
std::uint32_t GetPadGap(const DRCObject& pad, const DRCObject& second, const pl3::Transform* t1,
                        const pl3::Transform* t2);
std::uint32_t GetPadToPadGap(const DRCObject& first, const DRCObject& second, const pl3::Transform* t1,
                             const pl3::Transform* t2);

// A bare arc record (already in world coordinates, prepared) against an
// object under its transform; the arc's layer byte is its layer.
std::uint32_t GetArcRecordGap(const pl3::ArcLayout& arc, const DRCObject& second, const pl3::Transform* t);
std::uint32_t GetArcRecordToPadGap(const pl3::ArcLayout& arc, const DRCObject& pad, const pl3::Transform* t);
// The least gap of a spiral's quarter arcs (spiral under t1) to an object (under t2).
std::uint32_t WalkSpiralGap(const DRCObject& spiral, const DRCObject& second, const pl3::Transform* t1,
                            const pl3::Transform* t2);
// The least ArcToArcGap of a spiral's quarter arcs (spiral under t) to an
// arc, whatever the layers; a touch ends the walk.
std::uint32_t GetSpiralToArcGap(const DRCObject& spiral, const pl3::ArcLayout& arc, const pl3::Transform* t);
std::uint32_t WalkSpiralArcGap(const void* spiralRecord, std::uint32_t size, const pl3::ArcLayout& arc,
                               const pl3::Transform* t);
// Turns the rectangle's four corners about its centre by the linear part of
// its own transform.
void ApplyRectangleTransform(pl3::RectangleLayout* rectangle);
