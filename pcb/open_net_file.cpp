// "Open Net": the design's netlist file read again with the plug-in that
// imported it. A file of its own: the command handler's tests answer it.
#include <cstring>
#include <string>

#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "pcb/netlist_import.h"
#include "pcb/pcb_command_seams.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {
std::string gLastNetFile;  // the file Open Net read last
}

// Runs as a chain of checks, first the stored file and then the plug-in. A failed check shows its
// own message and returns 0 before the import is called, while a null design returns 0 silently.
int OpenNetFile(HWND window, const Tower* design) {
  if (!design) return 0;
  const char* stored = GetNewestChildText(design, Type_NetFileName);
  gLastNetFile = stored ? stored : "";
  // An empty name gets the failure value without asking the file system, so a design with no
  // stored name takes the same branch as a missing file. A directory of that name is refused too.
  const DWORD attributes = gLastNetFile.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(gLastNetFile.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const std::string text = "File \"" + pl3::DisplayPath(gLastNetFile) + "\" no longer exists or has been moved.";
    MessageBox(window, text.c_str(), "Open Net Error", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  const char* plugin = GetNewestChildText(design, kTypeNetPluginName);
  if (!plugin) plugin = kDefaultNetPluginName;
  const PluginNode* found = nullptr;
  // The match is exact and case-sensitive, and the first one ends the walk. Plug-ins without a
  // record or a description are passed over.
  for (const PluginNode* node = LoadedPlugins(); node && !found; node = node->next) {
    const ImportExtensionRecord* record = PluginRecord(node);
    if (record && record->description && std::strcmp(record->description, plugin) == 0) found = node;
  }
  if (!found) {
    const std::string text = std::string("The required plugin \"") + plugin + "\" has not been installed.";
    MessageBox(window, text.c_str(), "Open Net Error", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The local copy keeps the pointer given to the import valid even if gLastNetFile is assigned
  // meanwhile.
  const std::string path = gLastNetFile;
  ImportNetlistFile(found, path.c_str());
  if (ActiveWindowData && ActiveWindowData->Window) InvalidateRect(static_cast<HWND>(ActiveWindowData->Window), nullptr, FALSE);
  return 1;
}
