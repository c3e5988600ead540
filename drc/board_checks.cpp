// The board checks a rule check run makes after its connection and clearance
// checks: pad masks, keepouts, via layer pairs, placement outlines and
// star-earth joins.
#include "drc/board_checks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/copper_flood.h"
#include "drc/drc_bins.h"
#include "drc/drc_markers.h"
#include "drc/net_connectivity.h"
#include "drc/net_names.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "app/check_progress.h"
#include "store/tower.h"

namespace {

// The Board Setup of a design and its list of via layer pairs: 2-byte
// entries {first layer, second layer}.
constexpr std::uint16_t kTypeBoardSetup = 13200;
constexpr std::uint16_t kTypeBoardSetupList = 13201;
constexpr std::uint16_t kTypeBoardSetupEntry = 13202;

// Layer numbers as they stand in byte 4 of a pad stack's layer records, all above the copper range
// 1 to 32.
constexpr std::uint8_t kTopResist = 34, kBottomResist = 35, kTopPaste = 36;

// Null when no window is active or the window has no display list, so callers test the result
// before using it.
const DisplayList* ActiveList() {
  const CurrentWindowData* w = ActiveWindowData;
  return w ? static_cast<const DisplayList*>(w->Display) : nullptr;
}

bool OnCopper(const DisplayItem* item) { return item->layer >= 1 && item->layer <= 32; }
bool IsHoleOrVia(const DisplayItem* item) { return item->kind == Type_Hole || item->kind == Type_Via; }
// Only a gap of exactly 0 counts as contact; items that are merely close do not touch.
bool Touch(const DisplayItem* a, const DisplayItem* b) { return GetPrimitiveGap(a, b) == 0; }
pl3::Point Centre(const DisplayItem* item) { return ViolationMidpoint(&item, 1); }

// ---- Masks ----------------------------------------------------------------------------------

struct PadMasks {
  bool topResist = false, bottomResist = false, paste = false;
  bool surfaceMount = false;
};

// Gathers the masks from all layer records of the pad's stack. A pad without a stack keeps all
// three mask flags false and so counts as lacking them.
PadMasks ReadPadMasks(const Tower* pad) {
  PadMasks masks;
  Tower* stack = GetPadStackDef(pad);
  if (const std::uint8_t* info = ChildPayloadOfAtLeast(stack, Type_PadStackDefinitionInfo, 1))
    masks.surfaceMount = (info[0] & 1) != 0;
  Tower* layers = stack ? GetChildTower(stack, Type_PadStackLayerInfo) : nullptr;
  while (layers && FindNextEntity(layers)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(layers), 5);
    if (!p) continue;
    // The flags accumulate over the records, so a later record for another layer cannot clear a
    // mask already found.
    masks.topResist |= p[4] == kTopResist;
    masks.bottomResist |= p[4] == kBottomResist;
    masks.paste |= p[4] == kTopPaste;
  }
  // The cursor over the layers is released before the stack it was opened from.
  ReleaseTower(&layers);
  ReleaseTower(&stack);
  return masks;
}

// A pad may have no name, and a null pointer must not reach a %s, hence the separate wording.
void ReportMaskWarning(HWND dialog, const char* what, const char* designator, const char* padName) {
  if (padName) {
    SendReportLine(dialog, "WARNING: No %s on %s pin %s", what, designator, padName);
  } else {
    SendReportLine(dialog, "WARNING: No %s on %s unnamed pin", what, designator);
  }
}

// ---- Keepouts -------------------------------------------------------------------------------

enum class Compared { HolesAndGeneral, GeneralOnly };

// Marks every item that `takes` accepts and that touches a keepout of the
// kind: a marker at the item, a console line at the keepout.
void MarkInKeepouts(std::uint16_t keepoutKind, Compared compared, bool (*takes)(const DisplayItem*),
                    const char* marker, const char* consoleText) {
  const DisplayList* list = ActiveList();
  if (!list) return;
  // Keepouts are looked up on the general list, and each one is compared with all candidate items.
  // An item that touches two keepouts is therefore marked twice.
  for (DisplayNode* k = list->lists[DisplayList_General]; k; k = k->next) {
    const DisplayItem* keepout = k->item;
    if (!keepout || keepout->kind != keepoutKind) continue;
    for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General}) {
      if (index == DisplayList_Holes && compared == Compared::GeneralOnly) continue;
      for (DisplayNode* n = list->lists[index]; n; n = n->next) {
        const DisplayItem* x = n->item;
        // The keepout is itself on the general list and must not be compared with itself. The kind
        // filter runs before the geometric test, so the gap is worked out only for items that
        // matter to this check.
        if (!x || x == keepout || !takes(x) || !Touch(keepout, x)) continue;
        MarkCheckFinding(marker, &x, 1, Centre(keepout), kFailureAtPositionLine, consoleText);
      }
    }
  }
}

