#include "schematic/spice_deck_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "platform/file_checks.h"

namespace pl3 {
namespace {

namespace fs = std::filesystem;

bool EndsWord(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == '<' || c == '>' || c == '&' || c == ',';
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

std::string MisreadText(std::size_t length) {
  return "a word of " + std::to_string(length) +
         " characters, a length the simulator library reads past its memory on (64, 128, 256 or 512); "
         "write it another way";
}

// ---- Decks and what they include ---------------------------------------------------------------
//
// The library reads a deck by first reading every .include and .lib file
// into it where it stands, in and out of .control blocks, and then taking
// the text it built: line 1 its title (or, when it starts "*ng_script", the
// mark of a command script, every line a command), .control blocks
// commands. So a file read in carries on the block it stands in, and its
// lines are commands inside one. Line 1 of a deck is read in too when it is
// an .include or a .lib: from its first column in a deck file, after any
// blanks in a deck given as text (whose lines lose their leading blanks).

// How a file comes to be read: a deck file ("source", also from a deck's
// commands), a deck given as text, or a file read into another.
enum class Reading { kDeckFile, kDeckText, kReadIn };

// A line that matters to the walk; the others (elements, comments, blanks)
// are not kept.
enum class LineKind { kInclude, kLibrary, kControl, kEndControl, kCommand };
struct DeckLine {
  int number = 0;
  LineKind kind = LineKind::kCommand;
  bool indented = false;  // blanks before its first word
  std::string path;       // kInclude, kLibrary
  std::string section;    // kLibrary: the section it reads
  std::string within;     // the section definition it stands in, "" outside any
  std::size_t misread = 0;           // kCommand: the length of a word the lexer misreads, 0 for none
  std::vector<std::string> sources;  // kCommand: the decks a "source" reads
};

struct ParsedDeck {
  std::string problem;  // why the file may not be read, "" when it may
  bool script = false;  // line 1 marks a command script
  std::vector<DeckLine> lines;
};

// The first argument after the keyword and the text after it: a quoted one
// runs to its closing quote, any other to the next blank.
std::string NextArgument(std::string_view& rest) {
  std::size_t at = rest.find_first_not_of(" \t");
  if (at == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(at);
  std::size_t end = 0;
  std::string argument;
  if (rest[0] == '"' || rest[0] == '\'') {
    end = rest.find(rest[0], 1);
    if (end == std::string_view::npos) end = rest.size();
    argument = std::string(rest.substr(1, end - 1));
    if (end < rest.size()) ++end;
  } else {
    end = rest.find_first_of(" \t");
    if (end == std::string_view::npos) end = rest.size();
    argument = std::string(rest.substr(0, end));
  }
  rest.remove_prefix(end);
  return argument;
}

// One line as the walk keeps it, or false for a line that does not matter
// to it. `section` follows the .lib section definitions.
bool ParseLine(std::string_view line, int number, std::string& section, DeckLine* out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // the library reads CRLF decks too
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos || line[first] == '*') return false;
  DeckLine& deckLine = *out;
  deckLine = DeckLine{};
  deckLine.number = number;
  deckLine.indented = first > 0;
  deckLine.within = section;
  line.remove_prefix(first);
  std::string_view rest = line;
  const std::string keyword = Lower(NextArgument(rest));
  if (StartsWithNoCase(keyword, ".inc")) {
    deckLine.kind = LineKind::kInclude;
    deckLine.path = NextArgument(rest);
    return !deckLine.path.empty();
  }
  if (StartsWithNoCase(keyword, ".endl")) {
    section.clear();
    return false;
  }
  if (StartsWithNoCase(keyword, ".lib")) {
    deckLine.kind = LineKind::kLibrary;
    deckLine.path = NextArgument(rest);
    deckLine.section = Lower(NextArgument(rest));
    if (deckLine.section.empty()) {
      section = Lower(deckLine.path);  // the start of a section definition
      return false;
    }
    return !deckLine.path.empty();
  }
  if (StartsWithNoCase(keyword, ".control")) {
    deckLine.kind = LineKind::kControl;
    return true;
  }
  if (StartsWithNoCase(keyword, ".endc")) {
    deckLine.kind = LineKind::kEndControl;
    return true;
  }
  // A line that is a command where it stands in a .control block or a script.
  const std::vector<SpiceWord> words = SpiceCommandWords(line);
  if (const SpiceWord* word = MisreadSpiceWord(words)) deckLine.misread = word->length;
  if (!words.empty() && Lower(words[0].value) == "source")
    for (std::size_t i = 1; i < words.size(); ++i) deckLine.sources.push_back(words[i].value);
  return deckLine.misread || !deckLine.sources.empty();
}

// A file's lines, numbered from `firstNumber`, and whether line 1 marks a script.
ParsedDeck ParseDeck(std::string_view text, int firstNumber, std::string& section) {
  ParsedDeck deck;
  deck.script = firstNumber == 1 && StartsWithNoCase(text, "*ng_script");
  int number = firstNumber;
  for (std::size_t start = 0; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    DeckLine line;
    if (ParseLine(text.substr(start, end - start), number, section, &line)) deck.lines.push_back(std::move(line));
    start = end + 1;
  }
  return deck;
}

// Whether line 1 of a deck is read as a line rather than as the title: an
// .include or a .lib, in a deck file from the first column.
bool FirstLineIsRead(const DeckLine& line, Reading reading) {
  if (reading == Reading::kReadIn) return true;
  if (line.kind != LineKind::kInclude && line.kind != LineKind::kLibrary) return false;
  return reading == Reading::kDeckText || !line.indented;
}

// The walk of a deck and what it reads in, as the library will read them.
class IncludeWalk {
 public:
  explicit IncludeWalk(const SpiceDeckPlaces& places) : places_(places) {}

  // Empty when the deck file may run, else why not.
  std::string WalkFile(const std::string& path) {
    SpiceBlock block = SpiceBlock::kCircuit;
    return Visit(path, path, {}, Reading::kDeckFile, block, 1);
  }

  // The same for lines of a deck given as text, numbered from `firstNumber`,
  // in the block and section where the lines before them left the deck.
  std::string WalkText(std::string_view text, int firstNumber, SpiceBlock& block, std::string& section) {
    parsed_[""] = ParseDeck(text, firstNumber, section);
    return Visit("", "the circuit", {}, Reading::kDeckText, block, 1);
  }

  // The file a reference names, from the including file's folder, then the
  // current folder, then the library folder; "" when none has it.
  std::string Resolve(const std::string& path, const std::string& fromFolder) const {
    std::vector<fs::path> candidates;
    const fs::path given(path);
    if (given.is_absolute()) {
      candidates.push_back(given);
    } else {
      if (!fromFolder.empty()) candidates.push_back(fs::path(fromFolder) / given);
      candidates.push_back(given);
      if (!places_.libraryFolder.empty()) candidates.push_back(fs::path(places_.libraryFolder) / given);
    }
    for (const fs::path& candidate : candidates) {
      std::error_code error;
      if (!fs::exists(candidate, error)) continue;
      const fs::path canonical = fs::canonical(candidate, error);
      return error ? candidate.string() : canonical.string();
    }
    return {};
  }

 private:
  // One node of the walk: a file read whole (section empty) or one section
  // of a library file; `depth` counts the files open, the top deck 1.
  // `block` is where the file's lines stand, and where they leave the
  // reading that read it in.
  std::string Visit(const std::string& file, const std::string& shown, const std::string& section, Reading reading,
                    SpiceBlock& block, int depth) {
    if (++readings_ > kSpiceMaxFileReadings)
      return "its includes read more than " + std::to_string(kSpiceMaxFileReadings) + " files in all";
    const ParsedDeck* deck = Parse(file, shown);
    if (!deck->problem.empty()) return deck->problem;
    if (reading == Reading::kDeckFile && deck->script) block = SpiceBlock::kScript;
    open_.push_back(file + '\n' + section);
    std::string problem;
    const std::string folder = file.empty() ? std::string() : fs::path(file).parent_path().string();
    for (const DeckLine& line : deck->lines) {
      if (line.number == 1 && !FirstLineIsRead(line, reading)) continue;  // the title
      problem = Take(line, shown, section, folder, block, depth);
      if (!problem.empty()) break;
    }
    open_.pop_back();
    return problem;
  }

  // One line where it stands: a block begun or ended, a file read in, a
  // command's misread word or the decks it sources.
  std::string Take(const DeckLine& line, const std::string& shown, const std::string& section,
                   const std::string& folder, SpiceBlock& block, int depth) {
    const std::string where = shown + " line " + std::to_string(line.number);
    switch (line.kind) {
      case LineKind::kControl:
        if (block == SpiceBlock::kCircuit) block = SpiceBlock::kControl;
        return {};
      case LineKind::kEndControl:
        if (block == SpiceBlock::kControl) block = SpiceBlock::kCircuit;
        return {};
      case LineKind::kCommand: {
        if (block == SpiceBlock::kCircuit) return {};
        if (line.misread) return where + " has " + MisreadText(line.misread);
        for (const std::string& source : line.sources) {
          SpiceBlock own = SpiceBlock::kCircuit;  // a sourced deck is a deck of its own
          if (std::string problem = ReadIn(where, source, {}, folder, Reading::kDeckFile, own, depth);
              !problem.empty())
            return problem;
        }
        return {};
      }
      case LineKind::kLibrary:
        // A file read whole follows the .lib references outside section
        // definitions; a section the references inside it.
        if (line.within != section) return {};
        return ReadIn(where, line.path, line.section, folder, Reading::kReadIn, block, depth);
      case LineKind::kInclude:
        return ReadIn(where, line.path, {}, folder, Reading::kReadIn, block, depth);
    }
    return {};
  }

  std::string ReadIn(const std::string& where, const std::string& path, const std::string& section,
                     const std::string& folder, Reading reading, SpiceBlock& block, int depth) {
    const std::string target = Resolve(path, folder);
    if (target.empty()) return {};  // the library says it cannot find it
    if (std::find(open_.begin(), open_.end(), target + '\n' + section) != open_.end())
      return where + " includes " + target + " again while reading it: a loop of includes";
    if (depth + 1 > kSpiceMaxIncludeDepth)
      return where + " includes " + target + ", one file deeper than the " + std::to_string(kSpiceMaxIncludeDepth) +
             " that includes may nest";
    return Visit(target, target, section, reading, block, depth + 1);
  }

  // Each file is read once.
  const ParsedDeck* Parse(const std::string& file, const std::string& shown) {
    auto found = parsed_.find(file);
    if (found != parsed_.end()) return &found->second;
    std::string bytes;
    ParsedDeck deck;
    const FileCheck check = ReadRegularFile(file, kSpiceMaxDeckBytes, bytes);
    if (!check) {
      deck.problem = shown + " cannot be read: " + FileProblemText(check);
    } else {
      std::string section;
      deck = ParseDeck(bytes, 1, section);
    }
    return &parsed_.emplace(file, std::move(deck)).first->second;
  }

  const SpiceDeckPlaces& places_;
  std::map<std::string, ParsedDeck> parsed_;
  std::vector<std::string> open_;
  std::uint64_t readings_ = 0;
};

// The path word lengthened by two characters that name the same file:
// "/." before an absolute path, "./" before a relative one.
std::string LengthenPath(const std::string& line, const SpiceWord& word) {
  std::size_t at = word.start;
  if (line[at] == '"' || line[at] == '\'') ++at;
  std::string longer = line;
  longer.insert(at, !word.value.empty() && word.value[0] == '/' ? "/." : "./");
  return longer;
}

}  // namespace

bool IsMisreadSpiceWordLength(std::size_t length) {
  return length == 64 || length == 128 || length == 256 || length == 512;
}

std::vector<SpiceWord> SpiceCommandWords(std::string_view line) {
  std::vector<SpiceWord> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (EndsWord(line[i])) {
      ++i;
      continue;
    }
    SpiceWord word;
    word.start = i;
    char quote = 0;
    while (i < line.size() && (quote || !EndsWord(line[i]))) {
      const char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        word.value += line[i + 1];
        ++word.length;
        i += 2;
      } else if (quote ? c == quote : c == '"' || c == '\'') {
        quote = quote ? 0 : c;
        if (c == '"') ++word.length;
        ++i;
      } else {
        word.value += c;
        ++word.length;
        ++i;
      }
    }
    word.end = i;
    words.push_back(std::move(word));
  }
  return words;
}

