// What the status bar texts need of the application frame, the docking
// panes and the schematic side, which lie above the editing engine. The
// netlist's values are schematic/imported_symbol_values.cpp; the panes are
// the docking framework's (ui/); tests link recording fakes.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct Tower;

// The frame's status bar control ("msctls_statusbar32"), or null when the
// frame has none.
HWND FrameStatusBar();

// The program-wide display unit code (configuration record 10309, 2 at
// start): 2, 3 and 5 are metric, every other code imperial. Defined with
// the configuration options (app/).
extern std::uint32_t DisplayUnitsCode;

// The value of a named attribute of an Imported Symbol of the netlist (the
// designator itself for "Designator"), not a copy; null when it has none.
const char* GetImportedSymbolValue(const Tower* importedSymbol, const char* name);

// ---- The docking panes ---------------------------------------------------------

// The panes whose client windows the engine sends messages to.
enum DockingPaneId : std::uint32_t {
  Pane_Info = 1,
  Pane_Grids = 2,
  Pane_Layers = 3,
  Pane_ComponentBin = 4,
};
// Message 1031 (WM_USER + 7): the Layers pane shows the layers' flags anew.
constexpr UINT kLayersPaneRefreshMessage = 1031;
// Message 1030 (WM_USER + 6): the Info and Grids panes' refresh with the
// window state block (the Info pane takes it as wParam, the Grids pane as lParam).
constexpr UINT kPaneRefreshMessage = 1030;
// Sends a message to the client window of a pane; 0 when the pane is not there.
LRESULT Docking_SendToPaneClient(std::uint32_t pane, UINT message, WPARAM wParam, LPARAM lParam);
// The component bin pane kept in step with placed symbols
// (edit/component_bin_senders.cpp): an electrical placed symbol's designator
// marked placed or unplaced (1124), a component added (1125: an Imported
// Symbol, a schematic symbol definition, or three texts as a placed entry),
// (ComponentBinRemoveComponent by designator is declared in
// pcb/net_editing_seams.h, the schematic definitions' additions and removals
// in schematic/component_bin_seams.h).
void ComponentBinMarkPlaced(const Tower* instance);
void ComponentBinMarkUnplaced(const Tower* instance);
void ComponentBinAddSymbol(const Tower* instance, const Tower* importedSymbol, const char* designator);
void ComponentBinAddComponent(const Tower* component);
void ComponentBinAddEntry(const char* designator, const char* value, const char* name);
// A new heap text (free()) with the first number of the name plus one (up)
// or minus one (not below 0); a name without a number comes back unchanged.
// Numbers come back without leading zeros.
char* StepFirstNameNumber(const char* text, int up);
// Sets every toolbar button's enabled and checked state for a window kind.
void UpdateToolbarStates(std::uint32_t kind);
