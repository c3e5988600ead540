// "Select PL2 PCB File": the board an import reads when the command came
// without one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frame_hub_seams.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/file_dialogs.h"
#include "store/path_helpers.h"
#include "store/seams.h"

// Asks for a board through the shared open-file record and returns its path as a strdup copy,
// which the caller must free. Cancel, an empty name or a missing file under mustExist gives null.
char* SelectPl2PcbFile(HWND owner, int mustExist) {
  SetupOpenFileName(owner, "PL2 PCB List (*.PCB)\0*.PCB\0", "PCB", nullptr);
  SharedOpenFileName.lpstrTitle = "Select PL2 PCB File";
  SharedOpenFileName.Flags |= OFN_CREATEPROMPT;
  if (!GetOpenFileName(&SharedOpenFileName) || !SharedOpenFileName.lpstrFile || !SharedOpenFileName.lpstrFile[0])
    return nullptr;
  const std::string path = SharedOpenFileName.lpstrFile;
  // OFN_CREATEPROMPT lets the user agree to a name with no file behind it, so existence is tested
  // here.
  if (mustExist && !FileExists(path.c_str())) {
    const std::string text = "File \"" + pl3::DisplayPath(path) + "\" does not exist.";
    ShowMessage(owner, text.c_str(), "Open Net Error");
    return nullptr;
  }
  return strdup(path.c_str());
}
