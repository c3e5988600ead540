// The program's stand-ins for the rule checker's net connectivity
// (drc/net_connectivity.h) until it lands: no net has a readable Sub Net
// list, so every node counts as a group of its own and nothing is reset.
#include "drc/net_connectivity.h"

int EnsureSubNetList(const Tower*, SubNetList*) { return 0; }
std::uint32_t FindSubNetRoot(const SubNetList&, std::uint32_t i) { return i; }
void InitNetConnectivity(const Tower*) {}
int CountUnroutedConnections(const Tower*) { return -1; }
