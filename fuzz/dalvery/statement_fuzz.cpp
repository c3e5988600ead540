// The datasheet statements built from any attribute and file name: each
// statement either parses back to exactly the two values or is refused, and
// is refused only when it would not fit the statement buffer. Escaping uses
// the client library's connection-free mysql_escape_string, the same rules
// the library's connection applies.
#include <mysql.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dalvery/datasheet_statements.h"
#include "fuzz/fuzz_input.h"

namespace {

const EscapeText kEscape = [](char* to, const char* from, unsigned long length) {
  return mysql_escape_string(to, from, length);
};

// The text of a double-quoted literal starting at `at` (just after its
// opening quote), unescaped; `at` ends after the closing quote. Nothing when
// the literal does not close.
std::optional<std::string> Literal(std::string_view statement, std::size_t& at) {
  std::string value;
  while (at < statement.size()) {
    const char c = statement[at++];
    if (c == '"') return value;
    if (c != '\\') {
      value += c;
      continue;
    }
    if (at >= statement.size()) return std::nullopt;
    const char escaped = statement[at++];
    switch (escaped) {
      case '0': value += '\0'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 'Z': value += '\x1A'; break;
      default: value += escaped; break;  // \\ \' \"
    }
  }
  return std::nullopt;
}

// Checks that `statement` is `head`, the literals of `values` separated by
// `between`, then `tail`, with nothing else.
void Expect(const std::optional<std::string>& statement, std::string_view head, std::string_view between,
            std::string_view tail, std::initializer_list<std::string_view> values) {
  if (!statement) return;
  if (statement->size() >= kStatementBufferSize) std::abort();
  const std::string_view text = *statement;
  if (text.substr(0, head.size()) != head) std::abort();
  std::size_t at = head.size();
  bool first = true;
  for (std::string_view value : values) {
    if (!first) {
      if (text.substr(at, between.size()) != between) std::abort();
      at += between.size();
    }
    first = false;
    const std::optional<std::string> parsed = Literal(text, at);
    if (!parsed || *parsed != value) std::abort();
  }
  if (text.substr(at) != tail) std::abort();
}

// The statement's length when it is built from these values.
std::size_t NeededLength(std::size_t shape, std::initializer_list<std::string_view> values) {
  std::size_t length = shape;
  for (std::string_view value : values) {
    std::string escaped(2 * value.size() + 1, '\0');
    length += mysql_escape_string(escaped.data(), value.data(), static_cast<unsigned long>(value.size()));
  }
  return length;
}

void ExpectRefusedOnlyWhenTooLong(bool built, std::size_t shape, std::initializer_list<std::string_view> values) {
  for (std::string_view value : values)
    if (value.size() >= kStatementBufferSize) {
      if (built) std::abort();
      return;
    }
  const bool fits = NeededLength(shape, values) < kStatementBufferSize;
  if (built != fits) std::abort();
}

}  // namespace

// The connection-free escape reads the client library's character set,
// which the library sets up when first initialised.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return mysql_library_init(0, nullptr, nullptr); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input{data, size};
  // Two bytes say how long the attribute is; the file name is the rest.
  std::uint16_t split = 0;
  input.Take(&split, sizeof split);
  const std::size_t attributeLength = std::min<std::size_t>(split, input.size);
  const std::string_view attribute(reinterpret_cast<const char*>(input.data), attributeLength);
  const std::string_view fileName(reinterpret_cast<const char*>(input.data) + attributeLength,
                                  input.size - attributeLength);

  const auto select = SelectDatasheetStatement(kEscape, attribute);
  Expect(select, "SELECT filename FROM datasheets WHERE attribute=\"", "", "", {attribute});
  ExpectRefusedOnlyWhenTooLong(select.has_value(), 50, {attribute});
  const auto erase = DeleteDatasheetStatement(kEscape, attribute);
  Expect(erase, "DELETE FROM datasheets WHERE attribute=\"", "", "", {attribute});
  ExpectRefusedOnlyWhenTooLong(erase.has_value(), 41, {attribute});
  const auto insert = InsertDatasheetStatement(kEscape, attribute, fileName);
  Expect(insert, "INSERT INTO datasheets VALUES(\"", ",\"", ")", {attribute, fileName});
  ExpectRefusedOnlyWhenTooLong(insert.has_value(), 36, {attribute, fileName});
  return 0;
}
