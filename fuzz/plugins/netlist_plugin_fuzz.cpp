// The netlist-import plug-ins on any bytes. The first byte chooses the
// plug-in (bit 0: Tango, else Wystan) and whether a designator map is
// written beside the netlist (bit 1); with a map, the bytes after the first
// 0xFF are the map's. The callbacks read every text and node they are
// handed, as a host copying them would, so a text freed too early or an
// array shorter than its count shows under the sanitizers; the result must
// be one of the import's codes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/dynlib.h"
#include "platform/kernel_files.h"
#include "plugins/plugin_interface.h"

namespace {

volatile std::size_t gTouched = 0;

void Touch(const char* text) {
  if (text) gTouched = gTouched + std::strlen(text);
}

std::uint32_t TakeComponent(const ImportedComponent* c, void*) {
  Touch(c->designator);
  Touch(c->name);
  Touch(c->value);
  Touch(c->mapping);
  return 0;
}

std::uint32_t TakeNet(const ImportedNet* net, void*) {
  Touch(net->name);
  for (std::uint32_t i = 0; i < net->nodeCount; ++i) {
    Touch(net->nodes[i].designator);
    Touch(net->nodes[i].pin);
  }
  return 0;
}

std::uint32_t TakeMessage(const PluginMessage* m, void*) {
  if (m->kind < 1 || m->kind > 4) std::abort();
  Touch(m->text);
  Touch(m->lineText);
  Touch(m->fileName);
  return 0;
}

ImportExtensionRecord Load(const char* file) {
  HMODULE module = LoadLibrary(pl3::ProgramPath(std::string(PL3_PLUGIN_DIR) + "/" + file).c_str());
  auto get = module ? reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(module, "pluginGetHeader")) : nullptr;
  if (!get) std::abort();
  ImportExtensionRecord record = *static_cast<const ImportExtensionRecord*>(get()->GetPluginInfo());
  record.AddComponent = &TakeComponent;
  record.AddNet = &TakeNet;
  record.ReportMessage = &TakeMessage;
  return record;  // the library stays loaded for the run
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzScratchFolder folder("netlist_plugin_fuzz.");
  static ImportExtensionRecord wystan = Load("wystan.plx");
  static ImportExtensionRecord tango = Load("tango.plx");
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  ++data;
  --size;
  std::size_t netlistSize = size;
  const std::string netlist = (folder.path / "fuzz.NET").string();
  const std::string map = (folder.path / "fuzz.DMP").string();
  std::remove(map.c_str());
  if (choice & 2) {
    const void* cut = std::memchr(data, 0xFF, size);
    netlistSize = cut ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cut) - data) : size;
    const std::size_t mapStart = cut ? netlistSize + 1 : size;
    Write(map, data + mapStart, size - mapStart);
  }
  Write(netlist, data, netlistSize);
  ImportExtensionRecord& record = choice & 1 ? tango : wystan;
  const std::string path = pl3::ProgramPath(netlist);
  const std::uint32_t result = record.ImportNetlist(&record, path.c_str(), nullptr);
  // Wystan's result may also be its map's error flag (1).
  if (result != kImportOk && result != 1 && result != kImportSupportFileMissing && result != kImportFatal) std::abort();
  return 0;
}
