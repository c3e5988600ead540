/*
 * Stands in for the display list, the selection list and the text-item builders that the info-box
 * code calls, and notes calls for the tests to read. The recording fakes append to the one Calls
 * object behind Recorded, which a registered reset empties. They are defined outside the namespace
 * so that the linker binds the code under test to them. Text items are really built and measured,
 * because label positions and boxes depend on them.
 */
#include "tests/objects/info_box_fakes.h"

#include <cstdlib>
#include <cstring>

#include "../store/tower_test_support.h"
#include "edit/object_select.h"
#include "edit/window_data.h"
#include "geometry/glyph_fonts.h"
#include "objects/display_list_seams.h"
#include "objects/engine_item_seams.h"
#include "objects/entity_record.h"
#include "objects/text_item_services.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace infoboxtest {

Tower* InstallEmptyFont3() {
  Tower* font = towertest::NewTopLevelEntity(Type_Font);
  SetFontRecord(3, TowerEntity(font));
  return font;
}

void RemoveFont3(Tower** font) {
  // Clear the slot before the deletion so that it does not point at a dead entity; DeleteEntity
  // needs the tower, so the release comes last.
  SetFontRecord(3, nullptr);
  DeleteEntity(*font);
  ReleaseTower(font);
}

Calls& Recorded() {
  static Calls calls;
  return calls;
}

namespace {

void ResetFakes() {
  // Assigning a fresh object also puts refuseSelection back to false.
  Recorded() = Calls{};
}
// The initialiser runs the registration at start-up; the flag has no other use.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFakes);

// A heap text item as the application builds it, laid out by the real SetStringBox.
TextPayload* NewItem(const char* text, std::int32_t size, std::uint16_t sizeFlags, std::uint8_t layer,
                     const pl3::Transform* transform, std::uint16_t justification, std::uint32_t font) {
  const std::size_t n = std::strlen(text);
  // Sized to the text and its null rather than to sizeof(TextPayload), so an item must not be
  // copied as a whole struct.
  auto* item = static_cast<TextPayload*>(std::calloc(1, offsetof(TextPayload, text) + n + 1));
  item->head.layer = layer;
  item->head.sizeFlags = sizeFlags;
  // The size argument is a table index or a plain size, depending on the flag; the field not
  // chosen stays zero from calloc.
  if (sizeFlags & kSizeByIndex) {
    item->head.sizeIndex = static_cast<std::uint32_t>(size);
  } else {
    item->size = size;
  }
  std::memcpy(item->bytes52, &font, sizeof font);
  item->justification = justification;
  item->textTransform = transform ? *transform : pl3::kIdentityTransform;
  std::memcpy(item->text, text, n + 1);
  // The layout needs the finished item, so this stays last.
  SetStringBox(item);
  return item;
}

}  // namespace
}  // namespace infoboxtest

using infoboxtest::Recorded;

void PutEntityOnDisplayList(void*, const Tower* entity) { Recorded().put.push_back(TowerEntity(entity)); }
void* RemoveFromDisplayList(void* list, const Tower* entity) {
  Recorded().removed.push_back(TowerEntity(entity));
  return list;
}
void* RemoveEntitiesFromDisplayList(void* list, const Tower* const* entities, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Recorded().removed.push_back(TowerEntity(entities[i]));
  return list;
}
void AddTrackToDisplayList(const void* track, const pl3::Transform*, int, const Tower* owner, int) {
  LinePayload line;
  // Copied, since the caller's line may be gone by the time a test looks.
  std::memcpy(&line, track, sizeof line);
  Recorded().tracks.push_back({line, TowerEntity(owner)});
}
void TransformItemBox(const EntityRecord* record) {
  LinePayload line;
  std::memcpy(&line, record->payload, sizeof line);
  Recorded().itemBoxes.push_back(line);
}

TextPayload* CreateTextItem(const char* text, std::uint32_t sizeIndex, std::uint8_t layer,
                            const pl3::Transform* transform, std::uint16_t justification, std::uint32_t font) {
  return infoboxtest::NewItem(text, static_cast<std::int32_t>(sizeIndex), kSizeByIndex, layer, transform,
                              justification, font);
}
TextPayload* CreateTextItemEx(const char* text, std::int32_t size, std::uint8_t layer,
                              const pl3::Transform* transform, std::uint16_t justification, std::uint32_t font) {
  return infoboxtest::NewItem(text, size, 0, layer, transform, justification, font);
}

void GetSpiralBox(const void*, pl3::Box* box) { *box = {1, 2, 3, 4}; }
// The pick's hand-over to the selection; the info boxes' tests never pick.
int SelectObject(const Tower*, std::uint8_t) { return 0; }
void CopyPickedItem(HWND, const Tower*) {}
void CopyPickedItemStep(HWND, const Tower*, int) {}
SelectionInfo* AddGraphicToSelection(SelectionInfo** list, const Tower* entity, std::uint16_t part,
                                     const pl3::Transform*, std::int32_t x, std::int32_t y) {
  // A refusal leaves neither a record nor a list node.
  if (Recorded().refuseSelection) return nullptr;
  Recorded().selected.push_back(TowerEntity(entity));
  auto* s = new SelectionInfo{};
  s->next = *list;
  s->grabbedPart = part;
  // The node owns this duplicate; the fixture's TearDown releases it and deletes the node.
  s->original = DuplicateTower(entity);
  s->grabPoint = {x, y};
  *list = s;
  return s;
}
