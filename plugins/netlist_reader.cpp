#include "plugins/netlist_reader.h"

#include <algorithm>
#include <bitset>
#include <cstring>

// ---- Lines -----------------------------------------------------------------------------------

LineReader* OpenLineReader(const char* path) {
  if (!path) return nullptr;
  HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  auto reader = std::make_unique<LineReader>();
  reader->file = file;
  reader->fileName = path;
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) {
    FreeLineReader(reader.release());
    return nullptr;
  }
  reader->contents.resize(size);
  DWORD read = 0;
  if (size && !ReadFile(file, reader->contents.data(), size, &read, nullptr)) {
    FreeLineReader(reader.release());
    return nullptr;
  }
  reader->contents.resize(read);
  return reader.release();
}

int ReadNextLine(LineReader* reader) {
  if (!reader || reader->position >= reader->contents.size()) return 0;
  std::string& line = reader->line;  // the previous line's buffer, reused
  line.clear();
  const char* data = reader->contents.data();
  const std::size_t size = reader->contents.size();
  std::size_t at = reader->position;
  // The line's characters up to the first line end; NUL bytes add nothing.
  const std::size_t start = at;
  while (at < size && data[at] != '\r' && data[at] != '\n') ++at;
  line.reserve(at - start);
  for (std::size_t i = start; i < at; ++i)
    if (data[i] != '\0') line.push_back(data[i]);
  // Then the whole run of line ends after it.
  for (; at < size && (data[at] == '\r' || data[at] == '\n'); ++at)
    if (data[at] == '\n') ++reader->lineFeeds;
  reader->position = at;
  return 1;
}

void FreeLineReader(LineReader* reader) {
  if (!reader) return;
  if (reader->file != INVALID_HANDLE_VALUE) CloseHandle(reader->file);
  delete reader;
}

// ---- Tokens ----------------------------------------------------------------------------------

TokenCursor* NewTokenCursor(const std::string& line) {
  auto* cursor = new TokenCursor;
  cursor->line = line;
  return cursor;
}

namespace {

// The first row, in table order, whose text is the suffix of `token` of
// `length` characters and which counts in `state`; null when none.
const TokenRule* MatchSuffix(const std::string& token, std::size_t length, std::uint32_t state,
                             const TokenRule* table, std::size_t rows) {
  const char* suffix = token.data() + token.size() - length;
  for (std::size_t r = 0; r < rows; ++r) {
    const TokenRule& rule = table[r];
    if (rule.state != 0 && rule.state != state) continue;
    if (std::strlen(rule.text) == length && std::memcmp(rule.text, suffix, length) == 0) return &rule;
  }
  return nullptr;
}

// What the rows counting in a state can end with: a token text can only
// match after one of these characters, and only by a suffix no longer than
// the longest rule text.
struct RuleEnds {
  std::bitset<256> lastCharacters;
  std::size_t longest = 0;
};

RuleEnds EndsOfRules(std::uint32_t state, const TokenRule* table, std::size_t rows) {
  RuleEnds ends;
  for (std::size_t r = 0; r < rows; ++r) {
    if (table[r].state != 0 && table[r].state != state) continue;
    const std::size_t length = std::strlen(table[r].text);
    if (length == 0) continue;
    ends.lastCharacters.set(static_cast<unsigned char>(table[r].text[length - 1]));
    ends.longest = std::max(ends.longest, length);
  }
  return ends;
}

}  // namespace

int NextToken(TokenCursor* cursor, std::uint32_t state, const TokenRule* table, std::size_t rows) {
  const std::string& line = cursor->line;
  if (cursor->position >= line.size()) return 0;
  cursor->token.clear();
  std::size_t at = cursor->position;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size()) {
    cursor->position = at;
    return 0;
  }
  // The suffixes of the token text, the longest first, after each character.
  const RuleEnds ends = EndsOfRules(state, table, rows);
  const std::size_t first = at;
  for (; at < line.size(); ++at) {
    cursor->token.push_back(line[at]);
    if (!ends.lastCharacters.test(static_cast<unsigned char>(line[at]))) continue;
    for (std::size_t length = std::min(ends.longest, cursor->token.size()); length > 0; --length) {
      const TokenRule* rule = MatchSuffix(cursor->token, length, state, table, rows);
      if (!rule) continue;
      cursor->position = at + 1;
      cursor->id = rule->id;
      if (!(rule->keep & 1)) cursor->token.resize(cursor->token.size() - length);
      return 1;
    }
  }
  cursor->id = kEndOfLineToken;
  cursor->token.assign(line, first, std::string::npos);
  cursor->position = line.size();
  return 1;
}

