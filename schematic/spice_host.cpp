// pl3_spice_host: the program that runs the SPICE simulator library for the
// binding (schematic/spice_binding.cpp), so that whatever the library does
// on a deck or a command (a crash, an abort, a hang, commands it starts
// through its shell) costs the program nothing: the binding hears of this
// program's end and starts another. It loads the library named by its
// argument, says what it has (kHello), then answers the binding's questions
// one at a time (schematic/spice_host_protocol.h) and passes on what the
// library's callbacks tell, from whichever thread. It ends as the binding's
// channel closes.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_processes.h"
#include "platform/dynlib.h"
#include "platform/helper_process.h"
#include "platform/kernel_base.h"
#include "schematic/spice_host_protocol.h"

// Under the address checker, the library's faults end this program as
// they would without it (a signal the binding names, no report of its own),
// and the library's memory kept to the end is no leak.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:abort_on_error=1:detect_leaks=0";
}
#endif

namespace {

using pl3::SpiceMessage;

// What the simulator library exports that the host uses, declared as its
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

struct Library {
  NgInit init = nullptr;
  NgCommand command = nullptr;
  NgVectorInfoOf vectorInfo = nullptr;
  NgCircuit circuit = nullptr;
  NgCurrentPlot currentPlot = nullptr;
  NgAllVectors allVectors = nullptr;
};

Library library;
int channel = -1;
std::mutex sending;
const std::thread::id mainThread = std::this_thread::get_id();
// While a quiet command runs, the library's notes on its own thread, which
// it prints on the calling thread, are not passed on.
bool quiet = false;

// Sends a frame whole, whichever thread calls; a binding that is gone ends
// this program.
void Send(SpiceMessage kind, const std::string& payload = {}) {
  std::lock_guard<std::mutex> guard(sending);
  if (!pl3::SendSpiceFrame(channel, kind, payload)) std::_Exit(0);
}

void Reply(const std::string& payload) { Send(SpiceMessage::kReply, payload); }

void ReplyInt(std::int32_t value) {
  std::string payload;
  pl3::PutSpiceInt(&payload, value);
  Reply(payload);
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The library's notes on its own background thread, which say nothing of
// the user's simulation (a halt says what became of it).
bool IsThreadNote(const char* line) {
  if (StartsWith(line, "stdout ") || StartsWith(line, "stderr ")) line += 7;
  return StartsWith(line, "Background thread stopped") || StartsWith(line, "Spice not running") ||
         StartsWith(line, "Error: Couldn't stop ngspice");
}

int OnPrint(char* text, int, void*) {
  if (!text) return 0;
  if (quiet && std::this_thread::get_id() == mainThread && IsThreadNote(text)) return 0;
  std::string payload;
  pl3::PutSpiceText(&payload, text);
  Send(SpiceMessage::kPrint, payload);
  return 0;
}

int OnExit(int, bool, bool, int, void*) {
  Send(SpiceMessage::kExit);
  return 0;
}

int OnBackground(bool ended, int, void*) {
  std::string payload;
  pl3::PutSpiceInt(&payload, ended ? 1 : 0);
  Send(SpiceMessage::kBackground, payload);
  return 0;
}

// Looks a function up; a missing one stays null, and is named.
template <typename T>
void Bind(HMODULE module, const char* name, T* slot, std::int32_t bit, std::int32_t* has,
          std::vector<std::string>* notes) {
  *slot = reinterpret_cast<T>(GetProcAddress(module, name));
  if (*slot)
    *has |= bit;
  else
    notes->push_back("SPICE simulator: " + pl3::LastDynlibError() + ".");
}

void Load(const char* path) {
  std::string hello;
  HMODULE module = LoadLibrary(path);
  if (!module) {
    pl3::PutSpiceInt(&hello, 0);
    pl3::PutSpiceText(&hello, pl3::LastDynlibError());
    Send(SpiceMessage::kHello, hello);
    return;
  }
  std::int32_t has = 0;
  std::vector<std::string> notes;
  Bind(module, "ngSpice_Init", &library.init, pl3::kSpiceHasInit, &has, &notes);
  Bind(module, "ngSpice_Command", &library.command, pl3::kSpiceHasCommand, &has, &notes);
  Bind(module, "ngGet_Vec_Info", &library.vectorInfo, pl3::kSpiceHasVectorInfo, &has, &notes);
  Bind(module, "ngSpice_Circ", &library.circuit, pl3::kSpiceHasCircuit, &has, &notes);
  Bind(module, "ngSpice_CurPlot", &library.currentPlot, pl3::kSpiceHasCurrentPlot, &has, &notes);
  Bind(module, "ngSpice_AllVecs", &library.allVectors, pl3::kSpiceHasAllVectors, &has, &notes);
  pl3::PutSpiceInt(&hello, 1);
  pl3::PutSpiceText(&hello, "");
  pl3::PutSpiceInt(&hello, has);
  pl3::PutSpiceInt(&hello, static_cast<std::int32_t>(notes.size()));
  for (const std::string& note : notes) pl3::PutSpiceText(&hello, note);
  Send(SpiceMessage::kHello, hello);
}

// The library folder's variables, read by the library as it starts.
void Init(pl3::SpicePayloadReader in) {
  const std::string folder = in.Text();
  if (!folder.empty()) {
    SetEnvironmentVariable("SPICE_LIB_DIR", folder.c_str());
    SetEnvironmentVariable("SPICE_SCRIPTS", folder.c_str());
  }
  ReplyInt(library.init ? library.init(&OnPrint, nullptr, &OnExit, nullptr, nullptr, &OnBackground, nullptr) : 1);
}

void Command(pl3::SpicePayloadReader in) {
  quiet = in.Int() != 0;
  std::string line = in.Text();
  const int result = library.command ? library.command(line.data()) : 1;
  quiet = false;
  ReplyInt(result);
}

void Circuit(pl3::SpicePayloadReader in) {
  const std::int32_t count = in.Int();
  std::vector<std::string> cards;
  for (std::int32_t i = 0; i < count && in.ok; ++i) cards.push_back(in.Text());
  std::vector<char*> lines;
  for (std::string& card : cards) lines.push_back(card.data());
  lines.push_back(nullptr);
  ReplyInt(library.circuit ? library.circuit(lines.data()) : 1);
}

// The vector's values, magnitudes for a complex one; "not found" for a
// vector without either.
void Vector(pl3::SpicePayloadReader in) {
  std::string name = in.Text();
  NgVectorInfo* info = library.vectorInfo ? library.vectorInfo(name.data()) : nullptr;
  std::string values;
  bool found = info && info->length >= 0;
  for (int i = 0; found && i < info->length; ++i) {
    if (info->realData)
      pl3::PutSpiceDouble(&values, info->realData[i]);
    else if (info->complexData)
      pl3::PutSpiceDouble(&values, std::hypot(info->complexData[i].real, info->complexData[i].imaginary));
    else
      found = false;
  }
  std::string payload;
  pl3::PutSpiceInt(&payload, found ? 1 : 0);
  pl3::PutSpiceInt(&payload, found ? info->type : 0);
  pl3::PutSpiceInt(&payload, found ? info->length : 0);
  if (found) payload += values;
  Reply(payload);
}

void CurrentPlot() {
  const char* plot = library.currentPlot ? library.currentPlot() : nullptr;
  std::string payload;
  pl3::PutSpiceInt(&payload, plot ? 1 : 0);
  pl3::PutSpiceText(&payload, plot ? plot : "");
  Reply(payload);
}

void AllVectors(pl3::SpicePayloadReader in) {
  std::string plot = in.Text();
  char** all = library.allVectors ? library.allVectors(plot.data()) : nullptr;
  std::vector<std::string> names;
  for (int i = 0; all && all[i]; ++i) names.emplace_back(all[i]);
  std::string payload;
  pl3::PutSpiceInt(&payload, static_cast<std::int32_t>(names.size()));
  for (const std::string& name : names) pl3::PutSpiceText(&payload, name);
  Reply(payload);
}

void Answer(const pl3::SpiceFrame& frame) {
  const pl3::SpicePayloadReader in{frame.payload};
  switch (frame.kind) {
    case SpiceMessage::kInit: return Init(in);
    case SpiceMessage::kCommand: return Command(in);
    case SpiceMessage::kCircuit: return Circuit(in);
    case SpiceMessage::kVector: return Vector(in);
    case SpiceMessage::kCurrentPlot: return CurrentPlot();
    case SpiceMessage::kAllVectors: return AllVectors(in);
    // What the library's commands started through the shell (a halt that
    // does not reach a command it waits for).
    case SpiceMessage::kEndChildren: return ReplyInt(pl3::EndChildProcesses());
    default: return ReplyInt(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  channel = pl3::HelperChannel();
  Load(argc > 1 ? argv[1] : "libngspice.so.0");
  for (;;) {
    pl3::SpiceFrame frame;
    // The binding is gone: nothing of the library's is worth its exit code.
    if (!pl3::ReceiveSpiceFrame(channel, &frame)) std::_Exit(0);
    Answer(frame);
  }
}
