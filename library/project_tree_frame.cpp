// The frame's road into the project tree: an opened item's container joins
// the tree and the item is selected there.
#include <string>
#include <vector>

#include "app/frame_hub_seams.h"
#include "library/project_tree.h"
#include "store/document_filing.h"

void AddFileToWorkspace(const char* containerPath, const char* itemName, const char* itemType) {
  if (!containerPath || !itemName || !ProjectTreeView()) return;
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* container = FilingSystem_OpenContainer(containerPath, "Administrator", "");
  if (!container) return;
  int found = 0;
  if (!AddFileToWorkspace(container, &found, 0)) {
    CloseIfOpenedHere(container, before);
    return;
  }
  std::string path = itemName;
  if (path.empty() || path[0] != '\\') path = "\\" + path;
  if (itemType && *itemType) path += std::string("?") + itemType;
  SelectTreeItemForPath(container, path.c_str());
}
