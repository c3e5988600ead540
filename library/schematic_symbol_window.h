// The schematic symbol editor: the MDI child "LIBRARY_CHILD" in which one
// schematic symbol of a library is drawn (graphics, attribute locators, pins,
// function table), its new documents, its command function, the symbol's
// origin and the automatic labels of newly placed pins.
#pragma once
#include <cstdint>

#include "edit/symbol_origin_seams.h"
#include "geometry/types.h"
#include "objects/version_records.h"
#include "platform/user.h"

struct CurrentWindowData;
struct LibraryItemKind;
struct NewObjectInfo;
struct Tower;

// Records of a schematic symbol item (type 25).
constexpr std::uint16_t kTypeSchematicSymbolItem = 25;
constexpr std::uint16_t kTypeSymbolOrigin = 11028;          // x, y (i32), flags (u16)
constexpr std::uint16_t kTypeSpecialFunctionSymbol = 11022;  // empty
constexpr std::uint16_t kTypeNetNameGraphicSymbol = 11032;   // empty
constexpr std::uint16_t kTypePinNumberVisibility = 11037;    // u32, bit 0: numbers hidden
constexpr std::int32_t kSymbolOriginDefault = 1005840000;    // 27.5 inches

#pragma pack(push, 1)
struct SymbolOriginRecord {
  std::int32_t x;
  std::int32_t y;
  std::uint16_t flags;
};
#pragma pack(pop)
static_assert(sizeof(SymbolOriginRecord) == 10);

// Registers "LIBRARY_CHILD"; the class atom, 0 on failure.
ATOM RegisterSchematicSymbolWindowClass(HINSTANCE instance);
// New Schematic Symbol (and an opened symbol item): unless an item is being
// opened, "Create New Schematic Symbol" asks for a description first while
// ShowInitialiseWindow is on; its Cancel makes nothing. The window, or null.
HWND NewSchematicSymbolWindow(HINSTANCE instance);
// The library windows' shared rows (library/library_window.h) with the
// symbol's kind: dropped items only beep (the origin tool's click is the
// editing engine's accept, as Enter and Accept are).
LRESULT CALLBACK SchematicSymbolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The block of a symbol window, or null.
inline CurrentWindowData* SchematicSymbolWindowData(HWND window) {
  return window ? reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

// A new symbol document: the block (editor kind 16) and its type-25 design
// with 228, 10002 = 8, the description 121 when one was given, and the view
// centred. `info` (owned, freed) may be null.
CurrentWindowData* CreateSchematicSymbolData(void* window, NewObjectInfo* info);
// The symbol's origin 11028 snapped to the fine grid, or made at 27.5 inches
// on both axes when the symbol has none.
void EnsureSymbolOrigin(const Tower* design);

// The window's WM_COMMAND handler (481 and 483 answered by the shared rows); 0.
LRESULT SchematicSymbolCommand(HWND window, WPARAM wParam, LPARAM lParam = 0);

// The symbol origin tool's accept, SetSchematicSymbolOriginAt, is declared
// in edit/symbol_origin_seams.h; SetSchematicSymbolOrigin (app/command_seams.h)
// does the same at the window's cursor.
// Save and Save As of a symbol window (library/library_item_save.h), and
// what they and the close question name.
int SaveSchematicSymbolWindow(HWND window);
int SaveSchematicSymbolWindowAs(HWND window);
extern const LibraryItemKind kSchematicSymbolItem;

// The auto-label settings of placed pins: bit 0 of the flags adds a Pin Name
// locator (kind 4), bit 1 a Pin Number locator (kind 1). The flag word keeps
// its value (it is "Configure Auto Label Options"' word, starting at 3); the offsets, alignments and transforms go back to their defaults
// each time a symbol window is created.
struct AutoLabelPlacement {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::uint32_t alignment = 0;  // vertical bits 4-5, horizontal bits 2-3
  pl3::Transform transform = pl3::R0;
};
struct AutoLabelSettings {
  AutoLabelPlacement name;
  AutoLabelPlacement number;
};
AutoLabelSettings& SymbolAutoLabels();
std::uint32_t& SymbolAutoLabelFlags();
void ResetAutoLabelPlacements();
// A pin has been placed: adds the locators the auto-label settings name at
// its origin (112), each with undo, unless one of that kind already stands there.
void AutoLabelPin(const Tower* pin);
