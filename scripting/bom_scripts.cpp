// The scripts of the "bom" folder: their list and the "Bill Of Materials"
// submenu that lists them.
#include "scripting/bom_scripts.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/script_seams.h"
#include "app/settings_block.h"
#include "platform/kernel_files.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "scripting/script_list.h"

namespace {

// A script's position here is also its command's offset in the menu.
std::vector<std::string> BomScripts;

void ForgetBomScripts() { BomScripts.clear(); }
const bool registered = pl3::RegisterGlobalReset(&ForgetBomScripts);

const char* InstallFolder() { return Settings && Settings->InstallPath ? Settings->InstallPath : ""; }

}  // namespace

// Rebuilding invalidates the pointers BomScriptPath gave out earlier.
void BuildBomScriptList() {
  BomScripts.clear();
  const std::string folder = std::string(InstallFolder()) + "\\Scripts\\bom\\";
  WIN32_FIND_DATA found{};
  HANDLE search = FindFirstFile((folder + "*.*").c_str(), &found);
  // The list was cleared first, so a missing folder leaves it empty, not stale.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The directory test also drops "." and "..".
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) BomScripts.push_back(folder + found.cFileName);
  } while (FindNextFile(search, &found));
  FindClose(search);
  // The names keep their case (the host's file names are case-sensitive);
  // only the order ignores it.
  std::stable_sort(BomScripts.begin(), BomScripts.end(),
                   [](const std::string& a, const std::string& b) { return pl3::CompareNoCase(a, b) < 0; });
}

std::uint32_t BomScriptCount() { return static_cast<std::uint32_t>(BomScripts.size()); }

const char* BomScriptPath(std::uint32_t n) { return n < BomScripts.size() ? BomScripts[n].c_str() : nullptr; }

// "C:\bom\my_PARTS list.PY" gives "My_parts List": only a blank starts a new word, so the letter
// after "_" becomes lower case.
std::string BomMenuText(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  bool wordStart = true;
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = c == ' ';
  }
  return name;
}

// Uses the list as it stands, so BuildBomScriptList must run first. After a later rebuild the menu
// must be built again, or its commands may point at different scripts.
void BuildBomMenu(HMENU menu) {
  if (!menu) return;
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, kBomFromPcbCommand, "From PCB...");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  for (std::uint32_t i = 0; i < BomScripts.size(); ++i) {
    // Only the first 128 entries have commands; the rest show greyed.
    const UINT flags = i < kBomScriptCommandCount ? MF_STRING : MF_STRING | MF_GRAYED;
    // The menu keeps its own copy of the string, so the temporary may go.
    AppendMenuA(popup, flags, kFirstBomScriptCommand + i, BomMenuText(BomScripts[i]).c_str());
  }
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_SUBMENU;
  item.hSubMenu = popup;
  // Once attached, the popup is destroyed along with its parent menu; if attaching fails, it has
  // to be destroyed here.
  if (!SetMenuItemInfoA(menu, kBomMenuCommand, FALSE, &item)) DestroyMenu(popup);
}

void FreeScriptLists() {
  FreeScriptList();
  BomScripts.clear();
  // clear() alone keeps the vector's capacity; this asks for that memory back.
  BomScripts.shrink_to_fit();
}
