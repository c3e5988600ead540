// The functions of the module "pl" but the two iterators
// (script_iterators.cpp): highlighting, dialogs, console output, track
// commands, redraw, and the symbol, package, text and path look-ups.
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/command_operations.h"
#include "app/core_utilities.h"
#include "app/frame_hub_seams.h"
#include "app/settings_block.h"
#include "draw/display_paint.h"
#include "edit/frame_seams.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/design_walks.h"
#include "objects/item_helpers.h"
#include "objects/item_picking.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_highlight.h"
#include "platform/shell_execute.h"
#include "platform/text_case.h"
#include "schematic/bom_fields_dialog.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_records.h"
#include "scripting/script_design.h"
#include "scripting/script_module.h"
#include "scripting/script_watchdog.h"
#include "store/file_dialogs.h"
#include "store/tower.h"
#include "ui/size_dialogs.h"

namespace {

// Read afresh on each call and null when no document window is active, so callers test the result,
// and its design too, before using either.
CurrentWindowData* Window() { return ActiveWindowData; }
HWND View() { return ActiveWindowData ? static_cast<HWND>(ActiveWindowData->Window) : nullptr; }

// Clears the design's own marks first, which needs no view, and then the view's if the window has
// one. Without a design nothing happens and the script gets no error.
int ClearScriptHighlights(lua_State*) {
  CurrentWindowData* w = Window();
  if (!w || !w->design) return 0;
  ClearNetHighlight(w->design);
  ClearHighlightFlags(w->design);
  if (HWND view = View()) ClearHighlights(view);
  return 0;
}

// The && keeps HighlightCopperAt from being called without a view; the script then gets false, as
// it does when the call returns 0.
int HighlightScriptCopper(lua_State* L) {
  HWND view = View();
  lua_pushboolean(L, view && HighlightCopperAt(view) != 0);
  return 1;
}

// Several names may share one kind: "string" and "designator" both open the dialog for
// SizeKind_Fonts.
struct SizeKindName {
  const char* name;
  std::uint32_t kind;
};
// The kind names selectsize accepts, compared without regard to case.
const SizeKindName kSelectSizeKinds[] = {
    {"line", SizeKind_Lines},         {"circle", SizeKind_Circles},   {"rectangle", SizeKind_Rectangles},
    {"hole", SizeKind_Holes},         {"via", SizeKind_Vias},         {"string", SizeKind_Fonts},
    {"designator", SizeKind_Fonts},   {"starearth", SizeKind_Lines},  {"linkedcut", SizeKind_Lines},
    {"thermalbreak", SizeKind_Lines}, {"attributelocator", SizeKind_Fonts},
};

// Returns the chosen index, or no value at all when the name is missing or unknown or the dialog
// is cancelled. The title is optional: lua_tostring gives null for an absent one, and that null is
// passed on as the caption.
int SelectScriptSize(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  const char* title = lua_tostring(L, 2);
  if (!name) return 0;
  for (const SizeKindName& k : kSelectSizeKinds) {
    if (!pl3::EqualsNoCase(name, k.name)) continue;
    std::uint32_t index = 0;
    // Made only once a kind has matched, and held until the function returns, so it spans the
    // whole time the dialog is open.
    const ScriptClockPause waitingForTheUser;
    if (!ShowSelectSizeDialogWithCaption(FrameWindow, k.kind, &index, title)) return 0;
    lua_pushnumber(L, index);
    return 1;
  }
  return 0;
}

// Lets the user pick a layer and returns its name, or nothing without a window or on cancel. The
// dialog works on the block's copy of the layer table, so the flags changed below never reach the
// window's own table.
int SelectScriptLayer(lua_State* L) {
  CurrentWindowData* w = Window();
  if (!w) return 0;
  auto block = std::make_unique<SelectLayerBlock>();
  block->options = 0;
  block->chosenLayer = 0;
  block->mode = 0;
  block->table = w->layerTable;
  // Layers that are present but hidden or locked against selection in the window can still be
  // picked here; layers not present keep their flags as they are.
  for (LayerRecord& layer : block->table.layers)
    if (layer.flags & kLayerPresent) layer.flags |= kLayerVisible | kLayerSelectable;
  const ScriptClockPause waitingForTheUser;
  if (!ShowSelectLayerDialog(FrameWindow, block.get())) return 0;
  // The copy has the same order as the window's table, so the chosen index fits both. Lua takes
  // its own copy of the name.
  lua_pushstring(L, w->layerTable.layers[block->chosenLayer].name);
  return 1;
}

// Does nothing when no window is active or the name finds no command. The 0 is the count of Lua
// results, which lets the callers return it directly; a script can't tell whether the command ran.
int RunNamedCommand(const char* name) {
  CurrentWindowData* w = Window();
  CommandOperation run = FindCommandOperation(name);
  if (w && run) run(View(), *w, 0);
  return 0;
}

int ContinueScriptTrack(lua_State*) { return RunNamedCommand("insert.linefromend"); }
int RipUpScriptTrack(lua_State*) { return RunNamedCommand("edit.ripuptrack"); }

int RedrawFromScript(lua_State*) {
  RedrawScriptDesign();
  return 0;
}

// Takes a symbol's name or a graphic. Only a real string counts as a name: lua_type tells a number
// apart, where lua_isstring would accept it. The Tower found is handed to PushGraphic and is not
// released here.
int GetScriptSymbol(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    CurrentWindowData* w = Window();
    Tower* found = w && w->design ? FindPlacedSymbol(w->design, lua_tostring(L, 1)) : nullptr;
    if (!found) return 0;
    PushGraphic(L, found);
    return 1;
  }
  GraphicHandle* g = ToGraphic(L, 1);
  if (!g || !g->entity) return 0;
  const std::uint16_t type = TowerEntity(g->entity)->typeCode;
  // Only a designator or an attribute group leads to its symbol; a graphic of another type gives
  // no value, even if a symbol lies on its path.
  if (type != Type_Designator && type != kTypeAttributeGroup) return 0;
  Tower* symbol = AncestorOfType(g->entity, Type_SymbolInstance);
  if (!symbol) return 0;
  PushGraphic(L, symbol);
  return 1;
}

