/*
 * Reads, sets and steps the size held in an item's payload, which for most types here is an index
 * into one list of the active size table. FieldOf tells where a type keeps its flags and index and
 * which list applies; StepPayloadSize uses it to reach StepIndexedSize and StepIndex, while
 * centroids and dimensioners take their own path. Text gets its box measured again whenever its
 * size index is written. The stepping functions take no payload length, so the caller must pass a
 * payload that is complete for its type.
 */
#include "edit/payload_sizes.h"

#include "objects/graphic_records.h"
#include "objects/text_item_services.h"
#include "platform/user.h"
#include "objects/payload_access.h"
#include "objects/size_steps.h"
#include "objects/active_window.h"
#include "objects/type_codes.h"

namespace {

// Where a payload keeps its size: the flags word and the index, and the list.
struct PayloadSizeField {
  std::uint32_t flagsOffset;
  std::uint32_t indexOffset;
  // kNoSizeKind marks a type without a size; the offsets then mean nothing.
  std::uint32_t kind;
};

// Dimensioners keep the index ahead of the flags, at bytes 80 and 88; the other sized types in
// FieldOf have flags at 2 and index at 4.
constexpr std::uint32_t kDimensionerSizeFlags = 88;
constexpr std::uint32_t kDimensionerSizeIndex = 80;

PayloadSizeField FieldOf(const std::uint8_t* payload, std::uint16_t type) {
  switch (type) {
    case Type_AngleDimensioner:
    case Type_Dimensioner:
      return {kDimensionerSizeFlags, kDimensionerSizeIndex, SizeKind_Fonts};
    case Type_Hole:
      // The type alone does not settle the list for a hole: vias share the type and differ by a
      // flag in the payload.
      return {2, 4, (payload[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia) ? SizeKind_Vias : SizeKind_Holes};
    case Type_Track: case Type_Arc: case Type_Circle: case Type_Text: case Type_Rectangle:
    case Type_ThermalBreak: case Type_RoutedLine: case Type_Spiral: case Type_AttributeLocator:
    case Type_Wire: case Type_Bus: case Type_Datum: case Type_LinkedCut: case Type_StarEarthTrack:
    case Type_PlatedSlot: case Type_NonPlatedSlot:
      return {2, 4, GetTypeSizeKind(type)};
    default:
      return {0, 0, kNoSizeKind};
  }
}

// Moves an index within a list, whatever the flags say.
int StepIndex(std::uint8_t* indexWord, std::uint32_t kind, SizeStep step) {
  const SizeTable* table = ActiveSizeTable();
  const std::uint32_t index = ReadU32(indexWord, 0);
  std::uint32_t next = index;
  switch (step) {
    case SizeStep::Up: next = NextOnSizeIndexIn(table, kind, index); break;
    case SizeStep::Down: next = PreviousOnSizeIndexIn(table, kind, index); break;
    case SizeStep::Last: next = LastOnSizeIndexIn(table, kind); break;
    case SizeStep::First: next = FirstOnSizeIndexIn(table, kind); break;
  }
  // An unchanged index means the end was reached, also for First and Last when the index is there
  // already; nothing is written then.
  if (next == index) return PayloadSizeAtEnd;
  WriteU32(indexWord, 0, next);
  return PayloadSizeStepped;
}

// A centroid marker keeps an explicit size in its head's size word and steps
// through the fixed centroid sizes, beeping at either end.
int StepCentroidSize(std::uint8_t* payload, SizeStep step) {
  std::uint8_t* word = payload + offsetof(GraphicHead, sizeIndex);
  const std::uint32_t size = ReadU32(word, 0);
  std::uint32_t next = size;
  switch (step) {
    case SizeStep::Up:
      // Up takes the first step above the current size and Down the last one below it, which
      // relies on the steps rising. If the steps were 10, 20 and 30, a size of 25 would go up to
      // 30 or down to 20, so a size between steps works too.
      for (const std::uint32_t s : kCentroidSizeSteps)
        if (s > size) {
          next = s;
          break;
        }
      break;
    case SizeStep::Down:
      for (const std::uint32_t s : kCentroidSizeSteps)
        if (s < size) next = s;
      break;
    case SizeStep::Last: next = kCentroidSizeSteps[std::size(kCentroidSizeSteps) - 1]; break;
    case SizeStep::First: next = kCentroidSizeSteps[0]; break;
  }
  // Last and First count as stepped even when the size was there already, unlike in StepIndex.
  if ((step == SizeStep::Up || step == SizeStep::Down) && next == size) {
    MessageBeep(0);
    return PayloadSizeAtEnd;
  }
  WriteU32(word, 0, next);
  return PayloadSizeStepped;
}

}  // namespace

std::int32_t FontEntryOfPoints(std::int32_t points) {
  const SizeTable* table = ActiveSizeTable();
  if (!table) return -1;
  const SizeList& fonts = (*table)[SizeKind_Fonts];
  // Of several entries with the same value1 the lowest index wins; -1 means no match or no active
  // table.
  for (std::uint32_t i = 0; i < fonts.count(); ++i)
    if (fonts.entries[i].value1 == points) return static_cast<std::int32_t>(i);
  return -1;
}

int StepIndexedSize(std::uint8_t* flagsWord, std::uint8_t* indexWord, std::uint32_t kind, SizeStep step) {
  if (!flagsWord || !indexWord || kind == kNoSizeKind) return PayloadSizeAtEnd;
  // Without the by-index flag the index is not in use, so it is left alone and the caller is told
  // that the size is custom.
  if (!(ReadU16(flagsWord, 0) & kSizeByIndex)) return PayloadSizeCustom;
  return StepIndex(indexWord, kind, step);
}

int StepPayloadSize(void* payload, std::uint16_t type, SizeStep step) {
  auto* p = static_cast<std::uint8_t*>(payload);
  if (!p) return PayloadSizeAtEnd;
  switch (type) {
    case Type_Centroid:
      return StepCentroidSize(p, step);
    case Type_AngleDimensioner:
    case Type_Dimensioner:  // the label's size index steps whatever its flag says
      return StepIndex(p + kDimensionerSizeIndex, SizeKind_Fonts, step);
    default:
      break;
  }
  const PayloadSizeField field = FieldOf(p, type);
  if (field.kind == kNoSizeKind) return PayloadSizeStepped;  // a type without a size: nothing to do
  const int result = StepIndexedSize(p + field.flagsOffset, p + field.indexOffset, field.kind, step);
  // The box depends on the text size, so it is measured again once the index has moved.
  if (type == Type_Text && result == PayloadSizeStepped) SetStringBox(reinterpret_cast<TextPayload*>(p));
  return result;
}

std::uint32_t PayloadSizeKind(const void* payload, std::uint16_t type) {
  // The payload is needed as well as the type, since a hole's list depends on its flags.
  if (!payload) return kNoSizeKind;
  return FieldOf(static_cast<const std::uint8_t*>(payload), type).kind;
}

int SetPayloadSizeIndex(void* payload, std::uint32_t payloadBytes, std::uint16_t type, std::uint32_t index) {
  auto* p = static_cast<std::uint8_t*>(payload);
  if (!p) return 0;
  const PayloadSizeField field = FieldOf(p, type);
  // Both fields must fit, whichever comes last: a dimensioner needs 88 + 2 = 90 bytes, the other
  // sized types 4 + 4 = 8.
  if (field.kind == kNoSizeKind || payloadBytes < field.flagsOffset + 2 || payloadBytes < field.indexOffset + 4)
    return 0;
  WriteU32(p + field.indexOffset, 0, index);
  const std::uint16_t flags = ReadU16(p + field.flagsOffset, 0);
  // Switches a custom size over to the list and keeps the other flag bits, so StepIndexedSize will
  // accept the payload afterwards. The index is not checked against the list.
  WriteU16(p + field.flagsOffset, 0, static_cast<std::uint16_t>((flags | kSizeByIndex) & ~kSizeCustom));
  if (type == Type_Text) SetStringBox(reinterpret_cast<TextPayload*>(p));
  return 1;
}

bool GetPayloadSizeIndex(const void* payload, std::uint32_t payloadBytes, std::uint16_t type, std::uint32_t* index) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  if (!p) return false;
  const PayloadSizeField field = FieldOf(p, type);
  if (field.kind == kNoSizeKind || payloadBytes < field.flagsOffset + 2 || payloadBytes < field.indexOffset + 4)
    return false;
  // A custom size gives false and leaves *index untouched. This holds for dimensioners too,
  // although stepping them ignores the flag.
  if (!(ReadU16(p + field.flagsOffset, 0) & kSizeByIndex)) return false;
  *index = ReadU32(p + field.indexOffset, 0);
  return true;
}

int IncreasePayloadSize(void* payload, std::uint16_t type) { return StepPayloadSize(payload, type, SizeStep::Up); }
int DecreasePayloadSize(void* payload, std::uint16_t type) { return StepPayloadSize(payload, type, SizeStep::Down); }
// The largest and smallest are the ends of the type's list, or of the fixed steps for a centroid;
// an item with a custom size is left as it is.
int MaximisePayloadSize(void* payload, std::uint16_t type) { return StepPayloadSize(payload, type, SizeStep::Last); }
int MinimisePayloadSize(void* payload, std::uint16_t type) { return StepPayloadSize(payload, type, SizeStep::First); }
