// Lists of attribute names in dialogs: the user attribute names of an item,
// the ordered name entries (11031 {32-bit order, name}) that keep a dialog's
// chosen fields in order, and the package attribute table written to a text
// file.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win_types.h"

struct Tower;

// A name as the lists show it: blanks trimmed, its first letter upper case.
std::string ListedName(const char* name);
// Adds to the list box the listed name of every user attribute of the item,
// once each.
void FillUserAttributeNameList(HWND dialog, int control, const Tower* item);
// For each ordered name entry of the item, by ascending order: its listed
// name leaves the source list box for the target list box (a name the source
// lacks is not moved).
void MoveListedNames(HWND dialog, int source, int target, const Tower* item);
// A zero-filled heap entry: the 32-bit order, then the name and its NUL;
// *length its size. The caller frees it with std::free.
char* NewOrderedName(std::uint32_t order, const char* name, std::uint32_t* length);

// The text SavePackageAttributesToFile writes: "Designator" and the user
// attribute names of the package instances (first met first), then per
// instance its designator and those values; each field followed by a tab,
// each line ended "\r\n".
std::string PackageAttributeTable(const Tower* schematic);
// Asks for a text file ("Select Text Output File") and writes the table
// there; "Unable to create file" (caption "Pelmora3") when it cannot. 1 when
// written.
int SavePackageAttributesToFile(const Tower* schematic);
