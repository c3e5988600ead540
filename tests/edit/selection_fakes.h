// Recording fakes of what the selection asks of the code above it: the
// insertion array's ghost copies of symbols and pads, symbol packaging and
// the console, and the window's manual-placement state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace selectionfakes {

extern std::vector<std::string> log;       // "ghost copy <type>", "instance ghost <type>", ...
extern std::vector<std::string> console;   // the console lines, formatted
extern int sizeChoice;                     // the entry the size chooser answers; -1 cancels
extern int colourChoice;                   // the entry the colour chooser answers; -1 cancels
extern int manualPlacement;                // what the manual-placement state answers (0 at first)

}  // namespace selectionfakes
