// Bytes run as a Lua script against a small fixture board (tracks, vias and
// one placed symbol of eight pads), with the runaway hook's limit set low so
// that an endless loop ends. Syntax errors, run-time errors, wrong argument
// types, deep recursion, huge strings and collections in the middle of a
// walk must end in a console line, never a crash; and no Tower handle that a
// script object or iterator took may stay open once the run is over.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/application_globals.h"
#include "app/script_seams.h"
#include "edit/window_data.h"
#include "fuzz/scratch_folder.h"
#include "pcb/board_generator.h"
#include "platform/kernel_files.h"
#include "scripting/script_watchdog.h"
#include "scripting/script_module.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 12;

CurrentWindowData* Board() {
  static CurrentWindowData* block = [] {
    InitialiseApplication();
    CurrentWindowData* b = NewGeneratedBoard(2);
    BoardRequest request;
    request.tracks = 6;
    request.vias = 2;
    request.pads = 8;
    std::string error;
    if (!b || !GenerateBoardItems(*b, request, &error)) std::abort();
    ScriptHookCallLimit = 50;
    return b;
  }();
  ActiveWindowData = block;
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;
  static FuzzScratchFolder folder("pl3_script_fuzz_");
  Board();
  const std::string host = (folder.path / "input.lua").string();
  std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  const std::string path = pl3::ProgramPath(host);
  RunScript(path.c_str());
  if (ScriptTowersHeld() != 0) {
    std::fprintf(stderr, "script_fuzz: %lld Tower handles left open\n", static_cast<long long>(ScriptTowersHeld()));
    std::abort();
  }
  return 0;
}
