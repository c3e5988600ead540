// The attribute chooser of items other than symbol instances
// (edit/attribute_choice.h): the user names the attribute in "Attribute
// Name". In a file of its own, as the library editors' tests answer it.
#include "app/attribute_name_dialog.h"
#include "edit/attribute_choice.h"

char* ChooseAttributeName() { return ShowAttributeNameDialog(); }
