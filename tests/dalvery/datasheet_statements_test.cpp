// The statements' texts, escaped by the client library's connection-free
// rules (the library itself escapes on its connection, by the same rules
// for its character set).
#include "dalvery/datasheet_statements.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <string>

namespace {

// The builders take the escape as a parameter, so these tests need no server. The lambda returns
// the number of characters written to `to`, without the closing NUL, and `to` needs room for twice
// `length` plus one.
const EscapeText kEscape = [](char* to, const char* from, unsigned long length) {
  // The connection-free escape needs the client library set up first.
  static const int ready = mysql_library_init(0, nullptr, nullptr);
  (void)ready;
  return mysql_escape_string(to, from, length);
};

// One table drives all three builders, so each input is checked in the select, the insert and the
// delete. The expected texts are spelled out in full because a changed space or quote must fail
// here.
TEST(DatasheetStatements, ValuesAreEscapedInsideTheExactShapes) {
  struct Case {
    std::string attribute, fileName, select, insert, erase;
  };
  // In the first case the file name's single backslash comes out doubled. The case with a NUL
  // gives its length, 6, since a plain literal would stop at the NUL and lose the line end after
  // it. The bytes above 0x7F must pass through unchanged.
  const Case cases[] = {
      {"LM317", "sub\\a.pdf", "SELECT filename FROM datasheets WHERE attribute=\"LM317\"",
       "INSERT INTO datasheets VALUES(\"LM317\",\"sub\\\\a.pdf\")", "DELETE FROM datasheets WHERE attribute=\"LM317\""},
      {"a\"b", "", "SELECT filename FROM datasheets WHERE attribute=\"a\\\"b\"",
       "INSERT INTO datasheets VALUES(\"a\\\"b\",\"\")", "DELETE FROM datasheets WHERE attribute=\"a\\\"b\""},
      {"a\\b'c", "x\"y", "SELECT filename FROM datasheets WHERE attribute=\"a\\\\b\\'c\"",
       "INSERT INTO datasheets VALUES(\"a\\\\b\\'c\",\"x\\\"y\")",
       "DELETE FROM datasheets WHERE attribute=\"a\\\\b\\'c\""},
      // "%" is no format directive; a NUL and a line end are escaped.
      {std::string("%s%n\0\n", 6), "%d", "SELECT filename FROM datasheets WHERE attribute=\"%s%n\\0\\n\"",
       "INSERT INTO datasheets VALUES(\"%s%n\\0\\n\",\"%d\")", "DELETE FROM datasheets WHERE attribute=\"%s%n\\0\\n\""},
      {"\xDC\x80", "\xE4.pdf", "SELECT filename FROM datasheets WHERE attribute=\"\xDC\x80\"",
       "INSERT INTO datasheets VALUES(\"\xDC\x80\",\"\xE4.pdf\")", "DELETE FROM datasheets WHERE attribute=\"\xDC\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectDatasheetStatement(kEscape, c.attribute), c.select);
    EXPECT_EQ(InsertDatasheetStatement(kEscape, c.attribute, c.fileName), c.insert);
    EXPECT_EQ(DeleteDatasheetStatement(kEscape, c.attribute), c.erase);
  }
}

TEST(DatasheetStatements, AStatementThatWouldNotFitIsRefused) {
  const std::string shape = "SELECT filename FROM datasheets WHERE attribute=\"\"";
  // The select's fixed text is 50 characters and one byte is kept for the closing NUL, so `room`
  // is the buffer size less 51.
  const std::size_t room = kStatementBufferSize - 1 - shape.size();
  EXPECT_EQ(SelectDatasheetStatement(kEscape, std::string(room, 'x'))->size(), kStatementBufferSize - 1);
  EXPECT_FALSE(SelectDatasheetStatement(kEscape, std::string(room + 1, 'x')));
  // Escaping counts: half as many quotes fill the same room.
  EXPECT_TRUE(SelectDatasheetStatement(kEscape, std::string(room / 2, '"')));
  // Each quote becomes two characters, so this is at least `room` + 1 whether `room` is even or
  // odd.
  EXPECT_FALSE(SelectDatasheetStatement(kEscape, std::string(room / 2 + 1, '"')));
  EXPECT_FALSE(DeleteDatasheetStatement(kEscape, std::string(70000, 'x')));
  // 40000 backslashes double to 80000 characters.
  EXPECT_FALSE(InsertDatasheetStatement(kEscape, "LM317", std::string(40000, '\\')));
  // Both values count together: 70000 characters are refused here, while the 60000 below still fit
  // with the 36 of the insert's fixed text.
  EXPECT_FALSE(InsertDatasheetStatement(kEscape, std::string(40000, 'a'), std::string(30000, 'b')));
  EXPECT_TRUE(InsertDatasheetStatement(kEscape, std::string(30000, 'a'), std::string(30000, 'b')));
}

TEST(DatasheetStatements, AnEscapeThatFailsRefusesTheStatement) {
  // The client library reports a failed escape as -1 in an unsigned long, the largest value; a
  // builder must not take it for a length.
  const EscapeText failing = [](char*, const char*, unsigned long) { return static_cast<unsigned long>(-1); };
  EXPECT_FALSE(SelectDatasheetStatement(failing, "LM317"));
  EXPECT_FALSE(InsertDatasheetStatement(failing, "LM317", "a.pdf"));
  EXPECT_FALSE(DeleteDatasheetStatement(failing, "LM317"));
}

}  // namespace
