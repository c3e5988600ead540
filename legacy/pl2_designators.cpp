// Unique designators for the components of an earlier-generation board.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "legacy/pl2_symbols.h"
#include "objects/console_seams.h"

namespace {

constexpr std::uint32_t kImportMessageKind = 2;
constexpr std::uint32_t kConsoleInformationAtPoint = 0x104;

bool TakenBefore(const std::vector<Pl2Component>& components, std::size_t index, const std::string& candidate) {
  for (std::size_t i = 0; i < index; ++i)
    if (candidate == components[i].designator) return true;
  return false;
}

}  // namespace

void MakeDesignatorUnique(std::vector<Pl2Component>& components, std::size_t index) {
  if (index == 0 || index >= components.size()) return;
  Pl2Component& component = components[index];
  const std::string read(component.designator, strnlen(component.designator, kPl2DesignatorSize - 1));
  std::string candidate = read;
  // Each number is tried once, so this ends after at most `index` renames.
  for (std::uint32_t n = 1; TakenBefore(components, index, candidate); ++n)
    candidate = read + "_" + std::to_string(n);
  if (candidate == read) return;
  // The reader cuts designators to 16 characters, so a suffix always fits;
  // one that would not leaves the designator as it is.
  if (candidate.size() >= kPl2DesignatorSize) return;
  const pl3::Point at = Pl2ComponentPosition(component.x, component.y);
  auto* pane = ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr;
  AddConsoleMessage(pane, kImportMessageKind, at.x, at.y, 0, kConsoleInformationAtPoint,
                    "Duplicate designator \"%s\", renamed symbol to \"%s\".", read.c_str(), candidate.c_str());
  std::memcpy(component.designator, candidate.c_str(), candidate.size() + 1);
}
