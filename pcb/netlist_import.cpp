// The netlist-import plug-in host: the plug-in list, the "Import Net"
// pop-up, one import with its three callbacks and the steps of each result.
#include "pcb/netlist_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core_utilities.h"
#include "app/dialog_routines.h"
#include "app/frame_menus.h"
#include "app/progress_log_dialog.h"
#include "app/registry_values.h"
#include "app/settings_block.h"
#include "app/startup_seams.h"
#include "draw/display_paint.h"
#include "drc/net_connectivity.h"
#include "edit/placing_seams.h"
#include "edit/status_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/file_paths.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/imported_netlist.h"
#include "pcb/net_info.h"
#include "pcb/netlist_fields.h"
#include "pcb/ratsnest.h"
#include "pcb/symbol_definitions.h"
#include "platform/dialogs.h"
#include "platform/dynlib.h"
#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "platform/long_work.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {
// A mapping (library and symbol name) an earlier import gave a designator.
struct PreviousMapping {
  // Copies of the Type_LibraryName and Type_FileName texts of a mapping record, so an entry stays
  // readable after the group it came from is deleted.
  std::string library, name;
};
using PreviousMappings = std::unordered_map<std::string, std::vector<PreviousMapping>>;
}  // namespace

// Lives for one import. The map holds a Tower of its own for each designator, which
// AddImportedComponent puts in and AddImportedNet looks up for each node instead of searching the
// group.
struct ImportSymbolIndex {
  std::unordered_map<std::string, Tower*> symbols;
  // The other groups' mappings, collected when the first component without
  // a mapping text asks.
  std::unique_ptr<PreviousMappings> previous;
};

ImportSymbolIndex* NewImportSymbolIndex() { return new ImportSymbolIndex; }
// Accepts null. The map holds plain pointers, so deleting the index would not release the Towers;
// they are released one by one first.
void FreeImportSymbolIndex(ImportSymbolIndex* index) {
  if (!index) return;
  for (auto& entry : index->symbols) ReleaseTower(&entry.second);
  delete index;
}

namespace {

// The single log block. The log dialog gets its address at creation and each import writes through
// it as context.log, so it is cleared in place and not replaced by another object.
ProgressLogBlock gLog{};

// Net Info flag of a net whose ratsnest is hidden.
constexpr std::uint32_t kNetRatsnestHidden = 0x10;

void ForgetLogAtReset() { gLog = {}; }
// Initialised for its side effect: the registration runs with the static initialisers. ImportLog
// mentions the constant so that it counts as used.
const bool kResetRegistered = pl3::RegisterGlobalReset(&ForgetLogAtReset);

ConsolePane* DesignLog(const ImportContext* c) {
  return c && c->window ? static_cast<ConsolePane*>(c->window->Console) : nullptr;
}

// The stored length includes the terminator: "R1" is stored as 3 bytes. The caller releases the
// returned Tower; AddText is for callers that need no Tower on the new record.
Tower* InsertText(const Tower* parent, std::uint16_t code, const char* text) {
  return InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
}
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertText(parent, code, text);
  ReleaseTower(&t);
}

// Leaves one child of this code, with "" for a null text. The old records are deleted before the
// text is read, so it must not point into one of them.
void ReplaceDesignText(const Tower* design, std::uint16_t code, const char* text) {
  DeleteChildEntities(design, code);
  AddText(design, code, text ? text : "");
}

void OpenImportLog() {
  // The old window is destroyed while its handle is still in the block; clearing the block first
  // would lose the handle and leave the window open.
  if (gLog.dialog && IsWindow(gLog.dialog)) DestroyWindow(gLog.dialog);
  gLog = {};
  // CreateDialogParamA sends WM_INITDIALOG before it returns, so the dialog procedure has had the
  // block by the time RunNetlistImport reads gLog.list. If no dialog can be made, the block stays
  // zeroed and the import goes on without a window.
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kProgressLogDialogId), FrameWindow, &ProgressLogDlgProc,
                                   reinterpret_cast<LPARAM>(&gLog));
  if (dialog) ShowWindow(dialog, SW_SHOW);
}

