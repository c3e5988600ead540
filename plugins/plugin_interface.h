// The records that cross between the program and a plug-in library ("*.plx"
// in the install folder's "Plugins"). A plug-in exports one function,
// pluginGetHeader, that returns its header; the header's GetPluginInfo gives
// its extension record: an ImportExtensionRecord for a netlist import (kind
// 1), an ExportExtensionRecord for an export (kind 2).
//
// The layouts are the contract between separately built libraries: fields
// lie in the order written here. Every text is NUL-terminated 8-bit text and
// belongs to the side that made it: a plug-in frees what it handed a
// callback as soon as the callback returns, so a callback copies what it
// keeps; what the program hands a plug-in (the path, the centroid records)
// stays the program's. Neither side keeps state between calls.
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

// What an import entry and the import callbacks answer.
constexpr std::uint32_t kImportOk = 0;
constexpr std::uint32_t kImportInitialiseFailed = 0x1000;    // a callback slot is empty; nothing read
constexpr std::uint32_t kImportSupportFileMissing = 0x1001;  // a support file (a designator map) could not be opened
constexpr std::uint32_t kImportFatal = 0x1002;               // the netlist is not imported

// What an export entry answers.
constexpr std::uint32_t kExportOk = 0;
constexpr std::uint32_t kExportCannotCreate = 0x1000;     // an output file could not be created
constexpr std::uint32_t kExportBadSide = 0x1001;          // a component's side is neither 0 nor 1
constexpr std::uint32_t kExportSlotEmpty = 0x1002;        // a callback slot of the record is empty
constexpr std::uint32_t kExportValueTooLong = 0x1003;     // a value does not fit its column
constexpr std::uint32_t kExportCancelled = 0x1004;        // the options dialog was cancelled

// Message kinds (PluginMessage::kind).
constexpr std::uint32_t kPluginMessageError = 1;
constexpr std::uint32_t kPluginMessagePlain = 2;
constexpr std::uint32_t kPluginMessageWarning = 3;
constexpr std::uint32_t kPluginMessageParseError = 4;

// One component of the netlist: its designator, its "NAME" and "VALUE"
// texts (empty when absent), and the PCB symbol it is placed with, written
// as the library name, a backslash and the symbol's name, or null.
struct ImportedComponent {
  const char* designator;
  const char* name;
  const char* value;
  const char* mapping;
};

// One node of a net: a component's designator and one of its pins, as the
// netlist writes it.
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

// A message of the plug-in: its kind, its text, and for a parse error the
// line number in the file read, that line's text and the file's path (0 and
// null otherwise).
struct PluginMessage {
  std::uint32_t kind;
  const char* text;
  std::uint32_t lineNumber;
  const char* lineText;
  const char* fileName;
};

// A component the program hands an export: its designator, the two texts
// written as the last two columns, its position in world units (1 mm is
// 1,440,000), its side (0 top, 1 bottom) and its rotation in hundredths of a
// degree.
struct CentroidComponent {
  const char* designator;
  const char* secondText;
  const char* thirdText;
  alignas(8) double x;
  alignas(8) double y;
  std::int32_t side;
  std::int32_t rotation;
};

struct ImportExtensionRecord;
struct ExportExtensionRecord;

// The host's import callbacks: 0 to go on, kImportFatal to end the import
// (the plug-in stops after the current line and answers kImportFatal). The
// user pointer is the one the entry was called with.
using ImportComponentCallback = std::uint32_t (*)(const ImportedComponent* component, void* user);
using ImportNetCallback = std::uint32_t (*)(const ImportedNet* net, void* user);
using PluginMessageCallback = std::uint32_t (*)(const PluginMessage* message, void* user);
// The import itself: called with the host's own copy of the record (its
// callbacks filled), the netlist file's path and the host's user pointer.
using ImportEntry = std::uint32_t (*)(ImportExtensionRecord* record, const char* path, void* user);

