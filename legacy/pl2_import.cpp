// The import of an earlier-generation board into the design of the active
// (new) PCB window: the reader and the converters in their fixed order, with
// the import context living for the one call.
#include <cstring>
#include <string>

#include "app/frame_hub_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_ghost_symbols.h"
#include "legacy/pl2_import.h"
#include "legacy/pl2_nets_components.h"
#include "legacy/pl2_symbols.h"
#include "objects/console_seams.h"
#include "objects/type_codes.h"
#include "pcb/net_info.h"
#include "platform/kernel_files.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kImportMessageKind = 2;
constexpr std::uint32_t kConsoleFailure = 1;
constexpr std::uint32_t kConsoleRunEdge = 0x404;  // information, the start or end of a run
constexpr UINT kPaneShowComponents = 1030;           // WM_USER + 6
constexpr std::uint16_t kTypeAllowUnnamedPins = 1016;
constexpr std::uint32_t kOptionOn = 2;

void Say(std::uint32_t flags, const char* format, const char* text) {
  const CurrentWindowData* w = ActiveWindowData;
  if (auto* pane = w ? static_cast<ConsolePane*>(w->Console) : nullptr)
    AddConsoleMessage(pane, kImportMessageKind, 0, 0, 0, flags, format, text);
}

// The board's file named in the log as a person writes its path.
void SayFile(std::uint32_t flags, const char* format, const char* path) {
  Say(flags, format, pl3::DisplayPath(path).c_str());
}

// Every Net under the design's net groups gets its Net Info.
void GiveNetsTheirInfo(const Tower* design) {
  Tower* groups = GetChildTower(design, Type_NetHierGroup);
  while (groups && FindNextEntity(groups)) {
    Tower* nets = GetChildTower(groups, Type_Net);
    while (nets && FindNextEntity(nets)) GetNetInfo(nets);
    ReleaseTower(&nets);
  }
  ReleaseTower(&groups);
}

}  // namespace

void ImportPl2Pcb(const char* path, UINT mode) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !path) return;
  Pl2ImportContext context;
  std::string why;
  if (!ReadPl2File(&context, path, &why)) {
    // A file refused for its size or kind says why, in the one line.
    const std::string line = why.empty() ? "Pelmora PCB \"%s\" could not be loaded."
                                         : "Pelmora PCB \"%s\" could not be loaded: " + why + ".";
    SayFile(kConsoleFailure, line.c_str(), path);
    return;
  }
  ImportPl2PcbBuffer(&context, path, mode);
}

void ImportPl2PcbBuffer(Pl2ImportContext* file, const char* path, std::uint32_t mode) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  Pl2ImportContext& context = *file;
  SayFile(kConsoleRunEdge, "Importing Pelmora PCB %s", path);
  if (mode == kPl2ModeGeneratedSymbols) LoadImportSettings(&context);
  if (ParsePl2Header(&context) != Pl2Read_Ok) {
    SayFile(kConsoleFailure, "Pelmora PCB \"%s\" could not be loaded.", path);
    return;
  }
  const Tower* design = w->design;
  for (std::uint32_t n = 0; n < context.symbolCount && Pl2ImportGoesOn(&context); ++n) {
    if (mode == kPl2ModeGeneratedSymbols) {
      Tower* definition = ConvertPl2SymbolDefinition(&context, n, design);
      ReleaseTower(&definition);
    } else {
      ConvertPl2GhostSymbol(&context, n, nullptr);
    }
  }
  // Each step stops once the session ends, and the rest is not begun: the
  // caller drops what was stored.
  if (!context.stopped) ConvertPl2NetsAndComponents(&context, mode);
  if (!context.stopped) ConvertPl2Tracks(&context);
  if (!context.stopped) ConvertPl2Vias(&context, mode);
  if (!context.stopped) ConvertPl2Texts(&context);
  if (context.stopped) return;
  if (mode == kPl2ModeGeneratedSymbols) {
    Tower* option = InsertEntity(design, sizeof kOptionOn, kTypeAllowUnnamedPins, &kOptionOn);
    ReleaseTower(&option);
    RefreshImportedNetlist();
    SaveImportSettings(&context);
  }
  AddPlaneLayersAndFitView(&context);
  RebuildNetMembers();
  Docking_SendToPaneClient(Pane_ComponentBin, kPaneShowComponents, reinterpret_cast<WPARAM>(w), 0);
  GiveNetsTheirInfo(design);
  Say(kConsoleRunEdge, "%s", "Import complete.");
}
