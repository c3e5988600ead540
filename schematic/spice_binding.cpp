#include "schematic/spice_binding.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/child_processes.h"
#include "platform/dynlib.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "schematic/spice_deck_check.h"

namespace {

// What the simulator library exports that the binding uses, declared as its
// shared-library interface gives them.
struct NgComplex {
  double real;
  double imaginary;
};
struct NgVectorInfo {
  char* name;
  int type;
  short flags;
  double* realData;
  NgComplex* complexData;
  int length;
};
using NgPrint = int (*)(char*, int, void*);
using NgExit = int (*)(int, bool, bool, int, void*);
using NgBackground = int (*)(bool, int, void*);
using NgInit = int (*)(NgPrint, void*, NgExit, void*, void*, NgBackground, void*);
using NgCommand = int (*)(char*);
using NgVectorInfoOf = NgVectorInfo* (*)(char*);
using NgCircuit = int (*)(char**);
using NgCurrentPlot = char* (*)();
using NgAllVectors = char** (*)(char*);

// The simulator's vector type of a time scale and of a frequency scale.
constexpr int kScaleTypeTime = 1;
constexpr int kScaleTypeFrequency = 2;

// What one loaded simulator's callbacks tell, from whichever thread they
// come: its records are never freed, as a thread of a simulator that was let
// go may still call back.
struct Instance {
  std::atomic<bool> live{true};     // false once unloaded or let go: its callbacks are ignored
  std::atomic<unsigned> starts{0};  // background commands it started
  std::atomic<unsigned> ends{0};    // background commands it ended
  std::atomic<DWORD> threadId{0};   // its background thread, the last one started
  std::atomic<bool> quitRequested{false};
};

struct Simulator {
  HMODULE module = nullptr;
  Instance* instance = nullptr;
  NgInit init = nullptr;
  NgCommand command = nullptr;
  NgVectorInfoOf vectorInfo = nullptr;
  NgCircuit circuit = nullptr;
  NgCurrentPlot currentPlot = nullptr;
  NgAllVectors allVectors = nullptr;
};

// Shown once a command has run this long in the background.
constexpr UINT kAnnounceAfterMs = 300;
// Lines handed to the console at one wake of the user-interface thread, so
// that a simulator that prints without end leaves the program its input.
constexpr size_t kLinesPerWake = 1000;

struct Binding {
  std::string hostPath = "libngspice.so.0";
  Simulator simulator;
  SpiceOutputProc streams[2] = {nullptr, nullptr};
  SpiceNewViewportProc newViewport = nullptr;
  std::string libraryFolder;
  bool initialised = false;
  std::thread::id uiThread = std::this_thread::get_id();
  std::mutex queueLock;
  std::deque<std::pair<int, std::string>> queue;
  std::atomic<bool> wakePosted{false};
  std::vector<std::unique_ptr<Instance>> instances;
  // The command under way in the simulator's background thread, and the
  // commands typed meanwhile (user-interface thread only).
  bool running = false;
  unsigned startsAtStart = 0;
  unsigned endsAtStart = 0;
  bool announced = false;
  UINT_PTR announceTimer = 0;
  std::deque<std::string> waiting;
  // While set, the library's notes on its own thread are not shown.
  bool quietThreadNotes = false;
  // Simulators let go with a thread that would not stop; the next one is
  // loaded from a copy of the library.
  int abandoned = 0;
  bool replaceAbandoned = false;
  // Every plot made, alive to the end: the windows hold their addresses.
  std::vector<std::unique_ptr<SpiceViewport>> viewports;
  // The entries "ngspice.dll" exports: those whose simulator functions the
  // library has. Registered with the built-in library, so kept to the end.
  std::vector<pl3::BuiltInSymbol> exported;
  // Why functions of the library are missing, for stream 1 once it is set.
  std::vector<std::string> missingNotes;
};

// Never destroyed: a simulator's thread may call back while the program's
// statics are destroyed at its end.
Binding& State() {
  static Binding& binding = *new Binding;
  return binding;
}

// ---- Output ------------------------------------------------------------------------------------

void Deliver(int stream, const char* text) {
  SpiceOutputProc output = State().streams[stream];
  if (output) output(text);
}

bool OnUiThread() { return std::this_thread::get_id() == State().uiThread; }

// Delivers what other threads queued, up to `limit` lines; only on the
// user-interface thread. True when lines are left.
bool DrainQueue(size_t limit = SIZE_MAX) {
  if (!OnUiThread()) return false;
  for (size_t n = 0; n < limit; ++n) {
    std::pair<int, std::string> line;
    {
      std::lock_guard<std::mutex> guard(State().queueLock);
      if (State().queue.empty()) return false;
      line = std::move(State().queue.front());
      State().queue.pop_front();
    }
    Deliver(line.first, line.second.c_str());
  }
  std::lock_guard<std::mutex> guard(State().queueLock);
  return !State().queue.empty();
}

void OnWake(void*);

// Has the user-interface thread look at the queue and the run, once for
// however many calls come before it does.
void Wake() {
  if (!State().wakePosted.exchange(true)) pl3::PostUiThreadCall(&OnWake, nullptr);
}

// A wake lost to a test's reset must not keep the next test's away.
void ResetWake() { State().wakePosted = false; }
const bool gResetRegistered = pl3::RegisterGlobalReset(&ResetWake);

// Sends a line to a stream in order with the rest: at once on the
// user-interface thread, else through the queue.
void Say(int stream, const std::string& text) {
  if (!OnUiThread()) {
    {
      std::lock_guard<std::mutex> guard(State().queueLock);
      State().queue.emplace_back(stream, text);
    }
    Wake();
    return;
  }
  DrainQueue();
  Deliver(stream, text.c_str());
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The library's notes on its own background thread, which say nothing of
// the user's simulation (a halt says what became of it).
bool IsThreadNote(const char* line) {
  return StartsWith(line, "Background thread stopped") || StartsWith(line, "Spice not running") ||
         StartsWith(line, "Error: Couldn't stop ngspice");
}

bool Live(void* user) { return !user || static_cast<Instance*>(user)->live; }

int OnPrint(char* text, int, void* user) {
  if (!text || !Live(user)) return 0;
  int stream = 0;
  const char* line = text;
  if (StartsWith(line, "stdout ")) {
    line += 7;
  } else if (StartsWith(line, "stderr ")) {
    line += 7;
    stream = 1;
  }
  if (State().quietThreadNotes && OnUiThread() && IsThreadNote(line)) return 0;
  Say(stream, line);
  return 0;
}

// The simulator asks to end ("quit", or a fatal error): the program goes on
// and the simulator is reset once the command in progress has ended.
int OnExit(int, bool, bool, int, void* user) {
  if (!user) return 0;
  static_cast<Instance*>(user)->quitRequested = true;
  if (Live(user)) Wake();
  return 0;
}

// Called on the simulator's background thread as it starts and as it ends.
int OnBackground(bool ended, int, void* user) {
  auto* instance = static_cast<Instance*>(user);
  if (!instance) return 0;
  if (!ended) {
    // The simulation's memory is the library's, kept past its unloading.
    pl3::UntrackThisThread();
    instance->threadId = GetCurrentThreadId();
    ++instance->starts;
    return 0;
  }
  ++instance->ends;
  if (instance->live) Wake();
  return 0;
}

// ---- Loading -----------------------------------------------------------------------------------

// Looks a function up; a missing one stays null, and only what needs it is
// not available.
template <typename T>
void Bind(HMODULE module, const char* name, T* slot, std::vector<std::string>* missing) {
  *slot = reinterpret_cast<T>(GetProcAddress(module, name));
  if (!*slot) missing->push_back("SPICE simulator: " + pl3::LastDynlibError() + ".");
}

// Loads the library, or, once a simulator was let go with its thread
// running in it, a copy with state of its own.
bool LoadSimulator() {
  Simulator& s = State().simulator;
  if (s.module) return true;
  HMODULE module = nullptr;
  {
    pl3::UntrackedAllocations simulatorMemory;
    const char* path = State().hostPath.c_str();
    module = State().abandoned > 0 ? pl3::LoadLibraryCopy(path) : LoadLibrary(path);
  }
  if (!module) return false;
  Simulator bound;
  bound.module = module;
  std::vector<std::string> missing;
  Bind(module, "ngSpice_Init", &bound.init, &missing);
  Bind(module, "ngSpice_Command", &bound.command, &missing);
  Bind(module, "ngGet_Vec_Info", &bound.vectorInfo, &missing);
  Bind(module, "ngSpice_Circ", &bound.circuit, &missing);
  Bind(module, "ngSpice_CurPlot", &bound.currentPlot, &missing);
  Bind(module, "ngSpice_AllVecs", &bound.allVectors, &missing);
  s = bound;
  State().missingNotes = std::move(missing);
  return true;
}

int RunCommand(const char* command) {
  if (!State().simulator.command) return 1;
  std::string copy = command;
  pl3::UntrackedAllocations simulatorMemory;
  return State().simulator.command(copy.data());
}

// The library's own "bg_halt", its notes on its thread not shown: it stops
// the background thread, waiting about a second at most.
void HaltBackgroundThread() {
  Binding& b = State();
  b.quietThreadNotes = true;
  RunCommand("bg_halt");
  b.quietThreadNotes = false;
}

void StopRun(bool tell);

void AbandonSimulator();

void UnloadSimulator() {
  Binding& b = State();
  // No thread may run in a library that is unloaded: a run is halted, and
  // the library's last thread, which still unwinds through its code after
  // saying it ended, is waited for. One that does not end keeps the library.
  // Commands waiting for a run that ended by itself ("quit" in a deck) go
  // to the fresh simulator; those waiting for one halted here are dropped.
  if (b.running) {
    StopRun(false);
    b.waiting.clear();
  }
  Simulator& s = b.simulator;
  if (s.instance && !pl3::WaitForThreadEnd(s.instance->threadId, 2000)) {
    AbandonSimulator();
    return;
  }
  if (s.instance) s.instance->live = false;
  if (s.module) FreeLibrary(s.module);
  s = Simulator{};
  b.initialised = false;
}

// The library folder's host path, with SPICE_LIB_DIR and SPICE_SCRIPTS
// naming it and an empty "spinit" in it when it has none, so that the
// simulator reads no start-up script of another installation.
void PrepareLibraryFolder() {
  const std::string& folder = State().libraryFolder;
  if (folder.empty()) return;
  for (size_t at = folder.find_first_of("\\/", 1); at != std::string::npos; at = folder.find_first_of("\\/", at + 1))
    CreateDirectory(folder.substr(0, at).c_str(), nullptr);
  CreateDirectory(folder.c_str(), nullptr);
  const std::string spinit = folder + "\\spinit";
  if (GetFileAttributes(spinit.c_str()) == INVALID_FILE_ATTRIBUTES) {
    HANDLE file = CreateFile(spinit.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  const std::string host = pl3::HostPath(folder);
  SetEnvironmentVariable("SPICE_LIB_DIR", host.c_str());
  SetEnvironmentVariable("SPICE_SCRIPTS", host.c_str());
}

int Initialise() {
  Binding& b = State();
  b.uiThread = std::this_thread::get_id();
  b.replaceAbandoned = false;
  if (!LoadSimulator()) {
    Say(1, "SPICE simulator not available: " + pl3::LastDynlibError() + ".");
    return 1;
  }
  if (!b.simulator.init) return 1;
  PrepareLibraryFolder();
  b.instances.push_back(std::make_unique<Instance>());
  b.simulator.instance = b.instances.back().get();
  {
    pl3::UntrackedAllocations simulatorMemory;
    if (b.simulator.init(&OnPrint, nullptr, &OnExit, nullptr, nullptr, &OnBackground, b.simulator.instance) != 0)
      return 1;
  }
  b.initialised = true;
  RunCommand("set num_threads=1");
  DrainQueue();
  return 0;
}

// "quit": the simulator is unloaded and loaded afresh, the program goes on.
void ResetSimulator() {
  UnloadSimulator();
  Initialise();
}

// ---- Plots -------------------------------------------------------------------------------------

// The arguments of "plot": words split at blanks outside parentheses.
std::vector<std::string> PlotArguments(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if ((c == ' ' || c == '\t') && depth == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A copy of the named vector (magnitudes of complex values), or false. The
// simulator's answer is overwritten by its next call, so it is copied here.
bool CopyVector(const std::string& name, std::vector<double>* values, int* type) {
  std::string asked = name;
  NgVectorInfo* info = nullptr;
  {
    pl3::UntrackedAllocations simulatorMemory;
    info = State().simulator.vectorInfo(asked.data());
  }
  if (!info || info->length < 0) return false;
  values->resize(static_cast<size_t>(info->length));
  for (int i = 0; i < info->length; ++i) {
    if (info->realData) {
      (*values)[i] = info->realData[i];
    } else if (info->complexData) {
      (*values)[i] = std::hypot(info->complexData[i].real, info->complexData[i].imaginary);
    } else {
      return false;
    }
  }
  if (type) *type = info->type;
  return true;
}

// The scale of the current plot: its time or frequency vector, else the
// point index.
void CopyScale(SpiceViewport* view, size_t length) {
  Simulator& s = State().simulator;
  pl3::UntrackedAllocations simulatorMemory;
  char* plot = s.currentPlot && s.allVectors ? s.currentPlot() : nullptr;
  std::vector<std::string> names;
  if (plot) {
    if (char** all = s.allVectors(plot))
      for (int i = 0; all[i]; ++i) names.emplace_back(all[i]);
  }
  if (plot) view->title = plot;
  for (const std::string& name : names) {
    std::vector<double> values;
    int type = 0;
    if (CopyVector(name, &values, &type) && (type == kScaleTypeTime || type == kScaleTypeFrequency) &&
        values.size() == length) {
      view->scaleName = name;
      view->scale = std::move(values);
      return;
    }
  }
  view->scaleName = "index";
  view->scale.resize(length);
  for (size_t i = 0; i < length; ++i) view->scale[i] = static_cast<double>(i);
}

int Plot(const std::string& arguments) {
  Binding& b = State();
  if (!b.simulator.vectorInfo) {
    Say(1, "plot: not available, the simulator library has no ngGet_Vec_Info");
    return 1;
  }
  auto view = std::make_unique<SpiceViewport>();
  for (const std::string& name : PlotArguments(arguments)) {
    SpiceTrace trace{name, {}};
    if (!CopyVector(name, &trace.values, nullptr)) {
      Say(1, "plot: no such vector " + name);
      return 1;
    }
    if (trace.values.empty()) {
      Say(1, "plot: vector " + name + " is empty");
      return 1;
    }
    if (!view->traces.empty() && trace.values.size() != view->traces.front().values.size()) {
      Say(1, "plot: vector " + name + " has another length");
      return 1;
    }
    view->traces.push_back(std::move(trace));
  }
  if (view->traces.empty()) {
    Say(1, "plot: no vectors given");
    return 1;
  }
  CopyScale(view.get(), view->traces.front().values.size());
  Spice_ResetView(view.get());
  SpiceViewport* handle = view.get();
  b.viewports.push_back(std::move(view));
  if (b.newViewport) b.newViewport(handle);
  return 0;
}

// Where a deck's relative paths are looked for besides the current folder.
pl3::SpiceDeckPlaces DeckPlaces() {
  const std::string& folder = State().libraryFolder;
  return {folder.empty() ? std::string() : pl3::HostPath(folder)};
}

// The first word of a command line and where the rest starts.
std::string FirstWord(const std::string& line, size_t* rest) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) start = line.size();
  size_t end = line.find_first_of(" \t", start);
  if (end == std::string::npos) end = line.size();
  *rest = end;
  return line.substr(start, end - start);
}

// ---- Commands and the background run -------------------------------------------------------------
//
// Every command the simulator runs itself runs in the library's background
// thread ("bg_" before it), so that no deck, analysis or .control loop holds
// the user-interface thread. One runs at a time: a command typed meanwhile
// waits for it, in order. Once a command has run a moment the console says
// so; its end is the library's own last lines, a halt says "Simulation
// halted.".

constexpr const char* kRunningLine = "Simulation running... (Escape halts it)";

bool RunEnded() {
  const Binding& b = State();
  return b.running && b.simulator.instance && b.simulator.instance->ends != b.endsAtStart;
}

void EndRun() {
  Binding& b = State();
  b.running = false;
  if (b.announceTimer) KillTimer(nullptr, b.announceTimer);
  b.announceTimer = 0;
}

// The simulator is let go with its thread still running (a .control loop
// does not heed "bg_halt"): its callbacks are ignored from now on, its
// thread runs at idle priority, its library stays loaded as the thread runs
// in it, and the next command loads a simulator of its own.
void AbandonSimulator() {
  Binding& b = State();
  Simulator& s = b.simulator;
  if (s.instance) {
    s.instance->live = false;
    pl3::SetThreadIdle(s.instance->threadId);
  }
  s = Simulator{};
  b.initialised = false;
  ++b.abandoned;
  b.replaceAbandoned = true;
}

// Halts the run under way. The library waits for its thread a second at
// most. A thread still running then may be waiting for a command it started
// through its shell ("shell sleep 100"), which no halt reaches: the
// program's children end, with what they started, and the thread is given
// a second more. One that does not stop even so is left to itself.
void StopRun(bool tell) {
  Binding& b = State();
  Instance* instance = b.simulator.instance;
  DrainQueue();
  // A thread asked for a moment ago may not have begun: the library's halt
  // would not see it.
  for (int waited = 0; instance && waited < 1000 && instance->starts == b.startsAtStart &&
                       instance->ends == b.endsAtStart;
       ++waited)
    Sleep(1);
  HaltBackgroundThread();
  if (instance && instance->ends == b.endsAtStart && pl3::EndChildProcesses() > 0)
    for (int waited = 0; waited < 1000 && instance->ends == b.endsAtStart; ++waited) Sleep(1);
  EndRun();
  if (instance && instance->ends != b.endsAtStart) {
    DrainQueue();
    if (tell) Say(0, "Simulation halted.");
    return;
  }
  AbandonSimulator();
  if (tell)
    Say(1, "Simulation abandoned: the simulator did not stop, so a new one takes the next commands "
           "(the old one runs on at idle priority until the program ends).");
}

void AnnounceRun(HWND, UINT, UINT_PTR id, DWORD) {
  Binding& b = State();
  KillTimer(nullptr, id);
  if (id == b.announceTimer) b.announceTimer = 0;
  if (!b.running || b.announced || RunEnded()) return;
  b.announced = true;
  Say(0, kRunningLine);
}

int StartRun(const std::string& command) {
  Binding& b = State();
  b.startsAtStart = b.simulator.instance->starts;
  b.endsAtStart = b.simulator.instance->ends;
  b.running = true;
  b.announced = false;
  b.announceTimer = SetTimer(nullptr, 0, kAnnounceAfterMs, &AnnounceRun);
  // Starting lets go of the thread the last command ended, with a note.
  b.quietThreadNotes = true;
  const int result = RunCommand(command.c_str());
  b.quietThreadNotes = false;
  if (result != 0) EndRun();
  return result;
}

// After a command: a simulator that asked to end is loaded afresh.
void ResetIfQuitRequested() {
  const Binding& b = State();
  if (!b.running && b.simulator.instance && b.simulator.instance->quitRequested) ResetSimulator();
}

// Runs one command line now: "quit" and "plot" in the program, the
// library's "bg_ctrl" and "bg_pstop" (which start no thread) at once, every
// other command in the background.
int Run(const std::string& line) {
  size_t rest = 0;
  const std::string word = FirstWord(line, &rest);
  // The simulator's own "quit" only ends its state, which a fresh load does
  // too; the program goes on.
  if (word == "quit" || word == "exit") {
    ResetSimulator();
    return 0;
  }
  int result = 0;
  if (word == "plot") {
    result = Plot(line.substr(rest));
  } else if (word == "bg_ctrl" || word == "bg_pstop") {
    result = RunCommand(line.c_str());
  } else {
    // The library's lexer and its reading of decks end the program on some
    // inputs (schematic/spice_deck_check.h): those are refused here, and a
    // deck path it would misread is handed over in a form it reads whole.
    std::string command = line.substr(line.find_first_not_of(" \t"));
    if (StartsWith(command.c_str(), "bg_")) command.erase(0, 3);
    const pl3::SpiceCommandCheck check = pl3::CheckSpiceCommand(command, DeckPlaces());
    if (check.refused) {
      Say(1, check.message);
      return 1;
    }
    return StartRun("bg_" + check.line);
  }
  DrainQueue();
  ResetIfQuitRequested();
  return result;
}

// Notices the end of the run under way and starts what waits after it.
void CheckRun() {
  static bool checking = false;
  if (checking) return;  // a plot window being made; the outer check goes on
  checking = true;
  Binding& b = State();
  for (;;) {
    if (b.running && !RunEnded()) break;
    if (b.running) {
      EndRun();
      DrainQueue();
    }
    ResetIfQuitRequested();
    if (b.waiting.empty() || !b.initialised) break;
    const std::string next = b.waiting.front();
    b.waiting.pop_front();
    Run(next);
  }
  checking = false;
}

void OnWake(void*) {
  State().wakePosted = false;
  if (DrainQueue(kLinesPerWake)) Wake();
  CheckRun();
}

// Whether a simulator takes commands; the one after a simulator that was let
// go is loaded here.
bool Ready() {
  Binding& b = State();
  if (!b.initialised && b.replaceAbandoned) Initialise();
  return b.initialised;
}

// "bg_halt", typed or Escape: the run under way is halted and the commands
// waiting are dropped, each named. False when there was neither.
bool Halt() {
  Binding& b = State();
  if (RunEnded()) {
    EndRun();
    DrainQueue();
  }
  const bool halted = b.running;
  if (halted) StopRun(true);
  for (const std::string& line : b.waiting) Say(0, "Not run: " + line);
  const bool dropped = !b.waiting.empty();
  b.waiting.clear();
  return halted || dropped;
}

// ---- The built-in library ----------------------------------------------------------------------

const pl3::BuiltInSymbol kEntries[] = {
    {"Spice_RedirectIO", reinterpret_cast<FARPROC>(&Spice_RedirectIO)},
    {"Spice_Initialise", reinterpret_cast<FARPROC>(&Spice_Initialise)},
    {"Spice_ExecuteCommand", reinterpret_cast<FARPROC>(&Spice_ExecuteCommand)},
    {"Spice_SetSourceCircuit", reinterpret_cast<FARPROC>(&Spice_SetSourceCircuit)},
    {"Spice_SetNewViewportCreateProc", reinterpret_cast<FARPROC>(&Spice_SetNewViewportCreateProc)},
    {"Spice_Redraw", reinterpret_cast<FARPROC>(&Spice_Redraw)},
    {"Spice_Resize", reinterpret_cast<FARPROC>(&Spice_Resize)},
    {"Spice_ZoomIn", reinterpret_cast<FARPROC>(&Spice_ZoomIn)},
    {"Spice_ZoomOut", reinterpret_cast<FARPROC>(&Spice_ZoomOut)},
    {"Spice_ResetView", reinterpret_cast<FARPROC>(&Spice_ResetView)},
    {"Spice_SetLibraryFolder", reinterpret_cast<FARPROC>(&Spice_SetLibraryFolder)},
};
constexpr int kEntryCount = static_cast<int>(sizeof kEntries / sizeof kEntries[0]);

// Whether the loaded simulator has what the entry needs of it.
bool EntryWorks(const char* name) {
  const Simulator& s = State().simulator;
  if (std::strcmp(name, "Spice_Initialise") == 0) return s.init != nullptr;
  if (std::strcmp(name, "Spice_ExecuteCommand") == 0) return s.command != nullptr;
  if (std::strcmp(name, "Spice_SetSourceCircuit") == 0) return s.circuit != nullptr;
  return true;
}

// Loading "ngspice.dll" loads the simulator; the library then exports the
// entries that work with it, so that one the simulator cannot serve is
// missing and only the calls through it are not made.
bool OpenBinding() {
  if (!LoadSimulator()) return false;
  std::vector<pl3::BuiltInSymbol>& exported = State().exported;
  exported.clear();
  exported.reserve(kEntryCount);  // the registered table never moves
  for (const pl3::BuiltInSymbol& entry : kEntries)
    if (EntryWorks(entry.name)) exported.push_back(entry);
  pl3::RegisterBuiltInLibrary({"ngspice.dll", exported.data(), static_cast<int>(exported.size()), &OpenBinding});
  return true;
}

}  // namespace

int Spice_RedirectIO(int stream, SpiceOutputProc output) {
  if (stream != 0 && stream != 1) return 1;
  Binding& b = State();
  b.streams[stream] = output;
  // What the simulator lacks is said once its error stream has a listener.
  if (stream == 1 && output) {
    for (const std::string& note : b.missingNotes) Say(1, note);
    b.missingNotes.clear();
  }
  return 0;
}

int Spice_SetLibraryFolder(const char* folder) {
  State().libraryFolder = folder ? folder : "";
  return 0;
}

int Spice_SetNewViewportCreateProc(SpiceNewViewportProc proc) {
  State().newViewport = proc;
  return 0;
}

int Spice_Initialise() {
  if (State().initialised) return 0;
  return Initialise();
}

int Spice_ExecuteCommand(const char* command) {
  Binding& b = State();
  DrainQueue();
  if (!command) return 1;
  const std::string line = command;
  size_t rest = 0;
  const std::string word = FirstWord(line, &rest);
  if (word == "bg_halt") return Halt() ? 0 : 1;
  if (!Ready() || word.empty()) return 1;
  CheckRun();
  if (b.running) {
    b.waiting.push_back(line);
    Say(0, "Queued until the simulation ends (Escape halts it).");
    return 0;
  }
  return Run(line);
}

int Spice_SetSourceCircuit(const char* deck) {
  Binding& b = State();
  if (!deck || !Ready()) return 1;
  CheckRun();
  if (b.running) {
    Say(1, "A simulation is running: Escape halts it.");
    return 1;
  }
  std::vector<std::string> cards;
  const char* start = deck;
  for (const char* p = deck;; ++p) {
    if (*p == '\n' || *p == '\0') {
      std::string card(start, p);
      if (!card.empty() && card.back() == '\r') card.pop_back();
      cards.push_back(std::move(card));
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  if (!b.simulator.circuit) return 1;
  const std::string problem = pl3::CheckSpiceDeckText(deck, DeckPlaces());
  if (!problem.empty()) {
    Say(1, problem);
    return 1;
  }
  std::vector<char*> lines;
  for (std::string& card : cards) lines.push_back(card.data());
  lines.push_back(nullptr);
  int result = 0;
  {
    pl3::UntrackedAllocations simulatorMemory;
    result = b.simulator.circuit(lines.data());
  }
  DrainQueue();
  ResetIfQuitRequested();
  return result;
}

namespace pl3 {

void RegisterSpiceBinding() {
  RegisterBuiltInLibrary({"ngspice.dll", kEntries, kEntryCount, &OpenBinding});
}

void SetSpiceSimulatorPath(const char* hostPath) {
  if (State().simulator.module) UnloadSimulator();
  State().hostPath = hostPath ? hostPath : "libngspice.so.0";
}

void DeliverSpiceOutput() { DrainQueue(); }

bool SpiceBusy() {
  Binding& b = State();
  if (b.running || !b.waiting.empty()) return true;
  std::lock_guard<std::mutex> guard(b.queueLock);
  return !b.queue.empty();
}

const std::string& SpiceLibraryFolder() { return State().libraryFolder; }

}  // namespace pl3
