// The property grid "PROPERTYGRID": a two-column tree of named properties.
// Category rows fold open and shut; property rows show a value edited in
// place as text or chosen from a list in the companion choice box
// "PROPERTYGRIDCOMBOBOX". The grid owns every item added to it until it is
// cleared (1030). Its owner hears 32771 with an item whose value changed and
// 1034 with an action item that was double-clicked.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

constexpr std::uint32_t kPropertyCategory = 0;
constexpr std::uint32_t kPropertyAction = 1;
constexpr std::uint32_t kPropertyText = 2;
constexpr std::uint32_t kPropertyChoice = 3;

constexpr std::uint32_t kPropertyExpanded = 1;  // children shown
constexpr std::uint32_t kPropertyGreyName = 2;  // name in the grey-text colour

// One choice of a kind-3 item: its text (heap, owned by the item) and a word
// of the owner's.
struct PropertyChoice {
  char* text;
  std::uintptr_t data;
};

struct PropertyItem {
  char* name;
  std::uint32_t kind;
  std::uint32_t level;
  std::uint32_t flags;
  std::uint32_t visibleIndex;
  char* fullName;  // the name, or "parent full name.name"
  std::uint32_t identifier;
  PropertyItem* next;
  PropertyItem* previous;
  PropertyItem* firstChild;
  PropertyItem* parent;
  char* value;  // kinds 1 and 2
  PropertyChoice* choices;  // kind 3
  std::uint32_t choiceCount;
  std::uint32_t currentChoice;
};

// The list 1031 returns: the identifiers of the expanded items that have
// children, children before their parents. The caller frees it.
struct PropertyFoldNode {
  PropertyFoldNode* next;
  PropertyFoldNode* previous;
  std::uint32_t identifier;
};
void FreePropertyFoldList(PropertyFoldNode* list);

// Messages of the grid.
constexpr UINT kPropertyGridAdd = 1025;          // wParam the new item
constexpr UINT kPropertyGridClear = 1030;
constexpr UINT kPropertyGridSaveFolding = 1031;  // returns a PropertyFoldNode list
constexpr UINT kPropertyGridRestoreFolding = 1032;  // wParam that list
constexpr UINT kPropertyGridFoldAll = 1033;
constexpr UINT kPropertyGridActionNotify = 1034;  // to the owner, wParam the action item
constexpr UINT kPropertyGridRepaint = 1036;
constexpr UINT kPropertyGridChanged = 32771;  // WM_APP + 3, wParam the item

constexpr int kPropertyRowHeight = 16;
constexpr int kPropertyGlyphWidth = 14;
constexpr int kPropertyListId = 1;  // the row list, a child of the grid

// Registers "PROPERTYGRID" and "PROPERTYGRIDCOMBOBOX"; false when either fails.
bool RegisterPropertyGridClasses(HINSTANCE instance);

// A new item of the given kind with a copy of the name, not yet in a grid;
// for kind 3 the caller sets the choices (SetPropertyChoices) and adds it
// with message 1025. The grid frees it.
PropertyItem* NewPropertyItem(std::uint32_t kind, PropertyItem* parent, const char* name, std::uint32_t identifier,
                              std::uint32_t flags);
// Copies the choice texts into the item and makes `current` its choice.
void SetPropertyChoices(PropertyItem* item, const char* const* texts, std::uint32_t count, std::uint32_t current);

PropertyItem* AddPropertyCategory(HWND grid, PropertyItem* parent, const char* name, std::uint32_t identifier,
                                  std::uint32_t flags);
PropertyItem* AddPropertyAction(HWND grid, PropertyItem* parent, const char* name, const char* value,
                                std::uint32_t identifier, std::uint32_t flags);
PropertyItem* AddPropertyText(HWND grid, PropertyItem* parent, const char* name, const char* value,
                              std::uint32_t identifier, std::uint32_t flags);
void ClearPropertyGrid(HWND grid);
void RepaintPropertyGrid(HWND grid);

// The client size that shows the grid's rows with every value uncut (names
// are cut at the column line, which the user drags): as wide as the widest
// value or `leastValue`, as tall as the shown rows, at least `leastRows` and
// at most 24 of them (then with the scroll bar beside them).
SIZE PropertyGridFitSize(HWND grid, const char* leastValue, int leastRows);

// For the grid's tests and its owner: how many items it holds, how many rows
// it shows, the item on a shown row (null past the end), the open editor (an
// EDIT or a choice box, null when none) and the choice box's pop-up list.
int PropertyGridItemCount(HWND grid);
int PropertyGridRowCount(HWND grid);
PropertyItem* PropertyGridRowItem(HWND grid, int row);
HWND PropertyGridEditor(HWND grid);
HWND PropertyChoicePopup(HWND box);
