// Find Component: bringing a placed part into view by its designator (the
// Find Symbol dialog, resource 1028, of board and schematic windows), and
// the probe that shows the counterpart of the object under the cursor on
// the other side of the design (a pad's schematic pin, a schematic
// symbol's placed part). Every Tower these return is the caller's to
// release; every Tower they open on the way is released on every road.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/types.h"
#include "platform/dialogs.h"
#include "platform/win_types.h"

struct HitEntry;
struct Tower;

// The Find Symbol dialog and its two procedures (board windows, schematic
// windows): 1 when a part was found and shown, 0 on Cancel.
constexpr int kFindSymbolDialog = 1028;
constexpr int kFindSymbolField = 3106;
constexpr int kFindSymbolTextLimit = 499;
INT_PTR CALLBACK FindComponentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FindSchematicComponentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Searches (app/find_component_search.cpp) ---------------------------------------

// The placed symbol (106) of the active window's design whose designator is
// the text, newest first; null when none. The text is upper-cased in place
// (a to z only), as the not-found message then repeats it.
Tower* FindPlacedSymbolByDesignator(char* text);
// The schematic symbol (30) of the active window's schematic, page by page,
// that carries a Designator attribute (kind 6) of the text, without regard
// to case; null when none.
Tower* FindSchematicSymbolByDesignator(const char* text);
// The Schematic (103) on the design's path (the design itself when it is
// one), or null.
Tower* SchematicOfDesign(const Tower* design);
// The Designator Name (kind 2, the last in tower order) of the package
// instance a schematic symbol's package link (11015) names; false when the
// symbol is not packaged, its instance is gone or carries no such name.
bool GetPackagedDesignator(const Tower* symbol, const Tower* schematic, std::string* designator);

// ---- Showing a part (app/find_component_centre.cpp) -------------------------------

// Moves the editing cursor of the active view to the world point and
// centres the view on it, with one mouse-move pass at the new cursor.
void ShowPointInActiveView(pl3::Point point);
// Each 1 when shown, 0 when the point could not be worked out (nothing moved).
int CentreOnSymbolInstance(const Tower* instance);
int CentreOnSchematicSymbol(const Tower* symbol);
// The symbol's pin whose Pin Number (kind 1) is the text, without regard to
// case; 0 with nothing moved when the symbol has no such pin.
int CentreOnSchematicPin(const Tower* symbol, const char* pinNumber);

// ---- The probe (app/probe_pick.cpp) ------------------------------------------------

// The candidate under the cursor (a schematic pin 26, a schematic symbol 32
// or a placed pad 117): a new Tower, or null. Several are offered in a
// pop-up menu.
Tower* PickProbeCandidate(HWND window, pl3::Point point);
// The choice among the candidates of CurrentHitList, which it frees.
Tower* ChooseProbeCandidate(HWND window);
// Counts the candidates of the list; in a schematic window a pin or name
// locator (20) of a schematic symbol is first replaced by that symbol's 32.
int CountProbeCandidates(HitEntry* list);
int IsProbeCandidate(const Tower* item);
// The first candidate's Tower (owned by the list), or null.
const Tower* FirstProbeCandidate(const HitEntry* list);
// A copy of the Tower of the list entry that a menu command names (2050 +
// position, every entry counted), or null.
Tower* TakeChosenCandidate(const HitEntry* list, UINT commandId);

// ---- Find Complimentary Object (app/complementary_object.cpp) ----------------------

// Shows the counterpart of the candidate at the cursor: 1 when something
// was shown. Beeps when nothing usable is there.
int FindComplementaryObject(HWND window, std::int32_t cursorX, std::int32_t cursorY);
