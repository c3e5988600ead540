// The program's stand-in for the attribute chooser of items other than
// symbol instances (edit/attribute_choice.h) until the design objects land:
// nothing is chosen.
#include "edit/attribute_choice.h"

char* ChooseAttributeName() { return nullptr; }
