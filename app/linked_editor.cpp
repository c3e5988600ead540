// Activate Linked Editor: a board's "linkfile" names its schematic, a
// schematic's names its board, as the other item's path in the same project
// without its type ("\Amp" for "\Amp?schematic"). The linked document's
// window comes to the front; the open command opens it first when no window
// shows it, and brings its window forward when one does.
#include "app/linked_editor.h"

#include <cstdlib>
#include <string>

#include "app/command_refusals.h"
#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "edit/window_data.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// The project file the design was opened from (a schematic page's from its
// schematic).
std::string ContainerPathOf(const Tower* design) {
  Tower* document = TowerEntity(design)->typeCode == kItemSchematicPage ? GetAncestorTower(design, kItemSchematic)
                                                                        : DuplicateTower(design);
  std::string path = document && TowerEntity(document) ? DocumentText(document, kRecordLibraryName) : std::string();
  ReleaseTower(&document);
  return path;
}

// The link's text as a path in the project: from its root folder.
std::string ProjectPath(const char* linked) {
  std::string path(linked[0] == '\\' ? "" : "\\");
  path += linked;
  return path;
}

}  // namespace

void ActivateLinkedEditor(HWND frame, const CurrentWindowData& w) {
  if (!w.design || (w.editorKind != kEditorPcb && w.editorKind != kEditorSchematic)) return;
  const bool fromBoard = w.editorKind == kEditorPcb;
  char* linked = GetLinkedItemName(w.design);
  if (!linked) {
    RefuseCommand(fromBoard ? kBoardNotLinkedText : kSchematicNotLinkedText);
    return;
  }
  const std::string path = ProjectPath(linked);
  std::free(linked);
  const std::string item = path + (fromBoard ? "?schematic" : "?pcb");
  const std::string container = ContainerPathOf(w.design);
  ContainerRecord* record = FindDocumentOpenFile(w.design, nullptr);
  if (!record || !FilingSystem_FileExists(record, (item + "\\data").c_str())) {
    ShowMessageEx(frame,
                  FileFailureText(fromBoard ? "Unable to open the linked schematic" : "Unable to open the linked PCB",
                                  (container + path).c_str(),
                                  fromBoard ? "the project holds no such schematic" : "the project holds no such PCB")
                      .c_str(),
                  "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SendOpenCommand(frame, container.c_str(), item.c_str(), fromBoard ? kItemSchematic : kItemPcb);
}
