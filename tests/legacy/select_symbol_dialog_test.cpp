// "Select Symbol Definition" driven through its dialog hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/pl2_reader.h"
#include "legacy/select_symbol_dialog.h"
#include "platform/dialog_hooks.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "tests/legacy/pl2_writer.h"

namespace selectsymboltest {

// ReadAndAnswer is static and has no fixture object to work on, so its instructions and findings
// pass through the static members. They keep their values from one Show() to the next: a test sets
// pick and button before the call and reads names, data, caption and the beep count after it.
class SelectSymbolDefinition : public testing::Test {
 protected:
  void SetUp() override {
    pl2test::PcbFile file;
    // The order here fixes the results the tests expect: DIP14 is record 0, ALPHA 1 and
    // TWELVECHARSX 2.
    file.symbols = {{"DIP14", pl2test::SymbolBody({}, {})},
                    {"ALPHA", pl2test::SymbolBody({}, {})},
                    {"TWELVECHARSX", pl2test::SymbolBody({}, {})}};
    context.buffer = file.Write();
    ASSERT_EQ(ParsePl2Header(&context), Pl2Read_Ok);
  }
  void TearDown() override { pl3::ClearDialogHooks(); }
  // Runs the dialog to its end and returns its result. The context travels as a raw pointer in the
  // init parameter, which holds because the call is modal.
  INT_PTR Show() {
    return DialogBoxParamA(nullptr, kSelectSymbolDefinitionTemplate, nullptr, &SelectSymbolDefinitionDlgProc,
                           reinterpret_cast<LPARAM>(&context));
  }

  // What the hook saw, and how it answers: a name to pick (empty for
  // none), then the button (0 for a double click on the pick).
  static inline std::vector<std::string> names;
  static inline std::vector<LPARAM> data;
  static inline std::string pick;
  static inline int button = IDOK;
  static inline int beepsBeforeAnswer = 0;
  static inline std::string caption;
  static void ReadAndAnswer(HWND dialog) {
    names.clear();
    data.clear();
    char title[64] = {};
    GetWindowTextA(dialog, title, sizeof title);
    caption = title;
    HWND list = GetDlgItem(dialog, kSelectSymbolDefinitionList);
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[32] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(text);
      data.push_back(SendMessageA(list, LB_GETITEMDATA, i, 0));
    }
    const int before = pl3::BeepCount();
    pl3::ClickDialogButton(dialog, IDOK);  // nothing picked yet: a beep, and the dialog stays
    beepsBeforeAnswer = pl3::BeepCount() - before;
    if (!pick.empty()) {
      pl3::PickDialogListText(dialog, kSelectSymbolDefinitionList, pick.c_str());
      // The double click needs the line in the list, which may differ from the record index, so it
      // is read back from the selection just made.
      if (button == 0) {
        const auto line = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
        pl3::DoubleClickDialogListItem(dialog, kSelectSymbolDefinitionList, line);
        return;
      }
    }
    pl3::ClickDialogButton(dialog, button);
  }

  Pl2ImportContext context;
};

TEST_F(SelectSymbolDefinition, OkGivesTheRecordIndexOfTheChosenName) {
  pl3::SetDialogHook(kSelectSymbolDefinitionTemplate, &ReadAndAnswer);
  pick = "ALPHA";
  button = IDOK;
  EXPECT_EQ(Show(), 1);
  EXPECT_EQ(caption, "Select Symbol Definition");
  ASSERT_EQ(names.size(), 3u);
  const char* expected[] = {"DIP14", "ALPHA", "TWELVECHARSX"};
  // No list order is assumed. The item data is bounded first because it then indexes the expected
  // names.
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_GE(data[i], 0);
    ASSERT_LT(data[i], 3);
    EXPECT_EQ(names[i], expected[data[i]]) << "each name carries its record index";
  }
  EXPECT_EQ(beepsBeforeAnswer, 1);
  EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(SelectSymbolDefinition, ADoubleClickChoosesAndCancelGivesMinusOne) {
  pl3::SetDialogHook(kSelectSymbolDefinitionTemplate, &ReadAndAnswer);
  pick = "TWELVECHARSX";
  button = 0;
  EXPECT_EQ(Show(), 2);
  // The pick of the first run is still set; without clearing it the hook would select a name
  // before pressing Cancel.
  pick.clear();
  button = IDCANCEL;
  EXPECT_EQ(Show(), -1);
}

}  // namespace selectsymboltest