const SpiceWord* MisreadSpiceWord(const std::vector<SpiceWord>& words) {
  for (const SpiceWord& word : words)
    if (IsMisreadSpiceWordLength(word.length)) return &word;
  return nullptr;
}

namespace {

// A line handed to "circbyline" as the library keeps it: the rest of the
// command after its first word, without leading blanks ("" adds no line).
std::string CircuitLineOf(const std::string& line, const SpiceWord& command) {
  const std::size_t at = line.find_first_not_of(" \t", command.end);
  return at == std::string::npos ? std::string() : line.substr(at);
}

// The next line of a circuit given line by line, walked as the deck's line
// where the lines before it left the deck; the circuit moves on by it when
// it may be given, and starts again after its ".end". Empty, or the refusal.
std::string CheckCircuitLine(const std::string& text, IncludeWalk& walk, SpiceLineCircuit& circuit) {
  if (text.empty()) return {};
  SpiceLineCircuit next = circuit;
  ++next.lines;
  const std::string problem = walk.WalkText(text, next.lines, next.block, next.section);
  if (!problem.empty()) return problem;
  std::string_view rest = text;
  circuit = Lower(NextArgument(rest)) == ".end" ? SpiceLineCircuit{} : next;
  return {};
}

}  // namespace

SpiceCommandCheck CheckSpiceCommand(const std::string& line, const SpiceDeckPlaces& places,
                                    SpiceLineCircuit* circuit) {
  SpiceCommandCheck check;
  check.line = line;
  std::vector<SpiceWord> words = SpiceCommandWords(line);
  const std::string command = words.empty() ? std::string() : Lower(words[0].value);
  IncludeWalk walk(places);
  if (command == "source") {
    // Each deck of the command is read and walked; a path the library would
    // misread is lengthened, from the last so that the spans stay right.
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string file = walk.Resolve(words[i].value, {});
      const std::string problem = file.empty() ? std::string() : walk.WalkFile(file);
      if (!problem.empty()) {
        check.refused = true;
        check.message = "source: not run: " + problem + ".";
        return check;
      }
    }
    for (std::size_t i = words.size(); i-- > 1;)
      if (IsMisreadSpiceWordLength(words[i].length)) check.line = LengthenPath(check.line, words[i]);
    words = SpiceCommandWords(check.line);
  }
  if (const SpiceWord* word = MisreadSpiceWord(words)) {
    check.refused = true;
    check.message = "Not run: " + MisreadText(word->length) + ".";
    return check;
  }
  if (command == "circbyline" && circuit) {
    const std::string problem = CheckCircuitLine(CircuitLineOf(line, words[0]), walk, *circuit);
    if (!problem.empty()) {
      check.refused = true;
      check.message = "circbyline: not run: " + problem + ".";
    }
  }
  return check;
}

std::string CheckSpiceDeckText(std::string_view deck, const SpiceDeckPlaces& places) {
  IncludeWalk walk(places);
  SpiceBlock block = SpiceBlock::kCircuit;
  std::string section;
  const std::string problem = walk.WalkText(deck, 1, block, section);
  return problem.empty() ? std::string() : "circuit: not loaded: " + problem + ".";
}

}  // namespace pl3
