// A netlist-import plug-in for the tests: its entry reads a small text and
// hands the host what it says, one line at a time:
//   C <designator>|<NAME>|<VALUE>[|<mapping>]   a component
//   N <name>[|<designator>.<pin> ...]            a net, nodes split by blanks
//   M <kind>|<text>|<line>|<line text>|<file>   a message
//   R <hex code>                                the entry's result
// A field "~" stands for a null text. The same source builds the variants
// the loading tests need (TEST_PLUGIN_VARIANT): 0 an import plug-in, 1 a
// library without pluginGetHeader, 2 a header whose valid word is 0, 3 an
// export plug-in, 4 a header that is null.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/plugin_interface.h"

#ifndef TEST_PLUGIN_VARIANT
#define TEST_PLUGIN_VARIANT 0
#endif
#ifndef TEST_PLUGIN_NAME
#define TEST_PLUGIN_NAME "Test Netlist"
#endif

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

const char* Text(const std::string& field) { return field == "~" ? nullptr : field.c_str(); }

// "C:\dir\file" names "/dir/file".
std::string HostFile(const char* path) {
  std::string host = path ? path : "";
  if (host.size() > 1 && host[1] == ':') host = host.substr(2);
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

std::uint32_t Import(ImportExtensionRecord* record, const char* path, void* context) {
  std::ifstream in(HostFile(path));
  if (!in) return kImportInitialiseFailed;
  std::uint32_t result = kImportOk;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    const std::vector<std::string> f = Split(line.substr(2), '|');
    std::uint32_t answer = 0;
    if (line[0] == 'C' && f.size() >= 3) {
      const ImportedComponent component{Text(f[0]), Text(f[1]), Text(f[2]), f.size() > 3 ? Text(f[3]) : nullptr};
      answer = record->AddComponent(&component, context);
    } else if (line[0] == 'N' && !f.empty()) {
      std::vector<std::string> texts;
      if (f.size() > 1)
        for (const std::string& node : Split(f[1], ' '))
          if (!node.empty()) texts.push_back(node);
      std::vector<std::string> designators(texts.size()), pins(texts.size());
      std::vector<ImportedNetNode> nodes(texts.size());
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t dot = texts[i].rfind('.');
        designators[i] = texts[i].substr(0, dot);
        pins[i] = dot == std::string::npos ? std::string("~") : texts[i].substr(dot + 1);
        nodes[i] = {Text(designators[i]), Text(pins[i])};
      }
      // "N name|*3" claims three nodes without giving them.
      const bool claimed = f.size() > 1 && !f[1].empty() && f[1][0] == '*';
      const ImportedNet net{Text(f[0]),
                            claimed ? static_cast<std::uint32_t>(std::atoi(f[1].c_str() + 1))
                                    : static_cast<std::uint32_t>(nodes.size()),
                            claimed ? nullptr : nodes.data()};
      answer = record->AddNet(&net, context);
    } else if (line[0] == 'M' && f.size() >= 5) {
      const PluginMessage message{static_cast<std::uint32_t>(std::atoi(f[0].c_str())), Text(f[1]),
                                  static_cast<std::uint32_t>(std::atoi(f[2].c_str())), Text(f[3]), Text(f[4])};
      answer = record->ReportMessage(&message, context);
    } else if (line[0] == 'R') {
      result = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 16));
    }
    if (answer) return answer;
  }
  return result;
}

const ImportExtensionRecord kRecord{1,
                                    TEST_PLUGIN_VARIANT == 3 ? 200u : 100u,
                                    TEST_PLUGIN_NAME,
                                    TEST_PLUGIN_NAME " Import Extension",
                                    "Netlists (*.net)\0*.net\0All files\0*.*\0",
                                    "Copyright tests",
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    &Import};

// The export variant's record: only its texts are read.
const ExportExtensionRecord kExportRecord{1, 100, TEST_PLUGIN_NAME, TEST_PLUGIN_NAME " Export Extension", "Copyright tests",
                                          nullptr, nullptr, nullptr, nullptr};

const void* GetRecord() {
  if (TEST_PLUGIN_VARIANT == 3) return &kExportRecord;
  return &kRecord;
}

const PluginHeader kHeader{TEST_PLUGIN_VARIANT == 2 ? 0u : 1u,
                           TEST_PLUGIN_VARIANT == 3 ? kPluginExport : kPluginNetlistImport, &GetRecord};

}  // namespace

#if TEST_PLUGIN_VARIANT != 1
extern "C" __attribute__((visibility("default"))) const PluginHeader* pluginGetHeader() {
  return TEST_PLUGIN_VARIANT == 4 ? nullptr : &kHeader;
}
#else
extern "C" __attribute__((visibility("default"))) int somethingElse() { return 0; }
#endif
