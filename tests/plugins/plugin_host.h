// A stand-in host for the plug-in tests: loads a built "*.plx" with
// LoadLibrary, and runs its import or export entry with recording callbacks
// that copy everything they are handed (the plug-in frees it on return).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "plugins/plugin_interface.h"

namespace plugintest {

// The path of a plug-in library built beside the tests ("tango.plx").
std::string PluginFile(const char* fileName);

// A loaded plug-in library, freed when it goes.
struct LoadedPlugin {
  HMODULE module = nullptr;
  const PluginHeader* header = nullptr;
  explicit LoadedPlugin(const char* fileName);
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;
  const ImportExtensionRecord* ImportRecord() const;
  const ExportExtensionRecord* ExportRecord() const;
};

struct RecordedComponent {
  std::string designator, name, value;
  bool mapped = false;
  std::string mapping;
};
struct RecordedNet {
  std::string name;
  std::vector<std::pair<std::string, std::string>> nodes;
};
struct RecordedMessage {
  std::uint32_t kind = 0;
  std::string text;
  std::uint32_t line = 0;
  bool hasLineText = false, hasFileName = false;
  std::string lineText, fileName;
};

// What an import handed the host, and how the host answers.
struct ImportRecording {
  std::vector<RecordedComponent> components;
  std::vector<RecordedNet> nets;
  std::vector<RecordedMessage> messages;
  std::uint32_t calls = 0;  // every callback, in order
  // Answer of the n-th component or net send (counted together from 1);
  // 0 otherwise.
  std::uint32_t fatalAtSend = 0;
  std::uint32_t sends = 0;
  std::size_t PinReferences() const;
};

// Copies the plug-in's record, fills the three slots (each may be left
// empty), and calls its entry with `path` (a host path, handed over as a
// program path).
std::uint32_t RunImport(const LoadedPlugin& plugin, const std::string& hostPath, ImportRecording& recording,
                        bool fillComponent = true, bool fillNet = true, bool fillMessage = true);

// What an export asked for and was told.
struct ExportRun {
  std::vector<CentroidComponent> components;  // handed out in order
  std::vector<RecordedMessage> messages;
  std::size_t handedOut = 0;
  bool optionsSeen = false;  // the options slot was filled while the export ran
};
std::uint32_t RunExport(const LoadedPlugin& plugin, const std::string& programPath, ExportRun& run,
                        bool fillNext = true, bool fillMessage = true);

}  // namespace plugintest
