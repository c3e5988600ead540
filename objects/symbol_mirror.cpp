/*
 * Answers where a mirrored schematic symbol shows the points of its definition. The mirror bit is
 * read from the symbol's record, the definition is looked up from the symbol, and its pins, box or
 * origin give one sum S from which x is subtracted. The same S serves both as a transform and as a
 * single mapped x. Towers obtained on the way are released here; only the enclosing-symbol look-up
 * hands one to its caller.
 */
#include "objects/symbol_mirror.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "geometry/transform.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kPlacedSymbol = 30;
constexpr std::uint16_t kDefinitionPin = 26;
constexpr std::uint16_t kSymbolOrigin = 11028;
constexpr std::uint32_t kMirrored = 0x1;

// Keeps the low 32 bits. A sum that overflows still mirrors correctly: for pins at 2000000000 and
// 2100000000 it wraps to -194967296, and subtracting 2000000000 wraps back to 2100000000.
std::int32_t Wrapped(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

bool IsSymbolMirrored(const Tower* symbolOrRecord) {
  const Entity* e = TowerEntity(symbolOrRecord);
  if (!e) return false;
  const std::uint8_t* record = e->typeCode == Type_SchematicSymbol
                                   ? PayloadOfAtLeast(const_cast<Entity*>(e), 4)
                                   : ChildPayloadOfAtLeast(symbolOrRecord, Type_SchematicSymbol, 4);
  return record && (ReadU32(record, 0) & kMirrored);
}

// Pins at x 100, 250 and 400 give 500, so a point at 100 lands on 400 and one at 250 stays.
std::int32_t SymbolMirrorSum(const Tower* definition) {
  if (!TowerEntity(definition)) return 0;
  std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = std::numeric_limits<std::int64_t>::min();
  Tower* pins = GetChildTower(definition, kDefinitionPin);
  while (pins && FindNextEntity(pins)) {
    const std::uint8_t* origin = ChildPayloadOfAtLeast(pins, Type_Origin, 8);
    if (!origin) continue;
    low = std::min<std::int64_t>(low, ReadI32(origin, 0));
    high = std::max<std::int64_t>(high, ReadI32(origin, 0));
  }
  ReleaseTower(&pins);
  // Without a pin that has an Origin, low keeps its maximum and high its minimum, so this test
  // fails and the fallbacks follow.
  if (low <= high) return Wrapped(low + high);
  if (const std::uint8_t* box = ChildPayloadOfAtLeast(definition, Type_BoundingBox, 16))
    return Wrapped(std::int64_t{ReadI32(box, 0)} + ReadI32(box, 8));
  if (const std::uint8_t* origin = ChildPayloadOfAtLeast(definition, kSymbolOrigin, 8))
    return Wrapped(2 * std::int64_t{ReadI32(origin, 0)});
  return 0;
}

pl3::Transform SymbolMirrorTransform(const Tower* symbolOrRecord) {
  pl3::Transform mirror = pl3::kIdentityTransform;
  if (!IsSymbolMirrored(symbolOrRecord)) return mirror;
  Tower* definition = ReferencedSymbolDefinition(symbolOrRecord);
  // Negating a and moving by S gives -x + S; y is unaffected. When the definition has no entity, S
  // is 0 and the mirror is about x = 0.
  mirror.a = -pl3::kIdentityTransform.a;
  mirror.tx = SymbolMirrorSum(definition);
  ReleaseTower(&definition);
  return mirror;
}

std::int32_t MirroredSymbolX(const Tower* symbolOrRecord, std::int32_t x) {
  if (!IsSymbolMirrored(symbolOrRecord)) return x;
  Tower* definition = ReferencedSymbolDefinition(symbolOrRecord);
  const std::int32_t sum = SymbolMirrorSum(definition);
  ReleaseTower(&definition);
  return Wrapped(std::int64_t{sum} - x);
}

pl3::Point PlacedSymbolPoint(const Tower* symbol, pl3::Point p) {
  // The mirror must come first, because S is measured in the definition's coordinates, before
  // placement.
  p.x = MirroredSymbolX(symbol, p.x);
  if (const std::uint8_t* stored = ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof(pl3::Transform))) {
    pl3::Transform t;
    std::memcpy(&t, stored, sizeof t);
    pl3::TransformSignedPoint(&t, p.x, p.y);
  }
  return p;
}

Tower* EnclosingPlacedSymbol(const Tower* item) {
  if (!TowerEntity(item)) return nullptr;
  // A copy is returned even when the item is itself the symbol, so the caller can release the
  // result without touching its own Tower.
  if (LastLevel(item).typeCode == kPlacedSymbol) return DuplicateTower(item);
  Tower* symbol = GetAncestorTower(item, kPlacedSymbol);
  if (TowerEntity(symbol) && LastLevel(symbol).typeCode == kPlacedSymbol) return symbol;
  ReleaseTower(&symbol);
  return nullptr;
}
