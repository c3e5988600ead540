// The PCB symbol editor ("SYMBOL_CHILD", document kind 4): one footprint's
// graphics, pads, designator and attribute locators, centroid and datums in an
// MDI child. The window shares its rows with the other library windows
// (library/library_window.h); its own commands are in
// library/pcb_symbol_commands.cpp.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "platform/user.h"

struct CurrentWindowData;
struct LibraryItemDrop;
struct Tower;

// The edit mode while a modal library dialog runs.
// A marker (info box) the item check leaves in the design.
constexpr std::uint16_t kSymbolCheckMarker = 264;
// Failure bits that count whatever the severity masks say.
constexpr std::uint32_t kSymbolAlwaysFailing = 0x69F793;

extern ATOM SymbolWindowClass;

// Registers "SYMBOL_CHILD" (CS_OWNDC, 4 window bytes, icon 164 at 16 x 16);
// the atom, 0 on failure.
ATOM RegisterSymbolWindowClass(HINSTANCE instance);
// New Symbol: unless an item is being opened and while "ShowInitialiseWindow"
// is on, the new-object dialog "Create New PCB Symbol" first (Cancel: no
// window, null); then WM_MDICREATE "New Symbol". The new window or null.
HWND NewPCBSymbolWindow(HINSTANCE instance);
LRESULT CALLBACK SymbolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's block, or null.
CurrentWindowData* SymbolWindowData(HWND window);

// The editor's own commands (menu ids); the rest reach the frame's hub. 0.
int DoSymbolCommand(HWND window, UINT id, CurrentWindowData* block);
// Save (saveAs 0) or Save As (1) of the window's symbol into a library; 1
// when written (library/pcb_symbol_save.cpp, apart from the window so that
// Save All reaches it without the editor).
int SavePCBSymbolWindow(HWND window, int saveAs);
// What Save As asks for a PCB symbol.
struct LibraryItemKind;
extern const LibraryItemKind kPcbSymbolItem;
// The copy or display being placed (a new Tower the block takes) follows the
// cursor from the anchor in the mode, the Selection and Options menus rebuilt
// for the menu kind, the view redrawn.
void BeginSymbolCopyPlacing(HWND window, CurrentWindowData& block, Tower* copy, pl3::Point anchor, std::uint8_t mode,
                            std::uint32_t menuKind);
// 206: refused with "A designator locator has already been placed on this
// symbol." when the symbol has a Designator, else a new one follows the cursor (mode 33).
void InsertSymbolDesignatorLocator(HWND window, CurrentWindowData& block);
// True when the symbol holds a Designator (128) with a placed copy (234). A
// cancelled first placement leaves the group with its text and no copy; that
// one counts as none, so the locator can be placed after all and the symbol
// may still turn mechanical.
bool HasDesignatorLocator(const Tower* symbol);
// "&Mechanical" (2011) checked when the active symbol's options word has
// bit 0, "&Electrical" (2047) opposite.
void UpdateSymbolTypeMenuCheck();
// Dialog 157 "Symbol": the three symbol check rows, each Ignore, Warning or
// Error, moved to and from the two severity masks. OK 1, Cancel 0.
INT_PTR CALLBACK SymbolDRCOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
constexpr int kSymbolDRCOptionsDialogId = 157;

// A library item dropped on the window (kLibraryDropMessage): a pad stack is
// loaded into the symbol and placed at the drop point; any other type beeps.
// 1 when a pad was placed.
int DropOnSymbolWindow(HWND window, CurrentWindowData* block, const LibraryItemDrop* drop);
