/*
 * Expands "%" fields against a three-page schematic that SetUp builds in the store. The tests go
 * through ExpandTextFields, which gets the second page as its design and also depends on
 * ActiveWindowData, so that pointer has to be set before a text is expanded. The window's
 * editorKind picks one of three results: real values, fixed captions, or the text unchanged. The
 * result is a heap string that the caller frees.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../store/tower_test_support.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "platform/kernel_base.h"
#include "platform/sync.h"
#include "schematic/schematic_records.h"
#include "schematic/title_block_fields.h"
#include "store/tower.h"

namespace {

class TitleBlockFields : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    schematic_ = towertest::NewTopLevelEntity(Type_Schematic);
    const std::uint32_t one = 1;
    Tower* counter = InsertEntity(schematic_, sizeof one, Type_PageNumber, &one);
    ReleaseTower(&counter);
    // The page at i == 1 is kept, so %CURRENT_PAGE gives 2 and %TOTAL_PAGES gives 3. Its reference
    // lives until TearDown.
    for (int i = 0; i < 3; ++i) {
      Tower* page = NewPage(schematic_);
      if (i == 1) page2_ = page;
      else ReleaseTower(&page);
    }
    // SYSTEMTIME puts the day of the week before the day, so 2 is Tuesday and 5 is the day: the
    // date expands to 05/03/2024, 07:08:09.
    SYSTEMTIME created{2024, 3, 2, 5, 7, 8, 9, 0};
    Tower* date = InsertEntity(schematic_, sizeof created, Type_Date, &created);
    ReleaseTower(&date);
    // Two dots show that just the last extension is dropped: the field gives "Amp.v2".
    Put(Type_LibraryName, "C:\\Designs\\Amp.v2.P3P");
    Put(Type_ItemFileName, "Power stage");
    Tower* rev = SetUserAttribute(schematic_, "REV", "B");
    ReleaseTower(&rev);
    w_.editorKind = kEditorSchematic;
    // The design is the page, while the names, the date and REV hang on the schematic, so the
    // expansion has to reach them from a page.
    w_.design = page2_;
    ActiveWindowData = &w_;
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    ReleaseTower(&page2_);
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
  }
  void Put(std::uint16_t code, const char* text) {
    // The extra byte stores the terminating NUL with the text.
    Tower* t = InsertEntity(schematic_, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
    ReleaseTower(&t);
  }
  std::string Expand(const char* text) {
    char* out = ExpandTextFields(w_.design, text);
    // A null result becomes "(null)", because building a std::string from a null pointer is
    // undefined.
    std::string s = out ? out : "(null)";
    std::free(out);
    return s;
  }
  Tower* schematic_ = nullptr;
  Tower* page2_ = nullptr;
  CurrentWindowData w_{};
};

std::string Two(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

TEST_F(TitleBlockFields, TokensExpandByWindowKind) {
  struct Case {
    const char* text;
    std::string schematic;
    std::string library;
  };
  const Case cases[] = {
      {"100%%", "100%", "100%"},
      {"Sheet %CURRENT_PAGE of %TOTAL_PAGES", "Sheet 2 of 3", "Sheet Current Page of Total Pages"},
      {"%CREATION_DAY/%CREATION_MONTH/%CREATION_YEAR", "05/03/2024", "DD/MM/YYYY"},
      {"%CREATION_HOUR:%CREATION_MINUTE:%CREATION_SECOND", "07:08:09", "HH:MM:SS"},
      {"Rev %REV.", "Rev B.", "Rev ??REV??."},  // the library editor asks the edited item
      {"%Rev", "??Rev??", "??Rev??"},            // names compare exactly
      {"end %", "end ????", "end ????"},          // an empty token name
      {"%PROJECT_FILENAME", "Amp.v2", "Project Filename"},
      {"[%DIAGRAM_FILENAME]", "[Power stage]", "[Diagram Filename]"},
      {"%REV%CURRENT_PAGE", "B2", "??REV??Current Page"},  // a "%" opens the next token
      {"%REV%%", "B%", "??REV??%"},
      {"no fields", "no fields", "no fields"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.schematic) << c.text;
  w_.editorKind = kEditorSchematicSymbol;
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.library) << c.text;
  // In these editors even "%%" stays as two characters.
  for (std::uint32_t kind : {kEditorPcb, kEditorPackage, 0u}) {
    w_.editorKind = kind;
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.text) << kind;
  }
}

TEST_F(TitleBlockFields, CurrentDateComesFromTheClock) {
  // The clock is read on both sides of the expansion, so a run across midnight still matches one
  // of the two dates.
  SYSTEMTIME before{};
  GetLocalTime(&before);
  const std::string text = Expand("%CURRENT_DAY/%CURRENT_MONTH/%CURRENT_YEAR");
  SYSTEMTIME after{};
  GetLocalTime(&after);
  const std::string expectBefore = Two(before.wDay) + "/" + Two(before.wMonth) + "/" + std::to_string(before.wYear);
  const std::string expectAfter = Two(after.wDay) + "/" + Two(after.wMonth) + "/" + std::to_string(after.wYear);
  EXPECT_TRUE(text == expectBefore || text == expectAfter) << text;
}

// A known field without its record gives an empty text, whereas an unknown name is shown between
// question marks.
TEST_F(TitleBlockFields, MissingRecordsExpandToNothing) {
  DeleteChildEntities(schematic_, Type_LibraryName);
  DeleteChildEntities(schematic_, Type_ItemFileName);
  DeleteChildEntities(schematic_, Type_Date);
  EXPECT_EQ(Expand("<%PROJECT_FILENAME|%DIAGRAM_FILENAME|%CREATION_DAY>"), "<||>");
}

TEST_F(TitleBlockFields, ALongExpansionIsCutAtTheBufferEnd) {
  std::string long_value(3000, 'x');
  Tower* big = SetUserAttribute(schematic_, "BIG", long_value.c_str());
  ReleaseTower(&big);
  // The second text reaches the limit inside the first %BIG, so the later field and the tail have
  // no room left.
  for (const char* text : {"%BIG", "ab%BIG%BIG tail"}) {
    char* out = ExpandTextFields(w_.design, text);
    ASSERT_NE(out, nullptr);
    // strnlen stops at the buffer size, so a result without a NUL fails the comparison instead of
    // being read past its end.
    const std::size_t length = strnlen(out, kExpandedTextSize);
    EXPECT_EQ(length, kExpandedTextSize - 1) << "cut, with room for the NUL";
    std::free(out);
  }
  // A long text of plain characters is cut the same way.
  const std::string plain(2500, 'p');
  EXPECT_EQ(Expand(plain.c_str()).size(), kExpandedTextSize - 1);
}

}  // namespace
