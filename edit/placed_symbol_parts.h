// The parts of a placed symbol (a Symbol Instance, 106) that every road
// building one shares: the version record, the shown copies of a designator
// or an attribute (234 or 309, with their Transform, info, box and offset),
// the attribute groups whose values come from the netlist, and the Imported
// Symbol made for a designator the netlist does not know.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/types.h"
#include "objects/version_records.h"

struct Tower;
struct DesignatorInfo;

// An Imported Symbol's link to the definition it is placed with.
constexpr std::uint16_t kTypeImportedDefinitionLink = 283;

// A child record of the code holding a copy of the payload.
void AddPlacedRecord(const Tower* parent, std::uint16_t code, const void* payload, std::uint32_t size);
template <typename T>
void AddPlacedRecord(const Tower* parent, std::uint16_t code, const T& payload) {
  AddPlacedRecord(parent, code, &payload, sizeof payload);
}
// A child text record (NUL-terminated) of the code.
void AddPlacedText(const Tower* parent, std::uint16_t code, const std::string& text);
// The newest text of the code under the parent, read within its payload; ""
// when there is none.
std::string PlacedChildText(const Tower* parent, std::uint16_t code);

// Unites b into a; an empty box (all zero, or {-1, -1, 0, 0}) takes no part.
void GrowPlacedBox(pl3::Box& a, const pl3::Box& b);

// What ResolveTextFont found: the font stands in the program's font table,
// or it does not and the copy takes the default font.
constexpr std::uint32_t kTextFontFound = 0x1;
constexpr std::uint32_t kTextFontDefault = 0x2;
// Looks the copy's font number up in the program's font table (the table
// every text is drawn from). A number with no font there (a definition kept
// from another run, a damaged file) becomes the default font, so that the
// copy cannot take whatever font is given that number later in the run.
// The result is returned, not kept in the info's flags: there bits 0 and 1
// say how the size is read, and writing them would change the text's size.
// 0 for a null info.
std::uint32_t ResolveTextFont(DesignatorInfo* info);

// One shown copy (copyCode 234 or 309) under the group with the transform and
// info given (each left out when null), its measured box and a zero offset.
// Returns the copy's box.
pl3::Box AddShownCopyRecords(const Tower* group, std::uint16_t copyCode, std::uint16_t infoCode,
                             const pl3::Transform* transform, const DesignatorInfo* info);
// The same copying the source copy's Transform and info (233 or 310), its
// font resolved (ResolveTextFont).
pl3::Box AddShownCopy(const Tower* group, const Tower* source, std::uint16_t copyCode, std::uint16_t infoCode);

// For every attribute group (306) of the source whose name the Imported
// Symbol has a value for, a new group under the instance with the name, that
// value and the source's shown copies; the running box grows by each.
void AddImportedAttributeGroups(const Tower* instance, const Tower* source, const Tower* imported,
                                pl3::Box& running);

// A new Imported Symbol (243) of the designator in the design's Net Hier
// Group (made when missing) with its Imported Designator and a link (283) to
// the definition carrying the definition's File Name and Library Name, or
// "Unknown" for either that is missing, its insertion recorded in the active
// window's undo step. A new Tower on it, or null.
Tower* AddImportedSymbolRecord(const Tower* design, const char* designator, const Tower* definition);
