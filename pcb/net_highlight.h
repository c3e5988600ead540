// Net highlighting on a board: the copper connected to a clicked item
// (Highlight Copper), all copper of its net (Highlight Net) or the pads of
// the net not yet joined to it (Highlight Destination). A flood through
// touching copper over the rule checker's copper index colours what it
// reaches and marks each pad of another net it runs into with a "Net
// Conflict" info box. One net is highlighted at a time, in one entry (229)
// under the design; highlighting it again switches it off.
//
// HighlightNetAtCursor (the frame's Highlight Net and Highlight Destination)
// and ClearHighlights are declared in app/frame_hub_seams.h,
// HighlightCopperAtCursor (Ctrl+Tab) in app/command_seams.h.
#pragma once
#include <cstdint>
#include <vector>

#include "app/frame_hub_seams.h"
#include "geometry/types.h"
#include "platform/win_types.h"

struct DisplayItem;
struct DRCMember;
struct Tower;

// The highlight entry under a design's root: 20 bytes.
constexpr std::uint16_t kTypeNetHighlightEntry = 229;
#pragma pack(push, 1)
struct NetHighlightEntry {
  std::uint16_t flags;     // written 0
  std::uint16_t padding;   // written 0
  std::uint32_t marker;    // written 0xFFFF
  std::uint32_t reserved;  // written 0
  std::uint32_t netId;
  std::uint32_t nodeId;    // the pin the net was found from
};
#pragma pack(pop)
static_assert(sizeof(NetHighlightEntry) == 20);

// The window's state flag of a shown net highlight.
constexpr std::uint32_t kStateNetItemsHighlighted = 0x20000;

// What one flood carries: the net and node found so far (0 for none), whether
// the pins it meets set them, whether it colours what it reaches, and whether
// it ran into a pin of another net.
struct CopperFlood {
  std::uint32_t netId = 0;
  std::uint32_t nodeId = 0;
  bool record = false;
  bool highlight = false;
  bool conflict = false;
};

// Floods from one member of the copper index through every member whose item
// touches (gap 0 within one thou), and from there through the same item on
// its other layers: the rule checker's walk (drc/copper_flood.h), depth first
// in index order without recursion, meeting pins and colouring items on the
// way.
void FloodConnectedCopper(DRCMember* start, CopperFlood& flood);

// The display items under the cursor of the active board window, one per
// object, in drawing order.
std::vector<DisplayItem*> CopperHitsAtCursor();
// The same at a world point of the active board window.
std::vector<DisplayItem*> DisplayHitsAt(pl3::Point world);
// The index member of the copper the user means among the hits: each
// connected group is offered once (a pop-up at the cursor when there are
// several); null when none is picked. The visited marks are cleared after.
DRCMember* ChooseCopperAtCursor(HWND window, const std::vector<DisplayItem*>& hits);

// Highlight Copper: 1 when something was highlighted (or switched off), 0
// after a beep when nothing was there or picked. The net the flood met (0
// for none) goes to `netId` when given.
int HighlightCopperAt(HWND window, std::uint32_t* netId = nullptr);
// Highlight Net (wholeNet 1) or Highlight Destination (0) from the copper
// the user picks among the hits; 1 when the highlight changed.
int HighlightNetFromItem(HWND window, const std::vector<DisplayItem*>& hits, int wholeNet);
// Highlight Net (wholeNet 1) or Highlight Destination (0) from the copper
// under the cursor of the active board window, whatever tool is in hand: a
// beep when nothing is there; 1 when the highlight changed. The view is
// redrawn. The idle key road and the armed tools' clicks both come here.
int HighlightNetUnderCursor(HWND window, int wholeNet);
// Highlights (or switches off) a whole net chosen by its id; 1 when the
// highlight changed.
int HighlightNetById(std::uint32_t netId);

// The highlight entry of a net id, or of an entity's first net id, in the
// active window's design; null when the net is not highlighted.
NetHighlightEntry* FindNetHighlight(std::uint32_t netId);
NetHighlightEntry* FindEntityNetHighlight(const Tower* entity);

// Redraws the view of the active document window, if there is one.
void RedrawActiveView();
