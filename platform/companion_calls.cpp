// The platform calls a companion library (plugins/, dalvery/) makes. A
// companion links no platform of its own: it binds to the one of the program
// that loads it, which exports its symbols (pl3_companion_host in
// cmake/Pl3Targets.cmake) and links this table, so that every call below is
// in the program even where the program itself makes none of them.
#include "platform/dialogs.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/shell_execute.h"
#include "platform/user.h"

namespace {

template <typename Function>
const void* Address(Function* function) {
  return reinterpret_cast<const void*>(function);
}

}  // namespace

extern "C" __attribute__((used, visibility("default"))) const void* const pl3CompanionCalls[] = {
    // Registry.
    Address(&RegOpenKeyEx), Address(&RegQueryValueEx), Address(&RegSetValueEx), Address(&RegCloseKey),
    // Files and the shell.
    Address(&GetLongPathNameA), Address(&ShellExecuteA), Address(&CreateFile), Address(&ReadFile),
    Address(&WriteFile), Address(&GetFileSize), Address(&CloseHandle),
    // Boxes and the open dialog.
    Address(&MessageBox), Address(&GetOpenFileName),
    // Dialogs from the companion's own templates.
    Address(&pl3::RegisterDialogTemplate), Address(&pl3::ModuleOfAddress), Address(&DialogBoxParamA),
    Address(&EndDialog), Address(&SetDlgItemTextA), Address(&GetDlgItem), Address(&GetWindowTextA),
    Address(&GetWindowTextLengthA), Address(&GetWindowLongPtrA), Address(&SetWindowLongPtrA),
    Address(&CheckDlgButton), Address(&CheckRadioButton), Address(&IsDlgButtonChecked),
    Address(&GetDesktopWindow),
    // Path fields: shown as a person writes a path, read back in the program's form.
    Address(&pl3::SetDlgItemPath), Address(&pl3::GetDlgItemPath)};
