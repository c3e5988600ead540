// A board window for script runs: the active window's block on a new PCB
// design with the usual layers, a size table, a console pane whose lines the
// tests read back, and an install folder whose "Scripts" folders the tests
// fill.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "scripting/script_watchdog.h"
#include "store/tower.h"

namespace scripttest {

struct Line {
  std::string text;
  std::uint32_t kind;
  std::uint32_t flags;
};

// A run's time limit lowered to `ms` for the life of the object, the
// program's restored after. Should the time bound fail, the hook's own limit
// ends a loop: a failure, not a hang.
struct ShortScriptLimit {
  explicit ShortScriptLimit(std::uint32_t ms) {
    ScriptTimeLimitMs = ms;
    ScriptHookCallLimit = 100000;
  }
  ~ShortScriptLimit() {
    ScriptTimeLimitMs = kScriptTimeLimitMs;
    ScriptHookCallLimit = 0;
  }
  ShortScriptLimit(const ShortScriptLimit&) = delete;
  ShortScriptLimit& operator=(const ShortScriptLimit&) = delete;
};

// Public, so that the tables of cases may build their items.
class ScriptBoard : public testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Writes the script under "<install>\Scripts\pcb" and runs it.
  void Run(const std::string& script, const std::string& name = "test.lua");
  // The console's lines, oldest first, and their texts alone.
  std::vector<Line> Lines() const;
  std::vector<std::string> Texts() const;
  // A file of the install folder, by its path below it ("Scripts\\bom\\a.lua").
  void WriteInstallFile(const std::string& relative, const std::string& bytes);
  std::string InstallFolder() const { return install; }

  // Items of the design. Each returns a Tower kept until the test ends.
  Tower* AddTrack(std::int32_t halfWidth, std::uint16_t sizeFlags = 2, std::uint32_t sizeIndex = 0,
                  std::uint16_t type = 1);
  Tower* AddRectangle(std::int32_t width, std::int32_t height, std::uint16_t sizeFlags = 2, std::uint32_t index = 0);
  Tower* AddHole(std::int32_t size1, std::int32_t size2, bool via, std::uint16_t sizeFlags = 2, std::uint32_t index = 0);
  Tower* AddArc();
  Tower* AddPolygon();
  // A placed symbol R1 with its designator (on the top silkscreen) and a
  // symbol attribute VALUE = 10k.
  Tower* AddSymbol(bool otherSide = false);
  // The designator group (128) and the attribute group (306) of a symbol.
  Tower* DesignatorOf(const Tower* symbol);
  Tower* Keep(Tower* t) {
    owned.push_back(t);
    return t;
  }
  // A line size entry in the unit (0 thou, 2 mm) of the full width.
  std::uint32_t AddLineSize(double width, std::uint8_t unit);

  std::unique_ptr<CurrentWindowData> block;
  Tower* design = nullptr;
  std::unique_ptr<ConsolePane> pane;
  HWND parent = nullptr;
  HWND console = nullptr;
  std::string install;
  std::vector<Tower*> owned;
};

// Empties the design of the items the cases add and the size lists of entries.
void ClearDesign(ScriptBoard& board);

}  // namespace scripttest
