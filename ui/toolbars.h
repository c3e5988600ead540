// The ten toolbars of the frame: their button and icon tables, the bars
// that host them (ui/command_bars.h), button states by the active document's
// kind, their commands, tooltips and drop-down lists of datums, their custom
// drawing, and "Toolbars.CFG", the file that keeps their places.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/commctrl.h"

struct CommandBar;

// One icon of a bar: the icon resource (the button's command id), the
// tooltip, the document kinds the button is enabled in (0: always).
struct ToolbarIcon {
  std::uint32_t iconId;  // 0xFFFFFFFF ends a table
  const char* tooltip;
  std::uint32_t kinds;
  std::uint32_t reserved;
};

// One bar, kept by its holder (the command bar's client).
struct ToolbarRecord {
  HIMAGELIST images;
  const ToolbarIcon* icons;
  TBBUTTON* buttons;  // a copy of the bar's table, ended by image index -1
  HWND toolbar;
  HWND frame;  // the floating frame the bar was made in
  bool menuOpen;
  int id;
  CommandBar* bar;
};

// The tool-bar list, in creation order.
struct ToolbarListEntry {
  HWND holder;
  int id;
  ToolbarListEntry* next;
  ToolbarListEntry* previous;
};
extern ToolbarListEntry* ToolbarList;

// One record of "Toolbars.CFG".
#pragma pack(push, 1)
struct ToolbarLayoutRecord {
  std::int32_t id;           // 0-9
  std::uint32_t placement;   // kPlace...
  std::int32_t rowOrTop;     // docked: row from 1; floating: the frame's screen top
  std::int32_t offsetOrLeft; // docked: offset along the row; floating: the frame's screen left
  std::uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(ToolbarLayoutRecord) == 20);

constexpr std::uint32_t kPlaceLeft = 1;
constexpr std::uint32_t kPlaceRight = 2;
constexpr std::uint32_t kPlaceTop = 4;
constexpr std::uint32_t kPlaceBottom = 8;
constexpr std::uint32_t kPlaceFloating = 16;
constexpr std::uint32_t kPlaceHidden = 32;

constexpr int kToolbarCount = 10;
// Holder messages: 1026 gives the buttons their styles, 1025 also answers the length.
constexpr UINT kApplyButtonStyles = WM_USER + 2;

// The static definition of bar `id` (0-9): caption, buttons and icons; null
// for another id.
const char* ToolbarCaption(int id);
const TBBUTTON* ToolbarButtons(int id);
const ToolbarIcon* ToolbarIcons(int id);

// Sets up the command bars for the frame and makes the ten bars, then applies
// "Toolbars.CFG" from the configuration folder.
void CreateAllToolbars(HWND frame);
// One bar in a new floating frame, hidden; its holder window, or null.
HWND CreateToolbar(int id, const char* caption, const TBBUTTON* buttons, const ToolbarIcon* icons);
// The bar record behind a holder (or floating frame).
ToolbarRecord* ToolbarRecordOf(HWND window);
// The holder of bar `id`; null when there is none.
HWND ToolbarHolder(int id);

// The records to save, in the file's order (top, bottom, left and right
// rows, then floating or hidden bars in list order), as a new array.
ToolbarLayoutRecord* GetToolbarLayout(std::uint32_t* count);
// Applies records in order; with none, every bar's frame is shown.
void ApplyToolbarLayout(const ToolbarLayoutRecord* records, std::uint32_t count);
// The records of a "Toolbars.CFG" image: only those the bytes really hold.
std::vector<ToolbarLayoutRecord> ParseToolbarLayout(const std::uint8_t* bytes, std::size_t size);
// Reads the file and applies it; a file that cannot be read shows every bar.
void LoadToolbarLayoutFile(const char* path);

// Button states for the active document kind (0: none); the frame reaches it
// through UpdateToolbarStates (app/ui_seams.h) once the bars exist.
void ApplyToolbarStates(std::uint32_t kind);
// Floating bars follow the application's activation.
void ShowFloatingToolbars(BOOL show);
// Destroys the drop-down arrow image and frees the tool-bar list and bars.
void FreeToolbars();

// A button's state for the active kind (0: none) and the command's kinds:
// "Print" is never enabled, "Save" while the active document holds unsaved
// changes, "Save All" while any does; "Snap To Grid" is checked while snapping is on.
BYTE ToolbarButtonState(int command, std::uint32_t kinds, std::uint32_t kind, bool activeUnsaved, bool anyUnsaved,
                        bool snap);
// The bars-and-panes menu: items 1 to 10 the bars in list order (checked
// unless hidden), a separator, and "Windows" with the panes from kFirstPaneItem.
constexpr int kFirstPaneItem = 1000;
HMENU BuildToolbarsMenu();
// The bars-and-panes menu's choice of bar `position` in the list: a hidden bar
// floats shown with its caption's middle at the point; any other is hidden.
void ToggleToolbarShown(int position, POINT screen);

// True when the document window holds unsaved changes and can save them.
bool WindowHasUnsavedChanges(HWND window);
