// The "Component Bin" pane ("COMPONENTBINCLASS"): what the active design can
// still place. A board lists its netlist's components (designator, value,
// name), the placed ones greyed and kept below the unplaced; a schematic lists
// its symbol definitions. A 200-pixel preview under the list shows the
// selected entry, and an entry dragged onto the active document is placed
// there. The frame registers the class through app/ui_seams.h; editors keep
// the bin current through the senders of edit/status_seams.h.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "edit/component_bin_messages.h"
#include "platform/user.h"

struct Tower;
struct DisplayList;

constexpr char kComponentBinClass[] = "COMPONENTBINCLASS";

// Escape in the list: 1028 with 27 to the pane's parent.
constexpr UINT kBinEscape = 1028;

// The list view inside the pane.
constexpr int kBinListId = 1;
// The preview under the list: its height and the gap above it, in pixels.
constexpr int kBinPreviewHeight = 200;
constexpr int kBinPreviewGap = 5;

// One entry of the bin. The texts are heap copies owned by the entry, as is
// the Tower on the component (null for an entry made from texts alone).
struct BinEntry {
  char* designator;
  char* value;
  char* name;
  std::uint32_t placed;
  Tower* component;
};

// The columns of a board's list, by the text they show.
enum BinColumn : int { BinColumn_Designator = 0, BinColumn_Value = 1, BinColumn_Name = 2 };
constexpr int kBinColumnCount = 3;

// The entries in their shown order: the unplaced ones, then the placed ones,
// each group in natural order of the sort column's text (descending
// reverses the whole comparison, so a second click reverses each group).
// Keeping the order is the cost that matters: a placed mark moves the one
// entry to its place in the other group.
struct BinOrder {
  std::vector<BinEntry*> rows;
  std::size_t unplacedCount = 0;
  // The entries by their designator in upper case.
  std::unordered_multimap<std::string, BinEntry*> byDesignator;
  int sortColumn = BinColumn_Designator;
  int descending = 0;
};

// New entry with copies of the texts (null reads ""); the component is
// duplicated when given.
BinEntry* NewBinEntry(const char* designator, const char* value, const char* name, std::uint32_t placed,
                      const Tower* component);
void FreeBinEntry(BinEntry* entry);
// The text an entry shows in a column.
const char* BinEntryText(const BinEntry& entry, int column);
// <0, 0 or >0: the group first (unplaced before placed), then the column's
// text in natural order, then the designator; reversed within a group when
// descending.
int CompareBinEntries(const BinEntry& a, const BinEntry& b, int column, int descending);
// Sorts every row anew (a rebuild, a new sort column or direction).
void SortBinOrder(BinOrder& order);
// Puts a new entry in its place; the order takes ownership.
void InsertBinEntry(BinOrder& order, BinEntry* entry);
// The row of the entry whose designator equals the text without regard to
// case; -1 when none.
int FindBinDesignator(const BinOrder& order, const char* designator);
// Sets a row's placed state, moving its entry into its place in the other
// group; the entry's new row.
int SetBinEntryPlaced(BinOrder& order, int row, std::uint32_t placed);
// Takes a row out and frees its entry.
void RemoveBinRow(BinOrder& order, int row);
// Frees every entry.
void ClearBinOrder(BinOrder& order);

// Registers "COMPONENTBINCLASS"; 0 on failure. Declared for the frame in
// app/ui_seams.h too.
ATOM RegisterComponentBin(HINSTANCE instance);

// What a test reads of a pane: its rows, the document kind shown (1, 32 or
// 0) and the preview's display list of the selected row (null when none).
const BinOrder* ComponentBinRows(HWND pane);
std::uint32_t ComponentBinKind(HWND pane);
const DisplayList* ComponentBinPreview(HWND pane);
