// The three statements the datasheet library sends, built with every value
// escaped for a double-quoted string literal. Kept apart from the connection
// so that the fuzz target builds the same statements without a server.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Statements are built in a buffer of this many bytes, the NUL included.
constexpr std::size_t kStatementBufferSize = 65535;

// Writes `from` (length bytes, NULs allowed) escaped into `to`, which has room
// for 2 * length + 1 bytes, and NUL-terminates it; returns the escaped length,
// or (unsigned long)-1 when the text cannot be escaped. The library passes
// mysql_real_escape_string on its open connection.
using EscapeText = std::function<unsigned long(char* to, const char* from, unsigned long length)>;

// SELECT filename FROM datasheets WHERE attribute="<attribute>"
std::optional<std::string> SelectDatasheetStatement(const EscapeText& escape, std::string_view attribute);
// INSERT INTO datasheets VALUES("<attribute>","<file name>")
std::optional<std::string> InsertDatasheetStatement(const EscapeText& escape, std::string_view attribute,
                                                    std::string_view fileName);
// DELETE FROM datasheets WHERE attribute="<attribute>"
std::optional<std::string> DeleteDatasheetStatement(const EscapeText& escape, std::string_view attribute);
// Each gives nothing when a value cannot be escaped or the statement would
// not fit kStatementBufferSize.
