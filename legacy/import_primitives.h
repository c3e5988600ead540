// Import primitives: the simple shapes (lines, circles, rectangles, holes,
// texts) that an earlier-generation pad expands into before it becomes a
// shape, a pad stack or discrete objects, kept in growable arrays where they
// are grouped by touch, sorted and compared.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "objects/graphic_records.h"
#include "store/node_pool.h"

struct Pl2ImportContext;

// Kinds: the entity type each primitive becomes.
constexpr std::uint16_t kImportLine = 1;
constexpr std::uint16_t kImportCircle = 3;
constexpr std::uint16_t kImportText = 5;
constexpr std::uint16_t kImportRectangle = 6;
constexpr std::uint16_t kImportHole = 7;

// Flag bits of a primitive.
constexpr std::uint8_t kImportOnPadLayer = 0x01;   // tied to one pad-stack layer (its layer code)
constexpr std::uint8_t kImportPadCopper = 0x02;    // the copper part of a pad with a hole
constexpr std::uint8_t kImportPlaced = 0x08;       // placed into a generated item; a discrete pad's paste copy
constexpr std::uint8_t kImportResistCopy = 0x10;   // a discrete pad's solder-resist copy

constexpr std::uint32_t kImportPayloadSize = kTextRoom;  // 2,152 bytes: the largest payload kept

struct ImportPrimitive {
  alignas(4) std::uint8_t payload[kImportPayloadSize];  // the stored payload of the entity it becomes
  std::uint16_t kind;
  std::uint32_t padId;    // shared by the primitives of one expanded pad
  std::uint32_t groupId;  // the touching cluster, 0 until grouped
  std::uint32_t visited;
  std::uint32_t value1, value2;  // the caller's values, also sort keys
  std::uint8_t flags;
  std::uint32_t layer;       // the pad layer code: 0 top, 1-6 inner, 7 bottom
  std::int32_t nameIndex;    // -1 without a pad name
  std::uint32_t value3;

  template <typename T>
  T& as() { return *reinterpret_cast<T*>(payload); }
  template <typename T>
  const T& as() const { return *reinterpret_cast<const T*>(payload); }
};

// One entry of the context's discrete-pad list: a primitive and the entity
// that owns it.
struct Pl2DiscretePad {
  ImportPrimitive primitive;
  NodeRef owner;
};

// The import's pad counter: the pad id the constructors give, advanced once
// per expanded pad.
extern std::uint32_t ImportPadCounter;

// ---- Constructors ----------------------------------------------------------------------

ImportPrimitive MakeImportCircle(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t layer,
                                 std::uint32_t value1, std::uint32_t value2, std::uint8_t flags, std::uint32_t value3);
ImportPrimitive MakeImportLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t width,
                               std::uint32_t layer, std::uint32_t value1, std::uint32_t value2, std::uint8_t flags,
                               std::uint32_t value3);
ImportPrimitive MakeImportRectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                    std::uint32_t layer, std::uint32_t value1, std::uint32_t value2,
                                    std::uint8_t flags, std::uint32_t value3);
// A hole: layer byte 1, style 0x20, cross-quartered, both sizes `size`, one
// drill, per-layer flags 1 on layers 1-32 and 38-255.
ImportPrimitive MakeImportHole(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t value1,
                               std::uint32_t value2, std::uint8_t flags, std::uint32_t value3);
// A plated hole: as a hole, with via sizes (size1 the drill, size2 the pad
// ring, as the Vias list reads them) and per-layer flags 0 on 0, 33-39, 129
// and 130.
ImportPrimitive MakeImportPlatedHole(std::int32_t x, std::int32_t y, std::int32_t size1, std::int32_t size2,
                                     std::uint32_t value1, std::uint32_t value2, std::uint8_t flags,
                                     std::uint32_t value3);
// A text in font 3 of an explicit size, turned by quarter turns (0-3) and
// mirrored when asked, laid out.
ImportPrimitive MakeImportText(std::int32_t x, std::int32_t y, std::int32_t size, std::uint32_t layer,
                               const char* text, std::uint32_t rotation, bool mirror, std::uint32_t justification);

// The transform of `quarterTurns` turns of (x, y) -> (y, -x), then the
// mirror (x, y) -> (-x, y) when asked, translated to (x, y).
pl3::Transform Pl2TextTransform(std::uint32_t quarterTurns, bool mirror, std::int32_t x, std::int32_t y);

// ---- Arrays ----------------------------------------------------------------------------

using ImportPrimitiveArray = std::vector<ImportPrimitive>;

