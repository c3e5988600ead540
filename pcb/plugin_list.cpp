// The plug-in list: the "*.plx" libraries of the install folder's "Plugins"
// loaded at start-up and freed at exit, the about box's credits and the
// "Import Net" pop-up. A file of its own, apart from the import, so that what
// only lists the plug-ins does not bring the import with it.
#include <algorithm>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/registry_values.h"
#include "app/startup_seams.h"
#include "pcb/netlist_import.h"
#include "platform/dynlib.h"
#include "platform/kernel_files.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"

namespace {
PluginNode* gPlugins = nullptr;
const bool kResetRegistered = pl3::RegisterGlobalReset(&FreePlugins);
}  // namespace

// ---- The plug-in list ------------------------------------------------------------------------

PluginNode* LoadedPlugins() { return gPlugins; }

PluginNode* PluginAt(std::uint32_t position) {
  PluginNode* node = gPlugins;
  for (std::uint32_t i = 0; node && i < position; ++i) node = node->next;
  return node;
}

namespace {

// Loads the library at `path` as a plug-in: its node, or null with the
// reason it is none in `why`.
PluginNode* TryLoadPlugin(const char* path, std::string* why) {
  HMODULE module = path ? LoadLibrary(path) : nullptr;
  if (!module) {
    *why = pl3::LastDynlibError();
    return nullptr;
  }
  auto getHeader = reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(module, "pluginGetHeader"));
  const PluginHeader* header = getHeader ? getHeader() : nullptr;
  if (!header || !header->valid) {
    *why = !getHeader ? "it exports no pluginGetHeader" : "its header says it is no valid plug-in";
    FreeLibrary(module);
    return nullptr;
  }
  auto* node = new PluginNode{module, header->kind, gPlugins};
  gPlugins = node;
  return node;
}

}  // namespace

PluginNode* LoadPlugin(const char* path) {
  (void)kResetRegistered;
  std::string ignored;
  return TryLoadPlugin(path, &ignored);
}

// A library of the folder that is no plug-in is named with its reason, and
// the program goes on without it.
void LoadPluginsFrom(const char* installPath) {
  FreePlugins();
  if (!installPath || !*installPath) return;
  const std::string folder = std::string(installPath) + "\\Plugins\\";
  WIN32_FIND_DATA found{};
  HANDLE search = FindFirstFile((folder + "*.plx").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string path = folder + found.cFileName;
    std::string why;
    if (TryLoadPlugin(path.c_str(), &why)) continue;
    const std::string text = "The plug-in \"" + pl3::DisplayPath(path) + "\" is not loaded: " + why + ".";
    MessageBox(nullptr, text.c_str(), "Plug-ins", MB_OK | MB_ICONEXCLAMATION);
  } while (FindNextFile(search, &found));
  FindClose(search);
}

void LoadPlugins() {
  FreePlugins();
  char install[2048] = "";
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Directories", 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
    return;
  const bool read = ReadRegistryText(key, "InstallPath", install, sizeof install);
  RegCloseKey(key);
  if (read) LoadPluginsFrom(install);
}

void FreePlugins() {
  while (PluginNode* node = gPlugins) {
    gPlugins = node->next;
    FreeLibrary(node->module);
    delete node;
  }
}

// The plug-in's extension record, asked for anew each time: an
// ImportExtensionRecord or an ExportExtensionRecord by the plug-in's kind.
static const void* PluginInfo(const PluginNode* node) {
  if (!node) return nullptr;
  auto getHeader = reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(node->module, "pluginGetHeader"));
  const PluginHeader* header = getHeader ? getHeader() : nullptr;
  return header && header->GetPluginInfo ? header->GetPluginInfo() : nullptr;
}

const ImportExtensionRecord* PluginRecord(const PluginNode* node) {
  if (!node || node->kind != kPluginNetlistImport) return nullptr;
  return static_cast<const ImportExtensionRecord*>(PluginInfo(node));
}

const ExportExtensionRecord* ExportPluginRecord(const PluginNode* node) {
  if (!node || node->kind != kPluginExport) return nullptr;
  return static_cast<const ExportExtensionRecord*>(PluginInfo(node));
}

std::uint32_t LoadedPluginCount() {
  std::uint32_t count = 0;
  for (PluginNode* node = gPlugins; node; node = node->next) ++count;
  return count;
}

bool GetLoadedPluginCredit(std::uint32_t index, PluginCredit* out) {
  const std::uint32_t count = LoadedPluginCount();
  if (!out || index >= count) return false;
  // The list runs in reverse load order.
  const PluginNode* node = PluginAt(count - 1 - index);
  // The two kinds of record keep the notice at different places.
  *out = {node->kind, nullptr, 0, nullptr};
  if (const ImportExtensionRecord* record = PluginRecord(node)) {
    *out = {node->kind, record->description, record->version, record->notice};
  } else if (node->kind == kPluginExport) {
    if (const auto* record = static_cast<const ExportExtensionRecord*>(PluginInfo(node)))
      *out = {node->kind, record->description, record->version, record->notice};
  }
  return true;
}

HMENU BuildImportNetMenu(HMENU netMenu) {
  if (!netMenu || !IsMenu(netMenu)) return nullptr;
  HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  struct Item {
    std::string text;
    std::uint32_t position;
  };
  std::vector<Item> items;
  std::uint32_t position = 0;
  for (PluginNode* node = gPlugins; node; node = node->next, ++position) {
    if (node->kind != kPluginNetlistImport) continue;
    const ImportExtensionRecord* record = PluginRecord(node);
    if (record && record->name) items.push_back({std::string(record->name) + "...", position});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.text < b.text; });
  for (const Item& item : items) AppendMenuA(popup, MF_STRING, kImportNetFirstId + item.position, item.text.c_str());
  if (!InsertMenuA(netMenu, 0, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), "Import Net")) {
    DestroyMenu(popup);
    return nullptr;
  }
  return popup;
}

