// Netlist import through plug-ins: the plug-in list loaded at start-up, the
// "Import Net" pop-up, one import (the host's callbacks write a new Net Hier
// Group beside the old one; on success the old one is reconciled with it and
// deleted, on failure the new one goes), and the reconcile steps after it.
//
// LoadPlugins, FreePlugins, LoadedPluginCount, GetLoadedPluginCredit and
// BuildImportNetMenu are declared for start-up in app/startup_seams.h;
// ImportNetCommand and OpenNetFile for the command handler in
// pcb/pcb_command_seams.h (each a file of its own: the command tests fake them).
#pragma once
#include <cstdint>

#include "platform/win_types.h"
#include "plugins/plugin_interface.h"

struct Tower;
struct CurrentWindowData;
struct ProgressLogBlock;

// Netlist records beside those of objects/type_codes.h.
constexpr std::uint16_t kTypeImportedSymbolMapping = 283;
constexpr std::uint16_t kTypeNetPluginName = 285;
constexpr std::uint16_t kTypeImportedAttributeList = 289;
constexpr std::uint16_t kTypeImportedAttribute = 290;
constexpr std::uint16_t kTypeImportedAttributeName = 291;
constexpr std::uint16_t kTypeImportedAttributeValue = 292;
constexpr std::uint16_t kTypeNetRule161 = 161;

// The import log's line tags (their colours).
constexpr std::uint32_t kImportLogError = 0x80;
constexpr std::uint32_t kImportLogSuccess = 0x8000;
constexpr std::uint32_t kImportLogWarning = 0x800000;

// The plug-in named when a design carries none.
constexpr char kDefaultNetPluginName[] = "Wystan Net Import Extension";
// The first command id of the "Import Net" pop-up.
constexpr UINT kImportNetFirstId = 20000;

// ---- The plug-in list ----------------------------------------------------------------

// One loaded plug-in; new ones go to the head (reverse load order).
struct PluginNode {
  HMODULE module;
  std::uint32_t kind;
  PluginNode* next;
};

// The head of the list, or null.
PluginNode* LoadedPlugins();
// The node at position p counted from the head, or null.
PluginNode* PluginAt(std::uint32_t position);
// Loads one library: kept (a node at the head, returned) when it exports
// pluginGetHeader and the header says it is valid; freed otherwise (null).
PluginNode* LoadPlugin(const char* path);
// Loads every "*.plx" of the folder "<installPath>\Plugins" (the list emptied first).
void LoadPluginsFrom(const char* installPath);
// The import record of a netlist-import node (the header asked again), or null
// (an export plug-in has none).
const ImportExtensionRecord* PluginRecord(const PluginNode* node);
// The export record of an export node (the header asked again), or null.
const ExportExtensionRecord* ExportPluginRecord(const PluginNode* node);

// ---- One import -------------------------------------------------------------------------

// The new group's Imported Symbols by designator (the newest of each), so
// that a net's nodes do not each walk the whole group.
struct ImportSymbolIndex;
ImportSymbolIndex* NewImportSymbolIndex();
void FreeImportSymbolIndex(ImportSymbolIndex* index);

// The context the entry and the callbacks receive.
struct ImportContext {
  Tower* group;              // the new Net Hier Group
  ProgressLogBlock* log;     // the "Net Import Progress" dialog
  CurrentWindowData* window;
  ImportSymbolIndex* symbols;  // null: each node looks through the group
};

// The import log of the last import (its dialog stays up), for tests.
ProgressLogBlock* ImportLog();

// RunNetlistImport's answer when the session ended while the plug-in read
// the file: the netlist it read is not kept.
constexpr std::uint32_t kImportStoppedAtSessionEnd = 0x1100;

// Asks for the file (the plug-in's filter, the configured net folder), then
// imports it; 0 when the dialog was cancelled or nothing could run. The
// import's answer (RunNetlistImport's) goes to `result` when one is given.
int ImportNetlistWithPlugin(const PluginNode* node, std::uint32_t* result = nullptr);
// Imports the file as a re-import (Open Net): its own log lines, no per-net
// settings copied, the net connectivity renewed.
int ImportNetlistFile(const PluginNode* node, const char* path);
// A netlist file larger than this is refused unread, as is a path naming a
// device, a FIFO or a folder.
inline constexpr std::uint64_t kNetlistMaxFileBytes = std::uint64_t{256} << 20;
// The steps of one import into the window's design after the file is known:
// returns the plug-in's result code (kImportFatal for a refused path, the
// design untouched).
std::uint32_t RunNetlistImport(CurrentWindowData& window, const ImportExtensionRecord& record, const char* path,
                               bool reimport);

// The three callbacks.
std::uint32_t AddImportedComponent(const ImportedComponent* component, void* context);
std::uint32_t AddImportedNet(const ImportedNet* net, void* context);
std::uint32_t ReportPluginMessage(const PluginMessage* message, void* context);

// ---- Reconcile ---------------------------------------------------------------------------

// The design's newest Net Hier Group other than `except`, a new Tower or null.
Tower* NewestNetHierGroup(const Tower* design, const Tower* except = nullptr);

// Loads "<name>?pcbsymbol" from the library into the design and maps the
// designator's Imported Symbol of the newest group to it; 1 when mapped.
int MapSymbolToDefinition(CurrentWindowData& window, const char* designator, const char* library, const char* name);
void CheckNewSymbolMappings(const ImportContext& context, const Tower* newGroup);
void CopyNetSettings(const Tower* newGroup, const Tower* oldGroup);
void ReconcilePlacedSymbols(const ImportContext& context, const Tower* newGroup, const Tower* oldGroup);
void DeleteSymbolsNotInNetlist(const ImportContext& context, const Tower* design, const Tower* oldGroup,
                               const Tower* newGroup);
// Re-points every plane of the active design from its net in the old group
// to the net of the same name in the new one (the library editors' shape
// loading defines it, library/shape_loading.cpp).
void RemapPlaneNets(const Tower* oldGroup, const Tower* newGroup);
// Sets the hidden-ratsnest mark (0x10 of Net Info) on every net of the
// design's newest group, or clears it on all when every net has it.
void ToggleNetsHiddenRatsnest(const Tower* design);
