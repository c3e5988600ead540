// The datasheet library's exports, with C linkage: the program loads the
// library for one call and frees it after (library/datasheet_hook.cpp).
// Each returns 1 done or 0 failed; the texts belong to the caller.
#pragma once

extern "C" {

// Looks the attribute value up and opens its datasheet in `folder`; offers
// to add a missing one, then opens it.
int Dalvery(const char* folder, const char* attribute);
// Offers to delete the entry when it exists, to add it when it is missing;
// opens nothing.
int ModifyDatasheet(const char* folder, const char* attribute);
// Edits the connection settings.
int ConfigureDatasheet();
}
