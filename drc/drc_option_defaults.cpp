// Writing a design's option defaults, in a file of its own: tests of the
// new-document steps record the call with a fake while the drawing code
// still links the option reads.
#include "drc/drc_options.h"
#include "store/tower.h"

void WriteDefaultDRCOptions(const Tower* design) {
  if (!design) return;
  for (const DRCOptionEntry* e = DRCOptionTable; e->controlId; ++e) {
    DeleteChildEntities(design, e->optionCode);
    Tower* record = InsertEntity(design, sizeof e->defaultValue, e->optionCode, &e->defaultValue);
    ReleaseTower(&record);
  }
}
