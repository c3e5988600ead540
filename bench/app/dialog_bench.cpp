// The Keyboard page of the Configuration sheet opened and closed headless
// with every built-in command listed (the table copied, one item per command
// name in natural caption order, the first selected and its keys shown, all
// freed again) against sorting the same captions alone with std::sort in the
// natural order (NaturalOrderLess: CompareNamesNatural's order made total, as
// std::sort needs). Both sides give the same list, checked before timing;
// the ratio is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/accelerator_edit.h"
#include "app/builtin_commands.h"
#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/settings_block.h"
#include "geometry/natural_order.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "ui/configuration_sheet.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 50;

struct Setup {
  Setup() {
    setenv("PL3_BACKEND", "headless", 1);
    // A block without folders: no bindings file is read or written.
    Settings = static_cast<SettingsBlock*>(std::calloc(1, sizeof(SettingsBlock)));
    RegisterCommands();
    RegisterAcceleratorEditClass(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "DialogBenchFrame";
    RegisterClassA(&wc);
    FrameWindow = CreateWindowExA(0, "DialogBenchFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
  }
};
Setup& Once() {
  static Setup setup;
  return setup;
}

HWND OpenKeyboardPage() {
  return CreateDialogParamA(nullptr, MAKEINTRESOURCE(kKeyboardPage), FrameWindow, &KeyboardPageProc, 0);
}

std::vector<std::string> ListedCaptions(HWND page) {
  std::vector<std::string> captions;
  const int n = static_cast<int>(SendDlgItemMessageA(page, kCommandList, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::string text(static_cast<std::size_t>(SendDlgItemMessageA(page, kCommandList, LB_GETTEXTLEN, i, 0)), '\0');
    SendDlgItemMessageA(page, kCommandList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    captions.push_back(text);
  }
  return captions;
}

// The caption of each command name once, in table order.
std::vector<const char*> DistinctCaptions() {
  std::vector<const char*> captions, names;
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    const CommandRecord& r = LiveCommandTable.records[i];
    if (std::any_of(names.begin(), names.end(), [&](const char* n) { return pl3::EqualsNoCase(n, r.name); })) continue;
    names.push_back(r.name);
    captions.push_back(r.caption ? r.caption : "");
  }
  return captions;
}

void KeyboardPage(benchmark::State& state) {
  Once();
  const std::vector<const char*> source = DistinctCaptions();
  std::vector<const char*> sorted(source.size());
  const auto natural = [](const char* a, const char* b) { return pl3::NaturalOrderLess(a, b); };
  // The same list on both sides before anything is timed.
  HWND check = OpenKeyboardPage();
  const std::vector<std::string> listed = ListedCaptions(check);
  DestroyWindow(check);
  std::copy(source.begin(), source.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.end(), natural);
  if (listed != std::vector<std::string>(sorted.begin(), sorted.end())) {
    state.SkipWithError("the page lists other captions than the sort gives");
    return;
  }
  Clock::duration full{}, bare{};
  std::size_t consumed = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      HWND page = OpenKeyboardPage();
      consumed += static_cast<std::size_t>(SendDlgItemMessageA(page, kCommandList, LB_GETCOUNT, 0, 0));
      DestroyWindow(page);
      full += Clock::now() - start;
      std::copy(source.begin(), source.end(), sorted.begin());
      start = Clock::now();
      std::sort(sorted.begin(), sorted.end(), natural);
      consumed += sorted.size();
      bare += Clock::now() - start;
      benchmark::DoNotOptimize(sorted.data());
    }
  }
  benchmark::DoNotOptimize(consumed);
  const double ratio = std::chrono::duration<double>(full) / std::chrono::duration<double>(bare);
  state.counters["ratio"] = ratio;
  state.counters["commands"] = static_cast<double>(source.size());
  std::printf("Keyboard page with %zu commands: %.2f times sorting their captions alone\n", source.size(), ratio);
}
BENCHMARK(KeyboardPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
