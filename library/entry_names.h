// What the file explorer and the project tree say of entry names and
// folders in a container: one text each, so that the two never drift apart.
#pragma once

// The characters an entry name may not hold, and the message that lists them.
inline constexpr const char* kBadNameCharacters = "\\/:*?<>|";
inline constexpr const char* kBadNameMessage =
    "A filename cannot contain any of the following characters:\r\n\t\\/:*?<>|";
// The store refused a new folder or a rename for want of rights.
inline constexpr const char* kNoFolderRights = "You do not have sufficent access rights to create a folder";
