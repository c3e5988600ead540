// The user's own folders on the host, and the "~" a person types for them.
#pragma once
#include <string>
#include <string_view>

namespace pl3 {

// The user's home folder (host form): $HOME, else the account's home from the
// password database, else "/".
std::string HomeFolder();

// Where the open and save dialogs start when nothing else names a folder
// (host form): the XDG documents folder ($XDG_CONFIG_HOME/user-dirs.dirs,
// default ~/Documents) when it exists, else the home folder.
std::string DocumentsFolder();

// A path as a person typed it, with a leading "~" (the home folder) or
// "~name" (that account's home) replaced by the folder in program form
// ("~/Boards/a.p3p" gives "C:\home\ann/Boards/a.p3p"); the "~" must stand
// alone before a separator or the end. Anything else, and "~name" of no known
// account, comes back as typed. Only typed text is expanded: "~" in a path
// read from a file or a script is an ordinary name.
std::string ExpandHomeFolder(std::string_view typed);

}  // namespace pl3
