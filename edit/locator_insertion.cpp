/*
 * Starts attribute locators, from a click with the tool armed or from a direct call. A start goes
 * through StartLocatorAt, which leaves the new record in the window's PendingRecord. The questions
 * a kind needs are asked before it, so a cancelled dialog leaves that record as it was. A graphic
 * net name is completed after the start, since its attribute id has to be written into the record
 * the start produced.
 */
#include "edit/locator_insertion.h"

#include <cstdlib>
#include <memory>

#include "edit/insertion_seams.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/editor_input.h"
#include "objects/frame_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/locator_dispatch.h"
#include "store/tower.h"

void StartLocatorAt(HWND view, CurrentWindowData& w, std::uint16_t kind, pl3::Point at) {
  SetInsertLocatorMode(kind);
  HDC dc = GetViewDC(view);
  // The window's raw pointer is emptied while the unique_ptr owns the record, so StartNewLocator
  // can replace the record without two owners.
  std::unique_ptr<EntityRecord> record(w.PendingRecord);
  w.PendingRecord = nullptr;
  StartNewLocator(view, record, at, kind);
  w.PendingRecord = record.release();
  ReleaseViewDC(view, dc);
}

bool AskAttributeLocatorName() {
  char* text = ShowEnterTextDlgEx("Insert Attribute Locator", "Enter attribute name", nullptr, 0);
  if (!EnterTextDialogResult) {
    std::free(text);
    return false;
  }
  SetPendingLocatorName(text);
  std::free(text);
  return true;
}

void NameGraphicNetNameLocator(HWND view, CurrentWindowData& w, const char* name, const Tower* symbol) {
  EntityRecord* record = w.PendingRecord;
  if (!record) return;
  const std::uint32_t id = NewAttributeId();
  // The locator and the new attribute share this one id, which is what ties them together.
  record->as<LocatorPayload>().attributeId = id;
  Tower* attribute = w.design ? InsertAttributeWithId(w.design, kLocatorGraphicNetName, name, 0, id) : nullptr;
  ReleaseTower(&attribute);
  if (symbol) SetLocatorTarget(record, symbol);
  GhostSelectionAndMode(view, record);
}

void BeginLocatorInsertion(HWND view, pl3::Point at) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  const std::uint16_t kind = PendingLocatorKind;
  if (kind == kLocatorGraphicNetName) {
    char name[kGraphicNetNameRoom] = {};
    Tower* symbol = nullptr;
    if (!AskGraphicNetName(FrameWindow, w->design, name, sizeof name, &symbol)) return;
    StartLocatorAt(view, *w, kind, at);
    NameGraphicNetNameLocator(view, *w, name, symbol);
    ReleaseTower(&symbol);
    return;
  }
  if (kind == kLocatorUserAttribute) {
    FreePendingLocatorName();
    if (!AskAttributeLocatorName()) return;
  }
  StartLocatorAt(view, *w, kind, at);
}
