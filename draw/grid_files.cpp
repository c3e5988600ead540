/*
 * Moves grid sets between memory and the records under a tower entity, and between those records
 * and grid files. Field reading and writing share one table of codes and offsets, so a change
 * there alters both directions together. File and memory loads meet in AdoptLoadedGrids, which
 * turns the loaded entity into sets and puts them in place of the old ones. Sets built here are
 * calloc'd blocks that are released with std::free, and DefaultGridSet is the shared state that
 * loading, start-up and exit replace.
 */
#include "draw/grid_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel_files.h"
#include "store/safe_file.h"
#include "store/scratch_entity.h"
#include "store/seams.h"
#include "store/tower.h"
#include "store/tower_file.h"

namespace {

// Which grids carry a field record.
enum FieldKinds : std::uint8_t { kEveryKind, kCartesianOnly, kPolarOnly };

// One row maps a record code to a run of bytes in GridEntry. The size serves as the payload length
// when writing and as the upper limit when reading.
struct FieldRecord {
  std::uint16_t code;
  std::size_t offset;
  std::size_t size;
  FieldKinds kinds;
};

// In the order they are written.
constexpr FieldRecord kFieldRecords[] = {
    {kGridFlagsCode, offsetof(GridEntry, flags), 4, kEveryKind},
    {kGridUnitCode, offsetof(GridEntry, unit), 4, kEveryKind},
    {kGridKeyCode, offsetof(GridEntry, keyStroke), 1, kEveryKind},
    {kGridKindCode, offsetof(GridEntry, kind), 4, kEveryKind},
    {kGridXAxisCode, offsetof(GridEntry, x), sizeof(GridAxis), kCartesianOnly},
    {kGridYAxisCode, offsetof(GridEntry, y), sizeof(GridAxis), kCartesianOnly},
    {kGridAngleStyleCode, offsetof(GridEntry, angleStyle), 4, kPolarOnly},
    {kGridAngleValueCode, offsetof(GridEntry, angleValue), 8, kPolarOnly},
    {kGridPolarWordCode, offsetof(GridEntry, polarWord), 4, kPolarOnly},
    {kGridRingSpacingCode, offsetof(GridEntry, ringSpacing), 8, kPolarOnly},
};

// An entry whose kind is neither cartesian nor polar matches neither special case, so it is
// written with the four common records alone.
bool CarriesField(const GridEntry& entry, FieldKinds kinds) {
  switch (kinds) {
    case kCartesianOnly: return entry.kind == kGridCartesian;
    case kPolarOnly: return entry.kind == kGridPolar;
    default: return true;
  }
}

// Copies the payload of the newest child of the code into out, no more than
// `size` bytes and no more than the payload holds; 0 when there is no child.
std::size_t ReadChildPayload(const Tower* t, std::uint16_t code, void* out, std::size_t size) {
  Tower* child = OpenChildTower(t, code);
  const Entity* e = TowerEntity(child);
  const std::size_t n = e ? std::min<std::size_t>(size, e->payloadSize) : 0;
  if (n) std::memcpy(out, EntityPayload(e), n);
  ReleaseTower(&child);
  return n;
}

GridEntry ReadEntryFields(const Tower* t) {
  // The zero fill supplies the value of whatever the records do not: a missing record leaves its
  // field 0, and a 2-byte payload for the 4-byte unit leaves the field's last two bytes 0.
  GridEntry entry{};
  auto* bytes = reinterpret_cast<std::uint8_t*>(&entry);
  // The table's kinds are not consulted on reading, so axis records under a polar grid are still
  // taken in. WriteEntryFields leaves them out again at the next save.
  for (const FieldRecord& f : kFieldRecords) ReadChildPayload(t, f.code, bytes + f.offset, f.size);
  return entry;
}

void WriteEntryFields(const Tower* t, const GridEntry& entry) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&entry);
  for (const FieldRecord& f : kFieldRecords) {
    if (!CarriesField(entry, f.kinds)) continue;
    Tower* record = InsertEntity(t, static_cast<std::uint32_t>(f.size), f.code, bytes + f.offset);
    ReleaseTower(&record);
  }
}

// The block comes zero-filled, so flags, current grid and count start at 0. The caller sets the
// count itself, and null means there was no memory.
GridSet* AllocateSet(std::uint32_t count) {
  return static_cast<GridSet*>(std::calloc(1, GetGridSetSizeForCount(count)));
}

// The old layout has no kind, so it is set here. The polar fields keep their zeros.
GridEntry FromOldEntry(const OldGridEntry& old) {
  GridEntry e{};
  e.flags = old.flags;
  e.unit = old.unit;
  e.keyStroke = old.keyStroke;
  e.kind = kGridCartesian;
  e.x = old.x;
  e.y = old.y;
  return e;
}

