// The DRC object list of a library item check: the item's copper flattened
// into temporary records (30000) under the design's top entity, one per
// copper shape, hole, slot, pad and pad-stack layer shape, each with its box,
// layer span and placing transform. Built right before a check and removed
// right after it; the gaps of drc/item_gaps.h read the records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geometry/types.h"
#include "store/node_pool.h"

struct Tower;

constexpr std::uint16_t Type_DRCObject = 30000;

// Object kinds.
constexpr std::uint32_t kDRCObjectPad = 0;
constexpr std::uint32_t kDRCObjectHole = 1;         // plain hole (flag bit 2)
constexpr std::uint32_t kDRCObjectViaListHole = 2;  // sizes from the via list (flag bit 3)
constexpr std::uint32_t kDRCObjectOtherHole = 3;    // neither bit; slots and holes of definitions
constexpr std::uint32_t kDRCObjectCopper = 4;

// The payload of a Type_DRCObject record. The Tower and the pad ref live in
// the node arena and are held by their 32-bit arena references, so the record
// keeps its 64-byte layout on every machine.
struct DRCObject {
  std::uint32_t kind;
  pl3::Box box;
  NodeRef tower;   // a Tower on the source entity, owned by the object
  NodeRef padRef;  // a DRCPadRef, owned by the object; 0 for all but pads
  std::uint8_t firstLayer;
  std::uint8_t lastLayer;
  std::uint8_t spare[2];
  std::uint32_t pin[2];  // a pad's pin words (net id and the word after); pin[0] is the flood's reached mark
  pl3::Transform transform;
};
static_assert(sizeof(DRCObject) == 64);
static_assert(offsetof(DRCObject, tower) == 20 && offsetof(DRCObject, firstLayer) == 28);
static_assert(offsetof(DRCObject, pin) == 32 && offsetof(DRCObject, transform) == 40);

// What a pad object knows of where its pad came from (52 bytes, arena chunk).
struct DRCPadRef {
  NodeRef symbolDefinition;    // the definition holding the pad (the design's top for a pad of the edited symbol)
  NodeRef padHier;             // its 141 inside that definition (0 for a pad of the edited symbol)
  NodeRef padInstanceInfo;     // the instance's 117 that carries the pin (0 likewise)
  NodeRef symbolInstance;      // the Symbol Instance (106) (0 likewise)
  std::uint32_t padStackDef;   // the pad-stack definition reference of the pad's 116
  pl3::Transform instance;     // the symbol instance's transform
  NodeRef netTower;            // a Tower on the pin's net, or 0
  NodeRef symbolInstanceInfo;  // the instance's 113 payload, or 0
};
static_assert(sizeof(DRCPadRef) == 52);

// The object's Tower and pad ref (null when absent).
Tower* DRCObjectTower(const DRCObject& object);
DRCPadRef* DRCObjectPadRef(const DRCObject& object);
// The object record under a Tower standing on a Type_DRCObject entity, or null.
DRCObject* DRCObjectOf(Entity* entity);

// Builds the list under the design's top entity.
void CollectDRCObjects(const Tower* design);
// Removes every DRC object of the design, releasing the handles they own.
void FreeDRCObjects(const Tower* design);
// Deletes every DRC object under t without touching the handles they hold.
void DeleteDRCObjects(const Tower* t);
// The number of DRC objects under t.
std::uint32_t CountDRCObjects(const Tower* t);

// The box of a pad stack's copper (definition 115) in the coordinates the
// transform produces; {0xFFFFFFFF, 0xFFFFFFFF, 0, 0} when it has none.
void GetSymbolPadShapes(const Tower* padStackDef, pl3::Box* box, const pl3::Transform* transform);
