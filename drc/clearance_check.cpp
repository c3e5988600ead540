#include "drc/clearance_check.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/check_progress.h"
#include "app/consoles.h"
#include "draw/display_list.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_options.h"
#include "drc/drc_progress_dialog.h"
#include "drc/drc_rule_lookup.h"
#include "drc/net_connectivity.h"
#include "drc/net_names.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/info_boxes.h"
#include "objects/net_ids.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"

std::uint32_t SearchMargin = 0;

namespace {

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] { SearchMargin = 0; });

constexpr std::uint16_t kOptionIgnoreUnnamedPads = 1016;
constexpr std::uint32_t kTooCloseFlags = 258;  // a failure line with a board position
constexpr std::uint32_t kMarkerKind = 1;

std::int32_t MarginAsBoxGrowth() {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(SearchMargin, 0x3FFFFFFF));
}

// The placed symbol a pad item belongs to: the symbol instance on its path.
std::uint32_t OwningSymbol(const DisplayItem* item) {
  if (!(item->flags & kItemPinPart) || !item->entity) return 0;
  const Tower* t = item->entity;
  for (int level = t->lastLevel; level >= 0; --level)
    if (t->levels[level].typeCode == Type_SymbolInstance) return t->levels[level].entity;
  return 0;
}

void PrepareItem(DisplayItem* item, bool padsKeepTheirNet) {
  std::uint32_t net = 0, node = 0;
  GetItemNetNode(item, &net, &node);
  if (IsPadItem(item) && net == 0) {
    if (!padsKeepTheirNet) item->work[0] = item->work[1] = 0;
  } else {
    item->work[0] = net;
    item->work[1] = node;
  }
  item->checkOwner = OwningSymbol(item);
}

void MarkTooClose(HWND dialog, const DisplayItem* a, const DisplayItem* b, int report) {
  const char* rule = CurrentRuleName();
  if (report && dialog) SendReportLine(dialog, "Too close (%s)", rule);
  if (!AllowViolationMarker(dialog)) return;
  const CurrentWindowData* w = ActiveWindowData;
  char text[2048];
  std::snprintf(text, sizeof text, "Too close (%s)", rule);
  if (Tower* box = w && w->design ? CreateInfoBox(w->design, text, kMarkerKind) : nullptr) {
    AddInfoBoxBoxCentre(box, &a->box);
    AddInfoBoxBoxCentre(box, &b->box);
    PlaceCheckMarkerLabel(box);
    ReleaseTower(&box);
  }
  auto* pane = w ? static_cast<ConsolePane*>(w->Console) : nullptr;
  const DisplayItem* both[] = {a, b};
  const pl3::Point at = ViolationMidpoint(both, 2);
  // The two names are copied apart: a look-up may hand back a shared text.
  char netA[1024], netB[1024];
  std::snprintf(netA, sizeof netA, "%s", GetNetNameOrUnknown(a->work[0]));
  std::snprintf(netB, sizeof netB, "%s", GetNetNameOrUnknown(b->work[0]));
  ConsoleLine* line = AddConsoleMessage(pane, kConsoleDRC, at.x, at.y, 0, kTooCloseFlags,
                                        "Too close \"%s\" (Nets %s and %s)", rule, netA, netB);
  if (pane && line) {
    AttachConsoleMessageData(pane, line, a->entity);
    AttachConsoleMessageData(pane, line, b->entity);
  }
}

void SetBar(HWND dialog, UINT message, std::uint32_t value) {
  SendMessageA(dialog, message, kDRCClearancesBar, static_cast<LPARAM>(value));
  PumpDialogMessages(dialog);
}

}  // namespace

const char* CurrentRuleName() {
  return CompiledDRCRules.currentRuleName ? CompiledDRCRules.currentRuleName : "";
}

DRCRuleItem DRCRuleItemOf(const DisplayItem* item) { return {item->work[0], item->checkOwner, item->checkClass}; }

void PrepareDRCItems() {
  const CurrentWindowData* w = ActiveWindowData;
  const auto* list = w ? static_cast<const DisplayList*>(w->Display) : nullptr;
  if (!list) return;
  const bool padsKeepTheirNet = w->design && IsDRCOptionOn(w->design, kOptionIgnoreUnnamedPads);
  // Each list puts a new item first: counting down from the head numbers
  // the items in the order they were added.
  std::uint32_t order = 0xFFFFFFFFu;
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_Planes, DisplayList_General})
    for (DisplayNode* n = list->lists[index]; n; n = n->next)
      if (n->item) {
        PrepareItem(n->item, padsKeepTheirNet);
        n->item->checkOrder = order--;
      }
}

