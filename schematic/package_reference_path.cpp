// The path a package definition was loaded from, as a copied symbol's
// package reference names it: the library below the library folder, then the
// item. Kept apart from the reference's writer, which tests replace.
#include <optional>
#include <string>

#include "objects/payload_access.h"
#include "schematic/auto_package.h"
#include "schematic/package_records.h"
#include "store/document_filing.h"
#include "store/file_dialogs.h"
#include "store/filing_settings.h"
#include "store/tower.h"

namespace {

// The container path below the library folder, or the whole path when it
// lies elsewhere (or no library folder is set).
std::string RelativeToLibraryFolder(const std::string& path) {
  const std::string& folder = DialogStartFolders().libraryPath;
  if (folder.empty()) return path;
  const std::optional<std::string> relative = GetRelativePath(folder.c_str(), path.c_str());
  return relative ? *relative : path;
}

}  // namespace

std::string PackageReferencePath(const Tower* definition) {
  return RelativeToLibraryFolder(ReadChildText(definition, kRecordLibraryName)) +
         ReadChildText(definition, kRecordItemPath);
}
