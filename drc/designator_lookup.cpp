// A file of its own: the symbol placement tests answer this look-up with a fake.
#include <cstring>

#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "store/tower.h"

int IsDesignatorImported(const char* designator) {
  const CurrentWindowData* w = ActiveWindowData;
  Tower* group = designator && w && w->design ? OpenChildTower(w->design, Type_NetHierGroup) : nullptr;
  Tower* symbols = group ? GetChildTower(group, Type_ImportedSymbol) : nullptr;
  int found = 0;
  while (!found && symbols && FindNextEntity(symbols)) {
    const char* text = GetNewestChildText(symbols, Type_ImportedDesignator);
    found = text && std::strcmp(text, designator) == 0;
  }
  ReleaseTower(&symbols);
  ReleaseTower(&group);
  return found;
}