// The extension record of a netlist-import plug-in. The host reads the name
// (its menu text), the description (stored in the design, by which the
// netlist is read again), the file-dialog filter and the entry; it writes its
// callbacks into its own copy, whose slots are 0 in the plug-in's record.
struct ImportExtensionRecord {
  std::uint32_t valid;           // 1
  std::uint32_t version;         // times 100
  const char* name;
  const char* description;
  const char* filter;            // pairs of NUL-terminated texts, ended by an empty one
  const char* notice;
  ImportComponentCallback AddComponent;
  ImportNetCallback AddNet;
  PluginMessageCallback ReportMessage;
  ImportEntry ImportNetlist;
};

// The export callbacks: the next component to write (null after the last),
// and a message.
using NextComponentCallback = const CentroidComponent* (*)(ExportExtensionRecord* record, void* user);
using ExportEntry = std::uint32_t (*)(ExportExtensionRecord* record, const char* path, void* user);

// The extension record of an export plug-in. The plug-in stores the address
// of its option block in `options` while an export runs.
struct ExportExtensionRecord {
  std::uint32_t valid;    // 1
  std::uint32_t version;  // times 100
  const char* name;
  const char* description;
  const char* notice;
  void* options;
  NextComponentCallback NextComponent;
  PluginMessageCallback ReportMessage;
  ExportEntry ExportCentroids;
};

// The address of the plug-in's static extension record (of the header's kind).
using PluginInfoGetter = const void* (*)();

// What pluginGetHeader returns: non-zero valid when the plug-in is usable,
// its kind, and the function that returns its extension record.
struct PluginHeader {
  std::uint32_t valid;
  std::uint32_t kind;
  PluginInfoGetter GetPluginInfo;
};

// The one export of every plug-in library, named "pluginGetHeader".
using PluginGetHeaderFunction = const PluginHeader* (*)();

}  // extern "C"

// The order of the fields is the contract; these offsets are those of this
// build's pointer size (every text and function one pointer, every integer
// 32 bits, aligned as the platform aligns them).
static_assert(offsetof(PluginHeader, kind) == 4);
static_assert(offsetof(PluginHeader, GetPluginInfo) == 8);
static_assert(offsetof(ImportedComponent, mapping) == 3 * sizeof(void*));
static_assert(offsetof(ImportedNet, nodeCount) == sizeof(void*));
static_assert(offsetof(ImportedNet, nodes) == 2 * sizeof(void*));
static_assert(sizeof(ImportedNetNode) == 2 * sizeof(void*));
static_assert(offsetof(PluginMessage, text) == sizeof(void*));
static_assert(offsetof(PluginMessage, lineNumber) == 2 * sizeof(void*));
static_assert(offsetof(PluginMessage, lineText) == 3 * sizeof(void*));
static_assert(offsetof(PluginMessage, fileName) == 4 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, version) == 4);
static_assert(offsetof(ImportExtensionRecord, name) == 8);
static_assert(offsetof(ImportExtensionRecord, description) == 8 + sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, filter) == 8 + 2 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, notice) == 8 + 3 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, AddComponent) == 8 + 4 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, AddNet) == 8 + 5 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, ReportMessage) == 8 + 6 * sizeof(void*));
static_assert(offsetof(ImportExtensionRecord, ImportNetlist) == 8 + 7 * sizeof(void*));
static_assert(offsetof(ExportExtensionRecord, name) == 8);
static_assert(offsetof(ExportExtensionRecord, notice) == 8 + 2 * sizeof(void*));
static_assert(offsetof(ExportExtensionRecord, options) == 8 + 3 * sizeof(void*));
static_assert(offsetof(ExportExtensionRecord, NextComponent) == 8 + 4 * sizeof(void*));
static_assert(offsetof(ExportExtensionRecord, ReportMessage) == 8 + 5 * sizeof(void*));
static_assert(offsetof(ExportExtensionRecord, ExportCentroids) == 8 + 6 * sizeof(void*));
// Three texts, then x and y on 8-byte boundaries, then side and rotation.
static_assert(offsetof(CentroidComponent, x) == 3 * sizeof(void*) + (sizeof(void*) == 4 ? 4 : 0));
static_assert(offsetof(CentroidComponent, x) % 8 == 0);
static_assert(offsetof(CentroidComponent, side) == offsetof(CentroidComponent, x) + 16);
static_assert(offsetof(CentroidComponent, rotation) == offsetof(CentroidComponent, side) + 4);
