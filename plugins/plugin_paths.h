// Path texts the plug-ins make from the path the host hands them.
#pragma once
#include <string>

// A copy of the path without its extension: cut before the last "." of its
// file name (the last component, after the last "\" or "/"); a file name
// with no "." or whose only "." is its first character is kept whole, so
// "C:\v1.2\board" stays "C:\v1.2\board" rather than losing its folder.
std::string StripExtension(const std::string& path);
