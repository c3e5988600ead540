/*
 * Answers whether a check option is on, from the design's stored record when it is long enough and
 * otherwise from the fixed table of defaults.
 */
#include "drc/drc_options.h"

#include <cstring>

#include "objects/payload_access.h"
#include "store/tower.h"

const DRCOptionEntry DRCOptionTable[] = {
    {382, 2, 1010},  {384, 16, 1009}, {383, 2, 1008},  {385, 2, 1007},  {355, 2, 1004},  {496, 1, 1005},
    {356, 2, 1006},  {357, 2, 1003},  {358, 2, 1002},  {3050, 2, 1011}, {3051, 2, 1014}, {3452, 1, 1016},
    {3496, 2, 1017}, {3497, 2, 1018}, {3498, 2, 1019}, {0, 0, 0},
};

namespace {

bool IsOn(std::uint32_t value) { return value == 2 || value == 4; }

const DRCOptionEntry* FindOption(std::uint16_t code) {
  for (const DRCOptionEntry* e = DRCOptionTable; e->controlId; ++e)
    if (e->optionCode == code) return e;
  return nullptr;
}

}  // namespace

int IsDRCOptionOn(const Tower* design, std::uint16_t optionCode) {
  if (const std::uint8_t* stored = design ? ChildPayloadOfAtLeast(design, optionCode, sizeof(std::uint32_t)) : nullptr) {
    std::uint32_t value = 0;
    std::memcpy(&value, stored, sizeof value);
    return IsOn(value) ? 1 : 0;
  }
  const DRCOptionEntry* entry = FindOption(optionCode);
  // Without a record, code 1010 (default 2) reads as on, while 1005 (default 1) and 1009 (default
  // 16) read as off.
  return entry && IsOn(entry->defaultValue) ? 1 : 0;
}
