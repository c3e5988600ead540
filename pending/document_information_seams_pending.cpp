// The program's stand-in for the information pane's description box until
// the project window lands: there is no pane, so no edit waits to be saved.
#include "app/document_information_seams.h"

void SaveItemDescription() {}
