/*
 * Turns a click into a list of exchangeable pins without altering the design. PinSwapClick picks
 * the pads under the mouse and passes them to OnePad or SeveralPads. Both ask GetSwappablePins,
 * which climbs from the pad to its component's designator, finds the pin name through the
 * definition pad, and searches the imported netlist for a group holding that name. The active
 * window's design and the global hit list are shared state, so partner texts and picked pads are
 * borrowed pointers, used only while their source lasts.
 */
#include "pcb/pin_swap.h"

#include <cstdio>
#include <cstring>

#include "draw/display_paint.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/item_helper_seams.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// The entity's payload as a text when its terminator lies within the
// payload, else null.
const char* TextOf(const Entity* e) {
  if (!e || e->payloadSize == 0) return nullptr;
  const auto* p = reinterpret_cast<const char*>(EntityPayload(const_cast<Entity*>(e)));
  // The search is bounded by the payload size, so a text that fills its record without a zero byte
  // is rejected rather than read past its end: two bytes "A1" give null, three bytes "A1" plus
  // zero give the text.
  return std::memchr(p, 0, e->payloadSize) ? p : nullptr;
}

// The pin names of one swap group, in group order.
std::vector<const char*> GroupPins(const Tower* group) {
  std::vector<const char*> pins;
  Tower* names = GetChildTower(group, kTypeSwapPinName);
  while (names) {
    const Entity* e = FindNextEntity(names);
    if (!e) break;
    // A record without a usable text is skipped and the rest of the group still counts.
    if (const char* name = TextOf(e)) pins.push_back(name);
  }
  ReleaseTower(&names);
  return pins;
}

bool Holds(const std::vector<const char*>& pins, const std::string& pin) {
  for (const char* p : pins)
    if (pin == p) return true;
  return false;
}

// The pins of the first swap group of the component that names the pin.
std::vector<const char*> SwapGroupOf(const Tower* design, const std::string& designator, const std::string& pin) {
  Tower* netlist = OpenChildTower(design, Type_NetHierGroup);
  Tower* symbols = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  std::vector<const char*> found;
  bool done = false;
  while (symbols && !done && FindNextEntity(symbols)) {
    LastLevel(symbols).flags |= kLevelPositioned;
    const char* name = GetNewestChildText(symbols, Type_ImportedDesignator);
    if (!name || designator != name) continue;
    // Setting this before the groups are searched ends the outer loop either way: if no group here
    // names the pin, the result stays empty and a later symbol with the same designator is not
    // tried.
    done = true;  // the component of that designator; its first group naming the pin
    Tower* groups = GetChildTower(symbols, kTypeSwapGroup);
    while (groups && FindNextEntity(groups)) {
      LastLevel(groups).flags |= kLevelPositioned;
      std::vector<const char*> pins = GroupPins(groups);
      if (Holds(pins, pin)) {
        found = std::move(pins);
        break;
      }
    }
    ReleaseTower(&groups);
  }
  ReleaseTower(&symbols);
  ReleaseTower(&netlist);
  return found;
}

// Formats in two passes: the first call only measures, the second writes. For a length of 5 the
// string holds 5 characters and the call is given 6, the extra one for the terminator. A
// formatting error gives an empty string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

void Refuse() { MessageBeep(MB_ICONEXCLAMATION); }

// The next command id of a menu being built.
struct MenuIds {
  UINT next = kPinSwapFirstId;
  UINT Take() { return next++; }
  // True once at least one id has been taken, which tells a menu with real entries from one
  // holding only its title.
  bool Any() const { return next > kPinSwapFirstId; }
};

HMENU TitledMenu(const std::string& title) {
  HMENU menu = CreatePopupMenu();
  // The title is greyed and has id 0, below the first command id, so it cannot count as a choice.
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 0, title.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  return menu;
}

// Shows the menu at the mouse, owned by the frame. A chosen entry only
// beeps: what an exchange would change is not defined (see pcb/pin_swap.h).
void OfferMenu(HWND view, HMENU menu, const MenuIds& ids) {
  POINT at{};
  GetCursorPos(&at);
  HWND owner = FrameWindow ? FrameWindow : view;
  const auto chosen = static_cast<UINT>(TrackOwnerDrawnPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, owner));
  DestroyOwnerDrawnMenu(menu);
  // With three entries the ids are 10 to 12 and next is 13, so only 10 to 12 beep; a result of 0
  // does nothing.
  if (chosen >= kPinSwapFirstId && chosen < ids.next) MessageBeep(0);
}

