/*
 * Turns values into complete SQL text for the datasheets table: each builder escapes its values
 * first, then formats them between double quotes, and a failure at either step yields an empty
 * optional.
 */
#include "dalvery/datasheet_statements.h"

#include <cstdio>
#include <vector>

namespace {

// The value escaped, or nothing when it cannot be or could never fit.
std::optional<std::string> Escaped(const EscapeText& escape, std::string_view value) {
  if (value.size() >= kStatementBufferSize) return std::nullopt;
  // Worst case is two output bytes per input byte plus the NUL, so a 3-byte value gets 7 bytes.
  std::vector<char> out(2 * value.size() + 1);
  const unsigned long length = escape(out.data(), value.data(), static_cast<unsigned long>(value.size()));
  if (length == static_cast<unsigned long>(-1) || length >= out.size()) return std::nullopt;
  return std::string(out.data(), length);
}

// The statement of `format` filled with the escaped values, or nothing when
// it would not fit the statement buffer.
template <typename... Values>
std::optional<std::string> Filled(const char* format, const Values&... values) {
  std::vector<char> buffer(kStatementBufferSize);
  // snprintf returns the length the whole text needs, so 65534 characters still fit and 65535
  // means the text was cut. The values are read as C strings, so the escape must leave no raw NUL
  // in them.
  const int length = std::snprintf(buffer.data(), buffer.size(), format, values.c_str()...);
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<std::string> SelectDatasheetStatement(const EscapeText& escape, std::string_view attribute) {
  const auto value = Escaped(escape, attribute);
  if (!value) return std::nullopt;
  return Filled("SELECT filename FROM datasheets WHERE attribute=\"%s\"", *value);
}

std::optional<std::string> InsertDatasheetStatement(const EscapeText& escape, std::string_view attribute,
                                                    std::string_view fileName) {
  const auto value = Escaped(escape, attribute);
  // A failed attribute skips the second escape and leaves name empty, so the one test below covers
  // both.
  const auto name = value ? Escaped(escape, fileName) : std::nullopt;
  if (!name) return std::nullopt;
  return Filled("INSERT INTO datasheets VALUES(\"%s\",\"%s\")", *value, *name);
}

std::optional<std::string> DeleteDatasheetStatement(const EscapeText& escape, std::string_view attribute) {
  const auto value = Escaped(escape, attribute);
  if (!value) return std::nullopt;
  return Filled("DELETE FROM datasheets WHERE attribute=\"%s\"", *value);
}