// Numbered kinds count only on copper: one on layer 34 is ignored. Holes and vias count without a
// layer test, unless they carry the via drill flag.
bool ConductorInKeepout(const DisplayItem* x) {
  switch (x->kind) {
    case 1: case 2: case 3: case 4: case 6: case 10: case 19: case 37: case 46: case 47:
      return OnCopper(x);
    case Type_Hole: case Type_Via:
      return !(x->flags & kItemViaDrill);
    default:
      return false;
  }
}
bool ViaInKeepout(const DisplayItem* x) { return IsHoleOrVia(x) && !(x->flags & kItemViaDrill); }
// Narrower than ConductorInKeepout: the item must also have check class 1, and kinds 10, 46 and 47
// as well as holes and vias are left out.
bool WiringInKeepout(const DisplayItem* x) {
  switch (x->kind) {
    case 1: case 2: case 3: case 4: case 6: case 19: case 37:
      return x->checkClass == 1 && OnCopper(x);
    default:
      return false;
  }
}
bool OutlineInKeepout(const DisplayItem* x) { return x->kind == Type_ComponentPlacementOutline; }

// ---- Via layer pairs ------------------------------------------------------------------------

// The design's pairs; false without Board Setup or without its list.
bool ReadLayerPairs(const Tower* design, std::vector<std::pair<std::uint8_t, std::uint8_t>>* pairs) {
  Tower* setup = design ? NewestChildTower(design, kTypeBoardSetup) : nullptr;
  Tower* list = setup ? NewestChildTower(setup, kTypeBoardSetupList) : nullptr;
  Tower* entries = list ? GetChildTower(list, kTypeBoardSetupEntry) : nullptr;
  while (entries && FindNextEntity(entries))
    if (const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(entries), 2)) pairs->push_back({p[0], p[1]});
  ReleaseTower(&entries);
  // Taken before the release, because ReleaseTower receives the pointer's address and may change
  // it.
  const bool found = list != nullptr;
  ReleaseTower(&list);
  ReleaseTower(&setup);
  return found;
}

// ---- Star earths ----------------------------------------------------------------------------

bool EnterConductor(DRCMember* m, void*) { return !(m->item->flags & (kItemTextOutline | kItemNonPlated)); }

// Flood callback that collects the distinct nets of the items reached. Star earth tracks are
// passed over, since they are the join and not one of the joined nets, and net 0 is not recorded.
void AddTouchedNet(DRCMember*, DRCMember* x, void* context) {
  auto* nets = static_cast<std::vector<std::uint32_t>*>(context);
  if (x->item->kind == Type_StarEarthTrack) return;
  std::uint32_t net = 0, node = 0;
  GetItemNetNode(x->item, &net, &node);
  if (net && std::find(nets->begin(), nets->end(), net) == nets->end()) nets->push_back(net);
}

}  // namespace

// Looks at the pads through each instance's symbol definition, so a definition placed twice is
// reported once for each designator.
void ReportMissingMasks(HWND dialog, const Tower* design) {
  Tower* instances = design ? GetChildTower(design, Type_SymbolInstance) : nullptr;
  while (instances && FindNextEntity(instances)) {
    // Instances whose definition flag has bit 0 set are exempt from the mask check.
    if (GetInstanceDefinitionFlag(instances) & 1) continue;
    const char* designator = GetInstanceDesignatorText(instances);
    if (!designator) designator = "";
    // Each instance opens its own definition and pad cursor, and both are released before the walk
    // moves on.
    Tower* definition = GetInstanceSymbolDef(instances);
    Tower* pads = definition ? GetChildTower(definition, Type_PadStackInstanceHier) : nullptr;
    while (pads && FindNextEntity(pads)) {
      LastLevel(pads).flags |= kLevelPositioned;
      const PadMasks masks = ReadPadMasks(pads);
      const char* name = GetPadLabelName(pads);
      if (!masks.topResist) ReportMaskWarning(dialog, "Top Resist", designator, name);
      // Top resist is expected on each pad, bottom resist only on pads that are not surface mount,
      // and paste only on those that are. With nothing but layer 34 in its stack, a surface mount
      // pad gets just the paste warning and any other pad just the bottom resist one.
      if (!masks.bottomResist && !masks.surfaceMount) ReportMaskWarning(dialog, "Bottom Resist", designator, name);
      if (!masks.paste && masks.surfaceMount) ReportMaskWarning(dialog, "Paste Mask", designator, name);
    }
    ReleaseTower(&pads);
    ReleaseTower(&definition);
  }
  ReleaseTower(&instances);
}

// The four keepout checks return 1 whether or not they marked anything; their findings show only
// through MarkCheckFinding.
int CheckObjectKeepouts(HWND) {
  MarkInKeepouts(Type_PolygonKeepout, Compared::HolesAndGeneral, ConductorInKeepout, "Object in keepout",
                 "Object In Keepout");
  return 1;
}

