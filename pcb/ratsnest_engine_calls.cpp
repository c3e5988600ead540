// The ratsnest calls the editing engine makes around a move or an undo: the
// changed-net list, the moving points of a symbol that starts moving and
// of one that stops. Kept apart from the rest so that the engine's tests
// link their own.
#include <algorithm>
#include <cstddef>

#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/user.h"
#include "store/tower.h"

void UpdateChangedNetMembers(pl3::Box* redraw) { UpdateChangedNetMembersInto(nullptr, redraw); }

void EmptyChangedNets() {
  if (CurrentWindowData* w = ActiveWindowData; w && w->Ratsnest.state) {
    w->Ratsnest.state->changed.clear();
    w->Ratsnest.state->changed.shrink_to_fit();
  }
}

void MarkSymbolNetsChanged(const Tower* instance) {
  RatsnestState* s = RatsnestOf(ActiveWindowData);
  if (!s || !instance) return;
  Tower* pins = GetChildTower(instance, Type_PadStackInstanceInfo);
  while (pins && FindNextEntity(pins)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(pins), offsetof(PadStackInstanceInfo, netIds) + 8);
    const std::uint32_t net = p ? ReadU32(p, offsetof(PadStackInstanceInfo, netIds)) : 0;
    if (!net) continue;
    const auto at = std::lower_bound(s->changed.begin(), s->changed.end(), net,
                                     [](const RatsChangedNet& c, std::uint32_t id) { return c.netId < id; });
    if (at == s->changed.end() || at->netId != net) s->changed.insert(at, {net, 0});
  }
  ReleaseTower(&pins);
}

void AddSymbolMovingPoints(const Tower* symbol) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w || !TowerEntity(symbol)) return;
  RatsnestState& s = *RatsnestOf(w);
  std::vector<NetPin> pins = NetPinsOf(symbol);
  if (pins.empty()) return;
  if (pins.size() > w->RatsnestDisplay[kRatsPinLimit]) {
    s.fullRebuild = 1;
    ReleasePins(&pins);
    return;
  }
  ++s.movingSymbols;
  // A symbol being moved is placed by its working copy's Transform.
  const SelectionInfo* record = FindSelectionInfoOfTower(w->SelectionList, symbol);
  const Tower* placer = record && record->workingCopy ? record->workingCopy : symbol;
  for (const NetPin& pin : pins) {
    Tower* pad = FindDefinitionPadStackInstance(pin.pin, w->design);
    pl3::Point centre{0, 0};
    if (pad) GetPadCentre(pad, &centre);
    ReleaseTower(&pad);
    AddMovingPoint(pin.net, pin.node, centre, placer, TowerEntity(symbol));
  }
  ReleasePins(&pins);
}

void RemoveMovingPoints(const Tower* item) {
  CurrentWindowData* w = ActiveWindowData;
  const Entity* entity = TowerEntity(item);
  if (!w || !w->Ratsnest.state || !entity) return;
  RatsnestState& s = *w->Ratsnest.state;
  bool removed = false;
  for (std::size_t k = 0; k < s.moving.size();) {
    RatsMovingPoint& m = s.moving[k];
    if (m.entity != entity) {
      ++k;
      continue;
    }
    RatsNetWork* work = FindNetWork(s, m.netId);
    if (!work || work->useCount == 0) {
      // The books disagree: say so, and count nothing below zero.
      MessageBox(nullptr, "Moving points below zero, please report this bug to Corvane", "Pelmora3", MB_OK);
    } else if (--work->useCount == 0) {
      FreeNetWork(s, work);
    }
    ReleaseTower(&m.placer);
    s.moving.erase(s.moving.begin() + static_cast<std::ptrdiff_t>(k));
    removed = true;
  }
  if (removed && s.movingSymbols > 0) --s.movingSymbols;
}
