// The program's stand-in for what a new document asks of the frame's view
// placement (objects/new_documents.h) until it lands: nothing is snapped.
#include "objects/new_documents.h"

void SaveShowInitialiseWindow(const NewObjectInfo*) {}
