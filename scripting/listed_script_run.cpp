// The run of the BOM script behind a menu entry (commands 21000 to 21127). A
// file of its own: the editors' command tests fake it.
#include "app/script_seams.h"
#include "pcb/pcb_command_seams.h"
#include "scripting/bom_scripts.h"

void RunListedScript(std::uint32_t index) {
  if (index >= kBomScriptCommandCount) return;
  if (const char* path = BomScriptPath(index)) RunScript(path);
}
