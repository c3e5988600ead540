// What the built-in commands' handlers (app/command_operations.cpp) ask of
// the editors and subsystems above the frame, one group per owner. Each owner
// defines its functions (in the file named at its group, where one is), and
// the tests link fakes where they watch the calls. A function that reports
// whether it did its work returns 0 when it did none, so that nothing that
// follows the work (a redraw, a changed mark) runs either.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct ButtonRecord;
struct Tower;

// ---- Schematic editor --------------------------------------------------------------

// Rebuilds the net name locators of every page of the schematic; 1 when done.
int UpdateNetNameLocators(const Tower* schematic);
// The SPICE attributes of the symbol at the window's cursor.
void EditSpiceAttributes(HWND window);
// The simulation settings of the schematic.
void ConfigureSimulation(HWND window, const Tower* schematic);
// The schematic's netlist: mode 0 with the design rule checks, mode 3 for a
// simulation run.
void GenerateNetlist(const Tower* schematic, std::uint32_t mode);

// ---- Net highlighting (pcb/highlight_copper_command.cpp) -------------------------------

// Highlight Copper: the copper connected to the item at the window's cursor
// (Ctrl+Tab in a board window).
void HighlightCopperAtCursor(HWND window);

// ---- Trace lengths (pcb/trace_length_report.cpp) ---------------------------------------

// The trace length report from the pad at the active board window's cursor
// to the pads joined to it by copper, in the window's log (pcb/trace_length.h).
void ReportTraceLengths();

// ---- Net editing (pcb/net_edit_start.cpp) --------------------------------------------

// Makes the net-editing tool current when no edit mode is active.
void SelectNetEditTool();
// Begins a net edit of the operation (1 add, 3 remove, 4 rename) at the click.
void BeginNetEdit(ButtonRecord* click, int operation);
// The status bar's text of the tool in hand (edit mode 111): its step, or the
// node picked (pcb/net_edit_tool.cpp).
const char* NetEditStatusText();

// ---- Find Component (app/find_component_search.cpp, app/find_component_dialog.cpp) --

// 1 when the Schematic on the design's path has package instances (11008).
int HasPackagedSymbols(const Tower* design);
// The Find Symbol dialog (resource 1028) over the placed symbols of a board,
// and over the symbols of a schematic.
void ShowFindComponentDialog(HWND window);
void ShowFindSchematicComponentDialog(HWND window);

// ---- Library editors -----------------------------------------------------------------

// The PCB symbol editor: a pad definition loaded and placed from the cursor,
// and the designator locator placed (edit mode 33).
void BeginPadInsertion(HWND window);
void BeginDesignatorLocatorPlacement(HWND window);
// The schematic symbol library editor: the symbol's origin set at the cursor,
// and the function table editor (resource 190).
void SetSchematicSymbolOrigin(HWND window);
void OpenFunctionEditor(HWND window);

// ---- The datasheet hook (library/datasheet_hook.cpp) -----------------------------------

struct CurrentWindowData;
// The launch (1) or the modify (0) export of the datasheet library over a
// symbol's "Datasheet" attribute text as stored: its result, 0 when the
// library or the export is missing; a null text loads nothing.
int RunDatasheetLauncher(const char* datasheet, std::uint32_t launch);
// The datasheet library's own configuration ("Configure Datasheets..."):
// its result, 0 when the library is missing.
int RunDatasheetConfiguration();
// The "Datasheet" text of a symbol of the window, in the store: on a board
// the attribute of the netlist's imported symbol of its designator, on a
// schematic the user attribute of its package instance; null when there is
// none (no designator, no package, no such attribute).
const char* DatasheetValueOf(const CurrentWindowData& w, const Tower* symbol);

// ---- Design rule checks of library items (drc/item_drc_commands.cpp) -----------------

// Ends the window's operation, brings the design's check result up to date
// and shows its failures; 1 for OK, 0 for Cancel.
int ShowDocumentDRCFailures(HWND window, const Tower* design);
// The checks of a PCB symbol: 1 when it passed; otherwise its failures have
// been shown.
int PerformSymbolDRC(HWND window, const Tower* design);
// The check a schematic symbol is saved with: its markers of an earlier run
// removed, the check run on the window's symbol and its word recorded in
// the symbol's Completion Info. 1 when it passed.
int RecordSchematicSymbolCheck(HWND window, CurrentWindowData& block);
// Lists the failures the item's Completion Info records, when it records
// any: the dialog's answer (1 for OK), 1 when nothing failed.
int ShowRecordedCheckFailures(const Tower* design);

// ---- The check report (drc/drc_failures.cpp) -------------------------------------------

// "DRC Results" over the failure bits, each listed as an error or a warning
// by the two masks under "The DRC was failed on the following points:", or
// "DRC Passed" alone with no heading when none is listed; 1 for OK, 0 for
// Cancel.
int ShowDRCFailures(std::uint32_t failureBits, std::uint32_t errorMask, std::uint32_t warningMask);

// ---- Manufacturing output and the 3D view (output/) -----------------------------------

// Reads a DXF drawing chosen by the user into the active window's design
// (output/dxf_import.cpp); 1 when something was made.
int ImportDXFCommand(HWND window);
// The 3D view's own origin: its view offsets back to 0 and the view repainted.
void ResetView3DOffsets(HWND window);
// The 3D view's Set Origin: the board point under the cursor becomes the
// centre of the view.
void SetView3DOrigin(HWND window);

// ---- Earlier-generation designs (legacy/) ------------------------------------------

// Places the symbol in hand at its earlier-generation import flag (a flag of
// kind 6, failing that of kind 8).
void FindSymbolFlags(HWND window);
