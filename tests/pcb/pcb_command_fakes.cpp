/*
 * Stands in for the features, dialogs and services that the PCB command handler calls, so that a
 * command can run without opening a window. A fake appends a short string to one shared call list,
 * and a test compares that list to see what ran and in which order. Where the handler depends on a
 * result, the fake takes it from the shared answers, which the test fills in before sending the
 * command. Some fakes also do a small part of the real work, such as setting the edit mode or
 * replacing a buffer, because the handler goes on to use it. The shared state sits in
 * function-local statics and returns to its defaults through Reset, which is registered as a
 * global reset hook.
 */
#include "tests/pcb/pcb_command_fakes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_seams.h"
#include "app/auto_backup.h"
#include "app/frame_operation_seams.h"
#include "app/pcb_window_seams.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/graphic_records.h"
#include "output/output_commands.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"
#include "tests/support/remove_each_fake.h"

namespace pcbfakes {

// The list is a function-local static, built on first use, so it exists even when code running
// during static initialisation reaches it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
// Compares the whole recorded string, argument included: after "info 2" was recorded,
// Called("info") is false and Called("info 2") is true.
bool Called(const std::string& call) {
  for (const std::string& c : Calls())
    if (c == call) return true;
  return false;
}
Answers& Answer() {
  static Answers answers;
  return answers;
}
SeenSetup& SeenBoardSetup() {
  static SeenSetup seen;
  return seen;
}
std::uint32_t& EnterTextLimit() {
  static std::uint32_t limit = 0;
  return limit;
}
std::string& EnterTextInitial() {
  static std::string initial;
  return initial;
}

// Assigning a fresh Answers brings back the member defaults, such as dialogResult 2 (cancel) and
// netFileRead 1, so an answer set by one test does not reach the next.
void Reset() {
  Calls().clear();
  Log().clear();
  Answer() = Answers{};
  SeenBoardSetup() = SeenSetup{};
  EnterTextLimit() = 0;
  EnterTextInitial().clear();
}
// The constant exists for its initialiser: registering happens while statics are set up, before
// any test runs.
const bool gRegistered = pl3::RegisterGlobalReset(&Reset);

void Record(const std::string& call) { Calls().push_back(call); }

}  // namespace pcbfakes

using pcbfakes::Record;

// ---- The features the handler reaches -------------------------------------------

// The editors the output commands open (output/output_commands.h); the
// outputs without a writer beep in the real dispatch.
int OpenView3DCommand(HWND) { Record("3d view"); return 1; }
int SetView3DModeCommand(UINT id, HWND) { Record("3d mode " + std::to_string(id)); return 1; }
int OpenContourViewCommand(HWND) { Record("contour view"); return 1; }
int InsertVectorisedBitmapCommand(HWND) { Record("bitmap"); return 1; }
// The origin commands of a 3D view, which the command table reaches.
void ResetView3DOffsets(HWND) { Record("3d reset origin"); }
void SetView3DOrigin(HWND) { Record("3d set origin"); }

void ImportNetCommand(std::uint32_t index) { Record("import net " + std::to_string(index)); }
void RunListedScript(std::uint32_t index) { Record("script " + std::to_string(index)); }
int OpenNetFile(HWND, const Tower*) {
  Record("open net file");
  return pcbfakes::Answer().netFileRead;
}
void GenerateNetsFromCopper(HWND) { Record("generate netlist"); }
void RunExportCommand(UINT id, HWND, const Tower*) { Record("export " + std::to_string(id)); }
void BeginPinSwap(HWND) { Record("pin swap"); }
int InsertSymbolFromNetlist(HWND) {
  Record("insert symbol");
  return pcbfakes::Answer().insertSymbolChosen;
}
void MapSymbolDefinitions(HWND) { Record("map symbols"); }
int GetSymbolByDesignator(HWND, const Tower*, const char* designator) {
  Record(std::string("get symbol ") + designator);
  return 1;
}
void BeginPlaceMechanicalSymbol(HWND, const Tower*) { Record("place mechanical"); }
void WriteDesignatorList(const Tower*) { Record("designator list"); }
void ShowFindComponentDialog(HWND) { Record("find symbol"); }
void RatsNestConfig(HWND) { Record("rats nest config"); }
void SelectNetEditTool() { Record("net edit tool"); }
void BeginNetEdit(ButtonRecord*, int operation) { Record("net edit " + std::to_string(operation)); }
void DeleteNetlist() { Record("delete netlist"); }
void AutoThermalBreak(HWND, const Tower*) { Record("auto thermal"); }
void DeleteAutoThermalBreaks(const Tower*) { Record("delete thermal"); }
void RunAutocut() { Record("autocut"); }
void RemoveAutoCuts(const Tower*) { Record("remove cuts"); }
std::intptr_t ShowPlaneClearancesDialog(HWND) {
  Record("plane clearances");
  return pcbfakes::Answer().dialogResult;
}
void RunDesignRuleCheck(HWND) { Record("drc"); }
void ConfigureDRC(HWND) { Record("configure drc"); }
int RunMacroBlockCommand(UINT id, HWND) {
  Record("macro block " + std::to_string(id));
  return 0;
}
std::intptr_t GetPCBInfoDlg(HWND, const Tower*, std::uint32_t kind) {
  Record("info " + std::to_string(kind));
  return 1;
}
// Plays the dialog in two steps: it copies what it was handed into SeenBoardSetup, then edits the
// block if the answer is 1. With any other answer the block keeps its contents and the answer is
// passed back.
std::intptr_t PCBDimensionsDlg(HWND, BoardSetupBlock* block) {
  Record("board setup dialog");
  pcbfakes::SeenSetup& seen = pcbfakes::SeenBoardSetup();
  seen.copperLayers = block->copperLayers;
  seen.board = block->board;
  // A copy, not a pointer, because the array is freed below when the dialog answers OK.
  seen.entries.assign(block->entries, block->entries + block->entryCount);
  const pcbfakes::Answers& a = pcbfakes::Answer();
  if (a.dialogResult != 1) return a.dialogResult;
  block->copperLayers = a.setupCopperLayers;
  // Differs from the default thickness of 1.0, so a test can tell a stored value from a default
  // one.
  block->board.thickness = 1.6;
  // The block owns its entries as a malloc buffer. The old one is freed here, and the new one must
  // come from malloc too.
  std::free(block->entries);
  block->entryCount = static_cast<std::uint32_t>(a.setupEntries.size());
  // Two bytes per entry and two spare, so the request is never zero bytes: three entries ask for 8
  // bytes, none asks for 2.
  block->entries = static_cast<std::uint16_t*>(std::malloc(a.setupEntries.size() * 2 + 2));
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!a.setupEntries.empty()) std::memcpy(block->entries, a.setupEntries.data(), a.setupEntries.size() * 2);
  return 1;
}
void MakePCBWindowCurrent(CurrentWindowData* block) {
  Record("make current");
  ActiveWindowData = block;
}

