// The message box of our own dialog, driven by dialog hooks: its buttons per
// type, the default button under Enter, Escape per type, and the text shown
// whole inside the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"

namespace {

constexpr int kTextId = 0xFFFF;

// SetUp sends MessageBox to the dialog under test, so that a dialog hook can look into the box and
// answer it. The hooks capture locals of the test by reference, so TearDown clears them before a
// later box could run one whose locals are gone.
class MessageBoxDialogTest : public testing::Test {
 protected:
  void SetUp() override { pl3::SetMessageBoxBackend(&pl3::ShowMessageBoxDialog); }
  void TearDown() override {
    pl3::ClearDialogHooks();
    pl3::SetMessageBoxBackend(nullptr);
  }
};

// The message skips the queue and goes straight to IsDialogMessageA, which turns Enter into the
// default button and Escape into IDCANCEL. It is addressed to GetFocus(), so the focus must
// already be inside the dialog.
void PressKey(HWND dialog, WPARAM key) {
  MSG m{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
  IsDialogMessageA(dialog, &m);
}

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST_F(MessageBoxDialogTest, EachTypeShowsItsButtonsAndEnterPressesTheDefault) {
  struct Case {
    UINT type;
    std::vector<int> buttons;
    int enter;  // the answer Enter gives
  } cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK},  // past the last button: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<int> shown;
    // The hook must be set before MessageBox, which returns only once the box is answered; the
    // Enter pressed here is that answer.
    pl3::SetDialogHookByCaption("Question", [&](HWND dialog) {
      // Probing the ids of all the types, not just the expected ones, also catches a button too
      // many.
      for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        if (GetDlgItem(dialog, id)) shown.push_back(id);
      PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(MessageBox(nullptr, "Go on?", "Question", c.type), c.enter);
    // Both lists are sorted because the probing order differs from the table's: for MB_YESNOCANCEL
    // the probe finds IDCANCEL, IDYES, IDNO. The test thus checks which buttons exist, not their
    // places.
    std::vector<int> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
  }
}

// WM_CHAR stands for the letter typed alone, WM_SYSCHAR for the letter with Alt.
void TypeChar(HWND dialog, char c, UINT message = WM_CHAR) {
  MSG m{GetFocus(), message, static_cast<WPARAM>(c), 0, 0, {}};
  IsDialogMessageA(dialog, &m);
}

// A button's underlined letter answers as a click on it, typed alone or with
// Alt; a letter no button marks, and a '&' of the box's text, answer nothing.
TEST_F(MessageBoxDialogTest, AButtonsLetterAnswersTheBox) {
  // The 'd' case aims at the "&D" in the message text below, 'q' at no mark at all; 'n' and 'Y'
  // show that case does not matter.
  struct Case {
    UINT type;
    char letter;
    UINT message;
    int answer;  // 0: the box stays open
  } cases[] = {
      {MB_YESNOCANCEL, 'n', WM_CHAR, IDNO},    {MB_YESNOCANCEL, 'Y', WM_CHAR, IDYES},
      {MB_YESNO, 'n', WM_SYSCHAR, IDNO},       {MB_ABORTRETRYIGNORE, 'i', WM_CHAR, IDIGNORE},
      {MB_YESNO, 'q', WM_CHAR, 0},             {MB_YESNO, 'd', WM_CHAR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    bool stillOpen = false;
    pl3::SetDialogHookByCaption("Question", [&](HWND dialog) {
      TypeChar(dialog, c.letter, c.message);
      // An ended dialog may be hidden before it is destroyed, so being a window is not enough to
      // count as open.
      stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      // A box the letter left open has to be answered here, or MessageBox would not return.
      if (stillOpen) pl3::ClickDialogButton(dialog, (c.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDABORT);
    });
    const int answer = MessageBox(nullptr, "Save R&D changes?", "Question", c.type);
    if (c.answer) {
      EXPECT_EQ(answer, c.answer);
      EXPECT_FALSE(stillOpen);
    } else {
      EXPECT_TRUE(stillOpen);
    }
  }
}

TEST_F(MessageBoxDialogTest, EscapeCancelsOnlyWhereTheBoxCanBeLeftUnanswered) {
  struct Case {
    UINT type;
    int escape;  // 0: Escape leaves the box open
  } cases[] = {
      {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, 0}, {MB_ABORTRETRYIGNORE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    bool stillOpen = false;
    pl3::SetDialogHookByCaption("Question", [&](HWND dialog) {
      PressKey(dialog, VK_ESCAPE);
      // Read before WM_CLOSE is sent, so it tells of Escape alone. The close box is judged by the
      // final answer, which must come from the click below: IDNO for MB_YESNO, IDRETRY for
      // MB_ABORTRETRYIGNORE.
      stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      SendMessageA(dialog, WM_CLOSE, 0, 0);
      if (stillOpen) pl3::ClickDialogButton(dialog, (c.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDRETRY);
    });
    const int answer = MessageBox(nullptr, "Go on?", "Question", c.type);
    if (c.escape) {
      EXPECT_EQ(answer, c.escape);
    } else {
      EXPECT_TRUE(stillOpen) << "Escape and the close box must not answer this question";
      EXPECT_EQ(answer, (c.type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDRETRY);
    }
  }
}

TEST_F(MessageBoxDialogTest, TheWholeTextFitsAboveTheButtonsAndTheCaptionIsTheBoxs) {
  const std::string text =
      "Save changes to a board whose name is long enough that the line must wrap at least once "
      "before it ends?\nA second line.";
  std::string caption, shownText;
  // Filled inside the hook, while the dialog's windows still exist. All three come from
  // GetWindowRect and so share screen coordinates; `client` is the dialog's outer rectangle, frame
  // included.
  RECT textRect{}, buttonRect{}, client{};
  pl3::SetDialogHookByCaption("Pelmora3", [&](HWND dialog) {
    caption = TextOf(dialog);
    shownText = TextOf(GetDlgItem(dialog, kTextId));
    GetWindowRect(GetDlgItem(dialog, kTextId), &textRect);
    GetWindowRect(GetDlgItem(dialog, IDNO), &buttonRect);
    GetWindowRect(dialog, &client);
    pl3::ClickDialogButton(dialog, IDNO);
  });
  EXPECT_EQ(MessageBox(nullptr, text.c_str(), "Pelmora3", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(caption, "Pelmora3");
  EXPECT_EQ(shownText, text);
  EXPECT_GT(textRect.bottom - textRect.top, 30) << "three lines at least";
  EXPECT_LE(textRect.bottom, buttonRect.top);
  EXPECT_GE(textRect.left, client.left);
  EXPECT_LE(textRect.right, client.right);

  // The hook is found by the caption "Error", so it answers this box only if the null caption was
  // replaced by that word.
  pl3::SetDialogHookByCaption("Error", [&](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK) << "no caption: \"Error\"; no text: empty";
}

}  // namespace
