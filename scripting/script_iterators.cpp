// pl.allgraphics and pl.allpackages: iterator functions for a generic `for`,
// each holding its state in a userdata upvalue. A finished iterator has
// released everything; one a script abandons (a `break`, an error) releases
// its cursors and arrays when the collector finalises its state.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/attribute_services.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "schematic/package_records.h"
#include "scripting/script_design.h"
#include "scripting/script_module.h"
#include "store/tower.h"

namespace {

constexpr const char* kGraphicIteratorType = "pl.GraphicIterator";
constexpr const char* kPackageIteratorType = "pl.PackageIterator";

// A walk in depth: `cursor` is the tower being read, null when the walk is over, so zeroed bytes
// already stand for a finished iterator.
struct GraphicIterator {
  Tower* cursor;
  Tower** suspended;  // cursors of the symbols being walked, innermost last
  std::uint32_t suspendedCount;
};

// One instance and its own copy of the designator, which serves as the sort key.
struct PackagePair {
  Tower* instance;
  char* designator;
};

struct PackageIterator {
  PackagePair* pairs;
  std::uint32_t count;
  std::uint32_t next;
  Tower* schematic;
};

// Runs twice for a walk that reaches its end, from NextGraphic and later from __gc; the cleared
// array and count leave the second run nothing to free.
void ReleaseGraphicIterator(GraphicIterator* it) {
  DropScriptTower(&it->cursor);
  for (std::uint32_t i = 0; i < it->suspendedCount; ++i) DropScriptTower(&it->suspended[i]);
  std::free(it->suspended);
  it->suspended = nullptr;
  it->suspendedCount = 0;
}

void ReleasePackageIterator(PackageIterator* it) {
  for (std::uint32_t i = 0; i < it->count; ++i) {
    DropScriptTower(&it->pairs[i].instance);
    std::free(it->pairs[i].designator);
  }
  std::free(it->pairs);
  it->pairs = nullptr;
  it->count = 0;
  // With `count` and `next` both 0, another call of the finished iterator lands in the end branch
  // of NextPackage again.
  it->next = 0;
  DropScriptTower(&it->schematic);
}

int CollectGraphicIterator(lua_State* L) {
  ReleaseGraphicIterator(static_cast<GraphicIterator*>(lua_touserdata(L, 1)));
  return 0;
}

int CollectPackageIterator(lua_State* L) {
  ReleasePackageIterator(static_cast<PackageIterator*>(lua_touserdata(L, 1)));
  return 0;
}

// A new userdata of the size, zeroed, with a metatable whose __gc is `collect`.
void* NewIteratorState(lua_State* L, std::size_t size, const char* type, lua_CFunction collect) {
  void* state = lua_newuserdata(L, size);
  // Zeroed before the metatable is attached, since from then on __gc may read these fields, even
  // if filling them fails halfway.
  std::memset(state, 0, size);
  if (luaL_newmetatable(L, type)) {
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, collect);
    lua_rawset(L, -3);
  }
  lua_setmetatable(L, -2);
  return state;
}

bool IsYieldedGraphic(std::uint16_t type) {
  switch (type) {
    case Type_Track: case Type_Circle: case Type_Text: case Type_Rectangle: case Type_Hole:
    case Type_ThermalBreak: case Type_Via: case Type_LinkedCut: case Type_StarEarthTrack:
    case Type_PlatedSlot: case Type_NonPlatedSlot: case Type_Designator: case kTypeAttributeGroup:
      return true;
    default:
      return false;
  }
}

