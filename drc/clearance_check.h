// The clearance check: every copper item of the copper index (drc/drc_bins.h)
// measured against its neighbours on the same layer, each pair whose gap is
// below the clearance the design's rules require for it reported as "Too
// close" (a report line, an info box of kind 1 and a console line of kind 1).
#pragma once
#include <cstdint>

#include "drc/drc_rule_lookup.h"
#include "platform/win_types.h"

struct DRCCell;
struct DRCMember;
struct DisplayItem;

// The reach of the neighbour search: the largest clearance of the compiled
// rules (module state, set by each check).
extern std::uint32_t SearchMargin;
// The name of the rule the last look-up matched ("" while none).
const char* CurrentRuleName();

// Gives each copper item of the active window's display list (holes, planes
// and the general list) the net, node and owning placed symbol the rules
// read: a pad the net of its placed pad, or none while that is 0 unless
// option 1016 lets it keep what it has; any other item its entity's.
void PrepareDRCItems();
// An item as the rules see it: the net and owner PrepareDRCItems gave it and
// its object class.
DRCRuleItem DRCRuleItemOf(const DisplayItem* item);

// The run's check over layers 1 to 32, every pair once, items flagged out of
// the checks (0x200) skipped: progress bar 3346 moves and the queue is pumped
// every 10 members, when the cancel flag is then set the check returns 0.
// 1 when no pair is too close.
int CheckClearances(HWND dialog, const volatile std::uint32_t* cancelFlag);
// The same measure for every member the last flood visited, against all its
// neighbours, without dialog. 1 when no pair is too close.
int CheckVisitedClearances();
// Measures member m of the layer against the members of the layer's cells
// within the search margin: `allPairs` off compares a pair only from its
// lower item address; `skipExcluded` passes over items flagged 0x200. A pair
// too close clears *result, is listed in the dialog when `report` is set and
// marked (info box and console line) while the marker limit allows.
void CheckClearancePairs(HWND dialog, DRCCell* cells, DRCMember* m, int layer, int* result, int report, int allPairs,
                         int skipExcluded);
