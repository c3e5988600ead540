// Activate Linked Editor in the program as it is linked (its own
// definitions, no recording fakes), on a project that pl3_projectgen writes:
// the board "Main" linked to the schematic "Amp" and the schematic back to
// it, the board "Stray" linked to a schematic the project does not hold, and
// the board "Plain" with no link. The key goes through the window procedure
// to the command table, as the keyboard sends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_refusals.h"
#include "app/document_open.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "platform/commctrl.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "tests/app/program_start_support.h"
#include "tests/support/test_paths.h"

namespace linkedtest {

// The command's default key, Ctrl and the key code 0xDF.
constexpr std::uint16_t kLinkKey = 0xDF;

HWND ActiveChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }

std::vector<HWND> Children() {
  std::vector<HWND> out;
  for (HWND c = GetWindow(MDIClientWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

std::string Title(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::uint32_t KindOf(HWND window) {
  const auto* w = reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return w ? w->editorKind : 0;
}

std::string StatusText() {
  char text[256] = "";
  if (HWND bar = FrameStatusBar()) SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

// Ctrl held, the key's down message to the window, Ctrl let go.
void PressLinkKey(HWND view) {
  pl3::InjectKey(VK_CONTROL, true);
  pl3::PumpMessages();
  SendMessageA(view, WM_KEYDOWN, kLinkKey, 0);
  pl3::PumpMessages();
  pl3::InjectKey(VK_CONTROL, false);
  pl3::PumpMessages();
}

class LinkedEditor : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new std::string(pl3test::MakeTempDir("linked"));
    project = new std::string(*dir + "/Linked.p3p");
    const auto make = [](const char* command, const std::string& file, const std::string& arguments) {
      return pl3test::GenerateProject(PL3_PROJECTGEN, command, file, arguments);
    };
    const std::string d = *dir;
    ready = make("write", d + "/A.p3p", "Main") && make("packagesymbol", d + "/S.p3p", "Amp") &&
            make("write", d + "/B.p3p", "Stray") && make("write", d + "/C.p3p", "Plain") &&
            make("merge", *project, "'" + d + "/A.p3p' '" + d + "/S.p3p' '" + d + "/B.p3p' '" + d + "/C.p3p'") &&
            make("link", *project, "'Main?pcb' '\\Amp'") && make("link", *project, "'Amp?schematic' '\\Main'") &&
            make("link", *project, "'Stray?pcb' '\\Gone'") && pl3test::StartOnce();
  }
  void SetUp() override { ASSERT_TRUE(ready) << "the linked project could not be written"; }

  // The project's item opened as the File Open dialog opens it.
  static HWND Open(HWND frame, const char* item, std::uint16_t type) {
    const std::string container = pl3::ProgramPath(*project);
    SendOpenCommand(frame, container.c_str(), item, type);
    pl3::PumpMessages();
    pl3::ClearResponderRecords();
    return ActiveChild();
  }

  static inline std::string* dir = nullptr;
  static inline std::string* project = nullptr;
  static inline bool ready = false;
};

// From the board its schematic opens and comes to the front; pressed again
// from the board the same window comes forward; from the schematic the board
// does; with the board closed the schematic opens it again.
TEST_F(LinkedEditor, TheLinkedDocumentOpensOnceAndComesToTheFront) {
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND frame) {
    HWND board = Open(frame, "\\Main?pcb", kItemPcb);
    ASSERT_EQ(KindOf(board), kEditorPcb);
    ASSERT_EQ(Children().size(), 1u);

    PressLinkKey(board);
    HWND schematic = ActiveChild();
    ASSERT_NE(schematic, board) << "no window came to the front";
    EXPECT_EQ(KindOf(schematic), kEditorSchematic);
    EXPECT_NE(Title(schematic).find("Linked.p3p/Amp"), std::string::npos) << Title(schematic);
    EXPECT_EQ(Children().size(), 2u);

    SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(board), 0);
    ASSERT_EQ(ActiveChild(), board);
    PressLinkKey(board);
    EXPECT_EQ(ActiveChild(), schematic) << "the open schematic did not come forward";
    EXPECT_EQ(Children().size(), 2u) << "the schematic was opened a second time";

    PressLinkKey(schematic);
    EXPECT_EQ(ActiveChild(), board) << "the schematic did not bring its board forward";
    EXPECT_EQ(Children().size(), 2u);

    SendMessageA(board, WM_CLOSE, 0, 0);
    pl3::PumpMessages();
    ASSERT_EQ(Children().size(), 1u);
    SetFocus(schematic);
    PressLinkKey(schematic);
    HWND reopened = ActiveChild();
    EXPECT_NE(reopened, schematic) << "the closed board was not opened again";
    EXPECT_EQ(KindOf(reopened), kEditorPcb);
    EXPECT_NE(Title(reopened).find("Linked.p3p/Main"), std::string::npos) << Title(reopened);
    EXPECT_EQ(pl3::ResponderRecords().size(), 0u) << "a box was shown";
  }));
}

// A link to an item the project does not hold says so in a box naming the
// item and the project; nothing opens and the board stays in front.
TEST_F(LinkedEditor, ALinkToAMissingItemIsToldByName) {
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND frame) {
    HWND board = Open(frame, "\\Stray?pcb", kItemPcb);
    ASSERT_EQ(KindOf(board), kEditorPcb);
    PressLinkKey(board);
    EXPECT_EQ(ActiveChild(), board);
    EXPECT_EQ(Children().size(), 1u);
    const auto& boxes = pl3::ResponderRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Pelmora3");
    EXPECT_NE(boxes[0].text.find("Unable to open the linked schematic"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Linked.p3p/Gone"), std::string::npos) << boxes[0].text;
  }));
}

// Without a link the key beeps once and says so in the status bar, on a
// board of a project and on a new schematic alike; nothing opens.
TEST_F(LinkedEditor, WithoutALinkTheKeyBeepsAndSaysSo) {
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND frame) {
    HWND board = Open(frame, "\\Plain?pcb", kItemPcb);
    ASSERT_EQ(KindOf(board), kEditorPcb);
    int beeps = pl3::BeepCount();
    PressLinkKey(board);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_EQ(StatusText(), kBoardNotLinkedText);
    EXPECT_EQ(ActiveChild(), board);
    EXPECT_EQ(Children().size(), 1u);

    pl3::SetFallbackDialogHook([](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
    SendMessageA(frame, WM_COMMAND, 285, 0);
    pl3::PumpMessages();
    pl3::ClearDialogHooks();
    HWND schematic = ActiveChild();
    ASSERT_EQ(KindOf(schematic), kEditorSchematic);
    SetFocus(schematic);
    beeps = pl3::BeepCount();
    PressLinkKey(schematic);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_EQ(StatusText(), kSchematicNotLinkedText);
    EXPECT_EQ(ActiveChild(), schematic);
    EXPECT_EQ(Children().size(), 2u);
    EXPECT_EQ(pl3::ResponderRecords().size(), 0u);
  }));
}

}  // namespace linkedtest
