// The texts of the lines a console pane keeps in its tower, oldest first:
// what a command or a check logged, for the tests and benchmarks that read
// it back.
#pragma once
#include <string>
#include <vector>

#include "app/consoles.h"
#include "objects/payload_access.h"
#include "store/tower.h"

namespace pl3test {

// Empty for a pane that keeps no lines (or none at all).
inline std::vector<std::string> ConsoleTexts(const ConsolePane* pane) {
  std::vector<std::string> texts;
  Tower* lines = pane && pane->lines ? GetChildTower(pane->lines, Type_ConsoleLine) : nullptr;
  while (lines && FindNextEntity(lines)) {
    const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
    texts.push_back(text ? text : "");
  }
  ReleaseTower(&lines);
  // The newest line is first in the tower.
  return {texts.rbegin(), texts.rend()};
}

}  // namespace pl3test
