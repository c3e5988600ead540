// An earlier-generation board from bytes through the whole import, in the
// mode the first byte chooses (4012 generated symbols, 2411 ghost symbols,
// 2014 flags), the "Import PL2 Symbol" question answered by the next byte;
// and, for a first byte of 3, the rest as an import settings file. Nothing
// may read past the buffer, whatever the counts and offsets say.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/settings_block.h"
#include "fuzz/fuzz_input.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_import.h"
#include "legacy/pl2_symbols.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/legacy/scratch_pcb.h"

namespace {

constexpr std::uint32_t kModes[3] = {kPl2ModeGeneratedSymbols, kPl2ModeGhostSymbols, kPl2ModeSymbolFlags};
std::uint8_t g_answer = 0;

int AnswerOk(HWND, const char*, const char*, UINT) { return IDOK; }

void AnswerQuestion(HWND dialog) {
  pl3::SetDialogCheck(dialog, (g_answer & 1) ? kImportSymbolSmd : kImportSymbolPth, true);
  pl3::SetDialogCheck(dialog, kImportSymbolUnreferencedAsVias, (g_answer & 2) != 0);
  pl3::ClickDialogButton(dialog, (g_answer & 4) ? IDCANCEL : IDOK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  FuzzInput in{data, size};
  const std::uint8_t choice = in.Byte() % 4;
  g_answer = in.Byte();
  Pl2ImportContext context;
  if (choice == 3) {
    ParseImportSettings(&context, in.data, in.size);
    for (const ImportSettingEntry& e : context.importSettings)
      if (FindImportSetting(context, e.key) == nullptr) __builtin_trap();
    return 0;
  }
  context.buffer.assign(in.data, in.data + in.size);
  // Mode 4012 reads and writes its settings file in the folder the fuzzer runs in.
  static SettingsBlock block{};
  static char here[] = ".";
  block.InstallPath = here;
  Settings = &block;
  pl3::SetMessageBoxBackend(&AnswerOk);
  pl3::SetDialogHook(kImportSymbolOptionsDialogId, &AnswerQuestion);
  {
    pl2test::ScratchPcb scratch;
    ImportPl2PcbBuffer(&context, "fuzz.PCB", kModes[choice]);
  }
  pl3::ClearDialogHooks();
  pl3::SetMessageBoxBackend(nullptr);
  return 0;
}
