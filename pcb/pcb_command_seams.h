// What the PCB command handler (pcb/pcb_commands.cpp) asks of the PCB
// editor's other features and of the neighbouring subsystems. Each owner
// defines its functions (where named at its group), and the tests link
// recording fakes (tests/pcb/pcb_command_fakes.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/command_seams.h"
#include "app/document_information.h"
#include "platform/win_types.h"

struct Tower;
struct ButtonRecord;
struct CurrentWindowData;
struct LayerStackup;

// ---- Netlists and scripts (the import: pcb/import_net_command.cpp and
// pcb/open_net_file.cpp; the exports pcb/export_commands.cpp) ---

// Ends the current operation, then imports a netlist with the index-th
// netlist-import plug-in.
void ImportNetCommand(std::uint32_t index);
// Runs the script of entry `index` of the script-menu path list.
void RunListedScript(std::uint32_t index);
// Re-imports the design's stored netlist file with the plug-in stored with
// it; 1 when the netlist was read again.
int OpenNetFile(HWND window, const Tower* design);
// Replaces the active design's netlist by the nets its copper connects, shown
// in the view (drc/copper_netlist.cpp).
void GenerateNetsFromCopper(HWND view);
// The File menu's Export entries of the design (pcb/export_commands.cpp):
// 2265 Centroids... through the centroid export plug-in; 2370 Net List... and
// 2678 Net List (Tango)... have no writer: each beeps and shows
// ExportRefusalText.
void RunExportCommand(UINT id, HWND window, const Tower* design);
// The message of an export entry without a writer, or null for other ids.
const char* ExportRefusalText(UINT id);

// ---- Pin swap (pcb/pin_swap_start.cpp) ------------------------------------------------

// Swap Single Pins (2444): the pin swap tool of the board.
void BeginPinSwap(HWND window);

// ---- Symbols of a board (pcb/; the selection by designator and the mechanical symbol
// in pcb/board_symbol_commands.cpp) -------------------------------------------------

// The Insert Symbol chooser: 1 when a definition was chosen and its
// placement started.
int InsertSymbolFromNetlist(HWND window);
// The symbol mapping dialog over the design's netlist.
void MapSymbolDefinitions(HWND window);
// Selects the placed symbol of the designator, or starts placing the
// netlist's symbol of it; 1 when done.
int GetSymbolByDesignator(HWND window, const Tower* design, const char* designator);
// Starts placing a mechanical symbol definition loaded into the design, as a
// dropped one is placed.
void BeginPlaceMechanicalSymbol(HWND window, const Tower* definition);
// Writes the designator list of the design to a text file.
void WriteDesignatorList(const Tower* design);

// ---- Nets, ratsnest and net editing (pcb/) ------------------------------------------

// The rats nest configuration dialog; on OK the design is marked changed.
void RatsNestConfig(HWND window);
// Deletes the design's netlist.
void DeleteNetlist();

// ---- Planes and design rules (pcb/ and drc/) ---------------------------------------

// Places thermal breaks automatically, or deletes the automatic ones.
void AutoThermalBreak(HWND window, const Tower* design);
void DeleteAutoThermalBreaks(const Tower* design);
// Autocut of the active board's planes, and removal of its cuts.
void RunAutocut();
void RemoveAutoCuts(const Tower* design);
// The "Plane Clearances" dialog (resource 1156): IDOK when closed with OK,
// IDCANCEL when cancelled, 0 when no dialog could be shown.
std::intptr_t ShowPlaneClearancesDialog(HWND owner);
// The full design rule check of the view (drc/design_rule_check.cpp), and the
// rules' configuration.
void RunDesignRuleCheck(HWND view);
void ConfigureDRC(HWND window);

// ---- Board dialogs (pcb/board_setup_dialog.cpp, the stack-up in ui/) ---------------

// GetPCBInfoDlg, the "PCB Information" dialog, is the frame's
// (app/document_information.h).

#pragma pack(push, 1)
// The board value record (13203).
struct BoardValue {
  double thickness;
  std::uint32_t word1;
  std::uint32_t word2;
};
#pragma pack(pop)
static_assert(sizeof(BoardValue) == 16);
static_assert(offsetof(BoardValue, word1) == 8 && offsetof(BoardValue, word2) == 12);

// The parameter block of the "Board Setup" dialog.
struct BoardSetupBlock {
  std::uint32_t copperLayers;
  BoardValue board;
  std::uint32_t entryCount;
  std::uint16_t* entries;  // entryCount 2-byte entries (std::malloc), or null
  LayerStackup* stackup;   // the layer stack-up (GetLayerStackup), or null
};

// "PCBDimensionsDlg": IDOK when closed with OK, the block then edited.
std::intptr_t PCBDimensionsDlg(HWND owner, BoardSetupBlock* block);
// The design's layer stack-up (record 7150; when the design has none, the
// default for the active window's copper layers, stored first) as a new heap
// block (std::free), and its storing as 7150; defined by the layer stack-up
// (ui/layer_stackup.h).
LayerStackup* GetLayerStackup(const Tower* design);
void StoreLayerStackup(const Tower* design, const LayerStackup* stackup);
// The distance through the stack-up (GetLayerStackup's value) between two
// copper layers, in world units; 0 for a null stack-up
// (ui/layer_separation.cpp, a file of its own: the trace length's tests
// answer it).
double LayerSeparation(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB);

// ---- The PCB window (pcb/pcb_window.cpp) -------------------------------------------

// Makes the block current, the kernel's view globals and the grid working
// area following it.
void MakePCBWindowCurrent(CurrentWindowData* block);
