// The three exports, the only symbols the library shows.
#include "dalvery/dalvery.h"

#include "dalvery/datasheet_library.h"

// Keeps a symbol visible to the loading program even when the library is built with hidden
// visibility.
#define DALVERY_EXPORT __attribute__((visibility("default")))

extern "C" {

// The last argument decides whether the datasheet is opened.
DALVERY_EXPORT int Dalvery(const char* folder, const char* attribute) { return LookUpDatasheet(folder, attribute, 1); }

DALVERY_EXPORT int ModifyDatasheet(const char* folder, const char* attribute) {
  return LookUpDatasheet(folder, attribute, 0);
}

DALVERY_EXPORT int ConfigureDatasheet() { return EditConnectionSettings(); }
}
