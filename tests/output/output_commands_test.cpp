// The frame's output commands reach the editor that owns each; the outputs
// that have no writer refuse with a beep and run nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "output/output_commands.h"
#include "platform/commctrl.h"
#include "platform/user.h"

namespace {
std::vector<std::string> calls;
HWND lastChild = nullptr;
void Record(const char* name, HWND child) {
  calls.emplace_back(name);
  lastChild = child;
}
}  // namespace

// These four stand outside the unnamed namespace because RunOutputCommand has to link to them as
// the editors' commands. Their 1 is what it hands back to its caller.
int OpenView3DCommand(HWND child) { Record("3d", child); return 1; }
int SetView3DModeCommand(UINT id, HWND child) { Record(("mode " + std::to_string(id)).c_str(), child); return 1; }
int OpenContourViewCommand(HWND child) { Record("contour", child); return 1; }
int InsertVectorisedBitmapCommand(HWND child) { Record("bitmap", child); return 1; }

TEST(OutputCommands, EachCommandReachesItsOwnerWithTheChild) {
  struct Case { UINT id; const char* owner; } cases[] = {
      {2571, "3d"},         {2599, "mode 2599"}, {2617, "mode 2617"}, {2619, "mode 2619"},
      {2621, "mode 2621"},  {2690, "contour"},   {2658, "bitmap"}};
  // A made-up handle: it is passed on and compared, and no window call uses it.
  HWND child = reinterpret_cast<HWND>(0x1234);
  for (const Case& c : cases) {
    calls.clear();
    lastChild = nullptr;
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(RunOutputCommand(c.id, child), 1) << c.id;
    ASSERT_EQ(calls.size(), 1u) << c.id;
    EXPECT_EQ(calls[0], c.owner) << c.id;
    EXPECT_EQ(lastChild, child) << c.id;
    EXPECT_EQ(pl3::BeepCount(), beeps) << c.id;
  }
}

TEST(OutputCommands, OutputsWithoutAWriterBeepRunNothingAndSayWhyInTheStatusBar) {
  HWND frame = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  // The refusals write to this global status bar, so the test has to supply one. Being a child of
  // the frame, it is destroyed along with it.
  StatusBarWindow = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD, 0, 0, 400, 20, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(StatusBarWindow, nullptr);
  const struct { UINT id; const char* reason; } cases[] = {
      {236, "Gerber output is not available in this system"},
      {446, "NC drill output is not available in this system"},
      {336, "Printing is not available in this system"},
      {338, "Printing is not available in this system"},
      {2372, "DXF output is not available in this system"},
      {2601, "IDF output is not available in this system"},
      {2641, "BMP output is not available in this system"}};
  for (const auto& c : cases) {
    calls.clear();
    // Blanked before each case, since 336 and 338 share one reason and the text left by the first
    // would let the second pass without writing anything.
    SendMessageA(StatusBarWindow, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(RunOutputCommand(c.id, nullptr), 0) << c.id;
    EXPECT_TRUE(calls.empty()) << c.id;
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << c.id;
    char text[128] = {};
    SendMessageA(StatusBarWindow, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, c.reason) << c.id;
  }
  // An id that no output knows only beeps.
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(RunOutputCommand(9999, nullptr), 0);
  // The beep count runs on across tests, so it is compared with the count taken just before the
  // call.
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  DestroyWindow(frame);
  // The bar went with its frame, so the global must not keep a dead handle for later code to send
  // to.
  StatusBarWindow = nullptr;
}
