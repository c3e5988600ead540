// The board against its netlist: routing, placed symbols the netlist names,
// and symbols placed that the netlist lacks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/consoles.h"
#include "drc/board_checks.h"
#include "drc/drc_markers.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "app/check_progress.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// Designators compare byte by byte as unsigned characters: strcmp's order.
bool DesignatorBefore(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// Works only on a list sorted with DesignatorBefore, which is how both collectors below return
// theirs. The match is exact to the byte, so "r1" does not find "R1", and an empty list finds
// nothing.
bool HasDesignator(const std::vector<const char*>& sorted, const char* text) {
  return std::binary_search(sorted.begin(), sorted.end(), text, DesignatorBefore);
}

// The texts stay in the store, which the checks do not change.
std::vector<const char*> PlacedDesignators(const Tower* design) {
  std::vector<const char*> texts;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  // Symbols without a designator text are left out. Duplicates stay in the list, since they change
  // no search result.
  while (instances && FindNextEntity(instances))
    if (const char* text = GetInstanceDesignatorText(instances)) texts.push_back(text);
  ReleaseTower(&instances);
  std::sort(texts.begin(), texts.end(), DesignatorBefore);
  return texts;
}

std::vector<const char*> ImportedDesignators(const Tower* netlist) {
  std::vector<const char*> texts;
  Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
  while (symbols && FindNextEntity(symbols))
    if (const char* text = GetNewestChildText(symbols, Type_ImportedDesignator)) texts.push_back(text);
  ReleaseTower(&symbols);
  std::sort(texts.begin(), texts.end(), DesignatorBefore);
  return texts;
}

const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

}  // namespace

// Returns 1 when every net visited is routed, and also when no design is open. One unrouted net
// makes the result 0, but the walk goes on to the remaining nets.
int CheckNetsFullyRouted(HWND dialog, const volatile std::uint32_t* cancelFlag) {
  const Tower* design = ActiveDesign();
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  int result = 1;
  while (nets && FindNextEntity(nets)) {
    if (!IsNetFullyRouted(nets)) {
      result = 0;
      // A net without a name still makes the result 0, but it gets no report line, console message
      // or pin report.
      if (const char* name = GetNewestChildText(nets, Type_NetName)) {
        SendReportLine(dialog, "Net %s not fully routed", name);
        AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, 0, 0, 0, 0, "Net \"%s\" not fully routed.", name);
        ReportUnroutedPins(nets);
      }
    }
    // Polled after the net has been reported, so a cancel does not cut a report short. The result
    // then covers just the nets visited so far.
    if (cancelFlag && *cancelFlag) break;
  }
  ReleaseTower(&nets);
  return result;
}

int CheckAllSymbolsPlaced() {
  const Tower* design = ActiveDesign();
  Tower* netlist = design ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
  // Without a netlist no symbol can be missing from the board, so the check passes.
  if (!netlist) return 1;
  // Gathered and sorted once, so each netlist symbol costs a binary search instead of a walk over
  // the placed instances.
  const std::vector<const char*> placed = PlacedDesignators(design);
  int result = 1;
  Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
  while (symbols && FindNextEntity(symbols)) {
    const char* text = GetNewestChildText(symbols, Type_ImportedDesignator);
    if (!text || HasDesignator(placed, text)) continue;
    AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, 0, 0, 0, 1, "\"%s\" has not been placed.", text);
    result = 0;
  }
  ReleaseTower(&symbols);
  ReleaseTower(&netlist);
  return result;
}

// The answer runs the other way from the two checks above: 1 means at least one placed symbol is
// absent from the netlist, 0 means none was found.
int CheckPlacedSymbolsInNetlist() {
  const Tower* design = ActiveDesign();
  Tower* netlist = design ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
  // Without a netlist this list is empty, so each placed symbol that has a designator is reported.
  const std::vector<const char*> imported = netlist ? ImportedDesignators(netlist) : std::vector<const char*>{};
  int found = 0;
  Tower* instances = design ? GetChildTower(design, Type_SymbolInstance) : nullptr;
  while (instances && FindNextEntity(instances)) {
    const char* text = GetInstanceDesignatorText(instances);
    if (!text || HasDesignator(imported, text)) continue;
    std::int32_t x = 0, y = 0;
    GetSymbolInstanceOrigin(instances, &x, &y);
    AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, x, y, 0, kFailureAtPosition,
                      "\"%s\" has been placed but does not exist in the netlist.", text);
    found = 1;
  }
  ReleaseTower(&instances);
  ReleaseTower(&netlist);
  return found;
}
