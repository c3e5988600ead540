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

// What a deck file reads in: an .include, a .lib section, or a deck its
// .control block sources (read as a deck: its first line is a title); and
// the section definition the reference stands in (empty outside any).
enum class ReferenceKind { kInclude, kLibrary, kDeck };
struct DeckReference {
  int line = 0;
  std::string path;
  std::string section;
  ReferenceKind kind = ReferenceKind::kInclude;
  std::string within;
};

struct ParsedDeck {
  std::string problem;  // why the file may not be run, "" when it may
  std::vector<DeckReference> references;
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

// Reads a deck's lines: its references, and a .control line holding a
// word the library misreads. The first line of a top deck is its title.
ParsedDeck ParseDeck(std::string_view text, const std::string& shownPath, bool hasTitle) {
  ParsedDeck deck;
  bool inControl = false;
  std::string section;
  int lineNumber = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // the library reads CRLF decks too
    start = end + 1;
    ++lineNumber;
    if (hasTitle && lineNumber == 1) continue;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line[0] == '*') continue;
    std::string_view rest = line;
    const std::string keyword = Lower(NextArgument(rest));
    if (inControl) {
      if (StartsWithNoCase(keyword, ".endc")) {
        inControl = false;
        continue;
      }
      const std::vector<SpiceWord> words = SpiceCommandWords(line);
      if (const SpiceWord* word = MisreadSpiceWord(words)) {
        deck.problem = shownPath + " line " + std::to_string(lineNumber) + " has " + MisreadText(word->length);
        return deck;
      }
      if (!words.empty() && Lower(words[0].value) == "source")
        for (std::size_t i = 1; i < words.size(); ++i)
          deck.references.push_back({lineNumber, words[i].value, {}, ReferenceKind::kDeck, section});
      continue;
    }
    if (StartsWithNoCase(keyword, ".control")) {
      inControl = true;
    } else if (StartsWithNoCase(keyword, ".inc")) {
      DeckReference reference{lineNumber, NextArgument(rest), {}, ReferenceKind::kInclude, section};
      if (!reference.path.empty()) deck.references.push_back(std::move(reference));
    } else if (StartsWithNoCase(keyword, ".endl")) {
      section.clear();
    } else if (StartsWithNoCase(keyword, ".lib")) {
      std::string path = NextArgument(rest);
      std::string name = Lower(NextArgument(rest));
      if (name.empty()) {
        section = Lower(path);  // the start of a section definition
      } else if (!path.empty()) {
        deck.references.push_back({lineNumber, std::move(path), std::move(name), ReferenceKind::kLibrary, section});
      }
    }
  }
  return deck;
}

// The walk of a deck and its includes as the library will read them.
class IncludeWalk {
 public:
  explicit IncludeWalk(const SpiceDeckPlaces& places) : places_(places) {}

  // Empty when the deck may run, else why not. `text` is the top deck's
  // own text when it is given rather than read (null: read `path`).
  std::string Walk(const std::string& path, const std::string_view* text) {
    if (text) {
      parsed_["T"] = ParseDeck(*text, "the circuit", true);
      return Visit("", "the circuit", {}, true, 1);
    }
    return Visit(path, path, {}, true, 1);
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
  std::string Visit(const std::string& file, const std::string& shown, const std::string& section, bool hasTitle,
                    int depth) {
    if (++readings_ > kSpiceMaxFileReadings)
      return "its includes read more than " + std::to_string(kSpiceMaxFileReadings) + " files in all";
    const ParsedDeck* deck = Parse(file, shown, hasTitle);
    if (!deck->problem.empty()) return deck->problem;
    const std::string key = file + '\n' + section;
    open_.push_back(key);
    std::string problem;
    const std::string folder = file.empty() ? std::string() : fs::path(file).parent_path().string();
    for (const DeckReference& reference : deck->references) {
      // A file read whole follows its includes and the .lib references
      // outside section definitions; a section the references inside it.
      if (reference.kind == ReferenceKind::kLibrary && reference.within != section) continue;
      const std::string target = Resolve(reference.path, folder);
      if (target.empty()) continue;  // the library says it cannot find it
      const std::string where = shown + " line " + std::to_string(reference.line);
      const std::string targetKey = target + '\n' + reference.section;
      if (std::find(open_.begin(), open_.end(), targetKey) != open_.end()) {
        problem = where + " includes " + target + " again while reading it: a loop of includes";
      } else if (depth + 1 > kSpiceMaxIncludeDepth) {
        problem = where + " includes " + target + ", one file deeper than the " +
                  std::to_string(kSpiceMaxIncludeDepth) + " that includes may nest";
      } else {
        problem = Visit(target, target, reference.section, reference.kind == ReferenceKind::kDeck, depth + 1);
      }
      if (!problem.empty()) break;
    }
    open_.pop_back();
    return problem;
  }

  // Each file is read once (as a deck with a title, or not).
  const ParsedDeck* Parse(const std::string& file, const std::string& shown, bool hasTitle) {
    const std::string key = (hasTitle ? "T" : "F") + file;
    auto found = parsed_.find(key);
    if (found != parsed_.end()) return &found->second;
    std::string bytes;
    ParsedDeck deck;
    const FileCheck check = ReadRegularFile(file, kSpiceMaxDeckBytes, bytes);
    if (!check)
      deck.problem = shown + " cannot be read: " + FileProblemText(check);
    else
      deck = ParseDeck(bytes, shown, hasTitle);
    return &parsed_.emplace(key, std::move(deck)).first->second;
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

SpiceCommandCheck CheckSpiceCommand(const std::string& line, const SpiceDeckPlaces& places) {
  SpiceCommandCheck check;
  check.line = line;
  std::vector<SpiceWord> words = SpiceCommandWords(line);
  if (!words.empty() && Lower(words[0].value) == "source") {
    // Each deck of the command is read and walked; a path the library would
    // misread is lengthened, from the last so that the spans stay right.
    IncludeWalk walk(places);
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string file = walk.Resolve(words[i].value, {});
      const std::string problem = file.empty() ? std::string() : walk.Walk(file, nullptr);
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
  }
  return check;
}

std::string CheckSpiceDeckText(std::string_view deck, const SpiceDeckPlaces& places) {
  IncludeWalk walk(places);
  const std::string problem = walk.Walk({}, &deck);
  return problem.empty() ? std::string() : "circuit: not loaded: " + problem + ".";
}

}  // namespace pl3
