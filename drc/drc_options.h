// The design rule check options of a board: fifteen 4-byte records under the
// design, one per option code, each with a default from a fixed table.
// Switches read 2 (or 4) as on and anything else as off.
#pragma once
#include <cstdint>

#include "objects/drc_seams.h"

struct DRCOptionEntry {
  std::uint32_t controlId;     // the dialog control that shows the option; 0 ends the table
  std::uint32_t defaultValue;
  std::uint16_t optionCode;    // the type code of the option's record
};

// The table in its order, ended by an entry whose control id is 0.
extern const DRCOptionEntry DRCOptionTable[];

// Replaces every option record of the design by one holding its default.
void WriteDefaultDRCOptions(const Tower* design);
// IsDRCOptionOn (objects/drc_seams.h, where the drawing code reaches it): 1
// when the option is on: its newest record holds 2 or 4, or, without a
// record, the table's default is 2. A code outside the table without a
// record is off; a record shorter than 4 bytes counts as missing.
