// A netlist import from bytes, as a plug-in hands it to the host: the input
// is the text the tests' netlist plug-in reads (tests/pcb/test_netlist_plugin.cpp,
// compiled in: components "C", nets "N", messages "M", the result "R", "~"
// for a null text, "*n" for a node count without its nodes), written to a
// file that the plug-in's entry reads and turns into component, net and
// message records through the host's three callbacks. A small fixture board
// (three placed symbols of two pads each, R1, R2 and U1, under a netlist
// that names them) takes the input as an import, then again as a re-import
// (Open Net), each followed by its result steps: the records kept or
// dropped, the reconcile of the placed symbols with the mapping log, the
// net settings copied, the ratsnest marks. Unknown or duplicate designators,
// empty names, null texts, pins named twice, long messages and any result
// code must end in a logged line and a clean result, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "app/application_globals.h"
#include "app/progress_log_dialog.h"
#include "app/settings_block.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "pcb/board_generator.h"
#include "pcb/netlist_import.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "plugins/plugin_interface.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

// The tests' plug-in's one export, compiled into this target.
extern "C" const PluginHeader* pluginGetHeader();

namespace {

constexpr std::size_t kLargestInput = 1 << 14;
constexpr std::int32_t kMil = 36576;
constexpr char kFixtureNetlist[] =
    "C R1|res|10k\n"
    "C R2|res|22k\n"
    "C U1|chip|x\n"
    "N SIG|R1.1 R2.2\n"
    "N VCC|U1.1 R1.2\n"
    "N GND|U1.2 R2.1\n";

struct Folder {
  std::string host;     // "/tmp/netlist_fuzz.N"
  std::string program;  // the same as the program names it
};

// "/a/b" as the program names it.
std::string ProgramPath(const std::string& host) {
  std::string path = "C:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The plug-in's record, the settings, and a scratch folder for the netlist
// file and the mapping log, made once.
const Folder& Start() {
  static const Folder folder = [] {
    InitialiseApplication();
    Settings = ReadSettings();
    Folder f;
    const auto made = std::filesystem::temp_directory_path() / ("netlist_fuzz." + std::to_string(std::random_device{}()));
    std::error_code error;
    std::filesystem::create_directories(made, error);
    f.host = made.string();
    f.program = ProgramPath(f.host);
    if (Settings) {
      std::free(Settings->OutputPath);
      Settings->OutputPath = strdup(f.program.c_str());
    }
    return f;
  }();
  return folder;
}

const ImportExtensionRecord* PluginImportRecord() {
  const PluginHeader* header = pluginGetHeader();
  return header && header->GetPluginInfo ? static_cast<const ImportExtensionRecord*>(header->GetPluginInfo()) : nullptr;
}

bool WriteNetlist(const Folder& folder, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen((folder.host + "/board.net").c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

// R1, R2 and U1 placed on the board, each of a definition whose pads are named 1 and 2.
void PlaceFixtureSymbols(const Tower* design) {
  Tower* definition = GeneratePadDefinition(design, {{0, 0}, {kMil * 100, 0}});
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  for (int k = 2; pads && FindNextEntity(pads); --k) {
    LastLevel(pads).flags |= kLevelPositioned;
    SetPadLabel(pads, std::to_string(k).c_str());
  }
  ReleaseTower(&pads);
  int column = 0;
  for (const char* designator : {"R1", "R2", "U1"}) {
    Tower* instance = GeneratePlacedSymbol(design, definition, column++ * 400 * kMil, 0, {{0, 0}, {0, 0}});
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    Tower* text = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1),
                               Type_DesignatorString, designator);
    for (Tower** held : {&text, &group, &instance}) ReleaseTower(held);
  }
  ReleaseTower(&definition);
}

void CloseImportLog() {
  if (ImportLog()->dialog && IsWindow(ImportLog()->dialog)) DestroyWindow(ImportLog()->dialog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;  // not kept in the corpus
  const Folder& folder = Start();
  const ImportExtensionRecord* record = PluginImportRecord();
  if (!record) std::abort();
  const std::string path = folder.program + "\\board.net";
  CurrentWindowData window{kEditorPcb};
  window.design = NewTopLevelEntity(Type_PCB);
  ActiveWindowData = &window;
  const auto* fixture = reinterpret_cast<const std::uint8_t*>(kFixtureNetlist);
  if (!WriteNetlist(folder, fixture, sizeof kFixtureNetlist - 1) ||
      RunNetlistImport(window, *record, path.c_str(), false) != kImportOk)
    std::abort();  // the fixture itself must import
  PlaceFixtureSymbols(window.design);
  if (WriteNetlist(folder, data, size)) {
    RunNetlistImport(window, *record, path.c_str(), false);
    RunNetlistImport(window, *record, path.c_str(), true);
  }
  ActiveWindowData = nullptr;
  DeleteEntity(window.design);
  // The board window's own close frees what the import's result steps built.
  FreeDisplayList(static_cast<DisplayList*>(window.Display));
  window.Display = nullptr;
  ReleaseTower(&window.design);
  FreeWindowData(window);
  CloseImportLog();
  pl3::ClearResponderRecords();
  // The queue emptied as the program's loop would: the closed log's
  // surfaces are freed the next time a message is taken.
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  return 0;
}
