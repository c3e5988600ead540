/*
 * Turns a netlist file into components and nets for the importing host, driven by a table of token
 * rules. The file is read whole, then RunGrammar takes it line by line, cuts each line into tokens
 * by the rules of the current state and hands each token to an apply function through the shared
 * GrammarRun. That function can move the state, collect fields and send results through the
 * record's callbacks. Skipping the rest of a line ends its tokens, and kImportFatal ends the run
 * after the current line.
 */
#include "plugins/netlist_reader.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

// ---- Lines -----------------------------------------------------------------------------------

namespace {
constexpr DWORD kMostNetlistBytes = 256u << 20;
}  // namespace

LineReader* OpenLineReader(const char* path) {
  if (!path) return nullptr;
  HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  auto reader = std::make_unique<LineReader>();
  reader->file = file;
  reader->fileName = path;
  // The host refuses larger files before the import; one grown since is
  // refused here rather than read in part.
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE || high != 0 || size > kMostNetlistBytes) {
    FreeLineReader(reader.release());
    return nullptr;
  }
  // Not cleared first: the read fills it.
  reader->contents.reset(new char[size ? size : 1]);
  DWORD read = 0;
  if (size && !ReadFile(file, reader->contents.get(), size, &read, nullptr)) {
    FreeLineReader(reader.release());
    return nullptr;
  }
  // The count actually read, not the size asked for, bounds all later reading; an empty file skips
  // ReadFile and leaves 0.
  reader->size = read;
  return reader.release();
}

// Returns 1 with the next line in reader->line, or 0 at the end. A run of line ends is taken
// whole, so blank lines between others are not delivered: "A\r\n\r\nB" gives A with lineFeeds at
// 2, then B. A file that starts with a line end yields one empty line first.
int ReadNextLine(LineReader* reader) {
  if (!reader || reader->position >= reader->size) return 0;
  std::string& line = reader->line;  // the previous line's buffer, reused
  line.clear();
  const char* data = reader->contents.get();
  const std::size_t size = reader->size;
  std::size_t at = reader->position;
  // The line's characters up to the first line end; NUL bytes add nothing.
  const std::size_t start = at;
  bool nul = false;
  for (; at < size && data[at] != '\r' && data[at] != '\n'; ++at) nul = nul || data[at] == '\0';
  line.append(data + start, at - start);
  if (nul) line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
  // Then the whole run of line ends after it.
  for (; at < size && (data[at] == '\r' || data[at] == '\n'); ++at)
    if (data[at] == '\n') ++reader->lineFeeds;
  reader->position = at;
  return 1;
}

bool OnOpenLastLine(const LineReader* reader) {
  if (!reader || reader->size == 0 || reader->position < reader->size) return false;
  const char last = reader->contents[reader->size - 1];
  return last != '\n' && last != '\r';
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

void ResetTokenCursor(TokenCursor* cursor, const std::string& line) {
  cursor->line.assign(line);
  cursor->id = kEndOfLineToken;
  cursor->position = 0;
  cursor->token.clear();
}

// Collects the rows for one state; a row with state 0 counts in every state. Table order is kept
// because MatchSuffix takes the first fit. The result points into the table, which must outlive
// it, and rows beyond kMostRules are left out.
RulesInState RulesCountingIn(std::uint32_t state, const TokenRule* table, std::size_t rows) {
  RulesInState in;
  for (std::size_t r = 0; r < rows && in.rows < kMostRules; ++r) {
    if (table[r].state != 0 && table[r].state != state) continue;
    const std::size_t length = std::strlen(table[r].text);
    if (length == 0) continue;
    in.rule[in.rows] = &table[r];
    in.length[in.rows++] = length;
    in.lastCharacters.set(static_cast<unsigned char>(table[r].text[length - 1]));
    in.longest = std::max(in.longest, length);
  }
  return in;
}

namespace {

// The first row, in table order, whose text is the `length` characters that
// end at `end`; null when none.
const TokenRule* MatchSuffix(const RulesInState& in, const char* end, std::size_t length) {
  for (std::size_t r = 0; r < in.rows; ++r)
    if (in.length[r] == length && std::memcmp(in.rule[r]->text, end - length, length) == 0) return in.rule[r];
  return nullptr;
}

}  // namespace

int NextToken(TokenCursor* cursor, std::uint32_t state, const TokenRule* table, std::size_t rows) {
  return NextTokenOf(cursor, RulesCountingIn(state, table, rows));
}

// Yields one token and 1, or 0 when nothing but spaces is left. With a single rule "," that does
// not keep its text, "  R1,10" gives R1 with the rule's id, then 10 with kEndOfLineToken, then 0.
// When a rule's text closes the line, no end-of-line token follows.
int NextTokenOf(TokenCursor* cursor, const RulesInState& in) {
  const std::string& line = cursor->line;
  if (cursor->position >= line.size()) return 0;
  cursor->token.clear();
  std::size_t at = cursor->position;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size()) {
    cursor->position = at;
    return 0;
  }
  // The token text is the line from `first` to the character just taken;
  // after each character its suffixes are tested, the longest first.
  const std::size_t first = at;
  for (; at < line.size(); ++at) {
    // A character that ends no rule's text cannot complete a match, so its suffixes need no test.
    if (!in.lastCharacters.test(static_cast<unsigned char>(line[at]))) continue;
    const std::size_t taken = at + 1 - first;
    // Longest first, so a rule "->" wins over a rule ">" at the same place. The bound by taken
    // keeps a match from reaching back before the token's start.
    for (std::size_t length = std::min(in.longest, taken); length > 0; --length) {
      const TokenRule* rule = MatchSuffix(in, line.data() + at + 1, length);
      if (!rule) continue;
      cursor->position = at + 1;
      cursor->id = rule->id;
      // The low bit of keep decides whether the matched text stays: "R1," gives the token "R1,"
      // with the bit set and "R1" without it.
      cursor->token.assign(line, first, (rule->keep & 1) ? taken : taken - length);
      return 1;
    }
  }
  cursor->id = kEndOfLineToken;
  cursor->token.assign(line, first, std::string::npos);
  cursor->position = line.size();
  return 1;
}