// "VALUE" gives "Value": the first character upper case, the rest lower.
std::string FirstCapital(const char* text) {
  // "PART NUMBER" becomes "Part number": only the first character of the whole text is raised, not
  // that of each word. The cast to unsigned char is needed because toupper and tolower are
  // undefined for negative values.
  std::string word(text);
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    word[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return word;
}

// Returns a table from field number plus one to field name, read from the schematic's newest field
// list after the dialog has closed. A cancelled dialog, no schematic or no list gives no value.
int GetScriptBomFields(lua_State* L) {
  // The dialog comes first, with or without a schematic to keep its choice:
  // a script run outside a schematic shows it and then gets nothing.
  OwnedTower schematic(ActiveSchematic());
  int chosen = 0;
  {
    const ScriptClockPause waitingForTheUser;
    chosen = ChooseBomFields(FrameWindow, schematic.get());
  }
  if (!chosen || !schematic) return 0;
  OwnedTower set(NewestChildTower(schematic.get(), Type_BomFieldList));
  if (!set) return 0;
  lua_newtable(L);
  OwnedTower fields(GetChildTower(set.get(), Type_BomField));
  // FindNextEntity moves the Tower on with each call, so a continue below goes to the next field
  // and does not meet the same one again.
  while (Entity* e = fields ? FindNextEntity(fields.get()) : nullptr) {
    // Four bytes of number and at least one of name. This also keeps payloadSize - 4 from wrapping
    // round in the search below.
    const std::uint8_t* payload = PayloadOfAtLeast(e, 5);
    if (!payload) continue;
    const auto* name = reinterpret_cast<const char*>(payload + 4);
    // FirstCapital reads up to a zero byte, so a name without one inside the payload is skipped.
    if (!std::memchr(name, 0, e->payloadSize - 4)) continue;
    // Stored numbers count from 0, Lua's from 1: number 0 with "VALUE" gives t[1] = "Value".
    // Skipped fields leave gaps, and a repeated number keeps the later name.
    lua_pushnumber(L, static_cast<double>(ReadU32(payload, 0)) + 1);
    lua_pushstring(L, FirstCapital(name).c_str());
    lua_settable(L, -3);
  }
  return 1;
}

// The four parts of a path: "C:", "\boms\", "out", ".csv".
void PushPathParts(lua_State* L, const std::string& path) {
  // For "C:\boms\out.csv", start is 2, the last slash is at 7 and the name starts at 8, giving
  // "C:", "\boms\", "out" and ".csv". Joined in that order, the parts give the path again.
  std::size_t start = 0;
  std::string drive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    start = 2;
  }
  const std::size_t slash = path.find_last_of("\\/");
  // A slash before start can only be the first character of a text such as "/:x". Counting it
  // would put nameStart below start, and the length taken for dir would wrap round.
  const std::size_t nameStart = slash == std::string::npos || slash < start ? start : slash + 1;
  const std::string dir = path.substr(start, nameStart - start);
  const std::string file = path.substr(nameStart);
  // Searched in the file name only, so a dot in a folder's name is no extension. The last dot
  // counts: "a.tar.gz" splits into "a.tar" and ".gz", and ".csv" has an empty filename.
  const std::size_t dot = file.rfind('.');
  lua_newtable(L);
  const std::pair<const char*, std::string> parts[] = {
      {"drive", drive},
      {"dir", dir},
      {"filename", dot == std::string::npos ? file : file.substr(0, dot)},
      {"extension", dot == std::string::npos ? std::string() : file.substr(dot)}};
  for (const auto& [key, value] : parts) {
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_settable(L, -3);
  }
}

