// What the SPICE binding checks before it hands a command line or a deck to
// the simulator library, which ends the program on two inputs:
// - libngspice 39's command lexer keeps a word in a buffer that doubles as
//   it fills and, when a word is exactly 64, 128, 256 or 512 characters
//   long, leaves it without its terminator in a block of that size; the copy
//   of the word then reads one byte past the block. Every typed command and
//   every line of a deck's .control block goes through that lexer.
// - the library follows .include (and .lib sections) without a depth limit,
//   so a deck that includes itself, directly or through other files,
//   recurses until the simulator's thread overflows its stack (a .lib
//   section naming itself loops for ever instead).
// So a "source" command's deck, a deck given as text or line by line
// ("circbyline"), and every file they include are read here first, line 1
// and .control blocks as the library reads them; a loop of includes, nesting
// past kSpiceMaxIncludeDepth, a file that is no regular file within
// kSpiceMaxDeckBytes and a command word of such a length are refused with
// the file, the line and the reason. A deck path of such a length is
// lengthened by two characters naming the same file; any other command
// holding such a word is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pl3 {

// Files nested deeper than this (the deck itself is 1) are refused.
inline constexpr int kSpiceMaxIncludeDepth = 16;
// Readings of files in all that one deck may cause (a file included twice
// is read twice by the library), so that a lattice of includes is no hang.
inline constexpr std::uint64_t kSpiceMaxFileReadings = 1000;
// Deck and include files larger than this are refused.
inline constexpr std::uint64_t kSpiceMaxDeckBytes = std::uint64_t{64} << 20;

// Whether the library's lexer misreads a word of this many characters.
bool IsMisreadSpiceWordLength(std::size_t length);

// A word of a command line as the library's lexer takes it: its span of
// the line and its length as lexed. Blanks and ; < > & , end a word outside
// quotes; quotes keep blanks in it; a backslash keeps the next character.
// `length` counts double quotes but neither single quotes nor backslashes,
// as the library's buffer holds them. `value` is the word without its
// quotes and backslashes (a path as the library opens it).
struct SpiceWord {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t length = 0;
  std::string value;
};
std::vector<SpiceWord> SpiceCommandWords(std::string_view line);

// The first word of the line whose length the library misreads, or null.
const SpiceWord* MisreadSpiceWord(const std::vector<SpiceWord>& words);

// Where the checks look for a relative deck or include path: the current
// folder, then the simulator's library folder (host paths).
struct SpiceDeckPlaces {
  std::string libraryFolder;
};

// What the lines of a deck stand in, in the text the library builds of the
// deck and what it reads in: circuit lines, a .control block's commands, or
// a command script (a deck file whose line 1 starts "*ng_script").
enum class SpiceBlock : std::uint8_t { kCircuit, kControl, kScript };

// A circuit given line by line ("circbyline"), as the library holds it
// until its ".end": how many lines it has, and the block and the .lib
// section definition its last line left it in. A deck given as text and a
// new simulator start it again.
struct SpiceLineCircuit {
  int lines = 0;
  SpiceBlock block = SpiceBlock::kCircuit;
  std::string section;
};

// A command line as it may be handed to the simulator, or why it may not.
struct SpiceCommandCheck {
  bool refused = false;
  std::string line;     // the line to run (the given one, or its deck paths lengthened)
  std::string message;  // the refusal, for the console's error stream
};
// The line is the command as typed, without a "bg_" the binding adds. With
// a circuit, a "circbyline" line is checked as the circuit's next line and,
// when it may run, moves the circuit on.
SpiceCommandCheck CheckSpiceCommand(const std::string& line, const SpiceDeckPlaces& places,
                                    SpiceLineCircuit* circuit = nullptr);

// The same checks for a deck given as text (Spice_SetSourceCircuit): its
// .control lines and what it includes, relative paths from the current
// folder. Empty when it may run, else the refusal.
std::string CheckSpiceDeckText(std::string_view deck, const SpiceDeckPlaces& places);

}  // namespace pl3
