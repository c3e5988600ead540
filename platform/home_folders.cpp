/*
 * Works out the user's folders from the environment, the password database and the XDG settings
 * file, falling to the next source when one gives nothing usable. The other two public calls build
 * on HomeFolder. Nothing is cached, so a changed HOME counts from the next call. Two of the
 * results are host paths, while a path with its "~" replaced comes back in program form.
 */
#include "platform/home_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/kernel_files.h"

namespace pl3 {

namespace {

// With the error code passed, a folder that cannot be looked at counts as absent instead of
// throwing.
bool IsFolder(const std::string& host) {
  std::error_code ec;
  return !host.empty() && std::filesystem::is_directory(host, ec);
}

// The home folder of an account, or "" when there is no such account.
std::string AccountHome(const std::string& name) {
  // sysconf gives -1 when it knows no limit, and 16384 bytes are used then. The entry's strings
  // lie in this buffer, so the result is copied out before it goes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  const int error = name.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                                 : getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
  return error == 0 && found && found->pw_dir && *found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// XDG_DOCUMENTS_DIR of user-dirs.dirs: a quoted path, "$HOME/" standing for
// the home folder; "" when the file does not name one.
std::string XdgDocuments(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, like one not set.
  const std::string folder = config && config[0] == '/' ? std::string(config) : home + "/.config";
  std::ifstream file(folder + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    if (!line.starts_with(kKey)) continue;
    const std::size_t end = line.find('"', kKey.size());
    // The first line with the key decides: without a closing quote the answer is "", and later
    // lines are not read.
    if (end == std::string::npos) return {};
    std::string path = line.substr(kKey.size(), end - kKey.size());
    if (path.starts_with("$HOME")) path = home + path.substr(5);
    return path.starts_with('/') ? path : std::string();
  }
  return {};
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const std::string account = AccountHome("");
  return account.empty() ? "/" : account;
}

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  const std::string xdg = XdgDocuments(home);
  if (IsFolder(xdg)) return xdg;
  if (IsFolder(home + "/Documents")) return home + "/Documents";
  return home;
}

std::string ExpandHomeFolder(std::string_view typed) {
  if (!typed.starts_with('~')) return std::string(typed);
  // With no separator the cut is the whole length. "~ann/a" gives cut 4 and name "ann"; "~" gives
  // cut 1 and an empty name.
  const std::size_t cut = std::min(typed.find_first_of("\\/"), typed.size());
  const std::string name(typed.substr(1, cut - 1));
  const std::string home = name.empty() ? HomeFolder() : AccountHome(name);
  if (home.empty()) return std::string(typed);
  std::string program = ProgramPath(home);
  while (program.size() > 3 && program.back() == '\\') program.pop_back();
  std::string_view rest = typed.substr(cut);
  // "~/" on the root's home: one separator, not "C:\/".
  if (program.back() == '\\') while (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.remove_prefix(1);
  return program + std::string(rest);
}

}  // namespace pl3
