// Keys pressed in a board window of the program, as the real-window backend
// reports them (the key, the text it types, its release), through the
// program's own message loop: every default key binding of a PCB window
// reaches the command table with its codes and the view, with the view
// focused as a new board leaves it, after a menu of the frame was opened and
// closed, after the program lost the desktop's focus and got it back on the
// frame, and after a dialog of the frame ended. The steps that set up each
// state reach no command themselves.
//
// Every record's handler is replaced by one that notes the record, and every
// record takes any edit mode, so that each binding is reachable in one
// window and the first record of its keys answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/win_main.h"
#include "edit/engine_helpers.h"
#include "edit/window_data.h"
#include "pcb/new_pcb_dialog.h"
#include "pcb/pcb_window.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"

namespace {

using Codes = std::vector<std::uint16_t>;

struct Hit {
  Codes codes;
  std::uint32_t kind;
  HWND window;
};

std::vector<Hit> gHits;

std::uint32_t NoteRecord(HWND window, void*, void*, std::uint32_t row) {
  const CommandRecord& r = LiveCommandTable.records[row];
  gHits.push_back(Hit{Codes(r.keyCodes, r.keyCodes + r.keyCount), r.contextBit, window});
  return 1;
}

std::string Text(const Codes& codes) {
  std::string out;
  for (std::uint16_t c : codes) {
    char part[16];
    std::snprintf(part, sizeof part, "%s0x%02x", out.empty() ? "" : "+", static_cast<unsigned>(c));
    out += part;
  }
  return out;
}

// The character a key types on a US keyboard, 0 for none. The host's text
// input reports it beside the key, as SDL does.
char TypedChar(int vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    default: return 0;
  }
}

// Presses a binding's keys as a user does: the modifiers, the key with the
// text it types (the keypad's + and - from the keypad), the releases.
void Press(const Codes& codes) {
  const int key = codes.back();
  const bool ctrl = codes.front() == VK_CONTROL && codes.size() > 1;
  const bool shift = (codes.size() > 1 && codes[codes.size() - 2] == VK_SHIFT);
  const bool keypad = key == VK_ADD || key == VK_SUBTRACT;
  if (ctrl) pl3::InjectKey(VK_CONTROL, true);
  if (shift) pl3::InjectKey(VK_SHIFT, true);
  pl3::InjectKey(key, true, keypad);
  if (const char c = ctrl ? 0 : TypedChar(key, shift)) {
    const char text[2] = {c, 0};
    pl3::InjectTypedText(text);
  }
  pl3::InjectKey(key, false, keypad);
  if (shift) pl3::InjectKey(VK_SHIFT, false);
  if (ctrl) pl3::InjectKey(VK_CONTROL, false);
}

// Every key sequence bound in a PCB window by default, once each, in table
// order. Ctrl+Tab is left out: the MDI client takes it as the next-window
// key, which a board window turns into its copper highlight.
std::vector<Codes> gBindings;

void CollectBindings() {
  gBindings.clear();
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    const CommandRecord& r = LiveCommandTable.records[i];
    if (r.contextBit != 1 || !r.keyCount) continue;
    const Codes codes(r.keyCodes, r.keyCodes + r.keyCount);
    if (codes == Codes{VK_CONTROL, VK_TAB}) continue;
    bool seen = false;
    for (const Codes& b : gBindings) seen = seen || b == codes;
    if (!seen) gBindings.push_back(codes);
  }
}

void NoteEveryRecord() {
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    CommandRecord& r = LiveCommandTable.records[i];
    r.handler = &NoteRecord;
    r.toolMode = -2;
    r.userParameter = i;
  }
}

// Ctrl and a layer's letter toggle that layer in a board window before any
// command hears of the key.
bool TakenByLayerToggle(const Codes& codes) {
  return codes.size() == 2 && codes[0] == VK_CONTROL && codes[1] <= 0xFF &&
         FindLayerByLetter(static_cast<char>(codes[1])) <= 254;
}

// ---- The steps, driven by messages posted behind the input they follow ----------------------

constexpr UINT kAfterSetUp = WM_APP + 1;
constexpr UINT kAfterBindings = WM_APP + 2;

HWND gFrame = nullptr;
HWND gView = nullptr;
HWND gDriver = nullptr;
int gState = 0;
int gStatesChecked = 0;
int gMenusOpened = 0;
WNDPROC gFrameProc = nullptr;

