#include "app/document_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core_utilities.h"
#include "app/enter_text_dialog.h"
#include "app/frame_window.h"
#include "app/recent_projects.h"
#include "draw/grid_files.h"
#include "edit/saved_state.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/container_store.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "store/tower.h"

namespace {

constexpr char kCaption[] = "Pelmora3";

void Fail(HWND window, const std::string& text) { MessageBox(window, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION); }

// The description record (121) of the design as the item's "description"
// stream: a record stream holding that record, as the open command and the
// file explorer read it. Empty for a design without one (it writes none).
std::vector<std::uint8_t> DescriptionStream(const Tower* design) {
  Tower* description = OpenChildTower(design, Type_Description);
  if (!description) return {};
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(description));
  ReleaseTower(&description);
  return stream;
}

void SetContainerRecord(const Tower* design, ContainerRecord* record) {
  DeleteChildEntities(design, kRecordContainerRecord);
  Tower* t = InsertEntity(design, sizeof record, kRecordContainerRecord, &record);
  ReleaseTower(&t);
}

bool FileExists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }


// The item name the user gives, or "" when cancelled.
std::string AskItemName(const Tower* design, const SaveAsTexts& texts) {
  std::string initial = DocumentText(design, kRecordFileName);
  if (initial.empty()) initial = texts.defaultName;
  char* text = DuplicateString(initial.c_str());
  char* answer = ShowEnterTextDlg(texts.caption, texts.prompt, text);
  std::string name = EnterTextDialogResult && answer ? answer : "";
  std::free(answer);
  return name;
}

bool ValidItemName(const std::string& name) {
  return !name.empty() && name.find_first_of("?\\/:*\"<>|") == std::string::npos;
}

}  // namespace

std::string SaveFailureText(std::uint32_t storeError, std::uint32_t systemError) {
  switch (storeError) {
    case kNetfsAccessDenied: return "permission denied (the file is read only or you may not change it)";
    case kNetfsOpenForEditing: return "the item is open for editing elsewhere";
    case kNetfsNotAContainer: return "the file is not a project";
    case kNetfsPathNotFound: return "the item path is not valid";
    case kNetfsNoReply: return WriteFailureText(systemError);
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "error %u", storeError);
      return text;
    }
  }
}

std::string WriteFailureText(std::uint32_t systemError) {
  switch (systemError) {
    case ERROR_ACCESS_DENIED:
      return "permission denied: the file could not be written (the folder or the file is read only, or you may not "
             "write there)";
    case ERROR_DISK_FULL: return "the file could not be written: the disk is full";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return "the file could not be written: its folder is gone";
    case ERROR_SHARING_VIOLATION: return "the file could not be written: another program holds it";
    case ERROR_FILENAME_EXCED_RANGE: return "the file could not be written: its path is too long";
    case ERROR_SUCCESS: return "the file could not be written";
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "the file could not be written (system error %u)", systemError);
      return text;
    }
  }
}

bool CreateContainerFile(const std::string& path, std::string* error) {
  const NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  return WriteBytesSafely(path, NetfsBuildImage(tree), error);
}

int WriteDocumentItem(HWND window, const Tower* document, ContainerRecord* record, const std::string& dataPath,
                      const std::vector<NodeRef>& leftOut) {
  // The description goes into the same save as the data: the container is
  // written once.
  const std::vector<std::uint8_t> description = DescriptionStream(document);
  const std::string descriptionPath = dataPath.substr(0, dataPath.size() - 4) + "description";
  std::vector<NetFSFileContent> alongside;
  if (!description.empty())
    alongside.push_back({descriptionPath.c_str(), description.data(), static_cast<std::uint32_t>(description.size())});
  // A save the session's end meets is let finish, as a backup is: the work
  // then lands in its own file, and the end needs no backup of it.
  const pl3::SessionEndWaitsFor finished;
  if (!FilingSystem_SaveDocument(record, dataPath.c_str(), document, alongside, leftOut)) {
    const std::string what = "Unable to save " + DocumentWindowTitle(document);
    Fail(window, FileFailureText(what.c_str(), record->handle ? record->handle->fullPath.c_str() : "",
                                 SaveFailureText(NetFS_GetLastError(), NetFS_GetLastSaveSystemError())));
    return 0;
  }
  // A session's end that came meanwhile says where this work went.
  if (record->handle) pl3::NoteSaveFinishedAtSessionEnd(pl3::DisplayPath(record->handle->fullPath));
  // Saved, the document holds nothing the file lacks: neither changed nor a
  // recovered one any more, in its title and its tab alike.
  DeleteChildEntities(document, kRecordModifiedNote);
  DeleteChildEntities(document, kRecordRecovered);
  UpdateDocumentWindowTitle(document);
  return 1;
}

ContainerRecord* DocumentSaveTarget(const Tower* document, std::string* dataPath) {
  int index = -1;
  ContainerRecord* record = FindDocumentOpenFile(document, &index);
  if (!record || (record->flags & kContainerTemporaryCopy)) return nullptr;
  *dataPath = record->entries[static_cast<std::size_t>(index)].path;
  return record;
}

