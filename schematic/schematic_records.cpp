// Pages, stored references and the upkeep of a schematic's record tree.
#include "schematic/schematic_records.h"

#include <cstring>
#include <vector>

#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"

// Finds records in a schematic's tree and keeps them in order. A lookup climbs from the given
// record to its Schematic, then goes down to a child by code and by number or stored reference; it
// returns a Tower that the caller releases, or null. The upkeep functions walk pages, placed
// symbols and pins or the package records, and resolve stored references through the same lookups.
// SchematicStateFlags is shared with callers: it changes what NewPage does, and a global reset
// puts it back to 0.
std::uint8_t SchematicStateFlags = 0;

namespace {

void ResetSchematicRecordGlobals() { SchematicStateFlags = 0; }
const bool g_registered = pl3::RegisterGlobalReset(&ResetSchematicRecordGlobals);

std::uint32_t ChildWord(const Tower* t, std::uint16_t code) {
  // A missing child, a payload under four bytes and a Tower on no entity all give 0, so a caller
  // cannot tell them from a stored 0.
  const std::uint8_t* p = TowerEntity(t) ? ChildPayloadOfAtLeast(t, code, 4) : nullptr;
  return p ? ReadU32(p, 0) : 0;
}

// Calls visit(page) for every page of the Schematic.
template <typename Visit>
void ForEachPage(const Tower* schematic, Visit visit) {
  // The visitor gets the walking Tower itself, so it must neither release it nor delete the entity
  // it stands on.
  Tower* pages = TowerEntity(schematic) ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) visit(pages);
  ReleaseTower(&pages);
}

}  // namespace

Tower* SelfOrAncestor(const Tower* t, std::uint16_t code) {
  const Entity* e = TowerEntity(t);
  if (!e) return nullptr;
  if (e->typeCode == code) return DuplicateTower(t);
  Tower* up = GetAncestorTower(t, code);
  // The climb's result is checked again: a Tower on no entity or on another code is released and
  // becomes null.
  if (TowerEntity(up) && TowerEntity(up)->typeCode == code) return up;
  ReleaseTower(&up);
  return nullptr;
}

Tower* SchematicOf(const Tower* t) { return SelfOrAncestor(t, Type_Schematic); }

Tower* CurrentSchematic() { return ActiveWindowData ? SchematicOf(ActiveWindowData->design) : nullptr; }

std::uint32_t GetPageCounter(const Tower* schematic) { return ChildWord(schematic, Type_PageNumber); }

std::uint32_t GetPageNumber(const Tower* page) { return ChildWord(page, Type_PageNumber); }

Tower* FindPage(const Tower* schematic, std::uint32_t number) {
  // Number 0 is refused because GetPageNumber gives 0 for a page without a number, and such a page
  // would otherwise match.
  Tower* pages = number && TowerEntity(schematic) ? GetChildTower(schematic, Type_Page) : nullptr;
  while (pages && FindNextEntity(pages)) {
    if (GetPageNumber(pages) == number) {
      // The walking Tower itself becomes the result, so its last level is marked as standing on
      // the found page, and it is not released here.
      LastLevel(pages).flags = kLevelLast | kLevelPositioned;
      return pages;
    }
  }
  ReleaseTower(&pages);
  return nullptr;
}

Tower* NewPage(const Tower* schematic) {
  if (!TowerEntity(schematic)) return nullptr;
  std::uint8_t* counter = ChildPayloadOfAtLeast(schematic, Type_PageNumber, 4);
  const std::uint32_t number = counter ? ReadU32(counter, 0) : 1;
  // With the flag set nothing is inserted or counted: a counter of 4 hands back page 3, while a
  // counter of 1, or none, means no page has been numbered and gives null.
  if (SchematicStateFlags & kSchematicReuseLastPage) return number > 1 ? FindPage(schematic, number - 1) : nullptr;
  Tower* page = InsertEmptyEntity(schematic, Type_Page);
  if (!page) return nullptr;
  Tower* numberRecord = InsertEntity(page, sizeof number, Type_PageNumber, &number);
  ReleaseTower(&numberRecord);
  // The insertion may have moved nothing, but read the counter afresh all the same.
  counter = ChildPayloadOfAtLeast(schematic, Type_PageNumber, 4);
  // The counter moves on once the page exists, so a failed insertion uses up no number. With a
  // counter of 3 the page becomes 3 and the counter 4; with no counter the page becomes 1 and a
  // counter of 2 is inserted.
  const std::uint32_t next = number + 1;
  if (counter) {
    WriteU32(counter, 0, next);
  } else {
    Tower* inserted = InsertEntity(schematic, sizeof next, Type_PageNumber, &next);
    ReleaseTower(&inserted);
  }
  return page;
}

