// The SPICE binding fed generated console commands and decks: the input's
// bytes choose, up to kMostActions times, a console command
// (Spice_ExecuteCommand), a deck given as text (Spice_SetSourceCircuit) or a
// deck file then sourced, each built from pieces the simulator library
// reads in more than one way: includes of a deck that includes itself
// spelled with CRLF, "~", a variable, braces, a glob, a backquote, an alias
// or from a .control block, library sections, words of the lengths the
// library's lexer misreads, and words made of the input's bytes. Whatever
// the simulator does with them (it may crash, abort or loop in its host),
// the program must come back: once the run has settled (halted after
// kSettleMs) nothing is left under way, and a probe command echoes on a
// simulator, the old one or a new one, within kProbeMs.
//
// Only commands from the lists below are made (words from the input stand
// as arguments and element values), so that no input runs a command of the
// host's shell or writes outside the scratch folder.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_folder.h"
#include "platform/kernel_files.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "schematic/spice_binding.h"

namespace {

constexpr std::size_t kLargestInput = 2048;
constexpr int kMostActions = 6;
constexpr int kMostCards = 12;
constexpr int kSettleMs = 4000;
constexpr int kProbeMs = 20000;

std::string gFolder;  // the scratch folder, "~" to the simulator
std::vector<std::string> gLines[2];

int Out0(const char* text) {
  gLines[0].emplace_back(text);
  return 1;
}
int Out1(const char* text) {
  gLines[1].emplace_back(text);
  return 1;
}

// Takes the messages until `done` or the time is up; whether `done`.
template <typename Done>
bool PumpUntil(Done done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(2);
  }
}

// A word of the input's bytes in the characters of names and values, of a
// length the next byte chooses: short, or about a length the lexer misreads.
std::string Word(FuzzInput& in) {
  static const std::size_t kLengths[] = {1, 2, 3, 5, 8, 13, 63, 64, 65, 127, 128, 255, 256, 511, 512, 513};
  static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789_.()=+-";
  const std::size_t length = kLengths[in.Byte() % (sizeof kLengths / sizeof kLengths[0])];
  std::string word;
  for (std::size_t i = 0; i < length; ++i) word += kCharacters[in.Byte() % (sizeof kCharacters - 1)];
  return word;
}

// A path to one of the scratch folder's decks, spelled one of the ways the
// library reads.
std::string DeckPath(FuzzInput& in) {
  const std::string f = gFolder + "/";
  switch (in.Byte() % 9) {
    case 0: return f + "self.cir";
    case 1: return f + "crlf.cir";
    case 2: return "~/self.cir";
    case 3: return "$f";
    case 4: return f + "{self,deck}.cir";
    case 5: return f + "s?lf.cir";
    case 6: return "`echo " + f + "self.cir`";
    case 7: return f + "control.cir";
    default: return f + "deck.cir";
  }
}

std::string Command(FuzzInput& in) {
  switch (in.Byte() % 20) {
    case 0: return "source " + DeckPath(in);
    case 1: return "set f = " + gFolder + "/self.cir";
    case 2: return "alias d source " + DeckPath(in);
    case 3: return "d";
    case 4: return "echo " + Word(in);
    case 5: return "let x = " + Word(in);
    case 6: return "set " + Word(in) + " = " + Word(in);
    case 7: return "op";
    case 8: return "tran 1u 20u";
    case 9: return "print v(1) " + Word(in);
    case 10: return "plot v(1)";
    case 11: return "quit";
    case 12: return "bg_halt";
    case 13: return "display";
    case 14: return "destroy all";
    case 15: return "meas tran m find v(1) at=" + Word(in);
    case 16: return "dc v1 0 1 0.5";
    case 17: return "unset f";
    case 18: return "ac dec 2 1 10";
    default: return "listing";
  }
}

std::string Card(FuzzInput& in) {
  switch (in.Byte() % 14) {
    case 0: return "V1 1 0 DC " + Word(in);
    case 1: return "R1 1 0 " + Word(in);
    case 2: return "C1 1 0 1u";
    case 3: return ".include " + DeckPath(in);
    case 4: return ".inc " + gFolder + "/crlf.cir";
    case 5: return ".lib " + gFolder + "/loop.lib tt";
    case 6: return ".control";
    case 7: return ".endc";
    case 8: return Command(in);
    case 9: return ".op";
    case 10: return "* " + Word(in);
    case 11: return Word(in);
    case 12: return ".param p=" + Word(in);
    default: return ".end";
  }
}

// A deck: its title, then cards, each line ended by LF or CRLF.
std::string Deck(FuzzInput& in) {
  const std::string end = in.Byte() % 4 == 0 ? "\r\n" : "\n";
  std::string deck = "fuzzed deck" + end;
  for (int cards = in.Byte() % kMostCards; cards > 0 && in.size > 0; --cards) deck += Card(in) + end;
  return deck;
}

void Write(const std::string& name, const std::string& text) {
  std::ofstream(gFolder + "/" + name, std::ios::binary) << text;
}

// The run settles, halted if need be, and a probe comes back.
void CheckTheProgramGoesOn() {
  if (!PumpUntil([] { return !pl3::SpiceBusy(); }, kSettleMs)) {
    Spice_ExecuteCommand("bg_halt");
    if (!PumpUntil([] { return !pl3::SpiceBusy(); }, kSettleMs)) __builtin_trap();
  }
  static int probes = 0;
  const std::string probe = "probe-" + std::to_string(++probes);
  gLines[0].clear();
  Spice_ExecuteCommand(("echo " + probe).c_str());
  auto echoed = [&] {
    for (const std::string& line : gLines[0])
      if (line == probe) return true;
    return false;
  };
  if (!PumpUntil(echoed, kProbeMs)) __builtin_trap();
  PumpUntil([] { return !pl3::SpiceBusy(); }, kSettleMs);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PL3_BACKEND", "headless", 1);
  static FuzzScratchFolder scratch("pl3_spice_binding_fuzz_");
  gFolder = scratch.path.string();
  setenv("HOME", gFolder.c_str(), 1);  // "~"
  if (chdir(gFolder.c_str()) != 0) return 0;
  Write("self.cir", "self\n.include " + gFolder + "/self.cir\n.end\n");
  Write("crlf.cir", "crlf\r\n.include " + gFolder + "/crlf.cir\r\n.end\r\n");
  Write("control.cir", "control\nV1 1 0 DC 1\nR1 1 0 1k\n.control\nset f = " + gFolder + "/self.cir\nsource $f\n.endc\n.end\n");
  Write("loop.lib", ".lib tt\n.lib " + gFolder + "/loop.lib tt\n.endl tt\n");
  Write("deck.cir", "deck\nV1 1 0 DC 1\nR1 1 0 1k\n.end\n");
  pl3::SetSpiceHostProgram(PL3_SPICE_HOST);
  Spice_SetLibraryFolder(pl3::ProgramPath(gFolder + "/lib").c_str());
  Spice_RedirectIO(0, &Out0);
  Spice_RedirectIO(1, &Out1);
  Spice_Initialise();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  FuzzInput in{data, size};
  for (int action = 0; action < kMostActions && in.size > 0; ++action) {
    switch (in.Byte() % 3) {
      case 0:
        Spice_ExecuteCommand(Command(in).c_str());
        break;
      case 1:
        Spice_SetSourceCircuit(Deck(in).c_str());
        break;
      default:
        Write("deck.cir", Deck(in));
        Spice_ExecuteCommand(("source " + gFolder + "/deck.cir").c_str());
        break;
    }
  }
  CheckTheProgramGoesOn();
  gLines[0].clear();
  gLines[1].clear();
  return 0;
}
