/*
 * Keeps a page's number and view, and the schematic's page counter, in child records of their
 * Towers. The counter uses the same type code as a page's number, told apart only by the parent it
 * sits under. SavePageView and LoadPageView are a pair: what one writes into the page's group the
 * other reads back into the window's block.
 */
#include "schematic/schematic_pages.h"

#include <cstring>

#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// A record with room for the value is overwritten in place; a missing or shorter one is replaced
// by a fresh record. A null Tower is left alone.
void WriteWord(const Tower* t, std::uint16_t code, std::int32_t value) {
  Tower* record = t ? OpenChildTower(t, code) : nullptr;
  if (record && TowerEntity(record)->payloadSize >= sizeof value) {
    std::memcpy(TowerPayload(record), &value, sizeof value);
  } else if (t) {
    DeleteChildEntities(t, code);
    Tower* fresh = InsertEntity(t, sizeof value, code, &value);
    ReleaseTower(&fresh);
  }
  ReleaseTower(&record);
}

}  // namespace

std::int32_t PageNumberOf(const Tower* page) { return static_cast<std::int32_t>(GetPageNumber(page)); }
std::int32_t PageCounterOf(const Tower* schematic) { return static_cast<std::int32_t>(GetPageCounter(schematic)); }
void SetPageCounter(const Tower* schematic, std::int32_t counter) { WriteWord(schematic, Type_PageNumber, counter); }
void SetPageNumber(const Tower* page, std::int32_t number) { WriteWord(page, Type_PageNumber, number); }

void SavePageView(CurrentWindowData& block, const Tower* page) {
  if (!page || !TowerEntity(page)) return;
  Tower* group = OpenChildTower(page, Type_DontReloadGroup);
  if (!group) group = InsertEmptyEntity(page, Type_DontReloadGroup);
  if (!group) return;
  // The position of the last message is no view setting: kept out of the file.
  const std::uint32_t lastMessage = block.LastMouseLParam;
  block.LastMouseLParam = 0;
  WriteSavedState(group, block);
  block.LastMouseLParam = lastMessage;
  ReleaseTower(&group);
  // The old zone goes first, so that repeated saves leave one record instead of adding another
  // each time.
  DeleteChildEntities(page, Type_PrintZone);
  Tower* box = InsertEntity(page, sizeof block.PrintZone, Type_PrintZone, &block.PrintZone);
  ReleaseTower(&box);
}

// Returns 0 with the block untouched when the page is null or has no saved group.
int LoadPageView(CurrentWindowData& block, const Tower* page) {
  Tower* group = page ? OpenChildTower(page, Type_DontReloadGroup) : nullptr;
  if (!group) return 0;
  // What belongs to the window rather than to the page: its client geometry,
  // the mouse, and the tool in hand.
  const auto clip = block.SurfaceClip;
  const std::uint32_t mouse = block.LastMouseLParam;
  const pl3::Point pixel = block.MousePixel;
  const std::uint8_t mode = block.EditMode, insert = block.InsertType, angle = block.AngleAssist;
  const std::uint32_t kind = block.editorKind;
  const int read = ReadSavedState(group, block);
  ReleaseTower(&group);
  // Put back whatever the read returned, since it works on the whole block and may have replaced
  // these fields.
  block.SurfaceClip = clip;
  block.LastMouseLParam = mouse;
  block.MousePixel = pixel;
  block.EditMode = mode;
  block.InsertType = insert;
  block.AngleAssist = angle;
  block.editorKind = kind;
  return read;
}
