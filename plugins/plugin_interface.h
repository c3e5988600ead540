// The records that cross between the program and a plug-in library ("*.plx"
// in the install folder's "Plugins"). A plug-in exports one function,
// pluginGetHeader, that returns its header; the header gives its extension
// record. Every text belongs to the plug-in and is NUL-terminated 8-bit text.
//
// This header includes nothing of the program, so that plug-ins built apart
// from it use the same layouts.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Plug-in kinds (PluginHeader::kind).
constexpr std::uint32_t kPluginNetlistImport = 1;
constexpr std::uint32_t kPluginExport = 2;

// What an import entry and the callbacks answer.
constexpr std::uint32_t kImportOk = 0;
constexpr std::uint32_t kImportInitialiseFailed = 0x1000;
constexpr std::uint32_t kImportSupportFileMissing = 0x1001;
constexpr std::uint32_t kImportFatal = 0x1002;

// Message kinds (PluginMessage::kind).
constexpr std::uint32_t kPluginMessageError = 1;
constexpr std::uint32_t kPluginMessagePlain = 2;
constexpr std::uint32_t kPluginMessageWarning = 3;
constexpr std::uint32_t kPluginMessageParseError = 4;

// One component of the netlist: its designator, its "NAME" and "VALUE"
// texts, and a mapping text (a library file path and the symbol's name in
// it) or null.
struct ImportedComponent {
  const char* designator;
  const char* name;
  const char* value;
  const char* mapping;
};

// One node of a net: a component's designator and one of its pins.
struct ImportedNetNode {
  const char* designator;
  const char* pin;
};

// One net: its name and its nodes.
struct ImportedNet {
  const char* name;
  std::uint32_t nodeCount;
  const ImportedNetNode* nodes;
};

// A message of the plug-in: its kind, its text, the line of the netlist
// file it is about (0 none) with that line's text, and the file's name.
struct PluginMessage {
  std::uint32_t kind;
  const char* text;
  std::uint32_t lineNumber;
  const char* lineText;
  const char* fileName;
};

struct ImportExtensionRecord;

// The host's callbacks: 0 to go on, or a result code (kImportFatal for a net
// that names an unknown designator, which the plug-in hands back as its own
// result). The context is the one the entry was called with.
using ImportComponentCallback = std::uint32_t (*)(const ImportedComponent* component, void* context);
using ImportNetCallback = std::uint32_t (*)(const ImportedNet* net, void* context);
using PluginMessageCallback = std::uint32_t (*)(const PluginMessage* message, void* context);
// The import itself: called with the host's own copy of the record (its
// callbacks filled), the netlist file's path and the import context.
using ImportEntry = std::uint32_t (*)(ImportExtensionRecord* record, const char* path, void* context);

// The extension record of a netlist-import plug-in. The host reads the name
// (its menu text), the description (stored in the design, by which the
// netlist is read again), the file-dialog filter and the entry; it writes its
// callbacks into its own copy.
struct ImportExtensionRecord {
  std::uint32_t kind;            // 1
  std::uint32_t version;         // times 100
  const char* name;
  const char* description;
  const char* filter;            // pairs of NUL-terminated texts, ended by an empty one
  const char* copyright;
  ImportComponentCallback addComponent;
  ImportNetCallback addNet;
  PluginMessageCallback report;
  ImportEntry entry;
};

using ExtensionRecordGetter = const ImportExtensionRecord* (*)();

// What pluginGetHeader returns: non-zero valid when the plug-in is usable,
// its kind, and the function that returns its extension record.
struct PluginHeader {
  std::uint32_t valid;
  std::uint32_t kind;
  ExtensionRecordGetter getRecord;
};

// The one export of every plug-in library, named "pluginGetHeader".
using PluginGetHeaderFunction = const PluginHeader* (*)();

}  // extern "C"

static_assert(offsetof(ImportedComponent, mapping) == 3 * sizeof(void*));
static_assert(offsetof(ImportedNet, nodes) == 2 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, name) == 8);
static_assert(offsetof(ImportExtensionRecord, entry) == 8 + 7 * sizeof(void*));
static_assert(offsetof(PluginHeader, getRecord) == 8);
