/*
 * Lets the user add pins to nets, remove them and rename nets by clicking pads. A mouse move snaps
 * the end point to the nearest named pad and stores it in the pending record; a click accepts that
 * pad, asks which one is meant when several share the spot, and runs the record's operation. Edits
 * go to the netlist, the pad's display item and the stored pin together, followed by the net's
 * connectivity and ratsnest. The ghost is drawn in XOR, so each change to the record stands
 * between a draw that erases the old picture and one that shows the new.
 */
#include "pcb/net_edit_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/consoles.h"
#include "draw/display_list.h"
#include "drc/net_connectivity.h"
#include "draw/ghost_pens.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/natural_order.h"
#include "geometry/view_mapping.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/layer_table.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_editing_seams.h"
#include "pcb/net_name_dialog.h"
#include "pcb/netlist_edits.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr double kSnapPixels = 40.0;
constexpr int kMarkRadius = 40;
// The coloured mark of radius 40 and pen width 3 covers about 39 to 41, so the thin white circles
// at 42 and 38 edge it on both sides.
constexpr int kOuterRadius = 42;
constexpr int kInnerRadius = 38;
constexpr int kMarkPenWidth = 3;

// Uses the global view mapping, so UpdateViewGlobals has to run before it, as DrawNetEditGhost
// does.
POINT ToView(pl3::Point p) {
  std::int32_t x = p.x, y = p.y;
  pl3::WorldToView(x, y);
  return {x, y};
}

// Ellipse leaves out the right and bottom edge, hence the extra 1: centre 100 and radius 40 give
// 60 to 141, drawn as 60 to 140.
void Circle(HDC dc, POINT c, int r) { Ellipse(dc, c.x - r, c.y - r, c.x + r + 1, c.y + r + 1); }

// The pen of the mark at the end point: the colour of the pad's side.
void SelectMarkPen(HDC dc, const CurrentWindowData& w, std::uint32_t side) {
  // The bits of side are tested in order, so a pad with both 1 and 2 set gets the top layer's
  // colour. A side of 0, as when the cursor is on no pad, falls through to black.
  const std::uint32_t background = LookUpGhostColour(w, static_cast<std::uint32_t>(w.BackgroundIndex));
  if (side & 1)
    SetXorPen(dc, kMarkPenWidth, w.layerTable.layers[Layer_Top].planeBit);
  else if (side & 2)
    SetXorPen(dc, kMarkPenWidth, w.layerTable.layers[Layer_Bottom].planeBit);
  else if (side & 4)
    SetXorPenRgb(dc, kMarkPenWidth, 0xFFFFFF, background);
  else
    SetXorPenRgb(dc, kMarkPenWidth, 0x000000, background);
}

DisplayList* ActiveDisplay() {
  return ActiveWindowData ? static_cast<DisplayList*>(ActiveWindowData->Display) : nullptr;
}

// The kind is tested before the cast, since only an item of this kind may be read as a
// PinLabelItem.
bool IsNamedPad(const DisplayItem* item) {
  if (!item || item->kind != Type_PadStackInstanceInfo) return false;
  const char* name = ItemAs<PinLabelItem>(item)->labelText;
  return name && *name;
}

// The named pads whose centre is exactly the point, in list order.
std::vector<PinLabelItem*> NamedPadsAt(pl3::Point at) {
  std::vector<PinLabelItem*> pads;
  if (DisplayList* list = ActiveDisplay())
    for (DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next)
      if (IsNamedPad(n->item)) {
        auto* pad = ItemAs<PinLabelItem>(n->item);
        if (pad->origin.x == at.x && pad->origin.y == at.y) pads.push_back(pad);
      }
  return pads;
}

// The format must take three strings in this order: designator, pin, net name. An active window is
// required.
void ConsoleLineFor(const char* format, const PinLabelItem* pad, const char* designator, const char* netName) {
  CurrentWindowData* w = ActiveWindowData;
  auto* pane = static_cast<ConsolePane*>(w->Console);
  ConsoleLine* line = AddConsoleMessage(pane, kNetChangeKind, pad->origin.x, pad->origin.y, 0, kLogNotice, format,
                                        designator, pad->labelText, netName);
  if (line) AttachConsoleMessageData(pane, line, pad->head.entity);
}