// Passes no console text, unlike the object check.
int CheckViaKeepouts(HWND) {
  MarkInKeepouts(Type_PolygonViaKeepout, Compared::HolesAndGeneral, ViaInKeepout, "Via in via keepout", nullptr);
  return 1;
}

// Only the general list is searched, which suits a filter that accepts neither holes nor vias.
int CheckWiringKeepouts(HWND) {
  MarkInKeepouts(Type_PolygonWiringKeepout, Compared::GeneralOnly, WiringInKeepout, "Object in wiring keepout",
                 nullptr);
  return 1;
}

// Compares placement outlines, not the pads or copper of a symbol, with the keepout.
int CheckPlacementKeepouts(HWND) {
  MarkInKeepouts(Type_PolygonPlacementKeepout, Compared::GeneralOnly, OutlineInKeepout, "Symbol in placement keepout",
                 nullptr);
  return 1;
}

// Returns 0 when there is no window, no list of pairs or at least one via outside the list, and 1
// otherwise.
int CheckViaLayerPairs(HWND) {
  const CurrentWindowData* w = ActiveWindowData;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
  if (!w || !ReadLayerPairs(w->design, &pairs)) return 0;
  const DisplayList* list = ActiveList();
  int result = 1;
  for (DisplayNode* n = list ? list->lists[DisplayList_Holes] : nullptr; n; n = n->next) {
    const DisplayItem* via = n->item;
    if (!via || via->kind != Type_Via) continue;
    std::uint8_t first = 0, second = 0;
    GetHoleLayerSpan(ItemAs<HoleItem>(via)->record.hole, &first, &second);
    // The pair must match in order as well as in value. With {1, 4} listed, a via whose span is
    // read as 1 and 4 passes, while 1 and 2 or 4 and 1 would be marked.
    if (std::find(pairs.begin(), pairs.end(), std::make_pair(first, second)) != pairs.end()) continue;
    MarkCheckFinding("Illegal Layer Pairs", &via, 1, Centre(via), kFailureAtPositionLine);
    result = 0;
  }
  return result;
}

// Returns 0 as soon as one conflict has been found but goes on to report the rest.
int CheckPlacementConflicts(HWND dialog) {
  const DisplayList* list = ActiveList();
  int result = 1;
  for (DisplayNode* a = list ? list->lists[DisplayList_General] : nullptr; a; a = a->next) {
    if (!a->item || a->item->kind != Type_ComponentPlacementOutline) continue;
    // Starting after the outer node compares each pair once and no outline with itself: for A, B
    // and C the pairs are A-B, A-C and B-C.
    for (DisplayNode* b = a->next; b; b = b->next) {
      const DisplayItem* pair[] = {a->item, b->item};
      if (!b->item || b->item->kind != Type_ComponentPlacementOutline) continue;
      // The box and layer comparisons discard most pairs before the exact gap test. Outlines on
      // different layers never conflict.
      if (!BoxesOverlap(&pair[0]->box, &pair[1]->box) || pair[0]->layer != pair[1]->layer) continue;
      if (!Touch(pair[0], pair[1])) continue;
      MarkCheckFinding("Placement Conflict", pair, 2, Centre(pair[0]), kFailureAtPositionLine);
      SendReportLine(dialog, "Placement conflict.");
      result = 0;
    }
  }
  return result;
}

// Appends to the caller's list without clearing it. Items that are text outlines or non-plated are
// not entered, so the flood does not spread through them.
void CollectTouchingNets(DRCMember* member, std::vector<std::uint32_t>* nets) {
  FloodCopper(member, CopperFloodHooks{EnterConductor, AddTouchedNet, nets});
}

// Starts a flood from each star earth track not yet reached and lists the nets it joins.
void ReportStarEarthNets(HWND dialog) {
  // Marks left by an earlier walk would make tracks look already handled and drop them from the
  // report.
  ClearDRCVisitedMarks();
  for (int layer = 1; layer <= 32; ++layer) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* m = cell->first; m; m = m->next) {
        // Skipping visited tracks keeps a group of connected star earth tracks from being reported
        // again for each of its members.
        if (m->visited || m->item->kind != Type_StarEarthTrack) continue;
        std::vector<std::uint32_t> nets;
        CollectTouchingNets(m, &nets);
        // A join needs at least two different nets. Touching items on nets 5, 5 and 9 give the
        // list 5, 9 and a report; items on net 5 alone give none.
        if (nets.size() < 2) continue;
        SendReportLine(dialog, "Star earth connection:");
        for (std::uint32_t net : nets) SendReportLine(dialog, "   %s", GetNetNameOrUnknown(net));
      }
    }
  }
}
