// Recording fakes of what the net-editing tool asks of the ratsnest and the
// component bin (pcb/net_editing_seams.h).
#pragma once
#include <string>
#include <vector>

namespace netedittest {

// Every call, as "rebuild 3", "show 3 1", "bin R1", in order.
std::vector<std::string>& SeamCalls();

}  // namespace netedittest