// The name of the pad's net: the name the item shows, else the net's own.
std::string PadNetName(const PinLabelItem* pad) {
  // The first pin word is the net's id, and 0 means the pad is in no net.
  if (!pad->pinWords[0]) return "";
  if (pad->netName) return pad->netName;
  Tower* net = ActiveWindowData ? GetNetTower(ActiveWindowData->design, pad->pinWords[0]) : nullptr;
  const char* name = NetNameOfNet(net);
  std::string result = name ? name : "";
  ReleaseTower(&net);
  return result;
}

// Gives the pad (its item, its pin and its name) the net and node.
void JoinPad(PinLabelItem* pad, std::uint32_t netId, std::uint32_t node, const char* netName) {
  SetPadItemNet(pad, netId, node, netName);
  SetPinNet(pad->head.entity, netId, node);
}

// The net's groups joined by the copper within the area (the whole board
// for null), then its ratsnest rebuilt and shown.
void RefreshNet(std::uint32_t netId, const pl3::Box* area) {
  UpdateNetConnectivity(netId, area);
  RebuildNetRatsnest(netId);
  ShowNetRatsnest(netId, 1);
}

// Operation 2: the new pad joins the first pad's net, or both start a new
// net when neither has one.
void AddSecondPin(HWND window, NetEditPayload& e, PinLabelItem* b) {
  PinLabelItem* a = e.firstPad;
  // Refused when the first pad is gone, when both pads already have a net (even the same one), or
  // when both are the same entity. Two existing nets are thus not merged here.
  if (!a || !IsLivePadItem(a) || (a->pinWords[0] && b->pinWords[0]) ||
      TowerEntity(a->head.entity) == TowerEntity(b->head.entity)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // q is the pad that supplies the net and p the one that joins it. If only the new pad has a net,
  // p is the first pad; if neither has one, the lines below swap them so that the new net starts
  // at the first pad.
  PinLabelItem* p = a->pinWords[0] ? b : a;
  PinLabelItem* q = p == a ? b : a;
  if (!a->pinWords[0] && !b->pinWords[0]) {
    p = b;
    q = a;
  }
  const std::string qDesignator = PadDesignator(q) ? PadDesignator(q) : "";
  const std::string pDesignator = PadDesignator(p) ? PadDesignator(p) : "";
  std::string netName = PadNetName(q);
  std::uint32_t netId = q->pinWords[0];
  // Without a net, one is created and q becomes its first node, then p follows as in the ordinary
  // case. The name from NewNet is owned here and freed once copied; null ends the operation before
  // anything was changed.
  if (!netId) {
    char* name = NewNet(&netId);
    if (!name) return;
    netName = name;
    std::free(name);
    const std::uint32_t node = AddNodeToNet(netName.c_str(), qDesignator.c_str(), q->labelText);
    JoinPad(q, netId, node, netName.c_str());
    ConsoleLineFor("\"%s\" pin \"%s\" added to new net \"%s\".", q, qDesignator.c_str(), netName.c_str());
  }
  const std::uint32_t node = AddNodeToNet(netName.c_str(), pDesignator.c_str(), p->labelText);
  JoinPad(p, netId, node, netName.c_str());
  // The box around both pads limits the search for joining copper and the redraw.
  pl3::Box area = a->head.box;
  pl3::UnionBox(&area, &b->head.box);
  RefreshNet(netId, &area);
  RedrawViewRect(window, &area, 1);
  // The new pad becomes the start of the next step, so clicking A, B and C adds B from A and then
  // C from B.
  e.anchor = b->origin;
  e.firstPad = b;
  e.firstPadBox = b->head.box;
  ConsoleLineFor("\"%s\" pin \"%s\" added to net \"%s\".", p, pDesignator.c_str(), netName.c_str());
  RecordDesignChange();
}

void RemovePin(HWND window, PinLabelItem* pad) {
  const std::string netName = PadNetName(pad);
  if (netName.empty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The texts and the net id are copied and the console line is written while the pad can still be
  // read, because the removal may take its display item away.
  const std::string designator = PadDesignator(pad) ? PadDesignator(pad) : "";
  const std::string padName = pad->labelText;
  const std::uint32_t netId = pad->pinWords[0];
  ConsoleLineFor("\"%s\" pin \"%s\" deleted from net \"%s\".", pad, designator.c_str(), netName.c_str());
  // The removal left every node its own group: the copper joins them again.
  if (!RemoveNodeFromNet(netName.c_str(), designator.c_str(), padName.c_str())) RefreshNet(netId, nullptr);
  RedrawView(window);
  RecordDesignChange();
}

}  // namespace

// Drawing the same record twice restores the screen. Callers therefore draw once before changing
// any field used here (end, anchor, operation, endSide) and once after; a change without the first
// draw would leave the old ghost behind.
void DrawNetEditGhost(HDC dc, const NetEditPayload& e) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !dc) return;
  UpdateViewGlobals();
  const POINT end = ToView(e.end);
  SetXorPen(dc, 1, kGhostWhite);
  if (e.operation == NetEdit_AddNext) {
    const POINT anchor = ToView(e.anchor);
    MoveToEx(dc, anchor.x, anchor.y, nullptr);
    LineTo(dc, end.x, end.y);
  }
  Circle(dc, end, kOuterRadius);
  Circle(dc, end, kInnerRadius);
  RestoreXorPen(dc);
  SelectMarkPen(dc, *w, e.endSide);
  Circle(dc, end, kMarkRadius);
  RestoreXorPen(dc);
}

