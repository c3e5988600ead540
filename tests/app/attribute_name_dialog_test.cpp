/*
 * Checks the dialog that asks for an attribute name, template 1185 with its text in control 414. A
 * hook types and clicks in the open dialog, and the tests compare the returned string, which the
 * caller frees. Two functions that open it are run against the same hook, and its procedure is
 * also started directly.
 */
#include "app/attribute_name_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "edit/attribute_choice.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"

namespace {

class AttributeName : public testing::Test {
 protected:
  // A hook left behind would answer the dialogs of the next test.
  void TearDown() override { pl3::ClearDialogHooks(); }
};

// The chooser of the attribute a new display of an item other than a symbol
// instance shows is this dialog too.
TEST_F(AttributeName, OkGivesTheNameAndAnEmptyNameIsRefused) {
  static std::string caption, offered;
  pl3::SetDialogHook(1185, [](HWND dialog) {
    char buffer[64] = {};
    GetWindowText(dialog, buffer, sizeof buffer);
    caption = buffer;
    GetDlgItemText(dialog, 414, buffer, sizeof buffer);
    offered = buffer;
    pl3::ClickDialogButton(dialog, IDOK);  // empty: refused, the dialog stays
    pl3::TypeDialogText(dialog, 414, "Tolerance");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  for (char* (*choose)() : {&ShowAttributeNameDialog, &ChooseAttributeName}) {
    pl3::ClearResponderRecords();
    // The dash tells a field that was shown empty from a hook that never ran.
    caption = offered = "-";
    char* name = choose();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Tolerance");
    std::free(name);
    EXPECT_EQ(caption, "Attribute Name");
    EXPECT_EQ(offered, "");
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text, "You must enter a net name");
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  }
}

// The text typed before Cancel is dropped, and both functions return null.
TEST_F(AttributeName, CancelGivesNothing) {
  pl3::SetDialogHook(1185, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 414, "Value");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ShowAttributeNameDialog(), nullptr);
  EXPECT_EQ(ChooseAttributeName(), nullptr);
}

TEST_F(AttributeName, TheProcedureShowsAndReplacesTheCallersText) {
  // The procedure frees this text and puts its own in place, so it must come from malloc; it gets
  // the pointer's address to do so.
  char* text = static_cast<char*>(std::malloc(8));
  std::strcpy(text, "Old");
  static std::string offered;
  pl3::SetDialogHook(1185, [](HWND dialog) {
    char buffer[64] = {};
    GetDlgItemText(dialog, 414, buffer, sizeof buffer);
    offered = buffer;
    pl3::TypeDialogText(dialog, 414, "New");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(1185), nullptr, &AttributeNameDialogProc,
                           reinterpret_cast<LPARAM>(&text)),
            1);
  EXPECT_EQ(offered, "Old");
  EXPECT_STREQ(text, "New");  // the old text was freed (ASan reports a leak otherwise)
  std::free(text);
}

}  // namespace