// Appends a copy; the array grows geometrically, its order as appended.
void AppendImportPrimitive(ImportPrimitiveArray& array, const ImportPrimitive& primitive);
// Removes the record at `index`, moving the later ones down; returns the
// index to go on from (index + 1 when the removed record was the last).
std::uint32_t RemoveImportPrimitive(ImportPrimitiveArray& array, std::uint32_t index);

// The three orderings (strict "less than" for std::stable_sort).
bool ImportByPadThenGroup(const ImportPrimitive& a, const ImportPrimitive& b);
bool ImportByPadCopperThenValues(const ImportPrimitive& a, const ImportPrimitive& b);
bool ImportByPadThenValue3(const ImportPrimitive& a, const ImportPrimitive& b);

// ---- Pad shapes ------------------------------------------------------------------------

constexpr std::uint32_t kPadShapeCodeCount = 14;  // codes 0 to 13; above them nothing

// Appends the primitives of one pad of shape `code` centred at (x, y) with
// half size r and hole h, then advances the pad counter. The copper of a
// shape with a hole carries kImportPadCopper; the hole never kImportOnPadLayer.
void ExpandPadShape(ImportPrimitiveArray& array, std::uint32_t code, std::int32_t x, std::int32_t y, std::int32_t r,
                    std::int32_t hole, std::uint32_t layer, std::uint8_t flags, std::uint32_t value1,
                    std::uint32_t value2, std::uint32_t value3);
// The same without holes, into the context's discrete-pad list, each entry
// owned by `owner`.
void ExpandDiscretePad(Pl2ImportContext* context, NodeRef owner, std::uint32_t code, std::int32_t x, std::int32_t y,
                       std::int32_t r, std::uint32_t layer, std::uint8_t flags, std::uint32_t value1,
                       std::uint32_t value2, std::uint32_t value3);

// ---- Measures --------------------------------------------------------------------------

// The bounding box: a line's ends widened by its width, a circle's centre
// plus and minus its size, a rectangle's corners, a hole's centre plus and
// minus its first size. Texts leave the box as it is.
void ImportPrimitiveBox(const ImportPrimitive& primitive, pl3::Box* box);
// The clearance between two primitives: 0 when they touch or overlap, -1
// when either is not a line, circle, rectangle or hole.
std::int64_t ImportPrimitiveGap(const ImportPrimitive& a, const ImportPrimitive& b);

// ---- Grouping --------------------------------------------------------------------------

// Depth-first floods from a seed over the whole array through touching
// records (not across two different pad-stack layers), marking each reached
// record visited and copying to it the seed chain's group id, pad id, or pad
// id and the given name index. The walk keeps its own stack on the heap.
void FloodGroupId(ImportPrimitiveArray& array, std::uint32_t seed);
void FloodPadId(ImportPrimitiveArray& array, std::uint32_t seed);
void FloodPadIdAndName(ImportPrimitiveArray& array, std::uint32_t seed, std::int32_t nameIndex);

// Bits of the symbol import choice that the grouping reads.
constexpr std::uint32_t kChoiceSurfaceMountSplit = 0x1;
constexpr std::uint32_t kChoiceThroughHoleSplit = 0x2;
constexpr std::uint32_t kChoiceUnreferencedAsVias = 0x8;

// With the choice "Import unreferenced PTH pads as discrete vias"
// (kChoiceUnreferencedAsVias), the primitives without a pad name leave the
// array for the context's discrete-pad list, owned by `owner`, before and
// after GroupTouchingPrimitives (which may leave more of them unnamed). A pad
// is surface mount when its copper is tied to one pad layer
// (kImportOnPadLayer), through otherwise. A hole becomes a plated hole
// (flags 10 through; 2 on layer code 0 and 8 on code 7 surface mount) whose
// ring is the pad's circle, or its own size; the copper of a holed pad
// other than a circle goes as copies: through, one per layer code 0 to 7 and
// solder-resist copies on codes 0 and 7; surface mount, one on its layer and,
// on code 0 or 7, a solder-resist and a paste copy; a line that is no such
// copper moves as it is. Everything else stays.
void MoveUnreferencedPads(Pl2ImportContext* context, NodeRef owner, ImportPrimitiveArray& array,
                          std::uint32_t choice);

// Gives every record the id of its touching group, splits off as unnamed
// pads of their own the groups that are not a pad's main part (by the
// through-hole and surface-mount choices), and sorts the array by pad id,
// pad copper first, value1 and value2.
void GroupTouchingPrimitives(ImportPrimitiveArray& array, std::uint32_t choice);