void SkipRestOfLine(TokenCursor* cursor) {
  if (cursor) cursor->position = cursor->line.size();
}

void FreeTokenCursor(TokenCursor* cursor) { delete cursor; }

// ---- Fields ----------------------------------------------------------------------------------

FieldList* NewFieldList() { return new FieldList; }

void AppendField(FieldList* list, const std::string& text) { list->fields.push_back(text); }

void PopField(FieldList* list) {
  if (!list->fields.empty()) list->fields.pop_back();
}

void ClearFields(FieldList* list) { list->fields.clear(); }

void FreeFieldList(FieldList* list) { delete list; }

// ---- Reporting -------------------------------------------------------------------------------

std::uint32_t ReportPluginText(ImportExtensionRecord* record, std::uint32_t kind, const char* text, void* user) {
  // The message and its text are the plug-in's, gone when the call returns.
  const std::string copy = text ? text : "";
  const PluginMessage message{kind, copy.c_str(), 0, nullptr, nullptr};
  return record->ReportMessage(&message, user);
}

int ReportParseError(ImportExtensionRecord* record, const char* message, FieldList* fields, TokenCursor* cursor,
                     std::uint32_t* state, std::uint32_t returnState, const LineReader* reader, void* user) {
  {
    const std::string text = message ? message : "";
    const std::string line = reader ? reader->line : std::string();
    const std::string file = reader ? reader->fileName : std::string();
    const PluginMessage report{kPluginMessageParseError, text.c_str(), reader ? reader->lineFeeds : 0, line.c_str(),
                               file.c_str()};
    record->ReportMessage(&report, user);
  }
  *state = returnState;
  SkipRestOfLine(cursor);
  ClearFields(fields);
  return 1;
}

std::uint32_t SendImportedNet(ImportExtensionRecord* record, FieldList* fields, void* user) {
  const std::vector<std::string>& f = fields->fields;
  const std::string name = f.empty() ? std::string() : f[0];
  std::vector<ImportedNetNode> nodes;
  for (std::size_t i = 1; i + 1 < f.size(); i += 2) nodes.push_back({f[i].c_str(), f[i + 1].c_str()});
  const ImportedNet net{name.c_str(), static_cast<std::uint32_t>(nodes.size()), nodes.empty() ? nullptr : nodes.data()};
  const std::uint32_t answer = record->AddNet(&net, user);
  ClearFields(fields);
  return answer;
}

// ---- Running a grammar -----------------------------------------------------------------------

std::uint32_t RunGrammar(GrammarRun& run, const TokenRule* table, std::size_t rows, void (*apply)(GrammarRun& run)) {
  while (ReadNextLine(run.reader)) {
    TokenCursorHolder cursor(NewTokenCursor(run.reader->line));
    run.cursor = cursor.get();
    while (NextToken(run.cursor, run.state, table, rows)) apply(run);
    run.cursor = nullptr;
    if (run.result == kImportFatal) break;
  }
  return run.result;
}

void FailParse(GrammarRun& run, const char* message) {
  ReportParseError(run.record, message, run.fields, run.cursor, &run.state, run.returnState, run.reader, run.user);
  run.result = kImportFatal;
}

void TakeAnswer(GrammarRun& run, std::uint32_t answer) {
  run.result = answer;
  if (answer == kImportFatal) SkipRestOfLine(run.cursor);
}

std::uint32_t GuardedImport(ImportExtensionRecord* record, const char* path, void* user, NetlistParser parse) {
  if (!record || !record->AddComponent || !record->AddNet || !record->ReportMessage) return kImportInitialiseFailed;
  try {
    return parse(record, path, user);
  } catch (...) {
    return kImportFatal;
  }
}