// The old record: every grid cartesian; no more entries than the payload holds.
GridSet* FromGridInfo(const Entity* record) {
  const std::uint8_t* payload = EntityPayload(record);
  const std::size_t size = record->payloadSize;
  OldGridInfoHeader header{};
  // A payload shorter than the header fills what it can. If it ends before the count, the count
  // stays 0 and the set has no entries.
  std::memcpy(&header, payload, std::min(size, sizeof header));
  // Whole entries are counted after the 60-byte header, at 52 bytes each: a payload of 200 bytes
  // holds 140 / 52 = 2, so a stored count of 5 is cut to 2. Testing the size first keeps the
  // unsigned subtraction from wrapping.
  const std::size_t held = size > sizeof header ? (size - sizeof header) / sizeof(OldGridEntry) : 0;
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(header.count, held));
  GridSet* set = AllocateSet(count);
  if (!set) return nullptr;
  set->flags = header.flags;
  set->secondWord = header.secondWord;
  set->current = FromOldEntry(header.current);
  set->count = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    OldGridEntry old;
    // Copying the bytes out makes no demand on the alignment of the entry inside the payload.
    std::memcpy(&old, payload + sizeof header + std::size_t{i} * sizeof old, sizeof old);
    const GridEntry e = FromOldEntry(old);
    std::memcpy(GridSetEntry(set, i), &e, sizeof e);
  }
  return set;
}

// The grid list record: entries by the index each carries. An index out of
// range (count = the number of entry records) or met before leaves its
// record out, and the entries read close up in index order.
GridSet* FromGridList(const Tower* list) {
  std::vector<GridEntry> slots;
  std::vector<bool> filled;
  Tower* search = GetChildTower(list, kGridEntryCode);
  // A first pass counts the entry records, because that number bounds the indexes accepted in the
  // second pass and sizes the slots.
  std::uint32_t records = 0;
  while (FindNextEntity(search)) ++records;
  ReleaseTower(&search);
  slots.resize(records);
  filled.resize(records, false);
  search = GetChildTower(list, kGridEntryCode);
  while (const Entity* e = FindNextEntity(search)) {
    std::uint32_t index = 0;
    if (e->payloadSize < sizeof index) continue;
    std::memcpy(&index, EntityPayload(e), sizeof index);
    // The first record with an index wins. With three records indexed 0, 2 and 2, slots 0 and 2
    // are filled, the second 2 is skipped, the count becomes 2, and slot 2 closes up to position
    // 1.
    if (index >= records || filled[index]) continue;
    // The search Tower stands on the entry record just found, so the fields are read from that
    // record's children.
    slots[index] = ReadEntryFields(search);
    filled[index] = true;
  }
  ReleaseTower(&search);
  const auto count = static_cast<std::uint32_t>(std::count(filled.begin(), filled.end(), true));
  GridSet* set = AllocateSet(count);
  if (!set) return nullptr;
  std::uint16_t flags = 0;
  ReadChildPayload(list, kGridFlagsCode, &flags, sizeof flags);
  set->flags = flags;
  if (Tower* current = OpenChildTower(list, kGridCurrentCode)) {
    set->current = ReadEntryFields(current);
    ReleaseTower(&current);
  }
  set->count = count;
  std::uint32_t at = 0;
  for (std::uint32_t i = 0; i < records; ++i)
    if (filled[i]) std::memcpy(GridSetEntry(set, at++), &slots[i], sizeof(GridEntry));
  return set;
}

void SetReason(std::string* reason, const char* text) {
  if (reason) *reason = text;
}

// Takes the grid records of the entity a load left `loaded` standing on into
// the sets, then deletes the entity and releases the Tower.
int AdoptLoadedGrids(Tower** loaded, GridSet** set, std::string* reason) {
  // The new sets are finished before an old one is freed, which is what lets a failure leave both
  // variables as they were.
  GridSet* forDefault = ReadStoredGridSet(*loaded);
  // The set just read is a separate block, so the loaded entity can go before the result is
  // tested, and the failing paths need no clean-up of their own for it.
  DeleteTopLevelEntity(loaded);
  if (!forDefault) {
    SetReason(reason, "it holds no grid list");
    return 0;
  }
  GridSet* forVariable = nullptr;
  // The caller's variable gets its own copy, since it and DefaultGridSet are freed separately.
  // When the caller passed DefaultGridSet itself, the assignment at the end serves both.
  if (set && set != &DefaultGridSet) {
    forVariable = DuplicateGridSet(forDefault);
    if (!forVariable) {
      std::free(forDefault);
      SetReason(reason, "there is not enough memory for its grids");
      return 0;
    }
    std::free(*set);
    *set = forVariable;
  }
  std::free(DefaultGridSet);
  DefaultGridSet = forDefault;
  return 1;
}

}  // namespace

