// An earlier-generation file from bytes: the header of a ".PCB" file, every
// component field record and every symbol attribute it names, and the
// conversion of its tracks, texts and vias into a scratch design; for an
// ".LL" file (magic 0x1A "ORV") the library directory and its symbols'
// attributes. No read may pass the buffer, whatever the counts say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "legacy/pl2_conversion.h"
#include "legacy/pl2_reader.h"
#include "store/tower.h"
#include "tests/legacy/scratch_pcb.h"

namespace {

void ReadSymbols(Pl2ImportContext& context) {
  for (std::uint16_t s = 1; s <= context.symbolCount; ++s)
    for (std::uint16_t a = 1; a <= 4; ++a) {
      auto block = ReadSymbolAttribute(&context, s, a);
      if (!block) break;
      for (const auto& field : block->fields)
        if (strnlen(field, kPl2FieldSize) > kPl2FieldSize - 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  Pl2ImportContext context;
  context.buffer.assign(data, data + size);
  if (size >= 4 && std::memcmp(data, "\x1A" "ORV", 4) == 0) {
    if (LoadPl2LibraryDirectory(&context) == Pl2Read_Ok) ReadSymbols(context);
    return 0;
  }
  if (ParsePl2Header(&context) != Pl2Read_Ok) return 0;
  for (std::int32_t i = 0; i < context.componentCount; ++i) {
    const std::uint8_t length = context.buffer[context.componentsOffset + 8u * static_cast<std::uint32_t>(i) + 6u];
    context.cursor = context.componentRecordOffsets[i];
    auto block = ReadFieldRecord(&context, length, ComponentFieldTable);
    if (context.cursor > context.buffer.size()) std::abort();
  }
  ReadSymbols(context);

  pl2test::ScratchPcb scratch;
  ConvertPl2Tracks(&context);
  ConvertPl2Vias(&context, size % 2 ? kPl2ModeGeneratedSymbols : kPl2ModeGhostSymbols);
  ConvertPl2Texts(&context);
  return 0;
}
