/*
 * Answers the insertion of a dropped symbol without inserting anything: it records the call and
 * returns a preset result, both kept in statics that last from test to test until changed.
 */
#include "tests/schematic/dropped_symbol_fake.h"

#include "objects/type_codes.h"
#include "schematic/schematic_drop_seams.h"
#include "store/tower.h"

namespace schematictest {

std::vector<DroppedSymbolCall>& DroppedSymbolCalls() {
  static std::vector<DroppedSymbolCall> calls;
  return calls;
}
int& DroppedSymbolAnswer() {
  static int answer = 1;
  return answer;
}

}  // namespace schematictest

int InsertDroppedSchematicSymbol(HWND window, CurrentWindowData&, Tower* definition) {
  // Counted during the call, so the record keeps this number even if the definition changes later.
  int children = 0;
  Tower* group = OpenChildTower(definition, Type_DontReloadGroup);
  Tower* all = group ? GetAllChildrenTower(group) : nullptr;
  while (all && FindNextEntity(all)) ++children;
  ReleaseTower(&all);
  ReleaseTower(&group);
  const int result = schematictest::DroppedSymbolAnswer();
  schematictest::DroppedSymbolCalls().push_back(
      {window, definition ? NodeRefOf(TowerEntity(definition)) : 0u, children, result});
  return result;
}
