// The user attributes a placed symbol and its package instance share: which
// names are passed on (the inheritance lists of the Schematic), how values
// compare, and the merge that asks the user when they differ.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Tower;

// Options of MergeSymbolAndPackageAttributes and AttributeValuesDiffer.
constexpr std::uint32_t kMergeLenient = 0x1;    // empty or "?" values differ from nothing; copy both ways
constexpr std::uint32_t kMergeNeverAsk = 0x2;   // differences: result 0 without asking
constexpr std::uint32_t kMergeAssumeYes = 0x4;  // differences: taken as Yes without asking

// 0 when the name is in the exclusion list of the item's kind under its
// Schematic (12058 for a placed symbol, 12057 otherwise), else 1.
int IsAttributeInheritable(const Tower* item, const char* name);
// 1 when the name is in the Schematic's strict list (12055).
int IsStrictAttribute(const char* name);
// 1 when the values differ (case-sensitive); with kMergeLenient an empty
// value on either side, or a first value starting with "?", is no difference.
int AttributeValuesDiffer(const char* first, const char* second, std::uint32_t options);
// Compares the user attributes of a symbol and its package instance and,
// as the options and the user's answer say, copies them across. 1 when the
// merge went ahead, 0 when it was refused or cancelled.
int MergeSymbolAndPackageAttributes(const Tower* symbol, const Tower* packageInstance, std::uint32_t options);
// The user attributes of the item (name, value), one per name: the one a
// look-up meets first, newest first.
std::vector<std::pair<std::string, std::string>> ReadUserAttributes(const Tower* item);
// The names (in stored order, oldest first) of the inheritance list of the
// code (12055, 12057 or 12058) under the Schematic.
std::vector<std::string> ReadInheritList(const Tower* schematic, std::uint16_t code);
// Replaces the list of the code under the Schematic with one holding the names.
void WriteInheritList(const Tower* schematic, std::uint16_t code, const std::vector<std::string>& names);
