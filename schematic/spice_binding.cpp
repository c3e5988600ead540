#include "schematic/spice_binding.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dynlib.h"
#include "platform/helper_process.h"
#include "platform/helper_wait.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "schematic/spice_deck_check.h"
#include "schematic/spice_host_protocol.h"
#include "store/document_backups.h"

namespace {

using pl3::SpiceMessage;

// The simulator's vector type of a time scale and of a frequency scale.
constexpr int kScaleTypeTime = 1;
constexpr int kScaleTypeFrequency = 2;

// The simulator runs in a host program of its own (schematic/spice_host.cpp),
// so that a crash, an abort or a hang of the library costs the program
// nothing. What one host tells, read by a thread of the binding's: its
// records are kept to the end, as that thread may still write them while
// the host is let go.
struct Instance {
  std::atomic<unsigned> starts{0};  // background commands it started
  std::atomic<unsigned> ends{0};    // background commands it ended
  std::atomic<bool> quitRequested{false};
  std::atomic<bool> gone{false};    // the host ended (howItEnded says how)
  std::atomic<bool> ending{false};  // the binding ends it: nothing to report
  std::atomic<bool> spoke{false};   // its first answer or its end came
  std::string howItEnded;           // written before `gone` is set
  std::mutex lock;                  // guards the answer
  std::condition_variable answered;
  bool hasAnswer = false;
  pl3::SpiceFrame answer;
};

struct Simulator {
  pl3::HelperProcess process;
  std::thread reader;
  Instance* instance = nullptr;
  std::int32_t has = 0;  // the library's functions, kSpiceHas*
  bool helloTaken = false;  // what the host has was taken from its first answer
  bool heard = false;       // the user-interface thread heard of its first answer or end
};

// What the waits for the host name ("Waiting for the SPICE simulator: tran 1u 1m").
constexpr const char* kSimulatorTitle = "the SPICE simulator";
// Shown once a command has run this long in the background.
constexpr UINT kAnnounceAfterMs = 300;
// Lines handed to the console at one wake of the user-interface thread, so
// that a simulator that prints without end leaves the program its input.
constexpr size_t kLinesPerWake = 1000;
// How long a question to the host may take (the largest deck's loading
// included) before the host is taken for hung and ended.
constexpr int kAnswerLimitMs = 30000;

struct Binding {
  std::string libraryPath = "libngspice.so.0";
  std::string hostProgram = "pl3_spice_host";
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
  // A question waits for the host's answer (user-interface thread only).
  bool asking = false;
  // The command under way in the simulator's background thread, and the
  // commands typed meanwhile (user-interface thread only).
  bool running = false;
  unsigned startsAtStart = 0;
  unsigned endsAtStart = 0;
  bool announced = false;
  UINT_PTR announceTimer = 0;
  std::deque<std::string> waiting;
  // A simulator was ended or lost: the next command starts another.
  bool replaceEnded = false;
  // The circuit the simulator holds of the "circbyline" lines given so far.
  pl3::SpiceLineCircuit lineCircuit;
  // Every plot made, alive to the end: the windows hold their addresses.
  std::vector<std::unique_ptr<SpiceViewport>> viewports;
  // The entries "ngspice.dll" exports: those whose simulator functions the
  // library has. Registered with the built-in library, so kept to the end.
  std::vector<pl3::BuiltInSymbol> exported;
  // Why functions of the library are missing, for stream 1 once it is set.
  std::vector<std::string> missingNotes;
  // Called once the host started in the background has answered or ended.
  void (*hostReady)() = nullptr;
};

// Never destroyed: the thread reading a host may still run as the program's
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

// A line the library printed: "stdout " and "stderr " name its stream.
void OnPrint(const std::string& text) {
  int stream = 0;
  const char* line = text.c_str();
  if (StartsWith(line, "stdout ")) {
    line += 7;
  } else if (StartsWith(line, "stderr ")) {
    line += 7;
    stream = 1;
  }
  Say(stream, line);
}

// ---- The host ----------------------------------------------------------------------------------

// On the user-interface thread: the host's first answer (its hello) or its
// end came, and whoever waits for a host started in the background goes on.
void OnHostSpoke(void* context) {
  Binding& b = State();
  if (static_cast<Instance*>(context) != b.simulator.instance) return;  // a host since ended
  b.simulator.heard = true;
  if (void (*ready)() = std::exchange(b.hostReady, nullptr)) ready();
}

// Tells the user-interface thread, once a host, of its first answer or end.
void TellSpoke(Instance* instance) {
  if (!instance->spoke.exchange(true)) pl3::PostUiThreadCall(&OnHostSpoke, instance);
}

// The reading thread of one host: output and the background thread's start
// and end as they come, each answer to its asker, and the host's end.
void ReadHost(Instance* instance, pl3::HelperProcess process) {
  pl3::SpiceFrame frame;
  while (pl3::ReceiveSpiceFrame(process.channel, &frame)) {
    pl3::SpicePayloadReader in{frame.payload};
    switch (frame.kind) {
      case SpiceMessage::kPrint:
        OnPrint(in.Text());
        break;
      case SpiceMessage::kBackground:
        // The simulator's end of a command is seen on the user-interface
        // thread, which starts what waits after it.
        if (in.Int() != 0) {
          ++instance->ends;
          Wake();
        } else {
          ++instance->starts;
        }
        break;
      case SpiceMessage::kExit:
        instance->quitRequested = true;
        Wake();
        break;
      default: {
        {
          std::lock_guard<std::mutex> guard(instance->lock);
          instance->answer = std::move(frame);
          instance->hasAnswer = true;
          instance->answered.notify_all();
        }
        TellSpoke(instance);
        break;
      }
    }
    frame = {};
  }
  instance->howItEnded = pl3::WaitForHelperEnd(process.pid);
  {
    std::lock_guard<std::mutex> guard(instance->lock);
    instance->gone = true;
    instance->answered.notify_all();
  }
  TellSpoke(instance);
  if (!instance->ending) Wake();
}

// Ends the host at once with all it started, and forgets it.
void EndHost() {
  Binding& b = State();
  Simulator& s = b.simulator;
  if (s.instance) s.instance->ending = true;
  pl3::KillHelperGroup(s.process.pid);
  pl3::ShutDownChannel(s.process.channel);
  if (s.reader.joinable()) s.reader.join();
  pl3::CloseChannel(s.process.channel);
  s.process = {};
  s.instance = nullptr;
  s.has = 0;
  s.helloTaken = false;
  s.heard = false;
  b.initialised = false;
}

bool HostLost() {
  const Instance* instance = State().simulator.instance;
  return instance && instance->gone && !instance->ending;
}

void EndRun();

// The host ended by itself, hung or was given up (`given`: why): the
// console says how, the commands waiting for it are dropped, and the next
// command starts a new one.
void LoseSimulator(const std::string& given = {}) {
  Binding& b = State();
  Instance* instance = b.simulator.instance;
  if (!instance) return;
  const std::string how = instance->gone  ? instance->howItEnded
                          : given.empty() ? "it did not answer within 30 seconds"
                                          : given;
  EndRun();
  EndHost();
  b.replaceEnded = true;
  DrainQueue();
  Say(1, "SPICE simulator stopped: " + how + "; the next command starts a new one.");
  for (const std::string& line : b.waiting) Say(0, "Not run: " + line);
  b.waiting.clear();
}

// Asks the host and waits for its answer, the windows painting meanwhile
// (platform/helper_wait.h: Escape, or the box that names the command after a
// second, ends the wait, as the session's end does). False when the host
// ended, did not answer in time or was given up: it is then lost, and the
// console says so. A question asked while another waits (a paint during
// that wait) is not asked: the channel carries one at a time.
bool Ask(SpiceMessage kind, const std::string& payload, pl3::SpiceFrame* answer, const std::string& subject = {}) {
  Binding& b = State();
  Simulator& s = b.simulator;
  Instance* instance = s.instance;
  if (!instance || b.asking) return false;
  {
    std::lock_guard<std::mutex> guard(instance->lock);
    instance->hasAnswer = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
  bool answered = false;
  b.asking = true;
  pl3::HelperWait wait(kSimulatorTitle, subject, OnUiThread() && b.initialised);
  if (pl3::SendSpiceFrame(s.process.channel, kind, payload, kAnswerLimitMs)) {
    std::unique_lock<std::mutex> guard(instance->lock);
    const auto come = [&] { return instance->hasAnswer || instance->gone; };
    while (!come() && std::chrono::steady_clock::now() < deadline) {
      instance->answered.wait_for(guard, std::chrono::milliseconds(pl3::kChannelWaitLookMs), come);
      if (come()) break;
      guard.unlock();
      const bool waiting = wait.KeepWaiting();
      guard.lock();
      if (!waiting) break;
    }
    answered = instance->hasAnswer;
    if (answered) *answer = std::move(instance->answer);
  }
  b.asking = false;
  if (answered) return true;
  if (wait.Ended() != pl3::HelperWaitEnd::kWaiting) {
    LoseSimulator(wait.EndText());
    return false;
  }
  if (!instance->gone) {
    // A host that could not take the question may be ending: a moment for
    // its end to be heard, so that the console names the cause.
    std::unique_lock<std::mutex> guard(instance->lock);
    instance->answered.wait_for(guard, std::chrono::seconds(1), [&] { return instance->gone.load(); });
  }
  LoseSimulator();
  return false;
}

// Asks for a number; `failed` when the host was lost.
std::int32_t AskInt(SpiceMessage kind, const std::string& payload, std::int32_t failed = 1,
                    const std::string& subject = {}) {
  pl3::SpiceFrame answer;
  if (!Ask(kind, payload, &answer, subject)) return failed;
  pl3::SpicePayloadReader in{answer.payload};
  return in.Int();
}

// Starts a host, which loads the library and says what it has, without
// waiting for it. False with the reason when it could not be started.
bool BeginHost(std::string* why) {
  Binding& b = State();
  Simulator& s = b.simulator;
  pl3::HelperProcess process;
  if (!pl3::StartHelperProcess(b.hostProgram, {pl3::HostPath(b.libraryPath)}, &process, why)) return false;
  b.instances.push_back(std::make_unique<Instance>());
  Instance* instance = b.instances.back().get();
  s.process = process;
  s.instance = instance;
  s.reader = std::thread(&ReadHost, instance, process);
  return true;
}

// Waits for the host's first answer, once, and takes what the library has
// from it. False, the host ended, when it could not load the library.
bool TakeHello() {
  Binding& b = State();
  Simulator& s = b.simulator;
  if (s.helloTaken) return true;
  Instance* instance = s.instance;
  pl3::SpiceFrame hello;
  {
    std::unique_lock<std::mutex> guard(instance->lock);
    instance->answered.wait_for(guard, std::chrono::milliseconds(kAnswerLimitMs),
                                [&] { return instance->hasAnswer || instance->gone; });
    if (instance->hasAnswer) hello = std::move(instance->answer);
  }
  pl3::SpicePayloadReader in{hello.payload};
  const bool hellos = hello.kind == SpiceMessage::kHello;
  const bool loaded = hellos && in.Int() == 1;
  // Only a host's own refusal names its cause; what another frame holds is
  // no reason.
  const std::string reason = hellos ? in.Text() : std::string();
  if (!loaded) {
    // "exited with code 3", "was killed by signal 11 (...)", "did not answer".
    std::string how = instance->gone ? instance->howItEnded : "did not answer";
    if (how.rfind("killed", 0) == 0) how = "was " + how;
    EndHost();
    pl3::SetLastDynlibError(!reason.empty() ? reason : "the simulator host " + how);
    return false;
  }
  s.has = in.Int();
  b.lineCircuit = {};
  std::vector<std::string> missing;
  for (std::int32_t i = 0, n = in.Int(); i < n && in.ok; ++i) missing.push_back(in.Text());
  b.missingNotes = std::move(missing);
  s.helloTaken = true;
  return true;
}

// A host that has said what the library has: the one started in the
// background, once it answers, else a new one.
bool LoadSimulator() {
  if (!State().simulator.instance) {
    std::string why;
    if (!BeginHost(&why)) {
      pl3::SetLastDynlibError(why);
      return false;
    }
  }
  return TakeHello();
}

// Runs one command line in the library now; its result, 1 when the host was
// lost. A quiet one's notes on the library's own thread are not shown. A
// wait for the answer names `typed`, the line as the user typed it, or else
// the command itself.
int RunCommand(const std::string& command, bool quiet = false, const std::string& typed = {}) {
  std::string payload;
  pl3::PutSpiceInt(&payload, quiet ? 1 : 0);
  pl3::PutSpiceText(&payload, command);
  return AskInt(SpiceMessage::kCommand, payload, 1, typed.empty() ? command : typed);
}

void StopRun(bool tell);

void UnloadSimulator() {
  Binding& b = State();
  // Commands waiting for a run that ended by itself ("quit" in a deck) go
  // to the fresh simulator; those waiting for one halted here are dropped.
  if (b.running) {
    StopRun(false);
    b.waiting.clear();
  }
  EndHost();
}

// The library folder with an empty "spinit" in it when it has none, so that
// the simulator reads no start-up script of another installation; its host
// path, which SPICE_LIB_DIR and SPICE_SCRIPTS name.
std::string PrepareLibraryFolder() {
  const std::string& folder = State().libraryFolder;
  if (folder.empty()) return {};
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
  return host;
}

int Initialise() {
  Binding& b = State();
  b.uiThread = std::this_thread::get_id();
  b.replaceEnded = false;
  if (!LoadSimulator()) {
    Say(1, "SPICE simulator not available: " + pl3::LastDynlibError() + ".");
    return 1;
  }
  if (!(b.simulator.has & pl3::kSpiceHasInit)) return 1;
  std::string payload;
  pl3::PutSpiceText(&payload, PrepareLibraryFolder());
  if (AskInt(SpiceMessage::kInit, payload) != 0) return 1;
  b.initialised = true;
  RunCommand("set num_threads=1");
  DrainQueue();
  return 0;
}

// "quit": the simulator is ended and started afresh, the program goes on.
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

// A copy of the named vector (magnitudes of complex values), or false.
bool CopyVector(const std::string& name, std::vector<double>* values, int* type) {
  std::string payload;
  pl3::PutSpiceText(&payload, name);
  pl3::SpiceFrame answer;
  if (!Ask(SpiceMessage::kVector, payload, &answer)) return false;
  pl3::SpicePayloadReader in{answer.payload};
  const bool found = in.Int() == 1;
  const int vectorType = in.Int();
  const std::int32_t length = in.Int();
  if (!found || length < 0 || in.rest.size() != static_cast<size_t>(length) * sizeof(double)) return false;
  values->resize(static_cast<size_t>(length));
  for (double& value : *values) value = in.Double();
  if (type) *type = vectorType;
  return true;
}

// The scale of the current plot: its time or frequency vector, else the
// point index.
void CopyScale(SpiceViewport* view, size_t length) {
  const std::int32_t has = State().simulator.has;
  std::vector<std::string> names;
  pl3::SpiceFrame answer;
  if ((has & pl3::kSpiceHasCurrentPlot) && (has & pl3::kSpiceHasAllVectors) &&
      Ask(SpiceMessage::kCurrentPlot, {}, &answer)) {
    pl3::SpicePayloadReader in{answer.payload};
    const bool found = in.Int() == 1;
    const std::string plot = in.Text();
    std::string payload;
    pl3::PutSpiceText(&payload, plot);
    if (found) {
      view->title = plot;
      if (Ask(SpiceMessage::kAllVectors, payload, &answer)) {
        pl3::SpicePayloadReader all{answer.payload};
        for (std::int32_t i = 0, n = all.Int(); i < n && all.ok; ++i) names.push_back(all.Text());
      }
    }
  }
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
  if (!(b.simulator.has & pl3::kSpiceHasVectorInfo)) {
    Say(1, "plot: not available, the simulator library has no ngGet_Vec_Info");
    return 1;
  }
  auto view = std::make_unique<SpiceViewport>();
  for (const std::string& name : PlotArguments(arguments)) {
    SpiceTrace trace{name, {}};
    if (!CopyVector(name, &trace.values, nullptr)) {
      if (!b.simulator.instance) return 1;  // the simulator stopped, and the console said so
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

// Halts the run under way. The library waits for its thread a second at
// most. A thread still running then may be waiting for a command it started
// through its shell ("shell sleep 100"), which no halt reaches: the host's
// children end, with what they started, and the thread is given a second
// more. A simulator that does not stop even so (a .control loop that does
// not heed the halt) is ended, and the next command starts another.
void StopRun(bool tell) {
  Binding& b = State();
  Instance* instance = b.simulator.instance;
  DrainQueue();
  // A thread asked for a moment ago may not have begun: the library's halt
  // would not see it.
  for (int waited = 0; instance && !instance->gone && waited < 1000 && instance->starts == b.startsAtStart &&
                       instance->ends == b.endsAtStart;
       ++waited)
    Sleep(1);
  RunCommand("bg_halt", true);
  if (!b.simulator.instance) return;  // the simulator stopped, and the console said so
  if (instance->ends == b.endsAtStart && AskInt(SpiceMessage::kEndChildren, {}, 0) > 0)
    for (int waited = 0; waited < 1000 && instance->ends == b.endsAtStart; ++waited) Sleep(1);
  if (!b.simulator.instance) return;
  EndRun();
  if (instance->ends != b.endsAtStart) {
    DrainQueue();
    if (tell) Say(0, "Simulation halted.");
    return;
  }
  EndHost();
  b.replaceEnded = true;
  DrainQueue();
  if (tell)
    Say(1, "Simulation abandoned: the simulator did not stop, so a new one takes the next commands "
           "(the old one was ended).");
}

void AnnounceRun(HWND, UINT, UINT_PTR id, DWORD) {
  Binding& b = State();
  KillTimer(nullptr, id);
  if (id == b.announceTimer) b.announceTimer = 0;
  if (!b.running || b.announced || RunEnded()) return;
  b.announced = true;
  Say(0, kRunningLine);
}

int StartRun(const std::string& command, const std::string& typed) {
  Binding& b = State();
  b.startsAtStart = b.simulator.instance->starts;
  b.endsAtStart = b.simulator.instance->ends;
  b.running = true;
  b.announced = false;
  b.announceTimer = SetTimer(nullptr, 0, kAnnounceAfterMs, &AnnounceRun);
  // Starting lets go of the thread the last command ended, with a note.
  const int result = RunCommand(command, true, typed);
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
    result = RunCommand(line);
  } else {
    // The library's lexer and its reading of decks end the simulator on
    // some inputs (schematic/spice_deck_check.h): those the checks know are
    // refused here with the file and line, and a deck path it would misread
    // is handed over in a form it reads whole. Any other such input ends
    // only the host, which the console names.
    std::string command = line.substr(line.find_first_not_of(" \t"));
    // What the user typed, as the wait for the simulator names it.
    const std::string typed = command.substr(0, command.find_last_not_of(" \t\r") + 1);
    if (StartsWith(command.c_str(), "bg_")) command.erase(0, 3);
    const pl3::SpiceCommandCheck check = pl3::CheckSpiceCommand(command, DeckPlaces(), &State().lineCircuit);
    if (check.refused) {
      Say(1, check.message);
      return 1;
    }
    return StartRun("bg_" + check.line, typed);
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
    if (HostLost()) LoseSimulator();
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

// Whether a simulator takes commands; the one after a simulator that was
// ended or lost is started here.
bool Ready() {
  Binding& b = State();
  if (HostLost()) LoseSimulator();
  if (!b.initialised && b.replaceEnded) Initialise();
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
  if (halted && SessionEnded()) {
    // The session has ended and its work is in backups: the simulator's
    // host ends at once rather than after a halt's wait.
    EndRun();
    EndHost();
    b.replaceEnded = true;
  } else if (halted) {
    StopRun(true);
  }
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
  const std::int32_t has = State().simulator.has;
  if (std::strcmp(name, "Spice_Initialise") == 0) return has & pl3::kSpiceHasInit;
  if (std::strcmp(name, "Spice_ExecuteCommand") == 0) return has & pl3::kSpiceHasCommand;
  if (std::strcmp(name, "Spice_SetSourceCircuit") == 0) return has & pl3::kSpiceHasCircuit;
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
  if (!(b.simulator.has & pl3::kSpiceHasCircuit)) return 1;
  const std::string problem = pl3::CheckSpiceDeckText(deck, DeckPlaces());
  if (!problem.empty()) {
    Say(1, problem);
    return 1;
  }
  std::string payload;
  pl3::PutSpiceInt(&payload, static_cast<std::int32_t>(cards.size()));
  for (const std::string& card : cards) pl3::PutSpiceText(&payload, card);
  b.lineCircuit = {};  // the library starts its circuit again with this one
  const int result = AskInt(SpiceMessage::kCircuit, payload);
  DrainQueue();
  ResetIfQuitRequested();
  return result;
}

namespace pl3 {

void RegisterSpiceBinding() {
  RegisterBuiltInLibrary({"ngspice.dll", kEntries, kEntryCount, &OpenBinding});
}

void SetSpiceSimulatorPath(const char* libraryPath) {
  if (State().simulator.instance) UnloadSimulator();
  State().libraryPath = libraryPath ? libraryPath : "libngspice.so.0";
}

void SetSpiceHostProgram(const char* program) {
  if (State().simulator.instance) UnloadSimulator();
  State().hostProgram = program ? program : "pl3_spice_host";
}

int SpiceHostProcess() { return State().simulator.process.pid; }

void StartSpiceHost(void (*ready)()) {
  Binding& b = State();
  Simulator& s = b.simulator;
  b.hostReady = ready;
  std::string why;
  // A host that cannot be started, or one that has already answered: the
  // caller goes on at once (loading the library then names the reason).
  if ((!s.instance && !BeginHost(&why)) || (s.instance && (s.helloTaken || s.heard))) {
    b.hostReady = nullptr;
    if (ready) ready();
  }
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