// An import may log a line per component: the list paints once, when the
// import is over, instead of its scroll bar at every line.
class HeldLogPainting {
 public:
  // A null or dead list is kept as null, which turns the destructor into a no-op.
  explicit HeldLogPainting(HWND list) : list_(list && IsWindow(list) ? list : nullptr) {
    if (list_) SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
  }
  ~HeldLogPainting() {
    // Checked again because the log window may have been closed while the plug-in was running.
    if (!list_ || !IsWindow(list_)) return;
    SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    // WM_SETREDRAW does not itself repaint what was added meanwhile, so the whole list is
    // invalidated; RDW_FRAME includes the scroll bar.
    RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
  // A copy would turn painting on again when the first of the two is destroyed, while the import
  // may still be logging.
  HeldLogPainting(const HeldLogPainting&) = delete;
  HeldLogPainting& operator=(const HeldLogPainting&) = delete;

 private:
  HWND list_;
};

// The 32-bit words of a group's nets' Net Info records.
template <typename F>
void ForEachNetInfo(const Tower* group, F f) {
  // f gets a pointer to the record itself, so what it writes changes the stored net. Nets without
  // a Net Info record are passed over, and a null group visits nothing.
  Tower* nets = group ? GetChildTower(group, Type_Net) : nullptr;
  while (nets && FindNextEntity(nets))
    if (std::uint32_t* info = GetNetInfo(nets)) f(info);
  ReleaseTower(&nets);
}

// The symbol's name after the library path found in a mapping text.
std::string MappedSymbolName(const char* rest) {
  // Strips leading backslashes and blanks, then trailing blanks and line ends; backslashes inside
  // stay. "\Caps\C0805 " followed by a line end gives "Caps\C0805". A null text, or one with
  // nothing but such characters, gives "".
  std::string name = rest ? rest : "";
  const std::size_t first = name.find_first_not_of("\\ \t");
  name = first == std::string::npos ? std::string() : name.substr(first);
  const std::size_t last = name.find_last_not_of(" \t\r\n");
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

// Every mapping the design's other Net Hier Groups hold, by designator
// (exactly), in store order.
PreviousMappings CollectPreviousMappings(const Tower* design, const Tower* except) {
  PreviousMappings previous;
  Tower* groups = design ? GetChildTower(design, Type_NetHierGroup) : nullptr;
  while (groups && FindNextEntity(groups)) {
    // The excepted group is the one being filled by the running import; its mappings are not
    // earlier ones.
    if (TowerEntity(groups) == TowerEntity(except)) continue;
    Tower* symbols = GetChildTower(groups, Type_ImportedSymbol);
    while (symbols && FindNextEntity(symbols)) {
      const char* own = GetNewestChildText(symbols, Type_ImportedDesignator);
      // The mapping Tower is made only when the symbol has a designator, so the skip below has
      // nothing to release.
      Tower* mapping = own ? NewestChildTower(symbols, kTypeImportedSymbolMapping) : nullptr;
      if (!mapping) continue;
      const char* library = GetNewestChildText(mapping, Type_LibraryName);
      const char* name = GetNewestChildText(mapping, Type_FileName);
      // Both texts are needed to map again, so a record lacking either is left out. A designator
      // found in several groups, or several times in one, collects one entry for each.
      if (library && name) previous[own].push_back({library, name});
      ReleaseTower(&mapping);
    }
    ReleaseTower(&symbols);
  }
  ReleaseTower(&groups);
  return previous;
}

// Gives a component that came without a mapping text the mappings its designator had in the
// design's other groups. A failure is logged as a warning and does not fail the component.
void MapAgainFromOtherGroups(const ImportContext& c, const char* designator) {
  const Tower* design = c.window ? c.window->design : nullptr;
  // An import collects them once; the new group is the only one it changes.
  PreviousMappings own;
  const PreviousMappings* previous = &own;
  // With an index the collection is made once and shared by the later components; without one it
  // is made for this call and held in own, which must outlive the loop below.
  if (c.symbols) {
    if (!c.symbols->previous)
      c.symbols->previous = std::make_unique<PreviousMappings>(CollectPreviousMappings(design, c.group));
    previous = c.symbols->previous.get();
  } else {
    own = CollectPreviousMappings(design, c.group);
  }
  const auto found = previous->find(designator);
  if (found == previous->end()) return;
  for (const PreviousMapping& p : found->second) {
    // A success does not end the loop: each collected mapping is tried in turn.
    if (MapSymbolToDefinition(*c.window, designator, p.library.c_str(), p.name.c_str())) continue;
    // The symbol's place in its library, as a person writes a path.
    const std::string shown = pl3::DisplayPath(p.name);
    AddConsoleMessage(DesignLog(&c), 3, 0, 0, 0, 2, "Failed to map symbol \"%s\" to (previous mapping) \"%s\".",
                      designator, shown.c_str());
    AddImportLogLine(c.log, kImportLogWarning, "WARNING: Failed to map symbol \"%s\" to (previous mapping) \"%s\".",
                     designator, shown.c_str());
  }
}

// Logs the reason and returns kImportFatal, so a callback can refuse in one return statement. A
// null context gets the same answer without a log line.
std::uint32_t Refuse(const ImportContext* c, const char* reason) {
  if (c) AddImportLogLine(c->log, kImportLogError, "FATAL ERROR: %s", reason);
  return kImportFatal;
}

// Finishes an import whose new group is complete. Without an old group, as on a first import, only
// the texts, the menu, the mapping check and the closing messages apply. With one, the placed
// symbols are carried over from the old group to the new.
void RunSuccessSteps(const ImportContext& c, const ImportExtensionRecord& record, const char* path,
                     const Tower* oldGroup, bool reimport) {
  CurrentWindowData& w = *c.window;
  ReplaceDesignText(w.design, Type_NetFileName, path);
  ReplaceDesignText(w.design, kTypeNetPluginName, record.description ? record.description : "");
  if (FrameWindow) ChangeMenu(1);
  CheckNewSymbolMappings(c, c.group);
  if (oldGroup) {
    // The steps down to DeleteSymbolsNotInNetlist compare or copy between the two groups, so they
    // must all run before the old group is deleted.
    if (!reimport) CopyNetSettings(c.group, oldGroup);
    RemapPlaneNets(oldGroup, c.group);
    ReconcilePlacedSymbols(c, c.group, oldGroup);
    DeleteSymbolsNotInNetlist(c, w.design, oldGroup, c.group);
    // Deleted through a duplicate, because the Tower passed in belongs to RunNetlistImport, which
    // releases it itself.
    Tower* old = DuplicateTower(oldGroup);
    DeleteEntity(old);
    ReleaseTower(&old);
    AddAllSymbolNetMappings(w.design);
    DeleteUnusedSymbolDefinitions(w.design);
    // Runs after the old group is gone and is given the new group outright, so the placed symbols
    // take their attribute values from the netlist just read.
    RefreshSymbolsFromNetlist(w.design, c.group);
    // The display list is rebuilt once the symbols, definitions and attributes have settled, and
    // before the redraw that uses it.
    w.Display = RebuildDisplayList(w.design, static_cast<DisplayList*>(w.Display));
    if (reimport) InitNetConnectivity(w.design);
    if (w.Window) RedrawView(w.Window);
  }
  AddImportLogLine(c.log, kImportLogSuccess, "Net List imported ok.");
  AddConsoleMessage(DesignLog(&c), 3, 0, 0, 0, 2, "Netlist imported ok.");
  // The board holds another netlist: closing it asks to save it.
  RecordDesignChange();
  Docking_SendToPaneClient(Pane_ComponentBin, kPaneRefreshMessage, reinterpret_cast<WPARAM>(&w), 0);
}

}  // namespace

// ---- One import -------------------------------------------------------------------------

ProgressLogBlock* ImportLog() {
  (void)kResetRegistered;
  // The address is the same for every import; OpenImportLog clears the contents when the next one
  // starts.
  return &gLog;
}

// Returns the first group the search gives, passing over `except` when one is named, or null. The
// caller releases the Tower.
Tower* NewestNetHierGroup(const Tower* design, const Tower* except) {
  Tower* groups = design ? GetChildTower(design, Type_NetHierGroup) : nullptr;
  while (groups && FindNextEntity(groups))
    if (!except || TowerEntity(groups) != TowerEntity(except)) {
      // The search Tower itself is handed out. Its flags are assigned and not or-ed, so nothing
      // else the search set on that level stays behind.
      LastLevel(groups).flags = kLevelLast | kLevelPositioned;
      return groups;
    }
  ReleaseTower(&groups);
  return nullptr;
}

// Returns 1 when an import was run, whatever came of it; the outcome goes to *result. It returns
// 0, leaving *result alone, when there is no design or usable plug-in, or when the file dialog
// gave no file.
int ImportNetlistWithPlugin(const PluginNode* node, std::uint32_t* result) {
  CurrentWindowData* w = ActiveWindowData;
  const ImportExtensionRecord* record = PluginRecord(node);
  if (!w || !w->design || !record || !record->ImportNetlist) return 0;
  char file[2048] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = static_cast<HWND>(w->Window);
  ofn.lpstrFilter = record->filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = Settings ? Settings->NetPath : nullptr;
  // OFN_FILEMUSTEXIST is not set, so a typed name of a missing file can come back;
  // RunNetlistImport lets that through to the plug-in.
  ofn.Flags = OFN_EXPLORER | OFN_SHAREAWARE | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return 0;
  const std::uint32_t answer = RunNetlistImport(*w, *record, file, false);
  if (result) *result = answer;
  return 1;
}

// Imports a known path without a dialog, as a reimport. The 1 returned means that the import was
// run; its result is not passed on.
int ImportNetlistFile(const PluginNode* node, const char* path) {
  CurrentWindowData* w = ActiveWindowData;
  const ImportExtensionRecord* record = PluginRecord(node);
  if (!w || !w->design || !record || !record->ImportNetlist || !path) return 0;
  RunNetlistImport(*w, *record, path, true);
  return 1;
}

// Needs a window with a design and a record with an ImportNetlist function, which both callers in
// this file check. The new netlist is built in a group of its own beside the old one, and the old
// group is replaced only in RunSuccessSteps.
std::uint32_t RunNetlistImport(CurrentWindowData& w, const ImportExtensionRecord& record, const char* path,
                               bool reimport) {
  // The plug-in reads the file whole: a device or a FIFO would hang it and a
  // huge file fill the memory. Refused before anything of the design is
  // touched, in the import log and the console, the file named. A missing
  // file is the plug-in's to report, as before.
  const pl3::FileCheck check = pl3::CheckRegularFile(path ? path : "", kNetlistMaxFileBytes);
  if (!check && check.problem != pl3::FileProblem::kMissing) {
    const std::string refusal = pl3::FileRefusal(path ? path : "", check);
    OpenImportLog();
    AddImportLogLine(&gLog, kImportLogError, "FATAL ERROR: %s.", refusal.c_str());
    AddConsoleMessage(static_cast<ConsolePane*>(w.Console), 3, 0, 0, 0, 1, "%s.", refusal.c_str());
    return kImportFatal;
  }
  // Comes after the file check, so a refused file leaves the undo history as it was. From here on
  // it is gone even if the import fails.
  ClearUndoHistory(w.design);
  w.ImportState = 1;
  // The callbacks are set in a copy, which is what the plug-in receives; the caller's record stays
  // unchanged.
  ImportExtensionRecord copy = record;
  copy.AddComponent = &AddImportedComponent;
  copy.AddNet = &AddImportedNet;
  copy.ReportMessage = &ReportPluginMessage;

  // Taken before the new group is inserted: the call names no exception, so later it could return
  // the new group as the old one.
  Tower* oldGroup = NewestNetHierGroup(w.design);
  ImportContext context{InsertEmptyEntity(w.design, Type_NetHierGroup), nullptr, &w, NewImportSymbolIndex()};
  OpenImportLog();
  context.log = &gLog;
  // Must follow OpenImportLog, which replaces the list window. It lasts until the function
  // returns, so every line logged below is held back.
  const HeldLogPainting held(gLog.list);
  // The log names the file as a person writes its path.
  const std::string shown = pl3::DisplayPath(path);
  AddConsoleMessage(DesignLog(&context), 3, 0, 0, 0, 2, "Netlist imported from file \"%s\".", shown.c_str());
  if (reimport) {
    AddImportLogLine(context.log, kImportLogSuccess, "Importing net .\"%s.\"...", shown.c_str());
    AddConsoleMessage(DesignLog(&context), 3, 0, 0, 0, 0, "Importing net \"%s\".", shown.c_str());
  }

  // Without a group there is nowhere to store a netlist, so the plug-in is not called and the
  // import counts as fatal.
  std::uint32_t result = context.group ? record.ImportNetlist(&copy, path, &context) : kImportFatal;
  // A session that ended while the plug-in read the file has stopped it, or
  // would find the board changed only by a netlist it never saw whole: the
  // new group goes, and the board keeps the netlist it had.
  if (pl3::SessionEndRequested()) result = kImportStoppedAtSessionEnd;
  switch (result) {
    case kImportSupportFileMissing:
      // A warning: the netlist that was read stands.
      AddImportLogLine(context.log, kImportLogWarning,
                       "WARNING: One or more support files for the netlist could not be loaded.");
      [[fallthrough]];
    case kImportOk:
      RunSuccessSteps(context, record, path, oldGroup, reimport);
      break;
    case kImportStoppedAtSessionEnd:
      if (context.group) DeleteEntity(context.group);
      break;
    // Every other result is a failure. The new group is deleted with whatever the callbacks had
    // stored in it, and the old one, not yet touched, stays the design's netlist.
    default:
      if (result == kImportInitialiseFailed) {
        AddImportLogLine(context.log, kImportLogError, "FATAL ERROR: Import extension failed to initialise.");
      } else if (result == kImportFatal) {
        AddImportLogLine(context.log, kImportLogError,
                         "FATAL ERROR: A fatal error occured while importing the netlist, netlist not imported.");
        AddConsoleMessage(DesignLog(&context), 3, 0, 0, 0, 1,
                          "The netlist file could not be imported, check that the file is valid.");
      } else {
        AddImportLogLine(context.log, kImportLogError, "FATAL ERROR: An unknown error occured.");
      }
      if (context.group) DeleteEntity(context.group);
      break;
  }
  FreeImportSymbolIndex(context.symbols);
  ReleaseTower(&context.group);
  ReleaseTower(&oldGroup);
  ToggleNetsHiddenRatsnest(w.design);
  RebuildNetMembers();
  // The view was drawn before the ratsnest's lines were built again: drawn
  // anew, they show at once.
  if (w.Window) RedrawView(w.Window);
  Docking_SendToPaneClient(Pane_ComponentBin, kPaneRefreshMessage, reinterpret_cast<WPARAM>(&w), 0);
  return result;
}

// Shows all nets' ratsnests if every one is hidden, otherwise hides them all. With flag words 0x11
// and 0x01 the first call makes both 0x11, and the next makes both 0x01; the other bits are kept.
void ToggleNetsHiddenRatsnest(const Tower* design) {
  Tower* group = NewestNetHierGroup(design);
  bool allHidden = true;
  // A full pass of its own: the choice depends on all the nets, so no flag may change before the
  // last is read.
  ForEachNetInfo(group, [&](std::uint32_t* info) { allHidden = allHidden && (info[1] & kNetRatsnestHidden); });
  ForEachNetInfo(group, [&](std::uint32_t* info) {
    info[1] = allHidden ? info[1] & ~kNetRatsnestHidden : info[1] | kNetRatsnestHidden;
  });
  ReleaseTower(&group);
}

// ---- The callbacks ----------------------------------------------------------------------

std::uint32_t AddImportedComponent(const ImportedComponent* component, void* context) {
  auto* c = static_cast<ImportContext*>(context);
  // Refusals below return kImportFatal to the plug-in. What was already stored stays in the group
  // until RunNetlistImport deletes it on a failed result.
  if (!c || !c->group) return kImportFatal;
  // The session's end stops the plug-in's reading (see RunNetlistImport).
  if (!pl3::LongWorkTick()) return kImportFatal;
  if (!component || !component->designator) return Refuse(c, "a component without a designator was given.");
  Tower* symbol = InsertEmptyEntity(c->group, Type_ImportedSymbol);
  if (!symbol) return Refuse(c, "the netlist could not be stored.");
  AddText(symbol, Type_ImportedDesignator, component->designator);
  if (c->symbols) {
    // The newest of a designator is the one a net finds.
    Tower*& slot = c->symbols->symbols[component->designator];
    // A repeated designator releases the earlier Tower here, but the earlier symbol stays in the
    // group; only the index moves on. The index needs a duplicate because `symbol` is released at
    // the end of this block of work.
    ReleaseTower(&slot);
    slot = DuplicateTower(symbol);
  }
  Tower* list = InsertEmptyEntity(symbol, kTypeImportedAttributeList);
  // Newest first: VALUE goes in first so that NAME reads first.
  const char* const fields[2][2] = {{"VALUE", component->value}, {"NAME", component->name}};
  for (const auto& field : fields) {
    Tower* attribute = list ? InsertEmptyEntity(list, kTypeImportedAttribute) : nullptr;
    if (!attribute) continue;
    AddText(attribute, kTypeImportedAttributeName, field[0]);
    // A missing name or value is stored as "", so both attributes exist for every component.
    AddText(attribute, kTypeImportedAttributeValue, field[1] ? field[1] : "");
    ReleaseTower(&attribute);
  }
  ReleaseTower(&list);
  ReleaseTower(&symbol);

  const char* designator = component->designator;
  // No mapping text is not an error: the designator's earlier mappings are tried instead.
  if (!component->mapping) {
    if (c->window) MapAgainFromOtherGroups(*c, designator);
    return kImportOk;
  }
  FoundFilePath* found = FindFilePathInText(component->mapping);
  if (found && c->window) {
    const std::string name = MappedSymbolName(found->rest);
    // A symbol that cannot be mapped is kept as a component of the netlist; the failure is a
    // warning in both logs.
    if (!MapSymbolToDefinition(*c->window, designator, found->path, name.c_str())) {
      const std::string shown = pl3::DisplayPath(name);
      AddConsoleMessage(DesignLog(c), 3, 0, 0, 0, 2, "Failed to map symbol \"%s\" to \"%s\".", designator,
                        shown.c_str());
      AddImportLogLine(c->log, kImportLogWarning, "WARNING: Failed to map symbol \"%s\" to \"%s\".", designator,
                       shown.c_str());
    }
  }
  FreeFoundFilePath(found);
  return kImportOk;
}

// Stores each node twice: under its component, with pad and net name, and under a sub net of this
// net, with designator and pad name. A component must therefore be added before any net that
// refers to it.
std::uint32_t AddImportedNet(const ImportedNet* net, void* context) {
  auto* c = static_cast<ImportContext*>(context);
  if (!c || !c->group) return kImportFatal;
  if (!net || !net->name) return Refuse(c, "a net without a name was given.");
  // A net with no nodes is accepted, and its node pointer may then be null.
  if (net->nodeCount && !net->nodes) return Refuse(c, "a net's nodes are missing.");
  // Counts one step for the net and one for each node, so a net with 3 nodes counts 4. A false
  // answer stops the import before the net is stored.
  if (!pl3::LongWorkTicks(1 + net->nodeCount)) return kImportFatal;
  Tower* netTower = InsertEmptyEntity(c->group, Type_Net);
  if (!netTower) return Refuse(c, "the netlist could not be stored.");
  AddText(netTower, Type_NetName, net->name);
  std::uint32_t result = kImportOk;
  for (std::uint32_t i = 0; i < net->nodeCount && result == kImportOk; ++i) {
    const ImportedNetNode& node = net->nodes[i];
    if (!node.designator || !node.pin) {
      result = Refuse(c, "a net node without a designator or pin was given.");
      break;
    }
    Tower* symbol = nullptr;
    if (c->symbols) {
      auto found = c->symbols->symbols.find(node.designator);
      // Duplicated so that the release below does not take the index's own Tower; the result of
      // FindImportedSymbol is released the same way.
      if (found != c->symbols->symbols.end()) symbol = DuplicateTower(found->second);
    } else {
      symbol = FindImportedSymbol(c->group, node.designator);
    }
    if (!symbol) {
      AddImportLogLine(c->log, kImportLogError, "FATAL ERROR: could not find symbol \"%s\" when importing net \"%s\"",
                       node.designator, net->name);
      AddConsoleMessage(DesignLog(c), 3, 0, 0, 0, 1, "Could not find symbol \"%s\" for net \"%s\".", node.designator,
                        net->name);
      // One unknown component fails the whole import, not just this net. Leaving by break still
      // reaches the release of the net's Tower.
      result = kImportFatal;
      break;
    }
    Tower* pin = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
    if (pin) {
      AddText(pin, Type_ImportedPadName, node.pin);
      AddText(pin, Type_NetName, net->name);
    }
    ReleaseTower(&pin);
    ReleaseTower(&symbol);

    // The sub net's number comes from the net's counter: 1 for its first
    // node, so that node ids stay within the net's Sub Net list (1 to count)
    // and copper can join every node.
    Tower* subNet = CreateSubNetHier(netTower);
    if (subNet) {
      Tower* named = InsertEmptyEntity(subNet, Type_ImportedNetNodeHier);
      if (named) {
        AddText(named, Type_ImportedDesignator, node.designator);
        AddText(named, Type_ImportedPadName, node.pin);
      }
      ReleaseTower(&named);
    }
    ReleaseTower(&subNet);
  }
  ReleaseTower(&netTower);
  return result;
}

// Returns kImportOk for every kind, errors included: a message does not stop the import, which is
// decided by what ImportNetlist returns.
std::uint32_t ReportPluginMessage(const PluginMessage* message, void* context) {
  auto* c = static_cast<ImportContext*>(context);
  if (!message || !c) return kImportOk;
  const char* text = message->text ? message->text : "";
  ConsolePane* log = DesignLog(c);
  switch (message->kind) {
    case kPluginMessageError:
      AddImportLogLine(c->log, kImportLogError, "ERROR: %s", text);
      // The text is passed as an argument to "%s" and not as the format, so a percent sign in it
      // is printed as it stands.
      AddConsoleMessage(log, 3, 0, 0, 0, 1, "%s", text);
      break;
    case kPluginMessagePlain:
      AddImportLogLine(c->log, kImportLogWarning, "%s", text);
      AddConsoleMessage(log, 3, 0, 0, 0, 0, "%s", text);
      break;
    case kPluginMessageWarning:
      AddImportLogLine(c->log, kImportLogWarning, "WARNING: %s", text);
      AddConsoleMessage(log, 3, 0, 0, 0, 2, "%s", text);
      break;
    case kPluginMessageParseError:
      // The temporary string from DisplayPath lives until the end of this call, long enough for
      // its c_str. The file name goes to the import log; the console line has the line number and
      // text.
      AddImportLogLine(c->log, kImportLogError, "PARSE ERROR: (\"%s\":%d) %s",
                       pl3::DisplayPath(message->fileName ? message->fileName : "").c_str(),
                       static_cast<int>(message->lineNumber), text);
      AddConsoleMessage(log, 3, 0, 0, 0, 1, "Parse error: Line (%d) \"%s\".", static_cast<int>(message->lineNumber),
                        text);
      break;
    // A message of an unknown kind is dropped without a log line.
    default:
      break;
  }
  return kImportOk;
}
