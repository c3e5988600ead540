// What the netlist-import plug-ins share: the whole-file line reader, the
// table-driven tokenizer, the list of collected fields and the two ways of
// reporting to the host. One source compiled into each plug-in library
// (each carries its own copy; nothing is shared at run time).
//
// A line is a run of characters other than CR and LF; the run of CR and LF
// after it (blank lines too) goes with it, so blank lines never reach a
// grammar. A line may be of any length: the reader's buffer grows.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel_files.h"
#include "plugins/plugin_interface.h"

// ---- Lines -----------------------------------------------------------------------------------

struct LineReader {
  HANDLE file = INVALID_HANDLE_VALUE;  // open for reading, unshared, until freed
  std::string fileName;                // for parse-error messages
  std::string line;                    // the current line
  std::unique_ptr<char[]> contents;    // the whole file, read at creation
  std::size_t size = 0;                // bytes in contents
  std::size_t position = 0;
  std::uint32_t lineFeeds = 0;         // line feeds consumed so far
};

// Opens the file without sharing and reads it whole; null when it cannot be
// opened or read.
LineReader* OpenLineReader(const char* path);
// 1 with a new current line, 0 at the end of the contents.
int ReadNextLine(LineReader* reader);
// Closes the file and frees the reader (null is ignored).
void FreeLineReader(LineReader* reader);
// The current line is the data's last and no line end closes it: the file
// may have been cut inside it.
bool OnOpenLastLine(const LineReader* reader);

struct LineReaderDeleter {
  void operator()(LineReader* reader) const { FreeLineReader(reader); }
};
using LineReaderHolder = std::unique_ptr<LineReader, LineReaderDeleter>;

// ---- Tokens ----------------------------------------------------------------------------------

// One row of a token table: the text that ends a token, the token's id,
// whether the text stays in the token's text (bit 0), and the parser state
// in which the row counts (0 every state).
struct TokenRule {
  const char* text;
  std::uint32_t id;
  std::uint32_t keep;
  std::uint32_t state;
};

// The end-of-line token: the rest of the line, met by no rule.
constexpr std::uint32_t kEndOfLineToken = 0;

// The tokenizer's hold on one line.
struct TokenCursor {
  std::string line;
  std::uint32_t id = kEndOfLineToken;  // the last token found
  std::size_t position = 0;            // where the next search starts
  std::string token;                   // the last token's text
};

TokenCursor* NewTokenCursor(const std::string& line);
// Makes the cursor hold a new line, as NewTokenCursor would.
void ResetTokenCursor(TokenCursor* cursor, const std::string& line);
// Finds the next token of the line in parser state `state`: 1 with the
// cursor's id and token text set, 0 when the line has no more.
int NextToken(TokenCursor* cursor, std::uint32_t state, const TokenRule* table, std::size_t rows);
// The rows of a table that count in a state (a table has at most kMostRules
// rows; each plug-in asserts it of its tables),
// with the lengths of their texts, and what those texts can end with: a
// token text can only match after one of these characters, by a suffix no
// longer than the longest.
constexpr std::size_t kMostRules = 32;
struct RulesInState {
  std::size_t rows = 0;
  std::array<const TokenRule*, kMostRules> rule;
  std::array<std::size_t, kMostRules> length;
  std::bitset<256> lastCharacters;
  std::size_t longest = 0;
};
RulesInState RulesCountingIn(std::uint32_t state, const TokenRule* table, std::size_t rows);
// NextToken with the state's rows found beforehand.
int NextTokenOf(TokenCursor* cursor, const RulesInState& rules);
void SkipRestOfLine(TokenCursor* cursor);
void FreeTokenCursor(TokenCursor* cursor);

struct TokenCursorDeleter {
  void operator()(TokenCursor* cursor) const { FreeTokenCursor(cursor); }
};
using TokenCursorHolder = std::unique_ptr<TokenCursor, TokenCursorDeleter>;

// An empty text that lives as long as the library.
extern const std::string kNoText;

