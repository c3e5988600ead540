// The pin operations of the schematic commands: the placed pin nearest a
// point, a package instance's placed pin by its number, pin-number swaps and
// renames, and the two small dialogs that edit name lists: a pin's names (a
// reordering only) and the names of nets to merge.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct Tower;

// A pin counts as under the point within 0.05 inch.
constexpr std::int32_t kNearestPinLimit = 1'828'800;

// The placed symbol (the caller releases it) and its pin's Pin Number text
// (null when the pin has none; not a copy).
struct NearestPin {
  Tower* symbol = nullptr;
  const char* number = nullptr;
};
// Over every pin of every placed symbol of the page, the one nearest the
// point (distances truncated to whole units; on a tie the first found stays).
// 1 with the result filled when it lies within kNearestPinLimit, else 0.
int FindNearestPin(const Tower* page, std::int32_t x, std::int32_t y, NearestPin* result);

// The placed pin (33), among the symbols of every page of the schematic that
// belong to the package instance, whose Pin Number equals the number
// (letter case aside); null when none. The caller releases it.
Tower* FindPlacedPinByNumber(const Tower* schematic, const Tower* instance, const char* number);
// Swaps the Pin Numbers of the instance's placed pins carrying a and b. When
// either is missing: an exclamation beep, nothing changed, 0. 1 when swapped.
int SwapPinNumbers(const Tower* instance, const char* a, const char* b);
// Sets every Pin Number of the symbol's placed pins whose value is `from` to
// `to`; how many changed.
int ReplacePinNumber(const Tower* symbol, const char* from, const char* to);
// Gives the attribute's value text (11005) the text, replacing the old one.
void ReplaceAttributeValueText(const Tower* attribute, const char* text);

// ---- Pin names --------------------------------------------------------------------------

constexpr int kPinNameDialogId = 1182;
constexpr int kNameListEditId = 3177;
constexpr std::size_t kNameListTextSize = 1024;

// The names of a pin's name text, split at every "," and "=" (an empty name
// between two separators is kept, so that it can be refused).
std::vector<std::string> SplitPinNames(const char* text);
// The message that refuses the new names for a pin that had the old ones, or
// null when the new text only reorders the same names.
const char* CheckPinNameChange(const char* oldText, const char* newText);
// 1 when both texts have as many names and every old name is among the new.
int SameNameSet(const char* oldText, const char* newText);
// The pin-name dialog over the text (kNameListTextSize bytes, the caller's):
// on an accepted OK the text is replaced and 1 returned; Cancel gives 0.
int AskPinNames(HWND owner, char* text);

// ---- Names of nets to merge ---------------------------------------------------------------

constexpr int kMergeNetsDialogId = 1181;

// Reads the merge text: the parts between "," and line ends (empty parts
// skipped), each cut to its first whitespace-free word. Null with the names
// filled when there are at least two; otherwise the refusal's message.
const char* ParseMergeNetNames(const char* text, std::vector<std::string>* names);
// The merge-nets dialog, captioned by the caller, offering the names joined
// by ","; on OK with an accepted text the names are replaced and 1 returned.
int AskMergeNetNames(HWND owner, const char* caption, std::vector<std::string>* names);