int SplitScriptPath(lua_State* L) {
  PushPathParts(L, luaL_checkstring(L, 1));
  return 1;
}

// Expects a name with its folder already cut off, since a dot in a folder would be taken for the
// extension's.
std::string WithoutExtension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Asks for a file to save to and returns its path in parts, or nothing on cancel. The dialog
// starts from the schematic's last BOM file if there is one, else from the output path in the
// settings and the schematic's file name. Nothing is written to the chosen file here.
int BrowseForScriptFile(lua_State* L) {
  const std::string title = luaL_checkstring(L, 1);
  const std::string description = luaL_checkstring(L, 2);
  const std::string extension = luaL_checkstring(L, 3);
  // Two texts, each ended by a NUL, then the list's empty text.
  std::string filter = description + " (*." + extension + ")";
  // Added as a character because a zero inside a literal would end the text there. "Table" and
  // "csv" give "Table (*.csv)", a zero, "*.csv" and two zeros.
  filter.push_back('\0');
  filter += "*." + extension;
  filter.append(2, '\0');

  OwnedTower schematic(ActiveSchematic());
  std::string folder;
  std::string name;
  const std::string last = schematic ? ReadChildText(schematic.get(), Type_LastBomFile) : std::string();
  if (!last.empty()) {
    const std::size_t slash = last.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : last.substr(0, slash + 1);
    name = WithoutExtension(slash == std::string::npos ? last : last.substr(slash + 1));
  } else {
    folder = Settings && Settings->OutputPath ? Settings->OutputPath : "";
    if (schematic) name = ReadChildText(schematic.get(), Type_FileName);
  }
  // The name is only a suggestion, and a slash left in it would read as a folder: "main/power"
  // becomes "main_power".
  for (char& c : name)
    if (c == '/' || c == '?' || c == '\\') c = '_';

  SetupOpenFileName(View(), filter.c_str(), extension.c_str(), folder.c_str());
  SharedOpenFileName.lpstrTitle = title.c_str();
  std::optional<std::string> chosen;
  {
    const ScriptClockPause waitingForTheUser;
    chosen = ShowSaveFileDialog(View(), name.c_str());
  }
  // The structure is shared and title is a local string, so the pointer must be cleared before the
  // return, on cancel as well.
  SharedOpenFileName.lpstrTitle = nullptr;
  if (!chosen) return 0;
  // The old entry goes before the new one is inserted. The size counts the terminating zero, and
  // the Tower InsertEntity returns is released at once. Without a schematic the path is still
  // returned, only not remembered.
  if (schematic) {
    DeleteChildEntities(schematic.get(), Type_LastBomFile);
    OwnedTower(InsertEntity(schematic.get(), static_cast<std::uint32_t>(chosen->size() + 1), Type_LastBomFile,
                            chosen->c_str()));
  }
  PushPathParts(L, *chosen);
  return 1;
}

