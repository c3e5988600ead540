// The menu items that still refuse (beep) when the menu walk sends them, by
// the document kind whose menu bar holds them, each with the reason. The one
// list: when an owner lands, its rows go, and README.md "What the system
// does not do" loses the matching line.
#pragma once

namespace menuwalk {

struct KnownRefusal {
  const char* kind;  // the walk's document kind ("PCB", "schematic", ...), or "*" for every kind
  unsigned id;
  const char* reason;
};

inline constexpr KnownRefusal kKnownRefusals[] = {
    // No writer in this system (README "What the system does not do").
    {"PCB", 236, "Gerber output: settings pages, no writer"},
    {"PCB", 446, "NC drill output: no writer"},
    {"PCB", 2372, "DXF output: no writer"},
    {"PCB", 2601, "IDF output: no writer"},
    {"PCB", 2641, "BMP output: no writer"},
    {"PCB", 336, "printing: settings pages, no writer"},
    {"PCB", 338, "page setup: no printing"},
    {"PCB", 2370, "no netlist writer: netlists only come in"},
    {"PCB", 2678, "no netlist writer: netlists only come in"},
    {"PCB", 2582, "no autorouter"},
    {"PCB", 2583, "no autorouter"},
    {"PCB", 2584, "no autorouter"},
    {"PCB", 2661, "no autorouter"},
    {"PCB", 2663, "no autorouter"},
    {"PCB", 2664, "no autorouter"},
    // Commands this system does not have (README "What the system does not do").
    {"PCB", 2536, "Convert PL2 Symbols: what it converts to is not defined"},
    {"PCB", 2286, "Component Renumber & Update Link: no command makes or updates a link"},
    {"schematic", 2493, "Attribute Control: its dialog is not defined"},
    // The command's own refusal on the walked document, new and empty:
    // nothing there for it to act on.
    {"PCB", 2432, "Insert Via: no track being placed or selected"},
    {"PCB", 2447, "Rip Up Track: no track under the cursor"},
    {"PCB", 441, "Perform Full DRC: the new board has no netlist"},
    {"PCB", 2405, "Next DRC Error: no error marker"},
    {"PCB", 2406, "Previous DRC Error: no error marker"},
    {"schematic", 2405, "Next DRC Error: no schematic DRC error"},
    {"schematic", 2406, "Previous DRC Error: no schematic DRC error"},
    {"schematic", 2344, "Goto Next Page: the schematic has one page"},
    {"pad stack", 2443, "Update Pad Stack: no placed pad selected"},
    {"schematic symbol", 2270, "Paste From Clipboard: the clipboard holds nothing of the symbol editor's"},
    {"schematic package", 2495, "Add Pin After: no pin row chosen"},
    {"schematic package", 2496, "Add Pin Before: no pin row chosen"},
    {"schematic package", 2497, "Delete Pin: no pin row chosen"},
};

}  // namespace menuwalk
