// Set Size (key W): the size chooser for the item in hand or the selection;
// in a schematic with nothing to size it starts a wire instead.
#include "edit/selection_actions.h"

#include <cstring>

#include "draw/ghost_seams.h"
#include "edit/dialog_mouse.h"
#include "edit/engine_seams.h"
#include "edit/insertion_array.h"
#include "edit/key_command_seams.h"
#include "edit/payload_sizes.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"
#include "objects/designators.h"
#include "objects/editor_modes.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/size_table.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/tower.h"
#include "ui/size_dialogs.h"

namespace {

bool SizeKindWindow(std::uint32_t kind) {
  return kind == kEditorPcb || kind == kEditorShape || kind == kEditorPcbSymbol || kind == kEditorSchematicSymbol ||
         kind == kEditorSchematic;
}

// The single primary selection's type, or 0 when there is not exactly one.
std::uint16_t SingleSelectedType(const SelectionInfo* list) {
  const SelectionInfo* one = nullptr;
  for (const SelectionInfo* s = list; s; s = s->next) {
    if (!(s->flags & kSelectionPrimary)) continue;
    if (one) return 0;
    one = s;
  }
  return one ? ItemTypeCode(SelectionItem(*one)) : 0;
}

// The list a working record's size is chosen from, or kNoSizeKind: that of
// the type it will be stored as, so a slot chooses among the holes.
std::uint32_t PlacedSizeKind(const EntityRecord& r) {
  const std::uint16_t type = StoredCodeOfRecord(r);
  switch (type) {
    case Type_Track: case Type_Arc: case Type_Circle: case Type_Rectangle: case Type_ThermalBreak:
    case Type_RoutedLine: case Type_Spiral: case Type_Wire: case Type_Bus: case Type_LinkedCut:
    case Type_StarEarthTrack: case Type_PlatedSlot: case Type_NonPlatedSlot:
      return GetTypeSizeKind(type);
    case Type_Text: case Type_AttributeLocator:
      return SizeKind_Fonts;
    case Type_Hole:
      return (r.payload[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia) ? SizeKind_Vias : SizeKind_Holes;
    default:  // board outlines among them: they have no size to choose
      return kNoSizeKind;
  }
}

// Runs the chooser for the item being placed; on OK its size is the chosen
// index, and its real sizes follow at once, so that what is drawn, what the
// status bar says and what a click stores are the one size. False when the
// item has no size of its own.
bool ChoosePlacedSize(HWND view, EntityRecord& r) {
  const std::uint32_t kind = PlacedSizeKind(r);
  if (kind == kNoSizeKind) return false;
  GraphicHead& head = r.head();
  std::uint32_t index = head.sizeIndex;
  GhostCurrentMode(view);
  if (ShowSelectSizeDialog(view, kind, &index)) {
    head.sizeIndex = index;
    head.sizeFlags = static_cast<std::uint16_t>((head.sizeFlags | kSizeByIndex) & ~kSizeCustom);
    ResolveRecordSizes(r);
    if (r.header.recordType == Type_Text) SetStringBox(&r.as<TextPayload>());
  }
  GhostCurrentMode(view);
  UpdateStatusBar(view);
  return true;
}

// The size chooser for the fonts list, preset with INDEX, or with the
// list's default when the size is the item's own; true on OK with the
// chosen entry in INDEX.
bool ChooseFontSize(HWND view, const CurrentWindowData& w, bool byIndex, std::uint32_t& index) {
  if (!byIndex) index = w.sizeTable ? (*w.sizeTable)[SizeKind_Fonts].defaultIndex : 0;
  return ShowSelectSizeDialog(view, SizeKind_Fonts, &index) != 0;
}

// The attribute locator being built as a record: its head takes the index.
void ChoosePendingLocatorSize(HWND view, CurrentWindowData& w) {
  GraphicHead& head = w.PendingRecord->head();
  std::uint32_t index = head.sizeIndex;
  if (ChooseFontSize(view, w, (head.sizeFlags & kSizeByIndex) != 0, index)) {
    head.sizeIndex = index;
    head.sizeFlags = static_cast<std::uint16_t>((head.sizeFlags | kSizeByIndex) & ~kSizeCustom);
    ResolveRecordSizes(*w.PendingRecord);
  }
}

// A designator or attribute copy taken up: its info record takes the index,
// its size then given by the index alone.
void ChooseCopySize(HWND view, CurrentWindowData& w) {
  const std::uint16_t code = w.EditMode == Mode_PlaceDesignator ? static_cast<std::uint16_t>(Type_DesignatorInfo)
                                                                 : kTypeAttributeLocatorInfo;
  std::uint8_t* info = PlacedCopyInfo(w, code);
  if (!info) return;
  DesignatorInfo d;
  std::memcpy(&d, info, sizeof d);
  std::uint32_t index = d.sizeIndex;
  if (!ChooseFontSize(view, w, (d.flags & kDesignatorSizeIndexed) != 0, index)) return;
  d.sizeIndex = index;
  d.flags = static_cast<std::uint16_t>((d.flags | kDesignatorSizeIndexed) & ~kDesignatorSizeOwn);
  std::memcpy(info, &d, sizeof d);
}

// The text size of the designator or attribute locator being placed, from
// the fonts list; the ghost is erased before and drawn after.
void ChooseLocatorSize(HWND view, CurrentWindowData& w) {
  GhostCurrentMode(view);
  if (w.PendingRecord)
    ChoosePendingLocatorSize(view, w);
  else
    ChooseCopySize(view, w);
  GhostCurrentMode(view);
  UpdateStatusBar(view);
}

// The label size of the dimensioner whose text is being placed.
void ChooseDimensionerTextSize(HWND view, EntityRecord* pending) {
  if (!pending) return;
  auto& d = pending->as<DimensionerPayload>();
  std::uint32_t index = d.textSizeIndex;
  GhostCurrentMode(view);
  if (ShowSelectSizeDialog(view, SizeKind_Fonts, &index)) {
    d.textSizeIndex = index;
    d.flags |= kDimensionerTextByIndex;
    ResolveRecordSizes(*pending);
  }
  GhostCurrentMode(view);
  UpdateStatusBar(view);
}

void SizeSelection(HWND view, CurrentWindowData& w) {
  if (!ValidateSelectionForAction(kSelectionSetSize, 0)) return;
  HDC dc = GetDC(view);
  GhostSelectionArray(dc, w.SelectionList);
  ReleaseDC(view, dc);
  PerformSelectionArrayAction(kSelectionSetSize, 0);
  dc = GetDC(view);
  GhostSelectionArray(dc, w.SelectionList);
  ReleaseDC(view, dc);
  UpdateStatusBar(view);
}

}  // namespace

void SetCurrentItemSize(HWND view, void*, CurrentWindowData* windowData) {
  CurrentWindowData* w = windowData ? windowData : ActiveWindowData;
  if (!w) return;
  EntityRecord* pending = w->PendingRecord;
  if (w->editorKind == kEditorPadStack) {
    const bool hole = pending && pending->header.recordType == Type_Hole;
    const std::uint16_t single = SingleSelectedType(w->SelectionList);
    if (!hole && single != Type_Hole && single != Type_Dimensioner) return;
  } else if (!SizeKindWindow(w->editorKind)) {
    return;
  }
  const std::uint8_t mode = w->EditMode;
  const MouseHeldThroughDialog held(view);
  if (mode == Mode_PlaceDesignator || mode == Mode_PlaceAttributeLocator) {
    ChooseLocatorSize(view, *w);
    return;
  }
  if (mode == Mode_AddNewDimensionerText || mode == Mode_AddNewAngleDimensionerText) {
    ChooseDimensionerTextSize(view, pending);
    return;
  }
  if (mode == Mode_EditSelection || mode == Mode_AddNewPad) {
    SizeSelection(view, *w);
    return;
  }
  if (pending && mode != 0 && ChoosePlacedSize(view, *pending)) return;
  if (w->editorKind != kEditorSchematic) return;
  CancelCurrentOperation(view, w);
  SetWireTool();
  BeginInsertWire(view, &w->PendingRecord, &w->Button);
}