// ---- Engine, view, menus and log ----------------------------------------------------

void CancelCurrentOperation(HWND, void* block) {
  Record("end op");
  // Ending the operation normally leaves the window idle, with EditMode 0. keepEditMode simulates
  // an operation that does not end, which is how the idle-only commands are tested.
  if (!pcbfakes::Answer().keepEditMode) static_cast<CurrentWindowData*>(block)->EditMode = 0;
}
void RecordDesignChange() { Record("changed"); }
void SetEditCursor(std::uint32_t kind) { Record("cursor " + std::to_string(kind)); }
void SetSelectionAndOptionsMenus(std::uint32_t kind) { Record("menus " + std::to_string(kind)); }
void PutEntityOnDisplayList(void*, const Tower*) { Record("display put"); }
// Nothing is unlinked, so the head that came in is handed back for the caller to go on using.
void* RemoveFromDisplayList(void* list, const Tower*) {
  Record("display remove");
  return list;
}
void GhostSelectionArray(HDC, const SelectionInfo*) { Record("ghost selection"); }

// The selection's common type and size, read from the records' items.
std::uint32_t GetSelectionType(const SelectionInfo* list) {
  // 65535 means no primary record seen yet, and is also the result for a list without one. Two
  // texts give Type_Text; a text and a symbol give 0xFFFFFFFF.
  std::uint32_t type = 65535;
  for (const SelectionInfo* r = list; r; r = r->next) {
    if (!(r->flags & kSelectionPrimary)) continue;
    // The working copy takes precedence, so an item being edited is judged by its current state;
    // the original serves when there is no copy.
    const Tower* item = r->workingCopy ? r->workingCopy : r->original;
    const std::uint32_t code = TowerEntity(item)->typeCode;
    if (type == 65535)
      type = code;
    else if (type != code)
      return 0xFFFFFFFF;
  }
  return type;
}
int CountSelections(const SelectionInfo* list, int primaryOnly) {
  int n = 0;
  for (const SelectionInfo* r = list; r; r = r->next)
    if (!primaryOnly || (r->flags & kSelectionPrimary)) ++n;
  return n;
}

// Formats the message as the real console would and keeps it as one string, so kind 6 with flags 4
// becomes "6 4: text". The pane and the three integers are ignored, and text beyond 511 characters
// is cut.
ConsoleLine* AddConsoleMessage(ConsolePane*, std::uint32_t kind, std::int32_t, std::int32_t, std::int32_t,
                               std::uint32_t flags, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  pcbfakes::Log().push_back(std::to_string(kind) + " " + std::to_string(flags) + ": " + text);
  return nullptr;
}

// ---- The two text dialogs ---------------------------------------------------------------

std::uint8_t EnterTextDialogResult = 0;
// Takes over the caller's buffer on OK: text is freed and a new malloc string returned. On Cancel
// the same pointer comes back untouched. EnterTextDialogResult tells the caller which happened.
char* ShowEnterTextDlgEx(const char* title, const char* prompt, char* text, std::uint32_t maximumLength) {
  Record(std::string("enter text ") + title + " / " + prompt);
  pcbfakes::EnterTextLimit() = maximumLength;
  // Copied before the buffer can be freed below.
  pcbfakes::EnterTextInitial() = text ? text : "";
  const std::string& answer = pcbfakes::Answer().enteredText;
  EnterTextDialogResult = answer.empty() ? 0 : 1;
  if (answer.empty()) return text;
  std::free(text);
  return strdup(answer.c_str());
}
int RunBodyHeightDialog(HWND, std::int32_t*) { return 0; }
// Records the text as it was handed in, before any edit. An empty answer counts as Cancel and
// returns 2, leaving the payload alone.
std::intptr_t RunStringDialogEx(HWND, TextPayload* text) {
  Record("string dialog " + std::string(text->text));
  const std::string& answer = pcbfakes::Answer().editedString;
  if (answer.empty()) return 2;
  // The dialog writes at most the record's room.
  std::strncpy(text->text, answer.c_str(), kTextMaxBytes);
  return 1;
}

// The board saving commands, observed: the handler only routes them here.
int SavePCBWindow(HWND) {
  Record("save");
  return 1;
}
int SavePCBWindowAs(HWND) {
  Record("save as");
  return 1;
}
int SaveAllPCBWindows() {
  Record("save all");
  return 1;
}

// The script runner's backup before a run: the command handler reaches the
// runner, whose backup walks every document window; nothing here is backed up.
bool BackupChangedDocumentsNow() { return false; }
