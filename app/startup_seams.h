// What start-up, the frame's menus and the about box ask of subsystems that
// lie above app/ (plug-ins, the SPICE binding, the script menus, the
// editors' menu updaters and window classes). Each owner defines its
// functions.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct Tower;

// ---- Plug-ins ----------------------------------------------------------------------------------

void LoadPlugins();
void FreePlugins();
// The loaded plug-ins in load order, as the about box lists them.
struct PluginCredit {
  std::uint32_t kind;        // 1 netlist import, 2 export, others
  const char* description;
  std::uint32_t version;     // hundredths
  const char* copyright;
};
std::uint32_t LoadedPluginCount();
bool GetLoadedPluginCredit(std::uint32_t index, PluginCredit* out);
// Makes the "Import Net" pop-up of the netlist plug-ins and inserts it at the
// top of the PCB net menu; the pop-up, or null (nothing inserted) for a menu
// that is none.
HMENU BuildImportNetMenu(HMENU netMenu);

// ---- SPICE ----------------------------------------------------------------------------------------

// Loads and binds the simulator (schematic/spice_start.cpp).
void StartSpice();
// The parsed spice attribute descriptions of the file, or null.
void* ReadSpiceAttributes(const char* path);
void FreeSpiceAttributes(void* descriptions);

// ---- Editors: window classes and menu items -------------------------------------------------------

// The contour view's "CONTOUR_CHILD" and the Tools pane's "TOOLSPANECLASS"
// (output/contour_view.cpp, output/tools_pane.cpp); 0 on failure.
ATOM RegisterContourViewClass(HINSTANCE instance);
ATOM RegisterToolsPaneClass(HINSTANCE instance);
// The undo and redo items of the frame's menu for the active window.
void UpdateUndoMenu(HWND frame);
// The net editing items of a PCB window (the PCB editor's,
// pcb/net_editing_menu.cpp).
void UpdateNetEditMenu(HWND frame);
// The 3D view mode items, and the 3D view's window class (output/view3d_window.cpp).
void UpdateView3DModeMenu(HWND frame);
ATOM RegisterView3DClass(HINSTANCE instance);
// The root type of what the program clipboard holds, 0 when it is empty.
std::uint16_t ProgramClipboardRootType();
// 1 when the design has a netlist.
int HasNetHierGroup(const Tower* design);