namespace {

// Whether the pair (a, b) is checked when each pair is checked once: by the
// order in which the items were added to the display list, so that which of the two is named first
// in the report, and when it is reported, is the same in every run (their
// addresses, which decided it before, change with the allocator and with
// what ran before). Items the check did not number fall back on addresses.
bool FirstOfPair(const DisplayItem* a, const DisplayItem* b) {
  if (a->checkOrder != b->checkOrder) return a->checkOrder < b->checkOrder;
  return a < b;
}

}  // namespace

namespace {

// Compares m's item with the neighbour n's, marking a pair too close.
void CheckPair(HWND dialog, const DRCMember* m, const DRCMember* n, int layer, std::int32_t margin, int* result,
               int report, int allPairs, int skipExcluded) {
  const DisplayItem* a = m->item;
  const DisplayItem* b = n->item;
  if (skipExcluded && (b->flags & kItemKeepout)) return;
  if (!allPairs && !FirstOfPair(a, b)) return;
  if (n == m || !BoxesOverlapWithMargin(a->box, b->box, margin)) return;
  const std::uint32_t gap = GetPrimitiveGap(a, b);
  const std::uint32_t required = FindClearanceRule(static_cast<std::uint32_t>(layer), DRCRuleItemOf(a), DRCRuleItemOf(b));
  if (gap >= required) return;
  *result = 0;
  MarkTooClose(dialog, a, b, report);
}

}  // namespace

void CheckClearancePairs(HWND dialog, DRCCell* cells, DRCMember* m, int layer, int* result, int report, int allPairs,
                         int skipExcluded) {
  const DisplayItem* a = m->item;
  if (skipExcluded && (a->flags & kItemKeepout)) return;
  const std::int32_t margin = MarginAsBoxGrowth();
  if (layer >= 1 && layer <= 32 && cells == DRCBins.layers[layer]) {
    // The index's own layer: its grid gives the neighbours in the order the
    // walk below meets them, without visiting the rest of the layer.
    std::vector<DRCMember*> near;
    AppendNearDRCMembers(layer, a->box, margin, &near);
    for (const DRCMember* n : near) CheckPair(dialog, m, n, layer, margin, result, report, allPairs, skipExcluded);
    return;
  }
  for (DRCCell* cell = cells; cell; cell = cell->next) {
    if (!BoxesOverlapWithMargin(cell->box, a->box, margin)) continue;
    for (DRCMember* n = cell->first; n; n = n->next)
      CheckPair(dialog, m, n, layer, margin, result, report, allPairs, skipExcluded);
  }
}

int CheckClearances(HWND dialog, const volatile std::uint32_t* cancelFlag) {
  SearchMargin = CompileDRCRules();
  PrepareDRCItems();
  std::uint32_t walked = 0;
  if (dialog) {
    std::uint32_t members = 0;
    for (int layer = 1; layer <= 32; ++layer) members += CountDRCMembers(layer);
    SetBar(dialog, kProgressSetRange, members);
  }
  int result = 1;
  ProgressClock clock;
  for (int layer = 1; layer <= 32; ++layer) {
    DRCCell* cells = DRCBins.layers[layer];
    for (DRCCell* cell = cells; cell; cell = cell->next) {
      for (DRCMember* m = cell->first; m; m = m->next) {
        CheckClearancePairs(dialog, cells, m, layer, &result, 1, 0, 1);
        if (++walked % 10 != 0) continue;
        PumpWhenDue(dialog, clock, kDRCClearancesBar, walked);
        if (cancelFlag && *cancelFlag) {
          FreeCompiledDRCRules();
          return 0;
        }
      }
    }
  }
  if (dialog) SetBar(dialog, kProgressSetPosition, walked);
  FreeCompiledDRCRules();
  return result;
}

int CheckVisitedClearances() {
  SearchMargin = CompileDRCRules();
  PrepareDRCItems();
  int result = 1;
  for (int layer = 1; layer <= 32; ++layer) {
    DRCCell* cells = DRCBins.layers[layer];
    for (DRCCell* cell = cells; cell; cell = cell->next)
      for (DRCMember* m = cell->first; m; m = m->next)
        if (m->visited) CheckClearancePairs(nullptr, cells, m, layer, &result, 1, 1, 1);
  }
  FreeCompiledDRCRules();
  return result;
}