void GhostNetEdit(HDC dc, const EntityRecord* record) {
  if (const NetEditPayload* e = NetEditOf(record)) DrawNetEditGhost(dc, *e);
}

PinLabelItem* FindNearestNamedPad(pl3::Point point) {
  const CurrentWindowData* w = ActiveWindowData;
  DisplayList* list = ActiveDisplay();
  // Zoom divides the distance below, so 0 gives no pad.
  if (!w || !list || w->Zoom == 0) return nullptr;
  PinLabelItem* best = nullptr;
  double bestPixels = 0;
  for (DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next) {
    if (!IsNamedPad(n->item)) continue;
    auto* pad = ItemAs<PinLabelItem>(n->item);
    // World coordinates are taken as unsigned values, as everywhere on boards.
    const double dx = static_cast<double>(static_cast<std::uint32_t>(pad->origin.x)) -
                      static_cast<double>(static_cast<std::uint32_t>(point.x));
    const double dy = static_cast<double>(static_cast<std::uint32_t>(pad->origin.y)) -
                      static_cast<double>(static_cast<std::uint32_t>(point.y));
    // Zoom is world units per pixel: an offset of 3000 and 4000 is 5000 units, which at Zoom 125
    // is 40 pixels and still snaps, but at Zoom 100 is 50 and does not.
    const double pixels = std::sqrt(dx * dx + dy * dy) / w->Zoom;
    // At equal distance the pad earlier in the list is kept.
    if (pixels > kSnapPixels || (best && pixels >= bestPixels)) continue;
    best = pad;
    bestPixels = pixels;
  }
  return best;
}

void NetEditMouseMove(HDC dc, EntityRecord* record, pl3::Point cursor) {
  NetEditPayload* e = NetEditOf(record);
  if (!e) return;
  DrawNetEditGhost(dc, *e);
  PinLabelItem* pad = FindNearestNamedPad(cursor);
  e->cursorPad = pad;
  // The end takes the pad's exact origin, which NamedPadsAt later needs to find the pads stacked
  // there.
  e->end = pad ? pad->origin : cursor;
  e->endSide = pad ? pad->side : 0;
  e->cursorPadBox = pad ? pad->head.box : pl3::Box{};
  // The count includes the pad itself, so a pad on its own gives 1.
  e->stackedCount = pad ? static_cast<std::uint32_t>(NamedPadsAt(pad->origin).size()) : 0;
  DrawNetEditGhost(dc, *e);
  // Comes after the record is updated, so the status bar reads the new state.
  if (ActiveWindowData) UpdateStatusBar(ActiveWindowData->Window);
}

