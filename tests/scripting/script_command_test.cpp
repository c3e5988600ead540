// End to end without a display: a script of the "pcb" folder becomes a
// command of the command table, and the command runs it against the board.
#include <gtest/gtest.h>

#include <cstring>

#include "app/builtin_commands.h"
#include "app/command_table.h"
#include "objects/graphic_records.h"
#include "scripting/script_list.h"
#include "tests/scripting/script_fixture.h"

namespace {

class ScriptCommand : public scripttest::ScriptBoard {
 protected:
  void TearDown() override {
    FreeScriptList();
    ScriptBoard::TearDown();
  }
};

TEST_F(ScriptCommand, AScriptCommandInABoardWindowChangesATrackAndRebuildsTheView) {
  // This first size takes index 0, so the second gets a different index and the later check cannot
  // pass on a zeroed field.
  AddLineSize(10, 0);
  const std::uint32_t wide = AddLineSize(1, 2);
  // 182880 is half of 10 * 36576, the same half width as the first size.
  Tower* track = AddTrack(182880);
  WriteInstallFile("Scripts\\pcb\\Widen Tracks.lua",
                   "for g in pl.allgraphics() do\n"
                   "  if g:getproperties().type == 'line' then g:setproperties({sizeindex = " +
                       std::to_string(wide) + ", sizetype = 'indexed'}) end\nend\npl.redraw()\n"
                       "print(pl.allgraphics()():getproperties().width)");
  // A script in a sub-folder must not be registered, which the count of one checks.
  WriteInstallFile("Scripts\\pcb\\folder\\not a script.lua", "print('no')");
  // The list comes before RegisterCommands, which makes the commands from its entries.
  BuildScriptList();
  RegisterCommands();
  const CommandRecord* command = nullptr;
  int scripts = 0;
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    const CommandRecord& r = LiveCommandTable.records[i];
    if (std::strncmp(r.name, "script.run.", 11) == 0) ++scripts;
    // The blank in the file name becomes an underscore in the command name, while the extension
    // stays.
    if (std::strcmp(r.name, "script.run.PCB.Widen_Tracks.lua") == 0) command = &r;
  }
  EXPECT_EQ(scripts, 1);
  ASSERT_NE(command, nullptr);
  ASSERT_EQ(block->Display, nullptr);
  // The user parameter is the one argument that can tell the handler which script to run.
  command->handler(nullptr, nullptr, nullptr, command->userParameter);
  const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(track));
  EXPECT_EQ(line->head.sizeFlags & 3, 1);
  EXPECT_EQ(line->head.sizeIndex, wide);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1"}));
  // The display was null before the run, so a list here comes from the script's redraw.
  EXPECT_NE(block->Display, nullptr);
}

}  // namespace
