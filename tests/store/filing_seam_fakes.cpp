/*
 * Stands in for what document filing calls above the store: each fake counts or lists its calls,
 * or answers from the script in one shared Calls object. Initialisers that run at program start
 * register the reset of that object and set the upgrade for loaded items. Browsing and exploring
 * share Answer, whose result FreeExplorerResult gives back.
 */
#include "tests/store/filing_seam_fakes.h"

#include <cstdlib>
#include <cstring>

#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace filingfakes {

Calls& Recorded() {
  static Calls calls;
  return calls;
}

namespace {
// Assigns in place, so a reference taken from Recorded() stays valid.
void ResetCalls() { Recorded() = Calls{}; }
const bool gRegistered = pl3::RegisterGlobalReset(&ResetCalls);

char* Copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

ExplorerResult* Answer() {
  auto& r = Recorded();
  // Noted before the cancel check, so a cancelled browse leaves its mode too.
  r.explorerModesSeen.push_back(ExplorerMode);
  if (r.browserWindow) SetActiveWindow(r.browserWindow);
  if (r.itemPath.empty()) return nullptr;
  // Both texts come from malloc and the result from new, which FreeExplorerResult has to match.
  return new ExplorerResult{Copy(r.containerPath), Copy(r.itemPath), r.status};
}
}  // namespace

}  // namespace filingfakes

using filingfakes::Recorded;

int ExplorerMode = 1;

void ConvertPl2ProjectTree(Tower*) { ++Recorded().conversions; }
// Filing runs the recording upgrade on every item these tests load.
namespace {
const bool gUpgradeSet = (SetLoadedItemUpgrade(&ConvertPl2ProjectTree), true);
}  // namespace
void RemapDocumentFonts(Tower*) { ++Recorded().fontRemaps; }
void ClearUndoHistory(const Tower*) { ++Recorded().undoClears; }

const Tower* GetDocumentWindowDesign(HWND window) {
  auto it = Recorded().windowDesigns.find(window);
  return it == Recorded().windowDesigns.end() ? nullptr : it->second;
}

void UpdateMDITabCaption(HWND, const Tower* document) {
  HWND window = nullptr;
  // The window noted is the one in the document's record, not the one passed in; without the
  // record it is null.
  if (const void* p = GetEntityData(document, 6004)) std::memcpy(&window, p, sizeof window);
  Recorded().tabCaptionUpdates.push_back(window);
}

char* GetLinkedItemName(const Tower* document) {
  auto it = Recorded().linkedItems.find(document);
  // The caller owns the copy; null means that no link was scripted.
  return it == Recorded().linkedItems.end() ? nullptr : filingfakes::Copy(it->second);
}

ExplorerResult* BrowseContainerFile(HWND, int, int, const char*, const char*, const char*, const char*) {
  return filingfakes::Answer();
}

ExplorerResult* ExploreContainerFile(HWND, const char* containerPath, int, const char* startPath, int, const char*,
                                     const char*) {
  Recorded().explorerStarts.push_back(std::string(containerPath) + "|" + startPath);
  return filingfakes::Answer();
}

void FreeExplorerResult(ExplorerResult* result) {
  if (!result) return;
  std::free(result->containerPath);
  std::free(result->itemPath);
  delete result;
}

void ProjectTreeNotifyKind1(const std::vector<std::uint8_t>&) { Recorded().projectTreeKinds.push_back(1); }
void ProjectTreeNotifyKind2(const std::vector<std::uint8_t>&) { Recorded().projectTreeKinds.push_back(2); }
void ProjectTreeNotifyKind3(const std::vector<std::uint8_t>&) { Recorded().projectTreeKinds.push_back(3); }
void ProjectTreeNotifyKind4(const std::vector<std::uint8_t>&) { Recorded().projectTreeKinds.push_back(4); }