// ---- Fields ----------------------------------------------------------------------------------

// The texts collected for the component or net being read, in order.
struct FieldList {
  std::vector<std::string> fields;
};

FieldList* NewFieldList();
void AppendField(FieldList* list, const std::string& text);
// Removes the last field (none: nothing happens).
void PopField(FieldList* list);
void ClearFields(FieldList* list);
void FreeFieldList(FieldList* list);

struct FieldListDeleter {
  void operator()(FieldList* list) const { FreeFieldList(list); }
};
using FieldListHolder = std::unique_ptr<FieldList, FieldListDeleter>;

// ---- Reporting -------------------------------------------------------------------------------

// Sends {kind, text, 0, null, null} through the record's ReportMessage;
// returns its answer.
std::uint32_t ReportPluginText(ImportExtensionRecord* record, std::uint32_t kind, const char* text, void* user);

// Sends a parse error {4, message, the reader's line-feed count, the current
// line, the reader's file name}, then recovers: the state becomes the return
// state, the rest of the line is skipped and the fields are cleared.
// Returns 1.
int ReportParseError(ImportExtensionRecord* record, const char* message, FieldList* fields, TokenCursor* cursor,
                     std::uint32_t* state, std::uint32_t returnState, const LineReader* reader, void* user);

// Sends the net named by the first field, whose nodes are the (designator,
// pin) pairs of the fields after it (as many whole pairs as there are),
// then clears the fields; returns AddNet's answer.
std::uint32_t SendImportedNet(ImportExtensionRecord* record, FieldList* fields, void* user);

// ---- Running a grammar -----------------------------------------------------------------------

// One import's reading: the host's record and user pointer, the reader, the
// cursor on the current line, the collected fields, the parser's state and
// the state a parse error returns to, the result so far, and the grammar's
// own data (Wystan: its designator map).
struct GrammarRun {
  ImportExtensionRecord* record = nullptr;
  void* user = nullptr;
  LineReader* reader = nullptr;
  TokenCursor* cursor = nullptr;
  FieldList* fields = nullptr;
  std::uint32_t state = 1;
  std::uint32_t returnState = 1;
  std::uint32_t result = kImportOk;
  const void* grammarData = nullptr;
  std::uint32_t componentsSent = 0;  // what the grammar has handed on so far
  std::uint32_t netsSent = 0;
};

// Takes every token of every line in the current state and hands it to
// `apply`, which acts on the run's cursor; stops after a line that left the
// result fatal. Returns the result.
std::uint32_t RunGrammar(GrammarRun& run, const TokenRule* table, std::size_t rows, void (*apply)(GrammarRun& run));
// A parse error: reported (ReportParseError with the run's return state),
// and the result becomes fatal, which ends the import after this line.
void FailParse(GrammarRun& run, const char* message);
// A callback's answer becomes the result; a fatal one ends the line.
void TakeAnswer(GrammarRun& run, std::uint32_t answer);
// TakeAnswer for the answer to a component, or a net, just sent; counted.
void TakeComponentAnswer(GrammarRun& run, std::uint32_t answer);
void TakeNetAnswer(GrammarRun& run, std::uint32_t answer);
// A file that ends inside a definition (`where`: "inside a component
// definition", "inside a net definition"), or before its first component
// (empty, or header lines alone), was cut short: a parse error on its last
// line says where it ended and names what had been read, and the import
// fails, so that the design keeps the netlist it has rather than taking part
// of one, or none (which would drop the missing parts from the board).
// Called after RunGrammar; nothing happens when the run already failed.
void FailCutShort(GrammarRun& run, const char* where);

// An import entry's frame: 0x1000 at once when a host slot is empty (no
// file opened), else the parse's result; nothing thrown crosses back into
// the host (running out of memory ends the import as fatal).
using NetlistParser = std::uint32_t (*)(ImportExtensionRecord* record, const char* path, void* user);
std::uint32_t GuardedImport(ImportExtensionRecord* record, const char* path, void* user, NetlistParser parse);
