/*
 * Sets up the "pl" module in a Lua state, turns script values into console lines and wraps Towers
 * in userdata. OpenScriptModule has to run first, because the Push and Check functions look up the
 * metatables it registers. A Tower pushed to a script is counted by HoldScriptTower, and the
 * userdata's __gc gives it back through DropScriptTower, so the shared count follows what scripts
 * still own.
 */
#include "scripting/script_module.h"

#include "app/consoles.h"
#include "edit/window_data.h"
#include "scripting/script_watchdog.h"
#include "store/tower.h"

namespace {

// Changed only by HoldScriptTower and DropScriptTower, which both pass over null, so empty handles
// do not unbalance it.
std::int64_t HeldTowers = 0;

int GraphicGc(lua_State* L) {
  auto* h = static_cast<GraphicHandle*>(lua_touserdata(L, 1));
  if (h) DropScriptTower(&h->entity);
  return 0;
}

int PackageGc(lua_State* L) {
  auto* h = static_cast<PackageHandle*>(lua_touserdata(L, 1));
  if (h) DropScriptTower(&h->instance);
  if (h) DropScriptTower(&h->definition);
  return 0;
}

int GraphicText(lua_State* L) {
  lua_pushstring(L, "graphic");
  return 1;
}

int PackageText(lua_State* L) {
  lua_pushstring(L, "package");
  return 1;
}

const luaL_Reg kGraphicMetamethods[] = {{"__gc", &GraphicGc}, {"__tostring", &GraphicText}, {nullptr, nullptr}};
const luaL_Reg kPackageMetamethods[] = {{"__gc", &PackageGc}, {"__tostring", &PackageText}, {nullptr, nullptr}};

// The text is the script's own: never a format.
void WriteText(const char* text, std::uint32_t flags) {
  // Reads ActiveWindowData unchecked: both callers test it first.
  AddConsoleMessage(static_cast<ConsolePane*>(ActiveWindowData->Console), kConsoleGeneral, 0, 0, 0, flags, "%s", text);
}

// Values that add no piece write no line: a lone nil gives none, while an empty string gives an
// empty line.
void WriteLine(lua_State* L, std::uint32_t flags) {
  bool contributed = false;
  const std::string text = ScriptValuesText(L, &contributed);
  if (!contributed || !ActiveWindowData) return;
  // The script's own lines count towards the run's bound; the error line
  // that ends a run does not.
  if (flags != kScriptErrorLineFlags) CountScriptConsoleLine(L, text.size());
  WriteText(text.c_str(), flags);
}

// Sets the metatable of the new userdata on top of the stack.
void SetTypeMetatable(lua_State* L, const char* name) {
  // The name must be registered in this state: otherwise nil is pushed here and the userdata ends
  // up without a metatable, hence without __gc.
  luaL_getmetatable(L, name);
  lua_setmetatable(L, -2);
}

}  // namespace

Tower* HoldScriptTower(Tower* t) {
  if (t) ++HeldTowers;
  return t;
}

void DropScriptTower(Tower** t) {
  if (!*t) return;
  --HeldTowers;
  ReleaseTower(t);
}

std::int64_t ScriptTowersHeld() { return HeldTowers; }

void RegisterScriptType(lua_State* L, const char* name, const luaL_Reg* methods, const luaL_Reg* metamethods) {
  luaL_register(L, name, methods);
  luaL_newmetatable(L, name);
  luaL_register(L, nullptr, metamethods);
  lua_pushstring(L, "__index");
  // The stack is methods, metatable, key, so -3 is the methods table; after this push, -3 in the
  // lua_rawset is the metatable.
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  // With this field set, a script's getmetatable gets the methods table and its setmetatable
  // fails, which keeps __gc out of reach.
  lua_pushstring(L, "__metatable");
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

int OpenScriptModule(lua_State* L) {
  luaL_register(L, "pl", kScriptModuleFunctions);
  lua_pushstring(L, "pi");
  lua_pushnumber(L, 3.14);
  lua_settable(L, -3);
  RegisterScriptType(L, kGraphicTypeName, kGraphicMethods, kGraphicMetamethods);
  RegisterScriptType(L, kPackageTypeName, kPackageMethods, kPackageMetamethods);
  return 1;
}

// For the values "x", 12, nil, true the text is "x12true": nothing separates the pieces and the
// nil is passed over.
std::string ScriptValuesText(lua_State* L, bool* contributed) {
  std::string text;
  *contributed = false;
  const int top = lua_gettop(L);
  for (int i = 1; i <= top; ++i) {
    switch (lua_type(L, i)) {
      case LUA_TBOOLEAN:
        text += lua_toboolean(L, i) ? "true" : "false";
        *contributed = true;
        break;
      case LUA_TNUMBER:
      case LUA_TSTRING: {
        // lua_tolstring turns a number on the stack into its text in place;
        // this function owns the stack for its run, so that is harmless.
        std::size_t length = 0;
        const char* piece = lua_tolstring(L, i, &length);
        text.append(piece, length);
        *contributed = true;
        break;
      }
      default: break;
    }
  }
  return text;
}

void WriteScriptError(lua_State* L) { WriteLine(L, kScriptErrorLineFlags); }

void WriteScriptErrorText(const char* text) {
  if (ActiveWindowData) WriteText(text, kScriptErrorLineFlags);
}

int ScriptWriteConsole(lua_State* L) {
  WriteLine(L, 0);
  return 0;
}

void PushGraphic(lua_State* L, Tower* entity) {
  OwnedTower owned(entity);
  auto* h = static_cast<GraphicHandle*>(lua_newuserdata(L, sizeof(GraphicHandle)));
  // Nulled before the metatable is set, because from then on __gc may drop whatever the field
  // holds.
  h->entity = nullptr;
  SetTypeMetatable(L, kGraphicTypeName);
  // Ownership leaves `owned` only now, when no Lua call that could raise is left.
  h->entity = HoldScriptTower(owned.release());
}

void PushPackage(lua_State* L, Tower* instance, Tower* definition) {
  OwnedTower ownedInstance(instance);
  OwnedTower ownedDefinition(definition);
  auto* h = static_cast<PackageHandle*>(lua_newuserdata(L, sizeof(PackageHandle)));
  h->instance = nullptr;
  h->definition = nullptr;
  SetTypeMetatable(L, kPackageTypeName);
  h->instance = HoldScriptTower(ownedInstance.release());
  h->definition = HoldScriptTower(ownedDefinition.release());
}

GraphicHandle* CheckGraphic(lua_State* L, int index) {
  return static_cast<GraphicHandle*>(luaL_checkudata(L, index, kGraphicTypeName));
}

PackageHandle* CheckPackage(lua_State* L, int index) {
  return static_cast<PackageHandle*>(luaL_checkudata(L, index, kPackageTypeName));
}

GraphicHandle* ToGraphic(lua_State* L, int index) {
  void* data = lua_touserdata(L, index);
  // lua_getmetatable pushes nothing when it returns 0, so this return leaves the stack as it was;
  // past it, two tables have to be popped.
  if (!data || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, kGraphicTypeName);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? static_cast<GraphicHandle*>(data) : nullptr;
}
