// What the file explorer and the project tree say of entry names and
// folders in a container: one text each, so that the two never drift apart.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The characters an entry name may not hold, and the message that lists them.
inline constexpr const char* kBadNameCharacters = "\\/:*?<>|";
inline constexpr const char* kBadNameMessage =
    "A filename cannot contain any of the following characters:\r\n\t\\/:*?<>|";
// The store refused a new folder or a rename for want of rights.
inline constexpr const char* kNoFolderRights = "You do not have sufficent access rights to create a folder";

// The caption of an item type as the explorer lists it ("PCB Symbol" for
// "pcbsymbol"), or null for a type it does not list.
const char* EntryTypeCaption(std::string_view type);
// The question before an entry is deleted, with a line naming what goes: an
// item by its caption and name, a folder with what it holds. `question` is the
// first line ("Do you really want to delete the file?").
std::string DeleteEntryQuestion(std::string_view question, std::string_view entryName, bool folder);
// The question before several entries are deleted, with a line naming them
// (the first kDeleteNamesShown, then how many more).
inline constexpr std::size_t kDeleteNamesShown = 8;
std::string DeleteEntriesQuestion(std::string_view question, const std::vector<std::string>& entryNames);
