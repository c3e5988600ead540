/*
 * Loads a plug-in library, fetches its header, and runs its import or export entry against
 * callbacks that record what they are handed. RunImport and RunExport take the record from a
 * LoadedPlugin, put callbacks into a local copy of it, and pass their recording as the user
 * pointer, which each callback casts back. Header and record pointers come from the library, so
 * the LoadedPlugin must stay alive while they are used.
 */
#include "tests/plugins/plugin_host.h"

#include <gtest/gtest.h>

#include "platform/kernel_files.h"

namespace plugintest {

std::string PluginFile(const char* fileName) { return std::string(PL3_PLUGIN_DIR) + "/" + fileName; }

// A failed load or lookup marks the test as failed but does not throw: header stays null, and both
// record accessors then return null.
LoadedPlugin::LoadedPlugin(const char* fileName) {
  module = LoadLibrary(pl3::ProgramPath(PluginFile(fileName)).c_str());
  EXPECT_NE(module, nullptr) << pl3::LastDynlibError();
  if (!module) return;
  auto get = reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(module, "pluginGetHeader"));
  EXPECT_NE(get, nullptr);
  header = get ? get() : nullptr;
}

LoadedPlugin::~LoadedPlugin() {
  if (module) FreeLibrary(module);
}

// GetPluginInfo returns an untyped pointer, so the kind must be checked before the cast; the wrong
// kind would be read with the wrong layout.
const ImportExtensionRecord* LoadedPlugin::ImportRecord() const {
  if (!header || header->kind != kPluginNetlistImport || !header->GetPluginInfo) return nullptr;
  return static_cast<const ImportExtensionRecord*>(header->GetPluginInfo());
}

const ExportExtensionRecord* LoadedPlugin::ExportRecord() const {
  if (!header || header->kind != kPluginExport || !header->GetPluginInfo) return nullptr;
  return static_cast<const ExportExtensionRecord*>(header->GetPluginInfo());
}

std::size_t ImportRecording::PinReferences() const {
  std::size_t count = 0;
  for (const RecordedNet& net : nets) count += net.nodes.size();
  return count;
}

namespace {

// Building a std::string from null is undefined, so null becomes empty text; where the difference
// matters, the caller keeps a flag such as hasLineText.
std::string Copy(const char* text) { return text ? text : ""; }

RecordedMessage CopyMessage(const PluginMessage* m) {
  RecordedMessage r;
  r.kind = m->kind;
  r.text = Copy(m->text);
  r.line = m->lineNumber;
  r.hasLineText = m->lineText != nullptr;
  r.lineText = Copy(m->lineText);
  r.hasFileName = m->fileName != nullptr;
  r.fileName = Copy(m->fileName);
  return r;
}

// Counts the send first, so with fatalAtSend 2 a component gets kImportOk and the net after it
// kImportFatal. Callers store the item before answering, so the refused one is in the recording
// too.
std::uint32_t Answer(ImportRecording& r) {
  ++r.sends;
  return r.fatalAtSend && r.sends == r.fatalAtSend ? kImportFatal : kImportOk;
}

std::uint32_t RecordComponent(const ImportedComponent* c, void* user) {
  auto& r = *static_cast<ImportRecording*>(user);
  ++r.calls;
  r.components.push_back({Copy(c->designator), Copy(c->name), Copy(c->value), c->mapping != nullptr, Copy(c->mapping)});
  return Answer(r);
}

std::uint32_t RecordNet(const ImportedNet* n, void* user) {
  auto& r = *static_cast<ImportRecording*>(user);
  ++r.calls;
  RecordedNet net{Copy(n->name), {}};
  for (std::uint32_t i = 0; i < n->nodeCount; ++i) net.nodes.emplace_back(Copy(n->nodes[i].designator), Copy(n->nodes[i].pin));
  r.nets.push_back(std::move(net));
  return Answer(r);
}

// Raises calls but not sends, so a message never shifts which send gets the fatal answer.
std::uint32_t RecordMessage(const PluginMessage* m, void* user) {
  auto& r = *static_cast<ImportRecording*>(user);
  ++r.calls;
  r.messages.push_back(CopyMessage(m));
  return kImportOk;
}

}  // namespace

std::uint32_t RunImport(const LoadedPlugin& plugin, const std::string& hostPath, ImportRecording& recording,
                        bool fillComponent, bool fillNet, bool fillMessage) {
  const ImportExtensionRecord* record = plugin.ImportRecord();
  if (!record) {
    ADD_FAILURE() << "not an import plug-in";
    return 0xFFFFFFFF;
  }
  // The slots are filled in a copy, which leaves the plug-in's own record with its slots as they
  // were for the next run.
  ImportExtensionRecord copy = *record;
  copy.AddComponent = fillComponent ? &RecordComponent : nullptr;
  copy.AddNet = fillNet ? &RecordNet : nullptr;
  copy.ReportMessage = fillMessage ? &RecordMessage : nullptr;
  const std::string path = pl3::ProgramPath(hostPath);
  return copy.ImportNetlist(&copy, path.c_str(), &recording);
}

namespace {

struct ExportContext {
  ExportRun* run;
  ExportExtensionRecord* record;
};

// Returns pointers into run->components, so that vector must not change during the export. With
// two components the calls give index 0, index 1, then null. The options slot is looked at before
// the end check, so an empty list still sets optionsSeen.
const CentroidComponent* HandOut(ExportExtensionRecord* record, void* user) {
  auto& c = *static_cast<ExportContext*>(user);
  if (record != c.record) ADD_FAILURE() << "NextComponent got another record";
  if (record->options) c.run->optionsSeen = true;
  if (c.run->handedOut >= c.run->components.size()) return nullptr;
  return &c.run->components[c.run->handedOut++];
}

std::uint32_t ExportMessage(const PluginMessage* m, void* user) {
  static_cast<ExportContext*>(user)->run->messages.push_back(CopyMessage(m));
  return 0;
}

}  // namespace

std::uint32_t RunExport(const LoadedPlugin& plugin, const std::string& programPath, ExportRun& run, bool fillNext,
                        bool fillMessage) {
  const ExportExtensionRecord* record = plugin.ExportRecord();
  if (!record) {
    ADD_FAILURE() << "not an export plug-in";
    return 0xFFFFFFFF;
  }
  ExportExtensionRecord copy = *record;
  copy.NextComponent = fillNext ? &HandOut : nullptr;
  copy.ReportMessage = fillMessage ? &ExportMessage : nullptr;
  // Holds the address of the copy, not of the plug-in's record, because HandOut checks that the
  // entry passes back the very record it was given.
  ExportContext context{&run, &copy};
  const std::uint32_t result = copy.ExportCentroids(&copy, programPath.c_str(), &context);
  EXPECT_EQ(copy.options, nullptr) << "the options block outlived the export";
  return result;
}

}  // namespace plugintest
