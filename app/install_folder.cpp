/*
 * Tests in turn whether the folder path is set, exists, is a directory and can be listed, and puts
 * the first reason that fails into one message box; the caller gets only the yes or no.
 */
#include "app/install_folder.h"

#include <string>

#include "platform/kernel_files.h"
#include "platform/responder.h"

namespace {

// Why the folder cannot be used, or empty when it can.
std::string Unusable(const char* installPath) {
  if (!installPath || !*installPath) return "no folder is set (\"InstallPath\" in the registry's \"Directories\")";
  const DWORD attributes = GetFileAttributes(installPath);
  if (attributes == INVALID_FILE_ATTRIBUTES) return "it does not exist";
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "it is not a folder";
  WIN32_FIND_DATA found{};
  // Attributes alone do not show that the contents can be listed, so a search is opened and closed
  // again at once.
  HANDLE search = FindFirstFile((std::string(installPath) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return "it cannot be read";
  FindClose(search);
  return {};
}

}  // namespace

bool CheckInstallFolder(const char* installPath) {
  const std::string why = Unusable(installPath);
  if (why.empty()) return true;
  const std::string text = "The install folder \"" + pl3::DisplayPath(installPath ? installPath : "") +
                           "\" cannot be used: " + why +
                           ". The plug-ins, scripts and SPICE simulator it holds are not available.";
  MessageBox(nullptr, text.c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
  return false;
}
