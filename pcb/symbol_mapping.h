// Giving the netlist's components their footprints and placing them: a
// component (an Imported Symbol, 243) is mapped to a Symbol Definition (105)
// of the board by one mapping record (283) {definition reference} holding the
// library item's File Name (214) and Library Name (219). Dialog 1199 "Insert
// Symbol" lists the unplaced components and the board's definitions and
// places one; MAPSYMBOLDEFDLG "Symbol Mapping" only maps; dialog 1188
// "Incompatible Footprint" shows which pads and pins do not meet.
//
// InsertSymbolFromNetlist and MapSymbolDefinitions are declared for the
// command handler in pcb/pcb_command_seams.h, LoadAndInsertSymbolDefinition
// in edit/placing_seams.h, BeginPlaceSymbolDefinition in pcb/pcb_window_seams.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/user.h"

struct CurrentWindowData;
struct LoadedSymbolDefinition;
struct Tower;

constexpr int kInsertSymbolDialogId = 1199;
constexpr int kIncompatibleFootprintDialogId = 1188;
constexpr char kSymbolMappingDialogName[] = "MAPSYMBOLDEFDLG";

// Controls of the dialogs.
constexpr int kComponentListId = 58;          // the netlist's components (1199, MAPSYMBOLDEFDLG)
constexpr int kComponentHeaderId = 59;        // the header over them
constexpr int kMapSymbolButtonId = 76;        // "Map..." / "Map Symbol"
constexpr int kDeleteSymbolButtonId = 77;     // "Delete"
constexpr int kLoadDefinitionButtonId = 3454; // "Load..." of the "New" tab
constexpr int kDefinitionListId = 3455;       // the board's definitions
constexpr int kInsertSymbolTabsId = 3457;     // "Unplaced", "New"
constexpr int kFootprintPadListId = 3436;     // 1188: the definition's pad names
constexpr int kNetlistPinListId = 3437;       // 1188: the component's pin names

// The column-width set of the component list's header (four columns).
constexpr int kComponentColumnSet = 30003;

// The colours of dialog 1188's names: found in the other list, or missing there.
constexpr std::uint32_t kNameFoundColour = 0x00FF00;
constexpr std::uint32_t kNameMissingColour = 0x0000FF;

// ---- List items (each owned by its list box) ---------------------------------------------

// One component of list 58.
struct ComponentListItem {
  std::string designator;
  std::optional<std::string> name;  // its "NAME" value, when it has one
  std::string value;                // its "VALUE" value, "" when none
  std::string fileName;             // the mapped definition's file name without folders
  std::uint32_t definition = 0;     // the mapped Symbol Definition's reference, 0 when unmapped
  Tower* importedSymbol = nullptr;  // owned
};
// One Symbol Definition of list 3455.
struct DefinitionListItem {
  Tower* definition = nullptr;  // owned
  std::string fileName;
};
// One pad or pin name of dialog 1188 with its colour.
struct ColouredListItem {
  std::string name;
  std::uint32_t colour = kNameMissingColour;
};

// ---- Mapping ----------------------------------------------------------------------------------

// Maps the component to the definition: its earlier mappings go (each earlier
// definition then unused with them), and one mapping to the definition with
// the two names takes their place. Refuses (0, nothing changed) a component
// with a pin the definition has no pad for; 1 when mapped.
int MapComponentToDefinition(const Tower* design, const Tower* importedSymbol, const Tower* definition,
                             const char* fileName, const char* libraryName);
// The same mapping for item `index` of the dialog's component list, whose
// item then shows it; a pin without a pad of its name shows dialog 1188 for
// the pair and leaves the component unmapped (0).
int MapListedSymbol(HWND dialog, const LoadedSymbolDefinition* loaded, const Tower* netlist, int index);
// Maps every listed component whose "NAME" equals the selected one's, in list
// order, stopping at the first that fails (0); 1 when all were mapped.
int MapAllOfType(HWND dialog, const LoadedSymbolDefinition* loaded, const Tower* netlist);
// The mapping without a dialog, for a netlist import: every component of the
// design's netlist whose mapping names this library and file is mapped to the
// definition; one whose pins do not fit is left unmapped and the result is 0,
// else 1. The definition goes again when nothing uses it afterwards.
int MapImportedSymbol(const Tower* design, const char* libraryName, const char* fileName, const Tower* definition);