// Returns the cursor's pad directly when it is alone, otherwise the one picked from a menu. Null
// means that the pad is gone, the menu could not be made or the user dismissed it.
PinLabelItem* ChoosePinAtPoint(HWND window, const NetEditPayload& e) {
  if (!IsLivePadItem(e.cursorPad)) return nullptr;
  std::vector<PinLabelItem*> pads = NamedPadsAt(e.end);
  if (pads.size() < 2) return e.cursorPad;
  struct Choice {
    std::string text;
    PinLabelItem* pad;
  };
  std::vector<Choice> choices;
  for (PinLabelItem* pad : pads) {
    const char* designator = PadDesignator(pad);
    char line[600];
    std::snprintf(line, sizeof line, "\"%.255s\" pin \"%.255s\"", designator ? designator : "", pad->labelText);
    choices.push_back({line, pad});
  }
  // The lines are ordered through their indices: the texts themselves stay put.
  std::vector<std::size_t> order(choices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  pl3::SortNamesNatural(order.begin(), order.end(),
                        [&choices](std::size_t i) { return std::string_view(choices[i].text); });
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  // Ids start at 1 because TrackPopupMenu's returned command is 0 when nothing is chosen. Id 3 is
  // thus the third line in sorted order, choices[order[2]].
  for (std::size_t i = 0; i < order.size(); ++i)
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), choices[order[i]].text.c_str());
  POINT at{};
  GetCursorPos(&at);
  const auto chosen = static_cast<std::size_t>(TrackOwnerDrawnPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, window));
  DestroyOwnerDrawnMenu(menu);
  if (chosen < 1 || chosen > choices.size()) return nullptr;
  return choices[order[chosen - 1]].pad;
}

// Returns 0 only when there is no usable record or live pad under the cursor. A dismissed menu or
// a refused operation still gives 1, and the record stays ready for the next click.
int AcceptNetEdit(HDC dc, EntityRecord* record) {
  CurrentWindowData* w = ActiveWindowData;
  NetEditPayload* e = NetEditOf(record);
  if (!w || !e || !IsLivePadItem(e->cursorPad)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  HWND window = static_cast<HWND>(w->Window);
  // The ghost is erased before the menu opens and the edits redraw the view, while the record
  // still holds the values it was drawn with.
  DrawNetEditGhost(dc, *e);
  if (PinLabelItem* pad = ChoosePinAtPoint(window, *e)) {
    switch (e->operation) {
      case NetEdit_AddFirst:
        e->firstPad = pad;
        e->firstPadBox = pad->head.box;
        e->anchor = pad->origin;
        // The first accepted pad only sets the starting point; from here on each click adds a pin,
        // and the ghost gains a line from the anchor.
        e->operation = NetEdit_AddNext;
        break;
      case NetEdit_AddNext: AddSecondPin(window, *e, pad); break;
      case NetEdit_Remove: RemovePin(window, pad); break;
      case NetEdit_Rename:
        if (pad->pinWords[0])
          RenameNet(pad->pinWords[0]);
        else
          MessageBeep(MB_ICONEXCLAMATION);
        break;
      default: break;
    }
  }
  // A removal may have taken the pads out from under the record.
  if (!IsLivePadItem(e->firstPad)) e->firstPad = nullptr;
  // With this pointer cleared, another click only beeps until a mouse move finds a pad again.
  if (!IsLivePadItem(e->cursorPad)) e->cursorPad = nullptr;
  // This draw is the one that the next mouse move or click erases.
  DrawNetEditGhost(dc, *e);
  UpdateStatusBar(window);
  return 1;
}

void InstallNetEditHandlers() {
  // The whole struct is replaced, so the current operation is passed back in to keep its value.
  NetEditTool = {&GhostNetEdit, &NetEditMouseMove, &AcceptNetEdit, &BeginNetEdit, NetEditTool.operation};
}
