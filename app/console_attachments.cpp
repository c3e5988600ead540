// The objects attached to a log line, in a file of its own: the checks that
// attach them are linked by tests that fake the log line itself.
#include <algorithm>
#include <cstring>

#include "app/consoles.h"
#include "store/node_pool.h"
#include "store/tower.h"

void AttachConsoleMessageData(ConsolePane* pane, ConsoleLine* line, const Tower* object) {
  if (!pane || !pane->lines || !line || !line->line || !object) return;
  Entity* entity = TowerEntity(object);
  if (!entity) return;
  Tower* reference = InsertEmptyEntity(line->line, Type_ConsoleLineReference);
  if (!reference) return;
  const std::uint32_t id = NodeRefOf(entity);
  FreeTower(InsertEntity(reference, sizeof id, Type_ConsoleReferenceId, &id));
  std::uint8_t head[28] = {};
  std::memcpy(head, EntityPayload(entity), std::min<std::uint32_t>(sizeof head, entity->payloadSize));
  FreeTower(InsertEntity(reference, sizeof head, Type_ConsoleReferenceHead, head));
  FreeTower(reference);
}
