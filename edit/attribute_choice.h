// Choosing the attribute a new attribute display shows, and the imported
// value it takes. ChooseItemAttribute is dialog 1186 "Select Attribute"
// (app/attribute_choice_dialog.cpp); the chooser of other items is dialog
// 1185 "Attribute Name" (app/attribute_name_choice.cpp); the value look-up
// belongs to the netlist code. Tests link fakes.
#pragma once

struct Tower;

// Dialog 1186 over the attribute names of the imported symbol of the item's
// designator: a new heap name (std::free) on OK, else null.
char* ChooseItemAttribute(const Tower* item);
// The attribute chooser of items other than symbol instances: the name the
// user types in "Attribute Name", a new heap string (std::free) on OK, else
// null.
char* ChooseAttributeName();
// The value of the named attribute of the imported symbol of the designator,
// not a copy; null when there is none.
const char* GetImportedValueByDesignator(const char* designator, const char* name);