Tower* FindSchematicRecord(std::uint32_t reference) {
  Tower* schematic = CurrentSchematic();
  if (!schematic) {
    MessageBox(nullptr, "Unable to find schematic tower", "Error", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  // Stored references name definitions, package definitions and instances.
  Tower* found = nullptr;
  for (std::uint16_t code : {Type_SchematicSymbolDefinition, Type_PackageDefinition, Type_PackageInstance}) {
    // The codes are tried in the order listed, and the first match ends the search.
    if (!found) found = FindChildByReference(schematic, code, reference);
  }
  ReleaseTower(&schematic);
  return found;
}

Tower* GetSymbolDefinition(const Tower* symbol) {
  const std::uint8_t* record =
      TowerEntity(symbol) ? ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, sizeof(SchematicSymbolRecord))
                          : nullptr;
  if (!record) return nullptr;
  Tower* schematic = SchematicOf(symbol);
  // A symbol with no Schematic above it is looked up in the active window's schematic instead.
  if (!schematic) schematic = CurrentSchematic();
  Tower* definition =
      FindChildByReference(schematic, Type_SchematicSymbolDefinition, ReadU32(record, 4));
  ReleaseTower(&schematic);
  return definition;
}

pl3::Point PlacedSymbolSpot(const Tower* symbol, const Tower* definition) {
  // The identity stands in for a missing transform, so the definition's origin then comes back
  // unchanged.
  pl3::Transform t = pl3::kIdentityTransform;
  if (const std::uint8_t* stored = ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof t)) std::memcpy(&t, stored, sizeof t);
  const std::uint8_t* origin = definition ? ChildPayloadOfAtLeast(definition, Type_SymbolOrigin, 8) : nullptr;
  if (!origin) return {t.tx, t.ty};
  std::int32_t x = ReadI32(origin, 0), y = ReadI32(origin, 4);
  // The point is changed in place: an origin of (100, 50) under a transform that just moves by
  // (1000, 2000) gives (1100, 2050).
  pl3::TransformSignedPoint(&t, x, y);
  return {x, y};
}

void RefreshPlacedPinXrefs(const Tower* schematic) {
  ForEachPage(schematic, [&](const Tower* page) {
    ForEachChildRecord(page, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      Tower* definition = GetSymbolDefinition(symbol);
      if (!definition) return;
      ForEachChildRecord(symbol, Type_PlacedSymbolPin, [&](const Tower* pin) {
        std::uint8_t* link = ChildPayloadOfAtLeast(pin, Type_PlacedPinLink, sizeof(PlacedPinLinkRecord));
        if (!link) return;
        Tower* definitionPin = FindChildByReference(definition, Type_SymbolPin, ReadU32(link, 0));
        const std::uint8_t* xref = definitionPin ? ChildPayloadOfAtLeast(definitionPin, Type_Xref, 4) : nullptr;
        // The number is overwritten inside the link's payload. A pin whose definition pin or Xref
        // is not found keeps the number it had.
        if (xref) WriteU32(link, 4, ReadU32(xref, 0));
        ReleaseTower(&definitionPin);
      });
      ReleaseTower(&definition);
    });
  });
}

void RemoveUnusedPackageDefinitions(const Tower* schematic) {
  if (!TowerEntity(schematic)) return;
  std::vector<std::uint32_t> used;
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    // A definition used by several instances is listed several times, which does no harm, as the
    // list is just searched. With instances naming A, A and B and definitions A, B and C, C alone
    // is deleted.
    used.push_back(ReadChildReference(instance, Type_PackageDefinitionRef));
  });
  std::vector<std::uint32_t> unused;
  ForEachChildRecord(schematic, Type_PackageDefinition, [&](const Tower* definition) {
    const std::uint32_t self = NodeRefOf(TowerEntity(definition));
    bool named = false;
    for (std::uint32_t reference : used) named = named || reference == self;
    if (!named) unused.push_back(self);
  });
  // Deleted after the walk: a search must not step on from a freed entity.
  for (std::uint32_t reference : unused) {
    // The list holds references and not Towers, so the definition is looked up again, and one that
    // is no longer found is skipped.
    Tower* definition = FindChildByReference(schematic, Type_PackageDefinition, reference);
    if (definition) DeleteEntity(definition);
    ReleaseTower(&definition);
  }
}

void ClearSchematicUndoHistory() {
  Tower* schematic = CurrentSchematic();
  ForEachPage(schematic, [](const Tower* page) { ClearUndoHistory(page); });
  ReleaseTower(&schematic);
}