// One step of the walk. For a design that holds a track, then a symbol with a circle in it, then a
// text, the calls yield track, symbol, circle, text, and `suspendedCount` after each is 0, 1, 1,
// 0.
int NextGraphic(lua_State* L) {
  auto* it = static_cast<GraphicIterator*>(lua_touserdata(L, lua_upvalueindex(1)));
  while (it->cursor) {
    Entity* e = FindNextEntity(it->cursor);
    if (!e) {
      DropScriptTower(&it->cursor);
      // The inner walk is spent: the innermost suspended cursor goes on where it stopped. With
      // none left, the loop relies on the drop having nulled `cursor`.
      if (it->suspendedCount) it->cursor = it->suspended[--it->suspendedCount];
      continue;
    }
    if (IsYieldedGraphic(e->typeCode)) {
      PushGraphic(L, DuplicateTower(it->cursor));
      return 1;
    }
    if (e->typeCode == Type_SymbolInstance) {
      // The symbol, then its own graphics, then the walk goes on after it.
      void* grown = std::realloc(it->suspended, sizeof(Tower*) * (it->suspendedCount + 1));
      // After a failed realloc the old array is still in `suspended`, where __gc finds it.
      if (!grown) return luaL_error(L, "not enough memory");
      it->suspended = static_cast<Tower**>(grown);
      Tower* children = HoldScriptTower(GetAllChildrenTower(it->cursor));
      // The hold moves with the cursor into the array, so it is not counted again.
      it->suspended[it->suspendedCount++] = it->cursor;
      it->cursor = children;
      // `cursor` now stands for the children, so the symbol is duplicated from its suspended slot.
      PushGraphic(L, DuplicateTower(it->suspended[it->suspendedCount - 1]));
      return 1;
    }
    SkipToNextType(it->cursor);
  }
  ReleaseGraphicIterator(it);
  return 0;
}

int NextPackage(lua_State* L) {
  auto* it = static_cast<PackageIterator*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (it->next >= it->count) {
    ReleasePackageIterator(it);
    return 0;
  }
  const Tower* instance = it->pairs[it->next++].instance;
  Tower* definition = GetPackageDefinition(instance);
  PushPackage(L, DuplicateTower(instance), definition);
  return 1;
}

// Lists the schematic's package instances with their designators, sorted.
void ListPackages(lua_State* L, PackageIterator* it) {
  it->schematic = HoldScriptTower(ActiveSchematic());
  if (!it->schematic) return;
  std::uint32_t total = 0;
  OwnedTower counting(GetChildTower(it->schematic, Type_PackageInstance));
  while (counting && FindNextEntity(counting.get())) ++total;
  if (!total) return;
  it->pairs = static_cast<PackagePair*>(std::calloc(total, sizeof(PackagePair)));
  if (!it->pairs) luaL_error(L, "not enough memory");
  OwnedTower instances(GetChildTower(it->schematic, Type_PackageInstance));
  while (instances && it->count < total && FindNextEntity(instances.get())) {
    const char* designator = GetAttributeValue(instances.get(), kAttributeDesignatorName);
    // Copied, because the sort reads the text after the cursor has moved on; an instance without a
    // designator takes part with an empty one.
    it->pairs[it->count].designator = strdup(designator ? designator : "");
    it->pairs[it->count++].instance = HoldScriptTower(DuplicateTower(instances.get()));
  }
  // Stable, so instances whose designators compare equal keep the order in which the tower gave
  // them.
  std::stable_sort(it->pairs, it->pairs + it->count, [](const PackagePair& a, const PackagePair& b) {
    return pl3::CompareNamesNatural(a.designator, b.designator) < 0;
  });
}

}  // namespace

int ScriptAllGraphics(lua_State* L) {
  auto* it = static_cast<GraphicIterator*>(
      NewIteratorState(L, sizeof(GraphicIterator), kGraphicIteratorType, &CollectGraphicIterator));
  // Without a design the zeroed cursor stays null and the iterator's first call ends the loop.
  if (ActiveWindowData && ActiveWindowData->design) it->cursor = HoldScriptTower(GetAllChildrenTower(ActiveWindowData->design));
  lua_pushcclosure(L, &NextGraphic, 1);
  return 1;
}

int ScriptAllPackages(lua_State* L) {
  auto* it = static_cast<PackageIterator*>(
      NewIteratorState(L, sizeof(PackageIterator), kPackageIteratorType, &CollectPackageIterator));
  // The state already has its __gc here, so an error raised while listing leaves the schematic and
  // the pairs to the collector.
  ListPackages(L, it);
  lua_pushcclosure(L, &NextPackage, 1);
  return 1;
}
