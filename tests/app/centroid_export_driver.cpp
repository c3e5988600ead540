// Runs the centroid export plug-in ("torvex.plx", the first argument) on the
// window backend as a host would, for the check on a private X server
// (xvfb_centroid_export_check.sh): two components, R1 on top at (25.4 mm,
// -12.7 mm) turned 90 degrees and C1 on the bottom at the origin, exported
// to the path of the second argument. Prints "options shown" before the
// export, then "result N" (the entry's result code).
#include <cstdio>
#include <string>

#include "platform/dynlib.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "plugins/plugin_interface.h"

namespace {

const CentroidComponent kComponents[] = {
    {"R1", "AXIAL", "10k", 25.4 * 1440000, -12.7 * 1440000, 0, 9000},
    {"C1", "0805", "100nF", 0, 0, 1, 0},
};
std::size_t gNext = 0;

const CentroidComponent* NextComponent(ExportExtensionRecord*, void*) {
  return gNext < std::size(kComponents) ? &kComponents[gNext++] : nullptr;
}

std::uint32_t ReportMessage(const PluginMessage* message, void*) {
  std::printf("message %u %s\n", message->kind, message->text ? message->text : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  pl3::SetProgramArguments(argc, argv);
  if (argc < 3) {
    std::fputs("usage: centroid_export_driver TORVEX_PLX OUTPUT_PATH\n", stderr);
    return 2;
  }
  if (!pl3::StartWindowBackend()) {
    std::fputs(pl3::WindowBackendError(), stderr);
    return 2;
  }
  HMODULE module = LoadLibrary(pl3::ProgramPath(argv[1]).c_str());
  auto get = module ? reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(module, "pluginGetHeader")) : nullptr;
  const PluginHeader* header = get ? get() : nullptr;
  if (!header || header->kind != kPluginExport) {
    std::fprintf(stderr, "no export plug-in: %s\n", pl3::LastDynlibError().c_str());
    return 2;
  }
  ExportExtensionRecord record = *static_cast<const ExportExtensionRecord*>(header->GetPluginInfo());
  record.NextComponent = &NextComponent;
  record.ReportMessage = &ReportMessage;
  std::printf("options shown\n");
  std::fflush(stdout);
  const std::string path = pl3::ProgramPath(argv[2]);
  const std::uint32_t result = record.ExportCentroids(&record, path.c_str(), nullptr);
  std::printf("result %u\n", result);
  std::fflush(stdout);
  FreeLibrary(module);
  return 0;
}
