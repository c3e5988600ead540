/*
 * Swaps the definition behind placed pads by rewriting their pad-stack info in place: the
 * definition number and the translation. UpdatePadStacks notes the old definition, cancels the
 * current operation, has a new pad stack loaded under the design and, once it is accepted, works
 * out how far the origin has moved. InfoOf and InstancesOf find the info records to change, and
 * Repoint alters them. Up to the user's answer, backing out means deleting the loaded pad stack
 * again.
 */
#include "edit/pad_stack_update.h"

#include <vector>

#include "edit/engine_seams.h"
#include "edit/item_boxes.h"
#include "edit/selection.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/design_walks.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/tower.h"

PadStackChooser ChoosePadStackItem = &ChooseAndOpenStoreItem;

namespace {

void ResetChooser() { ChoosePadStackItem = &ChooseAndOpenStoreItem; }
const bool g_registered = pl3::RegisterGlobalReset(&ResetChooser);

constexpr const char* kCaption = "Pelmora3";

pl3::Point OriginOf(const Tower* definition) {
  // The origin is two 32-bit integers, x then y; a definition without one counts as having it at
  // (0, 0).
  const std::uint8_t* o = ChildPayloadOfAtLeast(definition, Type_Origin, 8);
  return o ? pl3::Point{ReadI32(o, 0), ReadI32(o, 4)} : pl3::Point{0, 0};
}

// The pad-stack info (116) of a pad-stack instance, or null.
PadStackInfoRecord* InfoOf(const Tower* pad) {
  Entity* e = nullptr;
  Tower* info = pad ? NewestChildTower(pad, Type_PadStackInfo) : nullptr;
  if (info) e = TowerEntity(info);
  ReleaseTower(&info);
  if (!e || e->payloadSize < sizeof(PadStackInfoRecord)) return nullptr;
  // This points into the stored payload, so what Repoint writes through it changes the design
  // itself.
  return reinterpret_cast<PadStackInfoRecord*>(EntityPayload(e));
}

// Points the pad at the new definition; its translation moves by the change
// of origin turned by the pad's own transform, so the pad stays in place.
void Repoint(PadStackInfoRecord* info, std::uint32_t definition, pl3::Point shift) {
  // The shift is a distance, not a place, so the translation is cleared before the transform acts
  // on it. Take an old origin of (0, 0) and a shift of (50, 20): unturned, tx goes from 300 to 250
  // and the new origin lands on 250 + 50 = 300 again; after a half turn the shift becomes (-50,
  // -20) and tx grows to 350.
  pl3::Transform linear = info->transform;
  linear.tx = linear.ty = 0;
  pl3::TransformSignedPoint(&linear, shift.x, shift.y);
  info->transform.tx -= shift.x;
  info->transform.ty -= shift.y;
  info->definition = definition;
}

// Every pad-stack instance of the design whose info names the definition.
std::vector<PadStackInfoRecord*> InstancesOf(const Tower* design, std::uint32_t definition) {
  std::vector<PadStackInfoRecord*> found;
  Tower* pads = GetChildTower(design, Type_PadStackInstanceHier);
  // FindNextEntity moves pads itself on to the next instance, so InfoOf reads another pad in each
  // round.
  while (pads && FindNextEntity(pads)) {
    PadStackInfoRecord* info = InfoOf(pads);
    if (info && info->definition == definition) found.push_back(info);
  }
  ReleaseTower(&pads);
  return found;
}

}  // namespace

void UpdatePadStacks(HWND window, ButtonRecord*, EntityRecord**) {
  CurrentWindowData* w = ActiveWindowData;
  SelectionInfo* selected = w ? GetFirstPrimarySelection(w->SelectionList) : nullptr;
  const Tower* pad = selected ? selected->original : nullptr;
  const Entity* padEntity = pad ? TowerEntity(pad) : nullptr;
  PadStackInfoRecord* selectedInfo =
      padEntity && padEntity->typeCode == Type_PadStackInstanceHier ? InfoOf(pad) : nullptr;
  if (!selectedInfo) {
    MessageBeep(0);
    return;
  }
  // Read before the cancel; it later finds the other pads and the old origin.
  const std::uint32_t oldRef = selectedInfo->definition;
  // The cancel frees the selection records: keep a Tower of our own.
  Tower* held = DuplicateTower(pad);
  CancelCurrentOperation(window, w);
  StoreItemChoice* choice = ChoosePadStackItem(window, "padstack", 1, w->design);
  if (!choice) {
    ReleaseTower(&held);
    return;
  }
  Tower* loaded = choice->document;
  // The pad stack is already in the design by now, so backing out must delete it there and not
  // just free the choice.
  const auto refuse = [&] {
    if (loaded) DeleteEntity(loaded);
    FreeStoreItemChoice(choice);
    ReleaseTower(&held);
  };
  if (!loaded || !IsItemComplete(loaded)) {
    refuse();
    MessageBox(window, "PadStack has not passed DRC.", kCaption, MB_OK);
    return;
  }
  const int answer = MessageBox(window, "Do you want to update all padstacks of this type?", kCaption,
                                MB_YESNOCANCEL);
  if (answer == IDCANCEL) {
    refuse();
    return;
  }
  DeleteChildEntities(loaded, Type_DontReloadGroup);
  FreezeTowerSizes(loaded);
  // The pads that take it are drawn by its box: one saved without it is measured now.
  EnsurePadStackBox(loaded);
  const pl3::Point newOrigin = OriginOf(loaded);
  Tower* previous = ResolveReferenceUnder(w->design, oldRef);
  const pl3::Point oldOrigin = OriginOf(previous);
  ReleaseTower(&previous);
  const pl3::Point shift{newOrigin.x - oldOrigin.x, newOrigin.y - oldOrigin.y};
  const std::uint32_t newRef = NodeRefOf(TowerEntity(loaded));
  // Yes changes the pads that name the old definition; No changes just the selected one, reached
  // through held because its selection record is gone.
  if (answer == IDYES) {
    for (PadStackInfoRecord* info : InstancesOf(w->design, oldRef)) Repoint(info, newRef, shift);
  } else if (PadStackInfoRecord* info = InfoOf(held)) {
    Repoint(info, newRef, shift);
  }
  ReleaseTower(&held);
  ClearUndoHistory(w->design);
  RecordDesignChange();
  RedrawView(window);
  // loaded is the handle inside choice, so choice is freed last and loaded is not released
  // separately.
  FreeStoreItemChoice(choice);
}
