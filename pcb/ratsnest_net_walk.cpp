// The store's walk of the nets shown with the view draws each one's stored
// ratsnest. Kept in a file of its own so that a test of the walk links its own.
#include "pcb/ratsnest.h"
#include "store/seams.h"

void ComputeNetRatsnest(const Tower* net, void*) { DrawNetRatsnest(net); }
