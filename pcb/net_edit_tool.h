// The net-editing tool of a board window (edit mode 111): pins joined into
// nets ("Add Nodes"), taken out of them ("Remove Nodes") and nets renamed
// ("Rename Net") by clicking their pads. The end of the tool's rubber band
// snaps to the named pad nearest the cursor within 40 pixels and is marked
// by circles in the colour of the pad's side; stacked pads are offered in a
// pop-up menu. Every change is logged in the design's log (kind 5).
//
// The tool's record is the window's pending record: the working-record head
// of type 168 and the fields below, 112 bytes. SelectNetEditTool and
// BeginNetEdit (app/command_seams.h) start it, and BeginNetEdit hands the
// engine the three handlers below (edit/net_edit_seams.h). Starting it clears the undo history: net
// edits cannot be undone.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/command_seams.h"
#include "edit/net_edit_seams.h"
#include "geometry/types.h"
#include "objects/graphic_records.h"

struct PinLabelItem;

constexpr std::uint16_t kNetEditToolType = 168;
constexpr std::uint8_t kNetEditMode = 111;

// The operations of the tool.
enum NetEditOperation : std::uint32_t {
  NetEdit_AddFirst = 1,  // add: the first click picks the pin to start from
  NetEdit_AddNext = 2,   // add: each further click joins a pin to that pin's net
  NetEdit_Remove = 3,
  NetEdit_Rename = 4,
};

#pragma pack(push, 1)
// The tool's fields after the working-record head. The pad pointers name
// items of the window's display list; they are checked against the list
// before use, since the list may have been rebuilt meanwhile.
struct NetEditPayload {
  pl3::Point anchor;           // where the rubber band starts (the first pad of an add)
  pl3::Point end;              // the cursor, or the centre of the pad under it
  std::uint32_t operation;     // NetEditOperation
  std::uint32_t stackedCount;  // named pads exactly at the end point
  PinLabelItem* firstPad;      // the pad an add started from, or null
  PinLabelItem* cursorPad;     // the pad under the cursor, or null
  std::uint32_t endSide;       // side bits of the pad under the cursor (0: none); picks the ghost colour
  std::uint32_t spare;
  pl3::Box firstPadBox;        // boxes of the two pads, for the redraw after a change
  pl3::Box cursorPadBox;
  std::uint8_t reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(EntityRecordHeader) + sizeof(NetEditPayload) == 112);
static_assert(offsetof(NetEditPayload, operation) == 16 && offsetof(NetEditPayload, firstPad) == 24);
static_assert(sizeof(NetEditPayload) <= kLargestPayloadRoom);

// The engine's calls while the tool runs: the ghost drawn or erased, the
// cursor moved (the end snaps to the nearest named pad), the click (1 when
// taken, 0 when no pad was under the cursor).
void GhostNetEdit(HDC dc, const EntityRecord* record);
void NetEditMouseMove(HDC dc, EntityRecord* record, pl3::Point cursor);
int AcceptNetEdit(HDC dc, EntityRecord* record);

// The tool's fields of a pending record of type 168, else null.
NetEditPayload* NetEditOf(EntityRecord* record);
const NetEditPayload* NetEditOf(const EntityRecord* record);

// Draws the ghost of the fields in XOR: the rubber band of a running add,
// and at the end point a 40-pixel circle with a 3-pixel pen in the colour of
// the pad's side (top layer, bottom layer, white for a through pad, black
// with no pad) between thin circles of 42 and 38 pixels.
void DrawNetEditGhost(HDC dc, const NetEditPayload& edit);

// The named pad of the active display list nearest the point within 40 view
// pixels (inclusive; the earlier pad wins a tie), or null.
PinLabelItem* FindNearestNamedPad(pl3::Point point);
// The pin to act on at the end point: the pad under the cursor, or, when
// several named pads lie exactly there, the one the user picks from a
// pop-up menu; null when the menu is cancelled.
PinLabelItem* ChoosePinAtPoint(HWND window, const NetEditPayload& edit);

// The designator of the symbol that owns the pad, or null.
const char* PadDesignator(const PinLabelItem* pad);
// 1 when the item is a pad of the active window's display list.
int IsLivePadItem(const PinLabelItem* pad);

// The status-bar text of the running tool, NetEditStatusText, is declared
// with the tool's start (app/command_seams.h).

// Hands the engine the tool's handlers (NetEditTool): when the board
// window's class is registered.
void InstallNetEditHandlers();