// The part of a library item's name after its last folder ("\\Lib\\R2": "R2").
std::string FileNameWithoutFolders(const char* path);

// ---- The component list (list 58 and its header) ----------------------------------------

// The components of the design's netlist (the unplaced ones only, or all) in
// designator order, each a new item the caller owns.
std::vector<ComponentListItem*> CollectComponents(const Tower* design, bool unplacedOnly);
void FreeComponentItem(ComponentListItem* item);
// Puts the header over list 58 with the remembered widths of set 30003, or
// proportional ones, and fills the list.
void SetUpComponentList(HWND dialog, const Tower* design, bool unplacedOnly);
// The item of the list at index, or null.
ComponentListItem* ComponentAt(HWND dialog, int index);
// "Map..." on the selected component ("Nothing Selected." without one): a
// definition chosen and loaded, then mapped to it alone or, when the user
// agrees, to every component of its "NAME". 1 when the list changed.
int MapSelectedComponent(HWND dialog, const Tower* design);
// The type-ahead of lists 58 and 3455: the next item after the caret (round
// the end) whose first character is the typed one without regard to case,
// selected; -2 when handled, with a beep when none matches.
LRESULT TypeAheadInList(HWND dialog, WPARAM wParam, LPARAM list);
// A divider of the header dragged: the widths are kept and the list redrawn.
// True when the note was the header's.
bool OnComponentHeaderNotify(HWND dialog, const NMHDR* note);
// Frees what an item of list 58 or 3455 owns (WM_DELETEITEM and closing).
void FreeListEntry(int listId, ULONG_PTR data);
void FreeListEntries(HWND dialog, int listId);

// ---- The owner-drawn lists ---------------------------------------------------------------

// Keeps a dialog's parameter block with it; without one says so with the
// procedure's name, ends the dialog with 0 and returns false.
bool AttachDialogBlock(HWND dialog, LPARAM parameter, const char* procedure);
// The messages of the owner-drawn lists of the three dialogs (item height,
// painting by list, type-ahead, an item's end); true when the message was
// one of them, its answer in *result.
bool HandleSymbolListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

// Each fills the item with the highlight or window colour by selection,
// draws its texts and the focus rectangle when focused: the component list's
// four columns at the header's positions; a name in its own colour; a
// definition's file name.
void DrawSymbolListItem(HWND dialog, const DRAWITEMSTRUCT& item);
void DrawColouredListItem(const DRAWITEMSTRUCT& item);
void DrawDefinitionListItem(const DRAWITEMSTRUCT& item);

// ---- The dialogs --------------------------------------------------------------------------

// What dialog 1199 is shown with and chooses: the placed symbol's designator
// (empty for a definition of the "New" tab) and its definition.
struct InsertSymbolBlock {
  CurrentWindowData* window = nullptr;
  std::string designator;
  Tower* definition = nullptr;  // owned once chosen
};
INT_PTR CALLBACK InsertSymbolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct SymbolMappingBlock {
  const Tower* design = nullptr;
  bool unplacedOnly = false;
};
INT_PTR CALLBACK MapSymbolDefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct IncompatibleFootprintBlock {
  const Tower* definition = nullptr;
  const Tower* importedSymbol = nullptr;
};
INT_PTR CALLBACK IncompatibleFootprintDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows dialog 1188 for the pair.
void ShowIncompatibleFootprint(HWND owner, const Tower* definition, const Tower* importedSymbol);

// ---- Starting the placement -----------------------------------------------------------------

// A choice made in the component bin: the component's designator and its
// mapped definition.
struct ChosenSymbol {
  const char* designator = nullptr;
  const Tower* definition = nullptr;
};
// The active window holds the definition as the symbol to place, its origin
// under the cursor: its window data (242) and unused pad stacks dropped, the
// insertion array filled, the other-side flag cleared; with a designator the
// window's pending designator (10302) names it and the symbol pulls the
// rubber band of its netted pins. 1 when placing began.
int StartSymbolPlacement(HWND window, const Tower* definition, const char* designator);
// The placing cursor, edit mode 24 and the Selection and Options menus of a
// symbol being placed.
void EnterSymbolPlacingMode(CurrentWindowData& window);
// StartSymbolPlacement for a choice of the component bin, then the placing
// mode; 1 when placing began.
int BeginPlaceChosenSymbol(HWND window, const ChosenSymbol* choice);
