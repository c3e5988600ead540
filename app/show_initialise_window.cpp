// A new document hands back the new-object dialog's "Show this window when
// creating new objects" choice (objects/new_documents.h). A file of its own:
// the new documents' tests fake it.
#include "app/core_utilities.h"
#include "objects/new_documents.h"

void SaveShowInitialiseWindow(const NewObjectInfo* info) {
  if (info) SaveShowInitialiseWindowValue(info->showAgain);
}