// The frame's procedure, counting the menus it opens.
LRESULT CALLBACK CountingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) ++gMenusOpened;
  return CallWindowProcA(gFrameProc, window, message, wParam, lParam);
}

const char* const kStateNames[] = {"the view focused", "after a menu of the frame was opened and closed",
                                   "after the program got the desktop's focus back on the frame",
                                   "after a dialog of the frame ended"};
constexpr int kStateCount = 4;

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

const DialogControl kQuestionControls[] = {{"BUTTON", IDOK, "OK", 10, 20, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}};
const DialogTemplate kQuestion{"KeyRoadQuestion", 0, "Question", 10, 10, 120, 50,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kQuestionControls};
const bool kQuestionRegistered = pl3::RegisterDialogTemplate(&kQuestion);

void SetUpState(int state) {
  switch (state) {
    case 1:
      // Alt+E opens the Edit menu; Escape closes it and Escape leaves the bar.
      pl3::InjectKey(VK_MENU, true);
      pl3::InjectKey('E', true);
      pl3::InjectKey('E', false);
      pl3::InjectKey(VK_MENU, false);
      pl3::InjectKeyStroke(VK_ESCAPE);
      pl3::InjectKeyStroke(VK_ESCAPE);
      break;
    case 2:
      pl3::InjectAppActivation(nullptr);
      pl3::InjectAppActivation(gFrame);
      break;
    case 3:
      pl3::SetDialogHook("KeyRoadQuestion", [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
      EXPECT_EQ(DialogBoxParamA(nullptr, "KeyRoadQuestion", gFrame, &QuestionProc, 0), IDOK);
      break;
    default: break;
  }
  PostMessageA(gDriver, kAfterSetUp, 0, 0);
}

void CheckState() {
  const char* name = kStateNames[gState];
  std::vector<std::string> expected, got;
  for (const Codes& b : gBindings)
    if (!TakenByLayerToggle(b)) expected.push_back(Text(b));
  for (const Hit& h : gHits) {
    got.push_back(Text(h.codes));
    EXPECT_EQ(h.kind, 1u) << name << ": " << Text(h.codes);
    EXPECT_EQ(h.window, gView) << name << ": " << Text(h.codes);
  }
  EXPECT_EQ(got, expected) << name;
  ++gStatesChecked;
}

LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kAfterSetUp:
      EXPECT_TRUE(gHits.empty()) << kStateNames[gState] << ": setting up reached a command, first "
                                 << (gHits.empty() ? "" : Text(gHits.front().codes));
      EXPECT_EQ(GetFocus(), gView) << kStateNames[gState];
      if (gState == 1) {
        EXPECT_EQ(gMenusOpened, 1) << "Alt+E opened the Edit menu";
      }
      gHits.clear();
      for (const Codes& b : gBindings) Press(b);
      PostMessageA(window, kAfterBindings, 0, 0);
      return 0;
    case kAfterBindings:
      CheckState();
      gHits.clear();
      if (++gState < kStateCount) {
        SetUpState(gState);
      } else {
        PostMessageA(gFrame, WM_CLOSE, 0, 0);
      }
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void StartDriving(HWND frame) {
  gFrame = frame;
  gState = 0;
  gStatesChecked = 0;
  gHits.clear();
  gMenusOpened = 0;
  gFrameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingFrameProc)));
  // A new board through File, New, New PCB and its dialog.
  pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  SendMessageA(frame, WM_COMMAND, 284, 0);
  pl3::PumpMessages();
  gView = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  ASSERT_NE(gView, nullptr) << "no board window";
  ASSERT_NE(PCBWindowData(gView), nullptr);
  CollectBindings();
  ASSERT_GT(gBindings.size(), 80u);
  NoteEveryRecord();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DriverProc;
  wc.lpszClassName = "KeyRoadDriver";
  RegisterClassA(&wc);
  gDriver = CreateWindowExA(0, "KeyRoadDriver", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gDriver, nullptr);
  SetUpState(0);
}

TEST(KeyRoad, EveryDefaultBindingReachesTheBoardViewFocusedAndAfterMenusFocusLossAndDialogs) {
  FrameReadyHook = &StartDriving;
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  FrameReadyHook = nullptr;
  EXPECT_EQ(gStatesChecked, kStateCount);
  if (gDriver) DestroyWindow(gDriver);
  gDriver = nullptr;
  UnregisterClassA("KeyRoadDriver", nullptr);
  pl3::ClearDialogHooks();
}

}  // namespace
