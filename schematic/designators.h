// Designators of package instances: the next free one for a prefix, the
// split of a designator into prefix and number, and the dialog that asks for
// a new number.
#pragma once
#include <string>

#include "platform/user.h"

struct Tower;

// A new heap text "%s%d" with the prefix and the smallest number from 1 that
// no package instance of the current schematic has as its designator
// (compared without regard to case). The caller frees it.
char* NextFreeDesignator(const char* prefix);
// 1 when the designator ends in decimal digits: *prefix receives the text
// before them and *number their value; else 0, the whole text as prefix and
// *number 0.
int SplitDesignator(const char* designator, std::string* prefix, int* number);
// 1 when a package instance of the current schematic has the designator.
int IsDesignatorInUse(const char* designator);

// The designator dialog ("DESIGNATORDLG"): the prefix of the designator in
// control 3270 and its number, editable, in 3124. OK with a number forms the
// new designator, refused while a package instance has it; a missing number
// beeps. Returns the new designator (the caller frees it), or null on Cancel.
constexpr int kDesignatorPrefixId = 3270;
constexpr int kDesignatorNumberId = 3124;
char* AskDesignator(HWND owner, const char* designator);