void OnePad(HWND view, const Tower* pad) {
  SwappablePins pins;
  const std::size_t count = GetSwappablePins(pad, &pins);
  if (count == 0) return Refuse();
  if (count == 1) {
    MessageBeep(0);
    return;
  }
  HMENU menu = TitledMenu(Format("Swap pin %s on %s with...", pins.pinName.c_str(), pins.designator.c_str()));
  MenuIds ids;
  for (const char* partner : pins.partners) AppendMenuA(menu, MF_STRING, ids.Take(), partner);
  OfferMenu(view, menu, ids);
}

void SeveralPads(HWND view, const std::vector<const Tower*>& pads) {
  HMENU menu = TitledMenu("Pin swapping");
  MenuIds ids;
  for (const Tower* pad : pads) {
    SwappablePins pins;
    const std::size_t count = GetSwappablePins(pad, &pins);
    const char* designator = pins.designator.c_str();
    const char* pin = pins.pinName.c_str();
    if (count == 1) {
      const char* partner = pins.partners[0];
      AppendMenuA(menu, MF_STRING, ids.Take(), Format("Swap %s pin %s with pin %s", designator, pin, partner).c_str());
    } else if (count > 1) {
      HMENU sub = CreatePopupMenu();
      for (const char* partner : pins.partners) AppendMenuA(sub, MF_STRING, ids.Take(), partner);
      // Once appended, the submenu belongs to the parent and is destroyed with it. Ids run on
      // across pads: a first pad with one partner takes 10, a second with two takes 11 and 12.
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), Format("Swap %s pin %s with pin", designator, pin).c_str());
    }
  }
  if (!ids.Any()) {
    // OfferMenu is not reached on this path, so the menu has to be destroyed here.
    DestroyMenu(menu);
    return Refuse();
  }
  OfferMenu(view, menu, ids);
}

}  // namespace

std::size_t GetSwappablePins(const Tower* pad, SwappablePins* result) {
  *result = SwappablePins{};
  const CurrentWindowData* w = ActiveWindowData;
  const Tower* design = w ? w->design : nullptr;
  // Each lookup runs only if the one before it succeeded; a failure passes on as null to the
  // single return of 0, with the result already emptied.
  Tower* instance = design ? GetAncestorTower(pad, Type_SymbolInstance) : nullptr;
  const char* designator = instance ? GetInstanceDesignatorText(instance) : nullptr;
  ReleaseTower(&instance);
  Tower* definitionPad = designator ? FindDefinitionPadStackInstance(pad, design) : nullptr;
  const char* pin = definitionPad ? GetPadLabelName(definitionPad) : nullptr;
  ReleaseTower(&definitionPad);
  if (!designator || !pin) return 0;
  result->designator = designator;
  result->pinName = pin;
  // The pin itself is left out by comparing text: pin 2 in a group of 1, 2, 3 gets partners 1 and
  // 3, and 2 is returned.
  for (const char* name : SwapGroupOf(design, result->designator, result->pinName))
    if (result->pinName != name) result->partners.push_back(name);
  return result->partners.size();
}

void PinSwapClick(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  CurrentHitList = FreeHitList(CurrentHitList);
  if (!w || !w->design) return Refuse();
  ClearFoundFlags(w->design);
  // Pads are picked as themselves, not as their symbols.
  const std::uint32_t stateFlags = w->StateFlags;
  w->StateFlags |= kStateNoPadInstance;
  CurrentHitList = CollectHitsAt(w->MousePixel.x, w->MousePixel.y);
  // The saved flags go back straight after the pick, so the pad-only setting does not leak into
  // later picking.
  w->StateFlags = stateFlags;
  // Each pad once, in the order the hits came; a pad is hit on every layer it has.
  std::vector<const Tower*> pads;
  std::vector<const Entity*> seen;
  for (const HitEntry* h = CurrentHitList; h; h = h->next) {
    const Entity* e = TowerEntity(h->item);
    if (!e || e->typeCode != Type_PadStackInstanceInfo) continue;
    bool again = false;
    // Identity is the entity's address, not the hit item, because separate hits can lead to the
    // same pad.
    for (const Entity* s : seen) again = again || s == e;
    if (again) continue;
    seen.push_back(e);
    pads.push_back(h->item);
  }
  if (pads.empty())
    Refuse();
  else if (pads.size() == 1)
    OnePad(view, pads[0]);
  else
    SeveralPads(view, pads);
  // The pads vector borrows its items from this list, so it is freed only after the menus are
  // done.
  CurrentHitList = FreeHitList(CurrentHitList);
}