int CompareScriptStrings(lua_State* L) {
  const char* a = luaL_checkstring(L, 1);
  const char* b = luaL_checkstring(L, 2);
  lua_pushnumber(L, pl3::CompareNamesNatural(a, b));
  return 1;
}

// Works only while the window's design stands on a page. Failure gives an explicit nil, not an
// empty result as in getsymbol, so the call can stand as an argument where a value is required.
int GetClosestScriptSymbol(lua_State* L) {
  CurrentWindowData* w = Window();
  Entity* top = w && w->design ? TowerEntity(w->design) : nullptr;
  if (top && top->typeCode == Type_Page) {
    OwnedTower found(FindClosestSymbol(w->Cursor.x, w->Cursor.y, 0));
    // AncestorOfType makes a new Tower, so found can be released at the end of the block while
    // symbol goes to PushGraphic.
    if (Tower* symbol = found ? AncestorOfType(found.get(), Type_PlacedSchematicSymbol) : nullptr) {
      PushGraphic(L, symbol);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

// Takes a package instance's name, or a graphic that is itself a placed schematic symbol; other
// graphics give no value. The schematic is released on return, while instance and definition pass
// to PushPackage.
int GetScriptPackage(lua_State* L) {
  OwnedTower schematic(ActiveSchematic());
  if (!schematic) return 0;
  Tower* instance = nullptr;
  if (lua_type(L, 1) == LUA_TSTRING) {
    instance = FindPackageInstanceByName(schematic.get(), lua_tostring(L, 1));
  } else if (GraphicHandle* g = ToGraphic(L, 1); g && g->entity) {
    if (TowerEntity(g->entity)->typeCode == Type_PlacedSchematicSymbol)
      instance = FindSymbolPackageInstance(g->entity, schematic.get());
  }
  if (!instance) return 0;
  Tower* definition = GetPackageDefinition(instance);
  PushPackage(L, instance, definition);
  return 1;
}

// Accepts a string or a number, which lua_tostring turns into text; other types are ignored
// without an error. The outcome is not reported to the script, and nothing here waits for the
// opened program to end.
int ShellExecuteFromScript(lua_State* L) {
  const int type = lua_type(L, 1);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return 0;
  ShellExecuteA(GetDesktopWindow(), "open", lua_tostring(L, 1), nullptr, nullptr, SW_SHOW);
  return 0;
}

}  // namespace

// RebuildDisplayList is given the old list and its result replaces the pointer, which must happen
// before the view is redrawn. A design without a window still gets its list rebuilt.
void RedrawScriptDesign() {
  CurrentWindowData* w = Window();
  if (!w || !w->design) return;
  w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
  if (w->Window) RedrawView(w->Window);
}

// The names scripts call in "pl". The null pair must stay last, as it is what ends a luaL_Reg
// list.
const luaL_Reg kScriptModuleFunctions[] = {
    {"allgraphics", &ScriptAllGraphics},
    {"clearhighlights", &ClearScriptHighlights},
    {"highlightcopper", &HighlightScriptCopper},
    {"selectsize", &SelectScriptSize},
    {"selectlayer", &SelectScriptLayer},
    {"writeconsole", &ScriptWriteConsole},
    {"continuetrack", &ContinueScriptTrack},
    {"ripuptrack", &RipUpScriptTrack},
    {"redraw", &RedrawFromScript},
    {"getsymbol", &GetScriptSymbol},
    {"getbomfields", &GetScriptBomFields},
    {"allpackages", &ScriptAllPackages},
    {"browseforfile", &BrowseForScriptFile},
    {"stringcompare", &CompareScriptStrings},
    {"splitpath", &SplitScriptPath},
    {"getclosestsymbol", &GetClosestScriptSymbol},
    {"getpackage", &GetScriptPackage},
    {"shellexecute", &ShellExecuteFromScript},
    {nullptr, nullptr},
};
