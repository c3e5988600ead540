// The captions of the document tab bar, kept apart from the frame so that
// document filing, which renames a tab after a save, links without it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frame_window.h"
#include "app/ui_seams.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// A text record of the design's root, read no further than it is stored.
std::string RootText(const Tower* design, std::uint16_t code) {
  Tower* child = design ? OpenChildTower(design, code) : nullptr;
  std::string text;
  if (Entity* e = child ? TowerEntity(child) : nullptr) {
    const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
    text.assign(p, strnlen(p, e->payloadSize));
  }
  FreeTower(child);
  return text;
}

// The kinds of document whose type codes the type table does not name in
// words: past its names a code reads as one computed character, and a
// schematic symbol's code is one of the table's numbered gaps ("25"). A new
// one's tab names its kind in words, as the library explorer lists it.
struct KindName {
  std::uint16_t code;
  const char* name;
};
constexpr KindName kKindNames[] = {
    {Type_View3D, "3D View"},
    {Type_SpicePlot, "SpicePlot"},
    {Type_ContourView, "Contour View"},
    {kItemPackage, "Package"},
    {kItemSchematicSymbol, "Schematic Symbol"},
};

const char* NewDocumentKindName(std::uint16_t code) {
  for (const KindName& k : kKindNames)
    if (k.code == code) return k.name;
  return GetTypeName(code);
}

}  // namespace

void FormTabCaption(const Tower* design, char* out, std::size_t size) {
  const std::string location = RootText(design, 20037);
  if (!location.empty()) {
    const std::string library = RootText(design, 219);
    const std::size_t cut = library.find_last_of("\\:");
    std::string caption = pl3::DisplayPath((cut == std::string::npos ? library : library.substr(cut + 1)) + location);
    const std::string file = RootText(design, 214);
    if (!file.empty()) caption = file;
    std::snprintf(out, size, "%s", caption.c_str());
    return;
  }
  const std::string name = RootText(design, 215);
  if (!name.empty()) {
    std::snprintf(out, size, "%s", name.c_str());
    return;
  }
  const Entity* root = design ? TowerEntity(design) : nullptr;
  std::snprintf(out, size, "New %s", NewDocumentKindName(root ? root->typeCode : 0));
}

void FormTabText(const Tower* design, char* out, std::size_t size) {
  char caption[512];
  FormTabCaption(design, caption, sizeof caption);
  std::string text = caption;
  if (design && GetEntityData(design, kRecordRecovered)) text += " (Recovered)";
  std::snprintf(out, size, "%s", text.c_str());
}

TabStrip* MDITabStrip(HWND client) { return static_cast<TabStrip*>(GetPropA(client, "TabData")); }

void UpdateMDITabCaption(HWND client, const Tower* design) {
  TabStrip* tabs = MDITabStrip(client);
  if (!tabs || !design) return;
  // The design's document window names its tab: a schematic's window shows
  // one of its pages, not the schematic itself.
  HWND window = nullptr;
  if (const void* record = GetEntityData(design, kRecordDocumentWindow)) std::memcpy(&window, record, sizeof window);
  for (TabStripTab* t = tabs->first; t; t = t->next) {
    // Handles are copies: two name the same design when they stand on one node.
    const Tower* shown = GetDocumentWindowDesign(static_cast<HWND>(t->key));
    const bool ofDesign = (window && t->key == window) || (shown && TowerEntity(shown) == TowerEntity(design));
    if (!ofDesign) continue;
    char caption[512];
    FormTabText(design, caption, sizeof caption);
    if (std::strcmp(caption, t->text) != 0) {
      std::free(t->text);
      t->text = strdup(caption);
      SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    return;
  }
}

