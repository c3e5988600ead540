// Saving a document window's design as an item of a project container, shared
// by the board and schematic windows: Save writes the design into its item's
// data stream, Save As names a container and an item first, and the close
// question keeps unsaved changes from being lost.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "store/node_pool.h"

struct ContainerRecord;
struct CurrentWindowData;
struct Tower;

// The filter and extension of the Save As dialog.
inline constexpr char kSaveProjectFilter[] = "PL3 Projects (*.P3P)\0*.P3P\0";
inline constexpr char kSaveProjectExtension[] = "p3p";
// The same for library items (symbols, shapes, pad stacks) saved into a library.
inline constexpr char kSaveLibraryFilter[] = "PL3 Libraries (*.P3L)\0*.P3L\0";
inline constexpr char kSaveLibraryExtension[] = "p3l";

// The words shown when a save fails, for the store's last error and, when the
// store could not write the file, the system's reason.
std::string SaveFailureText(std::uint32_t storeError, std::uint32_t systemError = 0);
// Why a file could not be written, for the system's error (read-only folder,
// full disk ...).
std::string WriteFailureText(std::uint32_t systemError);

// A new, empty container (one administrator without a password) written
// safely at the path; false with the reason when it cannot be written.
bool CreateContainerFile(const std::string& path, std::string* error);

// Writes the document (and its description record 121) into the data stream
// of its item; on success deletes the modified note (231) and retitles its
// window, on failure tells why and keeps the note and the old file. 1 or 0.
// The entities in `leftOut` (the working copies of an edit still in hand)
// are not written: the file holds the document as it stood before that edit.
int WriteDocumentItem(HWND window, const Tower* document, ContainerRecord* record, const std::string& dataPath,
                      const std::vector<NodeRef>& leftOut = {});

// What Save As asks for one kind of document.
struct SaveAsTexts {
  std::uint16_t itemType;     // the item type code (kItemPcb, kItemSchematic)
  const char* caption;        // of the item name question
  const char* prompt;
  const char* defaultName;    // when the document has no File Name yet
  const char* filter = kSaveProjectFilter;        // of the save dialog
  const char* extension = kSaveProjectExtension;  // added to a name typed without one
};
// The save dialog, the item name, and then the item opened for editing in
// the chosen container: the document's item path, container record, title
// and the recent list follow it. Returns the container record and data path
// to write to, or null when the user cancelled or a step failed (told).
ContainerRecord* ChooseSaveAsItem(HWND window, const Tower* document, const SaveAsTexts& texts, std::string* dataPath);

// The open container item of a document that Save writes to, or null when it
// has none (or only a read-only copy) and Save must take Save As.
ContainerRecord* DocumentSaveTarget(const Tower* document, std::string* dataPath);

// The close question of a changed document: "Save changes to %s?" with Yes,
// No and Cancel. IDYES, IDNO or IDCANCEL; IDNO also for an unchanged
// document and once the session has ended (its work lies in its backup).
int AskSaveChanges(HWND window, const Tower* document);

// The view state, grid set and size lists of an editor window written into
// its design's group 242, so that the design opens again as it was left.
void StoreViewState(CurrentWindowData& block);

// An editor window's design as a backup takes it: when its document has
// unsaved changes, `storeView` first writes the view state as Save does, so
// that the recovered document opens as it was left. The working copies of
// the selection in hand (a move, a copy, a paste not yet put down) are added
// to `inHand`, for the backup to leave out. Null when the window holds no
// design.
const Tower* DesignForBackup(CurrentWindowData& block, void (*storeView)(CurrentWindowData& block),
                             std::vector<NodeRef>* inHand);
