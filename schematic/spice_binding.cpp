#include "schematic/spice_binding.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dynlib.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"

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
using NgInit = int (*)(NgPrint, void*, NgExit, void*, void*, void*, void*);
using NgCommand = int (*)(char*);
using NgVectorInfoOf = NgVectorInfo* (*)(char*);
using NgCircuit = int (*)(char**);
using NgCurrentPlot = char* (*)();
using NgAllVectors = char** (*)(char*);

// The simulator's vector type of a time scale and of a frequency scale.
constexpr int kScaleTypeTime = 1;
constexpr int kScaleTypeFrequency = 2;

struct Simulator {
  HMODULE module = nullptr;
  NgInit init = nullptr;
  NgCommand command = nullptr;
  NgVectorInfoOf vectorInfo = nullptr;
  NgCircuit circuit = nullptr;
  NgCurrentPlot currentPlot = nullptr;
  NgAllVectors allVectors = nullptr;
};

struct Binding {
  std::string hostPath = "libngspice.so.0";
  Simulator simulator;
  SpiceOutputProc streams[2] = {nullptr, nullptr};
  SpiceNewViewportProc newViewport = nullptr;
  std::string libraryFolder;
  bool initialised = false;
  bool quitRequested = false;
  std::thread::id uiThread = std::this_thread::get_id();
  std::mutex queueLock;
  std::deque<std::pair<int, std::string>> queue;
  // Every plot made, alive to the end: the windows hold their addresses.
  std::vector<std::unique_ptr<SpiceViewport>> viewports;
};

Binding& State() {
  static Binding binding;
  return binding;
}

// ---- Output ------------------------------------------------------------------------------------

void Deliver(int stream, const char* text) {
  SpiceOutputProc output = State().streams[stream];
  if (output) output(text);
}

bool OnUiThread() { return std::this_thread::get_id() == State().uiThread; }

// Delivers what other threads queued; only on the user-interface thread.
void DrainQueue() {
  if (!OnUiThread()) return;
  for (;;) {
    std::pair<int, std::string> line;
    {
      std::lock_guard<std::mutex> guard(State().queueLock);
      if (State().queue.empty()) return;
      line = std::move(State().queue.front());
      State().queue.pop_front();
    }
    Deliver(line.first, line.second.c_str());
  }
}

// Sends a line to a stream in order with the rest: at once on the
// user-interface thread, else through the queue.
void Say(int stream, const std::string& text) {
  if (!OnUiThread()) {
    std::lock_guard<std::mutex> guard(State().queueLock);
    State().queue.emplace_back(stream, text);
    return;
  }
  DrainQueue();
  Deliver(stream, text.c_str());
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

int OnPrint(char* text, int, void*) {
  if (!text) return 0;
  int stream = 0;
  const char* line = text;
  if (StartsWith(line, "stdout ")) {
    line += 7;
  } else if (StartsWith(line, "stderr ")) {
    line += 7;
    stream = 1;
  }
  Say(stream, line);
  return 0;
}

// The simulator asks to end ("quit", or a fatal error): the program goes on
// and the simulator is reset once the call in progress returns.
int OnExit(int, bool, bool, int, void*) {
  State().quitRequested = true;
  return 0;
}

// ---- Loading -----------------------------------------------------------------------------------

template <typename T>
bool Bind(HMODULE module, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(GetProcAddress(module, name));
  return *slot != nullptr;
}

bool LoadSimulator() {
  Simulator& s = State().simulator;
  if (s.module) return true;
  HMODULE module = nullptr;
  {
    pl3::UntrackedAllocations simulatorMemory;
    module = LoadLibrary(State().hostPath.c_str());
  }
  if (!module) return false;
  Simulator bound;
  bound.module = module;
  if (!Bind(module, "ngSpice_Init", &bound.init) || !Bind(module, "ngSpice_Command", &bound.command) ||
      !Bind(module, "ngGet_Vec_Info", &bound.vectorInfo) || !Bind(module, "ngSpice_Circ", &bound.circuit) ||
      !Bind(module, "ngSpice_CurPlot", &bound.currentPlot) || !Bind(module, "ngSpice_AllVecs", &bound.allVectors)) {
    FreeLibrary(module);
    return false;
  }
  s = bound;
  return true;
}

void UnloadSimulator() {
  Simulator& s = State().simulator;
  if (s.module) FreeLibrary(s.module);
  s = Simulator{};
  State().initialised = false;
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

int RunCommand(const char* command) {
  std::string copy = command;
  pl3::UntrackedAllocations simulatorMemory;
  return State().simulator.command(copy.data());
}

int Initialise() {
  Binding& b = State();
  b.uiThread = std::this_thread::get_id();
  if (!LoadSimulator()) {
    Say(1, "SPICE simulator not available: " + pl3::LastDynlibError() + ".");
    return 1;
  }
  PrepareLibraryFolder();
  b.quitRequested = false;
  {
    pl3::UntrackedAllocations simulatorMemory;
    if (b.simulator.init(&OnPrint, nullptr, &OnExit, nullptr, nullptr, nullptr, nullptr) != 0) return 1;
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
  char* plot = s.currentPlot();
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

// The first word of a command line and where the rest starts.
std::string FirstWord(const std::string& line, size_t* rest) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) start = line.size();
  size_t end = line.find_first_of(" \t", start);
  if (end == std::string::npos) end = line.size();
  *rest = end;
  return line.substr(start, end - start);
}

// ---- The built-in library ----------------------------------------------------------------------

bool OpenBinding() { return LoadSimulator(); }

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

}  // namespace

int Spice_RedirectIO(int stream, SpiceOutputProc output) {
  if (stream != 0 && stream != 1) return 1;
  State().streams[stream] = output;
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
  if (!command || !b.initialised) return 1;
  const std::string line = command;
  size_t rest = 0;
  const std::string word = FirstWord(line, &rest);
  int result = 0;
  // The simulator's own "quit" only ends its state, which a fresh load does
  // too; the program goes on.
  if (word == "quit" || word == "exit") {
    ResetSimulator();
    return 0;
  }
  if (word == "plot") {
    result = Plot(line.substr(rest));
  } else if (word == "bg_run") {
    result = RunCommand(("run" + line.substr(rest)).c_str());
  } else {
    result = RunCommand(line.c_str());
  }
  DrainQueue();
  if (b.quitRequested) ResetSimulator();
  return result;
}

int Spice_SetSourceCircuit(const char* deck) {
  Binding& b = State();
  if (!deck || !b.initialised) return 1;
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
  std::vector<char*> lines;
  for (std::string& card : cards) lines.push_back(card.data());
  lines.push_back(nullptr);
  int result = 0;
  {
    pl3::UntrackedAllocations simulatorMemory;
    result = b.simulator.circuit(lines.data());
  }
  DrainQueue();
  if (b.quitRequested) ResetSimulator();
  return result;
}

namespace pl3 {

void RegisterSpiceBinding() {
  RegisterBuiltInLibrary({"ngspice.dll", kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]), &OpenBinding});
}

void SetSpiceSimulatorPath(const char* hostPath) {
  if (State().simulator.module) UnloadSimulator();
  State().hostPath = hostPath ? hostPath : "libngspice.so.0";
}

void DeliverSpiceOutput() { DrainQueue(); }

const std::string& SpiceLibraryFolder() { return State().libraryFolder; }

}  // namespace pl3