GridSet* ReadStoredGridSet(const Tower* t) {
  if (!t || !TowerEntity(t)) return nullptr;
  // The old record takes precedence: when one is present the 1200 record is not looked at.
  if (Tower* old = OpenChildTower(t, kGridInfoCode)) {
    GridSet* set = FromGridInfo(TowerEntity(old));
    ReleaseTower(&old);
    return set;
  }
  Tower* list = OpenChildTower(t, kGridListCode);
  if (!list) return nullptr;
  GridSet* set = FromGridList(list);
  ReleaseTower(&list);
  return set;
}

// A null Tower also yields the empty set, so a null result here means that memory ran out. The
// caller owns the set.
GridSet* LoadGridSet(const Tower* t) {
  GridSet* set = ReadStoredGridSet(t);
  return set ? set : AllocateSet(0);
}

Tower* SaveGridSet(const Tower* t, const GridSet* set) {
  if (!t || !set) return nullptr;
  // Both kinds must go, not just the list: ReadStoredGridSet prefers the 235 record, so one left
  // behind would hide the list written here.
  DeleteChildEntities(t, kGridInfoCode);
  DeleteChildEntities(t, kGridListCode);
  Tower* list = InsertEmptyEntity(t, kGridListCode);
  if (!list) return nullptr;
  const std::uint16_t flags = set->flags;
  Tower* record = InsertEntity(list, sizeof flags, kGridFlagsCode, &flags);
  ReleaseTower(&record);
  // This payload is a placeholder. FromGridList reads the children of the current record and
  // ignores its own payload.
  const std::uint32_t zero = 0;
  Tower* current = InsertEntity(list, sizeof zero, kGridCurrentCode, &zero);
  WriteEntryFields(current, set->current);
  ReleaseTower(&current);
  for (std::uint32_t i = 0; i < set->count; ++i) {
    // The entry's position is its payload, so reading restores the order whatever order the search
    // finds the records in.
    Tower* entry = InsertEntity(list, sizeof i, kGridEntryCode, &i);
    GridEntry e;
    std::memcpy(&e, GridSetEntry(set, i), sizeof e);
    WriteEntryFields(entry, e);
    ReleaseTower(&entry);
  }
  return list;
}

int SaveGridList(const char* path, const GridSet* set) {
  if (!path || !set) return 0;
  Tower* scratch = NewScratchEntity();
  Tower* list = SaveGridSet(scratch, set);
  // The records live under the scratch entity just long enough to be saved; the list and then the
  // entity are deleted whether or not saving worked.
  const int saved = SaveDOSFile(scratch, path);
  if (list) DeleteEntity(list);
  ReleaseTower(&list);
  DeleteTopLevelEntity(&scratch);
  return saved;
}

int LoadGridList(const char* path, GridSet** set, std::string* reason) {
  if (!path) return 0;
  Tower* t = NewTower(0);
  if (!LoadDOSFile(path, t, reason)) {
    ReleaseTower(&t);
    return 0;
  }
  // From here AdoptLoadedGrids owns the Tower and disposes of it on success and failure alike.
  return AdoptLoadedGrids(&t, set, reason);
}

int LoadGridListFromMemory(const void* image, std::size_t size, GridSet** set, std::string* reason) {
  Tower* t = NewTower(0);
  if (!LoadDOSFileFromMemory(image, size, t, reason)) {
    ReleaseTower(&t);
    return 0;
  }
  return AdoptLoadedGrids(&t, set, reason);
}

void CreateGridList() {
  std::free(DefaultGridSet);
  DefaultGridSet = BuildDefaultGridSet();
}

void LoadGridsFile(const char* path) {
  if (!path || !*path) return;
  std::string reason;
  if (LoadGridList(path, &DefaultGridSet, &reason)) return;
  // Asked after the load has failed, this tells a missing file from an unreadable one. A missing
  // file gets the built-in set with no message.
  const DWORD attributes = GetFileAttributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // Something is there that is not a grid file: the user's bytes are kept
    // aside before the built-in set takes the name, and a folder is left be.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return;
    // An empty name means the file is still in place, so returning here keeps the save below from
    // overwriting it.
    const std::string aside = SetFileAside(path);
    if (aside.empty()) return;
    const std::string text = "The grid file \"" + pl3::DisplayPath(path) + "\" could not be read: " + reason +
                              ".\nIt was kept as \"" + pl3::DisplayPath(aside) + "\" and the built-in grids are used.";
    ShowMessage(nullptr, text.c_str(), "Grids");
  }
  SaveGridList(path, EnsureDefaultGridSet());
}

void FreeGridList() {
  std::free(DefaultGridSet);
  // Clearing the pointer lets a second call, or a later CreateGridList, free null, which does
  // nothing.
  DefaultGridSet = nullptr;
}
