// Pads of a symbol definition by name, the placed pins that stand for them,
// and whether a netlist component's pins
// all have a pad in a definition.
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "platform/text_case.h"
#include "store/seams.h"
#include "store/tower.h"

// Returns a tower standing on the matching pad, which the caller must release. With resume, pads
// up to and including that entity are skipped, so repeated calls step through pads of one name:
// for pads 1, 2, 2 and the name 2, the calls give the second pad, then the third, then null.
Tower* FindPadByName(const Tower* definition, const char* padName, const Tower* resume) {
  if (!definition || !padName) return nullptr;
  const Entity* after = resume ? TowerEntity(resume) : nullptr;
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    if (after) {
      if (TowerEntity(pads) == after) after = nullptr;
      continue;
    }
    LastLevel(pads).flags |= kLevelPositioned;
    const char* label = GetPadLabelName(pads);
    if (label && pl3::EqualsNoCase(label, padName)) {
      LastLevel(pads).flags = kLevelLast | kLevelPositioned;
      return pads;
    }
  }
  ReleaseTower(&pads);
  return nullptr;
}

// Stops at the first pin without a pad. A pin without a name is reported but does not count
// against the definition, and a symbol without pins fits.
int VerifySymbolCanBeAssigned(const Tower* definition, const Tower* importedSymbol) {
  if (!definition || !importedSymbol) return 0;
  int fits = 1;
  Tower* pins = GetChildTower(importedSymbol, Type_ImportedNetNodeHier);
  while (fits && pins && FindNextEntity(pins)) {
    const char* pin = GetNewestChildText(pins, Type_ImportedPadName);
    if (!pin) {
      ShowMessage(nullptr, "Internal Error - can't find imported pin name", "VerifySymbolCanBeAssigned");
      continue;
    }
    Tower* pad = FindPadByName(definition, pin, nullptr);
    fits = pad != nullptr;
    ReleaseTower(&pad);
  }
  ReleaseTower(&pins);
  return fits;
}

Tower* FindInstancePinForPadName(const Tower* instance, const char* padName, Tower** resume) {
  Tower* definition = instance ? GetInstanceSymbolDef(instance) : nullptr;
  Tower* pad = FindPadByName(definition, padName, resume ? *resume : nullptr);
  ReleaseTower(&definition);
  Tower* pin = nullptr;
  // The cross-reference is the 32-bit value at byte 4, hence the demand for at least 8 bytes.
  if (const std::uint8_t* info = pad ? ChildPayloadOfAtLeast(pad, Type_PadStackInfo, 8) : nullptr)
    pin = FindInstancePinByXref(instance, ReadU32(info, 4));
  if (resume) {
    // The old position is released only after the search has used it. A null pin with a non-null
    // resume means the pad exists but no placed pin was found for it. A null resume means the pads
    // have run out, and another call would start again from the first.
    ReleaseTower(resume);
    *resume = pad;
  } else {
    ReleaseTower(&pad);
  }
  return pin;
}
