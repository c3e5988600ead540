// Showing and hiding the ratsnest of the net, or of the symbol, under the
// cursor (the picking tools of Show and Hide Ratsnest Node and By Symbol).
#include <algorithm>
#include <utility>
#include <vector>

#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "objects/item_helper_seams.h"
#include "objects/net_ids.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

// Offers the candidates: one is taken at once, several go to a popup at the
// cursor. The index chosen, or -1 for none or a cancelled popup.
int Choose(HWND window, const HitEntry* candidates) {
  const int count = CountHits(candidates);
  // No candidate gives -1 and a single one gives index 0, both without a popup. From two
  // candidates on, the popup decides.
  if (count <= 1) return count - 1;
  return ChooseCandidate(window, HitTowers(candidates));
}

// The click's own pixel wins over the window's last mouse pixel, which serves when no button
// record came with the call.
pl3::Point ClickPixel(const CurrentWindowData& w, const ButtonRecord* button) {
  return button ? button->MousePixel : w.MousePixel;
}

}  // namespace

// Lists each net under the cursor once. The vector of net ids and the candidate list grow
// together, so the index chosen from one also fits the other. The result is 0 when there is no net
// or the popup was cancelled.
std::uint32_t ChooseNetAtCursor(HWND window, std::int32_t clientX, std::int32_t clientY) {
  HitEntry* hits = CollectHitsAt(clientX, clientY);
  HitEntry* candidates = nullptr;
  std::vector<std::uint32_t> nets;
  for (const HitEntry* h = hits; h; h = h->next) {
    const std::uint32_t net = PinNet(h->item, nullptr);
    // Two pins of the same net would offer the same choice twice, so just the first hit stands for
    // the net. Items without a net are dropped.
    if (!net || std::find(nets.begin(), nets.end(), net) != nets.end()) continue;
    nets.push_back(net);
    candidates = AppendHit(candidates, h->item);
  }
  FreeHitList(hits);
  const int chosen = Choose(window, candidates);
  FreeHitList(candidates);
  return chosen < 0 ? 0 : nets[static_cast<std::size_t>(chosen)];
}

// Offers each symbol under the cursor once, however many of its parts were hit. The caller owns
// the returned tower and must release it; null means nothing was chosen.
Tower* ChooseSymbolAtCursor(HWND window, std::int32_t clientX, std::int32_t clientY) {
  HitEntry* hits = CollectHitsAt(clientX, clientY);
  HitEntry* candidates = nullptr;
  std::vector<const Entity*> seen;
  for (const HitEntry* h = hits; h; h = h->next) {
    Tower* symbol = GetAncestorTower(h->item, Type_SymbolInstance);
    // The ancestor counts only if its last level really is a symbol instance. The entity's address
    // then serves as its identity, since two hits can reach one symbol through different towers.
    const Entity* e = symbol && LastLevel(symbol).typeCode == Type_SymbolInstance ? TowerEntity(symbol) : nullptr;
    if (e && std::find(seen.begin(), seen.end(), e) == seen.end()) {
      seen.push_back(e);
      candidates = AppendHit(candidates, symbol);
    }
    ReleaseTower(&symbol);
  }
  FreeHitList(hits);
  const int chosen = Choose(window, candidates);
  Tower* result = nullptr;
  if (chosen >= 0) {
    // The choice is duplicated before the candidate list that holds it is freed.
    result = DuplicateTower(HitAt(candidates, chosen));
    LastLevel(result).flags = kLevelLast | kLevelPositioned;
  }
  FreeHitList(candidates);
  return result;
}

void ShowHideRatsnestNode(HWND window, ButtonRecord* button, int show) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  const pl3::Point pixel = ClickPixel(*w, button);
  const std::uint32_t netId = ChooseNetAtCursor(window, pixel.x, pixel.y);
  Tower* net = netId ? GetNetTower(w->design, netId) : nullptr;
  if (!net) {
    Beep();
    return;
  }
  // End a carries the flag for the whole line, since drawing tests that end alone.
  ForEachLine(net, [&](RatsNestInfo& line) { SetHidden(line.a, !show); });
  ReleaseTower(&net);
  RedrawView(window);
}

void ShowHideRatsnestBySymbol(HWND window, ButtonRecord* button, int show) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  const pl3::Point pixel = ClickPixel(*w, button);
  Tower* symbol = ChooseSymbolAtCursor(window, pixel.x, pixel.y);
  if (!symbol) {
    Beep();
    return;
  }
  // Pairs of net id and node, one for each pin of the symbol that has a net.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pins;
  Tower* all = GetChildTower(symbol, Type_PadStackInstanceInfo);
  while (all && FindNextEntity(all)) {
    std::uint32_t node = 0;
    if (const std::uint32_t net = PinNet(all, &node)) pins.emplace_back(net, node);
  }
  ReleaseTower(&all);
  ReleaseTower(&symbol);
  // Sorting puts pins of one net side by side and their nodes in order. Both the grouping below
  // and the binary search depend on it.
  std::sort(pins.begin(), pins.end());
  // Each pass handles one run of equal net ids. With pins (5,2), (5,7), (9,1) the first pass
  // covers indexes 0 and 1 for net 5, the second index 2 for net 9, so each net is fetched once.
  for (std::size_t i = 0; i < pins.size();) {
    const std::uint32_t netId = pins[i].first;
    std::size_t end = i;
    while (end < pins.size() && pins[end].first == netId) ++end;
    if (Tower* net = GetNetTower(w->design, netId)) {
      ForEachLine(net, [&](RatsNestInfo& line) {
        const auto mine = [&](std::uint32_t node) {
          return std::binary_search(pins.begin() + static_cast<std::ptrdiff_t>(i),
                                    pins.begin() + static_cast<std::ptrdiff_t>(end), std::make_pair(netId, node));
        };
        // One end on a pin of the symbol is enough, so lines that leave for other symbols are
        // switched along with those inside it.
        if (mine(line.a.node) || mine(line.b.node)) SetHidden(line.a, !show);
      });
      ReleaseTower(&net);
    }
    i = end;
  }
  RedrawView(window);
}