void SkipRestOfLine(TokenCursor* cursor) {
  // With the position at the end, the next NextTokenOf returns 0 and RunGrammar goes on to the
  // next line.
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

const std::string kNoText;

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
  // Dropping the rest of the line and the collected fields keeps remains of the failed statement
  // out of whatever is parsed next in returnState.
  SkipRestOfLine(cursor);
  ClearFields(fields);
  return 1;
}

// The first field is the net's name and the others are taken in pairs, one pair for each node: N1,
// U1, 3, R2, 1 gives net N1 with two nodes. A last field without a partner is left out, and an
// empty list sends a net with an empty name.
std::uint32_t SendImportedNet(ImportExtensionRecord* record, FieldList* fields, void* user) {
  const std::vector<std::string>& f = fields->fields;
  const std::string& name = f.empty() ? kNoText : f[0];
  std::vector<ImportedNetNode> nodes;
  for (std::size_t i = 1; i + 1 < f.size(); i += 2) nodes.push_back({f[i].c_str(), f[i + 1].c_str()});
  const ImportedNet net{name.c_str(), static_cast<std::uint32_t>(nodes.size()), nodes.empty() ? nullptr : nodes.data()};
  const std::uint32_t answer = record->AddNet(&net, user);
  // Cleared only now, because the net and its nodes point into these strings.
  ClearFields(fields);
  return answer;
}

// ---- Running a grammar -----------------------------------------------------------------------

std::uint32_t RunGrammar(GrammarRun& run, const TokenRule* table, std::size_t rows, void (*apply)(GrammarRun& run)) {
  // The rows of each state, found once for the whole file; one cursor
  // serves every line.
  constexpr std::uint32_t kStates = 32;
  std::array<RulesInState, kStates> rulesOf;
  // Covers states 0 to 31; for a higher state NextToken collects the rules anew at each token.
  for (std::uint32_t s = 0; s < kStates; ++s) rulesOf[s] = RulesCountingIn(s, table, rows);
  TokenCursorHolder cursor(NewTokenCursor(std::string()));
  run.cursor = cursor.get();
  while (ReadNextLine(run.reader)) {
    // The loop below looks up the state again for each token, so a change made by apply takes
    // effect within the same line.
    ResetTokenCursor(run.cursor, run.reader->line);
    while (run.state < kStates ? NextTokenOf(run.cursor, rulesOf[run.state])
                               : NextToken(run.cursor, run.state, table, rows))
      apply(run);
    // Tested only between lines, so code that sets kImportFatal must also skip the rest of the
    // line, as TakeAnswer and FailParse do, to stop further calls of apply.
    if (run.result == kImportFatal) break;
  }
  // The holder frees the cursor on return, so the run must not keep the pointer.
  run.cursor = nullptr;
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

void TakeComponentAnswer(GrammarRun& run, std::uint32_t answer) {
  // Counts what was sent, whatever the answer; FailCutShort quotes the number.
  ++run.componentsSent;
  TakeAnswer(run, answer);
}

void TakeNetAnswer(GrammarRun& run, std::uint32_t answer) {
  ++run.netsSent;
  TakeAnswer(run, answer);
}

void FailCutShort(GrammarRun& run, const char* where) {
  // An import that has already failed gets no second error on top of the first.
  if (run.result == kImportFatal) return;
  const LineReader* reader = run.reader;
  // The last line's number, counted from 1 whether or not a line end closes it.
  const bool open = reader->size > 0 && reader->contents[reader->size - 1] != '\n';
  // "A\nB" has one line feed and an open last line, "A\nB\n" has two and none open; both give 2.
  const std::uint32_t lineNumber = reader->lineFeeds + (open ? 1 : 0);
  const std::string text = "the file ends " + std::string(where) + " (components read: " +
                           std::to_string(run.componentsSent) + ", nets read: " + std::to_string(run.netsSent) +
                           "); the netlist looks cut short.";
  const PluginMessage report{kPluginMessageParseError, text.c_str(), lineNumber, reader->line.c_str(),
                             reader->fileName.c_str()};
  run.record->ReportMessage(&report, run.user);
  run.result = kImportFatal;
}

std::uint32_t GuardedImport(ImportExtensionRecord* record, const char* path, void* user, NetlistParser parse) {
  // The callbacks are checked once here, so the functions above call them without a test.
  if (!record || !record->AddComponent || !record->AddNet || !record->ReportMessage) return kImportInitialiseFailed;
  // Any exception, a failed allocation included, becomes kImportFatal, so none reaches the caller.
  try {
    return parse(record, path, user);
  } catch (...) {
    return kImportFatal;
  }
}
