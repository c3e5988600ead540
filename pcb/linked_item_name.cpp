// The store's question for the document a board or schematic page is linked
// to (store/filing_seams.h), answered from its link file; a file of its own,
// so that tests giving the store their own answer link none of this.
#include "pcb/net_editing_menu.h"
#include "store/filing_seams.h"

char* GetLinkedItemName(const Tower* document) { return GetLinkedFileName(document); }