namespace {

void AnnounceNewItem(ContainerRecord* record, const std::string& itemPath) {
  if (!record || !record->handle || itemPath.size() >= kRequestPathSize) return;
  std::vector<std::uint8_t> notice(4 + kRequestPathSize, 0);
  const std::uint32_t kind = kNotifyEntryAdded;
  std::memcpy(notice.data(), &kind, sizeof kind);
  std::memcpy(notice.data() + 4, itemPath.data(), itemPath.size());
  NetFS_BroadcastNotification(record->handle, notice.data(), static_cast<std::uint32_t>(notice.size()));
}

}  // namespace

ContainerRecord* ChooseSaveAsItem(HWND window, const Tower* document, const SaveAsTexts& texts, std::string* dataPath) {
  char file[2048] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = texts.filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = texts.extension;
  // No question about the file: an item is added to it, or replaces one of
  // its name only after the question below.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  if (!GetSaveFileName(&ofn)) return nullptr;
  const std::string container = file;

  if (!FileExists(container)) {
    std::string error;
    if (!CreateContainerFile(container, &error)) {
      Fail(window, FileFailureText("Unable to create file", container.c_str(), WriteFailureText(GetLastError())));
      return nullptr;
    }
  }
  const std::string name = AskItemName(document, texts);
  if (!ValidItemName(name)) {
    if (!name.empty()) Fail(window, "\"" + name + "\" cannot name an item.");
    return nullptr;
  }
  const std::string itemPath = "\\" + name + "?" + ItemTypeName(texts.itemType);
  *dataPath = itemPath + "\\data";

  int oldIndex = -1;
  ContainerRecord* old = FindDocumentOpenFile(document, &oldIndex);
  const std::string oldPath = old ? old->entries[static_cast<std::size_t>(oldIndex)].path : "";
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* record = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  if (!record) {
    Fail(window, FileFailureText("Unable to open file", container.c_str(), NetFS_GetLastErrorText()));
    return nullptr;
  }
  const bool sameItem = record == old && pl3::EqualsNoCase(oldPath, *dataPath);
  const bool existed = FilingSystem_FileExists(record, dataPath->c_str());
  if (!sameItem && existed) {
    const std::string question = name + " already exists. Do you want to replace it?";
    if (MessageBox(window, question.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      CloseIfOpenedHere(record, before);
      return nullptr;
    }
  }
  if (!sameItem) {
    const int index = FilingSystem_OpenFileForEditing(record, dataPath->c_str());
    if (index < 0) {
      CloseIfOpenedHere(record, before);
      return nullptr;
    }
    record->entries[static_cast<std::size_t>(index)].document = DuplicateTower(document);
    // A new item is told to the store's other clients, as the explorer
    // tells a new entry: the Workspace tree shows it under its library.
    if (!existed) AnnounceNewItem(record, itemPath);
    if (old) {
      FilingSystem_CloseFile(old, oldPath.c_str());
      FilingSystem_CloseContainer(old);
    }
    SetDocumentItemPath(document, NetFS_FullPath(container.c_str()).c_str(), dataPath->c_str());
    SetContainerRecord(document, record);
    UpdateDocumentWindowTitle(document);
    // The entry is the container's path followed by the item path, which
    // starts with its backslash, as the open commands list it.
    AddToMRUList(NetFS_FullPath(container.c_str()).c_str(), ("\\" + name).c_str(), ItemTypeName(texts.itemType));
  }
  return record;
}

int AskSaveChanges(HWND window, const Tower* document) {
  if (!document || !GetEntityData(document, kRecordModifiedNote)) return IDNO;
  if (SessionEnded()) return IDNO;
  char caption[512] = {};
  FormTabCaption(document, caption, sizeof caption);
  char question[600];
  std::snprintf(question, sizeof question, "Save changes to %s?", caption);
  return MessageBox(window, question, kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
}

void StoreViewState(CurrentWindowData& block) {
  Tower* group = OpenChildTower(block.design, Type_DontReloadGroup);
  if (!group) group = InsertEmptyEntity(block.design, Type_DontReloadGroup);
  if (!group) return;
  // The position of the last message is any message's lParam, not a view
  // setting: kept out of the file, so that an unchanged design saves the same.
  const std::uint32_t lastMessage = block.LastMouseLParam;
  block.LastMouseLParam = 0;
  WriteSavedState(group, block);
  block.LastMouseLParam = lastMessage;
  if (block.Grids) {
    Tower* grids = SaveGridSet(group, static_cast<const GridSet*>(block.Grids));
    ReleaseTower(&grids);
  }
  // The window's size lists go with the view: reopening reads them from the
  // group, and a group without them opens with "Could not load new size table!".
  if (block.sizeTable) {
    DeleteChildEntities(group, Type_SizeTableRecord);
    StoreSizeTable(group, *block.sizeTable);
  }
  ReleaseTower(&group);
}

const Tower* DesignForBackup(CurrentWindowData& block, void (*storeView)(CurrentWindowData& block),
                             std::vector<NodeRef>* inHand) {
  if (!block.design || !TowerEntity(block.design)) return nullptr;
  Tower* document = BackedUpDocument(block.design);
  if (GetEntityData(document, kRecordModifiedNote)) storeView(block);
  ReleaseTower(&document);
  if (inHand) {
    const std::vector<NodeRef> copies = SelectionWorkingCopies(block.SelectionList);
    inHand->insert(inHand->end(), copies.begin(), copies.end());
  }
  return block.design;
}
