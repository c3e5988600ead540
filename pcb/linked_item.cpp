// The link file beside a board's or schematic page's data: the name of the
// document it is linked to, which locks net editing. Kept apart from the
// menu, so that a program asking only this links only this.
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/payload_access.h"
#include "pcb/net_editing_menu.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

// The text a loaded link file holds: its own payload, or its newest link record.
char* LinkText(const Tower* item) {
  const Entity* e = TowerEntity(item);
  const char* text = nullptr;
  std::uint32_t size = 0;
  if (e && e->typeCode == kRecordLinkFile) {
    text = reinterpret_cast<const char*>(EntityPayload(e));
    size = e->payloadSize;
  } else if (Tower* record = NewestChildTower(item, kRecordLinkFile)) {
    const Entity* r = TowerEntity(record);
    text = reinterpret_cast<const char*>(EntityPayload(r));
    size = r->payloadSize;
    ReleaseTower(&record);
  }
  if (!text || !size) return nullptr;
  const std::size_t length = strnlen(text, size);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// The folder of an item path: the path itself, or without a last "\\data".
std::string ItemFolder(const char* itemPath) {
  std::string folder(itemPath);
  const std::size_t cut = folder.find_last_of('\\');
  if (cut != std::string::npos && folder.compare(cut + 1, std::string::npos, "data") == 0) folder.resize(cut);
  return folder;
}

}  // namespace

int LinkFileExists(ContainerRecord* container, const char* itemPath) {
  if (!container || !itemPath) return 0;
  const std::string path = ItemFolder(itemPath) + "\\linkfile";
  return FilingSystem_FileExists(container, path.c_str()) ? 1 : 0;
}

char* GetLinkedFileName(const Tower* design) {
  int index = -1;
  ContainerRecord* record = design ? FindDocumentOpenFile(design, &index) : nullptr;
  if (!record || index < 0 || static_cast<std::size_t>(index) >= record->entries.size()) return nullptr;
  const std::string& data = record->entries[static_cast<std::size_t>(index)].path;
  const std::size_t cut = data.find_last_of('\\');
  if (cut == std::string::npos) return nullptr;
  const std::string folder = data.substr(0, cut);
  if (!LinkFileExists(record, folder.c_str())) return nullptr;
  const std::string path = folder + "\\linkfile";
  Tower* item = FilingSystem_LoadItem(record, path.c_str(), design);
  if (!item) return nullptr;
  char* text = LinkText(item);
  DeleteEntity(item);
  ReleaseTower(&item);
  return text;
}

