/*
 * Edits a netfs container as a tree in memory and turns the tree into a complete new image. A tree
 * comes from an open volume or from a fresh list of users and permissions; path calls then find,
 * add, rename or remove its nodes. File content stays in stored-object form in the nodes, so
 * loading and rebuilding carry those bytes over without expanding them. Building walks the tree
 * depth first, hands out blocks as it goes and adds the FAT and header last, when the number of
 * blocks is known.
 */
#include "store/netfs_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/text_case.h"

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// The strict size limit allows 259 bytes and leaves room for a NUL in the 260-byte field. A
// backslash would read as a path separator, and an embedded NUL would cut the name short.
bool ValidEntryName(std::string_view name) {
  return !name.empty() && name.size() < kEntryNameSize && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The first match wins. The pointer leads into the children container, so treat it as stale once
// children are added or erased there.
NetfsTreeNode* FindChild(NetfsTreeNode& dir, std::string_view name) {
  for (NetfsTreeNode& c : dir.children)
    if (pl3::EqualsNoCase(c.name, name)) return &c;
  return nullptr;
}

// The components of a path below the root ("\a\b" gives a, b); empty for "\".
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  const int count = CountPathComponents(path);
  if (path == "\\") return parts;
  // Counting starts at 1, so component 0 is left out. Callers take an empty list to mean the root
  // itself.
  for (int i = 1; i <= count; ++i) parts.push_back(*GetPathComponent(path, i));
  return parts;
}

// Loading is bounded: a directory reached twice (a loop through the entries)
// or a tree deeper than any path can name is a damaged container.
constexpr int kMaxTreeDepth = 128;

// Appends the listed entries to the node, descending into folders as they come. On damage the
// entries appended before it stay in the node, so a caller must go by the result and not by the
// tree.
NetfsResult LoadDirectory(const NetfsVolume& volume, const DirectoryListing& listing, NetfsTreeNode& into,
                          int depth, std::set<std::uint32_t>& seen, std::string* error) {
  if (depth > kMaxTreeDepth) {
    SetError(error, "damaged (its folders nest too deep)");
    return NetfsResult::Damaged;
  }
  for (std::uint32_t i = 0; i < listing.Count(); ++i) {
    const DirectoryEntry& e = listing.Entry(i);
    NetfsTreeNode node;
    node.name = std::string(EntryName(e));
    node.directory = (e.flags & kDirectoryFlag) != 0;
    node.modified = e.modified;
    if (node.directory) {
      // The block is recorded before the folder is read, so an entry pointing back to an enclosing
      // folder is caught at its first repeat. The set spans the whole load, so two separate
      // parents cannot share a folder either.
      if (!seen.insert(e.firstBlock).second) {
        SetError(error, "damaged (a folder is listed twice)");
        return NetfsResult::Damaged;
      }
      DirectoryListing sub;
      if (NetfsReadDirectory(volume, e.firstBlock, e.size, sub, error) != NetfsResult::Ok ||
          LoadDirectory(volume, sub, node, depth + 1, seen, error) != NetfsResult::Ok)
        return NetfsResult::Damaged;
    } else if (NetfsReadChain(volume, e.firstBlock, e.size, node.stored, error) != NetfsResult::Ok) {
      return NetfsResult::Damaged;
    }
    into.children.push_back(std::move(node));
  }
  return NetfsResult::Ok;
}

// Lays out blocks: block 0 and every 1024th block hold the FAT, block 1 the
// start of the root directory, the rest is handed out in order.
struct ImageBuilder {
  ByteBuffer area;  // block n at n * 4096
  // Entry n names the block that follows block n in its chain. Reach grows it together with the
  // area, so a block must be reached before its entry is set.
  std::vector<std::uint32_t> fat;
  // Blocks 0 and 1 have fixed uses, so handing out starts at 2.
  std::uint32_t nextBlock = 2;

  std::uint32_t TakeBlock() {
    // Multiples of 1024 belong to the FAT: after block 1023 the next one handed out is 1025.
    if (nextBlock % kFatEntriesPerBlock == 0) ++nextBlock;
    return nextBlock++;
  }

  void Reach(std::uint32_t block) {
    const std::size_t need = (static_cast<std::size_t>(block) + 1) * kBlockSize;
    if (area.size() < need) {
      // Doubling the capacity keeps the repeated one-block growth from copying the whole area each
      // time.
      if (area.capacity() < need) area.reserve(std::max(need, area.capacity() * 2));
      area.resize(need, 0);
    }
    if (fat.size() <= block) fat.resize(block + 1, kFatFree);
  }

  // Writes an object along a chain and returns its first block. Passing 0 means "take a new
  // block", which is unambiguous because block 0 holds the FAT.
  std::uint32_t Store(const ByteBuffer& object, std::uint32_t firstBlock) {
    // Rounds up, with at least one block so that an empty object still has a valid chain. For 5000
    // bytes this gives 2 blocks, the second holding 904 bytes and zeros after them.
    const std::size_t blocks = std::max<std::size_t>(1, (object.size() + kBlockSize - 1) / kBlockSize);
    const std::uint32_t first = firstBlock ? firstBlock : TakeBlock();
    std::uint32_t block = first;
    for (std::size_t i = 0; i < blocks; ++i) {
      Reach(block);
      const std::size_t from = i * kBlockSize;
      const std::size_t n = std::min<std::size_t>(kBlockSize, object.size() - std::min(object.size(), from));
      if (n) std::memcpy(area.data() + static_cast<std::size_t>(block) * kBlockSize, object.data() + from, n);
      if (i + 1 < blocks) {
        const std::uint32_t next = TakeBlock();
        fat[block] = next;
        block = next;
      }
    }
    fat[block] = kFatEndOfChain;
    return first;
  }

  // Writes a directory's children, then the directory; returns {first block, size}.
  std::pair<std::uint32_t, std::uint32_t> StoreDirectory(const NetfsTreeNode& dir, std::uint32_t firstBlock) {
    const std::uint32_t count = static_cast<std::uint32_t>(dir.children.size());
    ByteBuffer content(4 + sizeof(DirectoryEntry) * count, 0);
    std::memcpy(content.data(), &count, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
      const NetfsTreeNode& c = dir.children[i];
      DirectoryEntry e{};
      e.flags = c.directory ? kDirectoryFlag : 0;
      if (c.directory) {
        // The recursion must finish before this entry is copied, because the child's first block
        // and compressed size are known only then.
        std::tie(e.firstBlock, e.size) = StoreDirectory(c, 0);
      } else {
        e.firstBlock = Store(c.stored, 0);
        e.size = static_cast<std::uint32_t>(c.stored.size());
      }
      e.modified = c.modified;
      // New names are shorter than the field; a name read from a container
      // that fills the field without its NUL is kept as the reader read it.
      std::memcpy(e.name, c.name.data(), std::min(c.name.size(), sizeof e.name));
      std::memcpy(content.data() + 4 + sizeof(DirectoryEntry) * i, &e, sizeof e);
    }
    // The recorded size is that of the stored object, not of the expanded listing, since readers
    // fetch exactly that many bytes from the chain.
    const ByteBuffer stored = MakeStoredObject(content.data(), content.size());
    return {Store(stored, firstBlock), static_cast<std::uint32_t>(stored.size())};
  }
};

}  // namespace

NetfsTime NetfsNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // The result is copied at once because localtime returns a pointer to storage that later calls
  // reuse.
  const std::tm local = *std::localtime(&seconds);
  NetfsTime t{};
  // tm counts years from 1900 and months from 0, while the record holds the calendar numbers: 124
  // becomes 2024.
  t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  t.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  t.day = static_cast<std::uint16_t>(local.tm_mday);
  t.hour = static_cast<std::uint16_t>(local.tm_hour);
  t.minute = static_cast<std::uint16_t>(local.tm_min);
  t.second = static_cast<std::uint16_t>(local.tm_sec);
  t.milliseconds = static_cast<std::uint16_t>(ms);
  return t;
}

UserRecord MakeUserRecord(std::uint32_t userId, std::string_view name, std::string_view password) {
  UserRecord u{};
  u.userId = userId;
  u.passwordHash = PasswordHash(password);
  // Names are cut to 123 bytes; the record starts zeroed, so a NUL always follows the name.
  std::memcpy(u.name, name.data(), std::min(name.size(), sizeof u.name - 1));
  return u;
}

PermissionRecord MakePermissionRecord(std::uint32_t userId, std::uint32_t rights, std::string_view pathPrefix) {
  PermissionRecord p{};
  p.userId = userId;
  p.rights = rights;
  // Cut to 4095 bytes, which leaves the last byte of the zeroed field as the NUL.
  std::memcpy(p.pathPrefix, pathPrefix.data(), std::min(pathPrefix.size(), sizeof p.pathPrefix - 1));
  return p;
}

namespace {

// Builds the layout of a system file: a uint32 count, then the packed records back to back. Two
// users give 4 + 2 * 136 = 276 bytes; an empty list gives just the four zero bytes of the count.
template <typename Record>
ByteBuffer CountedContent(const std::vector<Record>& records) {
  const std::uint32_t count = static_cast<std::uint32_t>(records.size());
  ByteBuffer content(4 + sizeof(Record) * count);
  std::memcpy(content.data(), &count, 4);
  if (count) std::memcpy(content.data() + 4, records.data(), sizeof(Record) * count);
  return content;
}

}  // namespace

NetfsTreeNode NetfsNewTree(const std::vector<UserRecord>& users, const std::vector<PermissionRecord>& permissions) {
  NetfsTreeNode root;
  root.directory = true;
  const ByteBuffer u = CountedContent(users);
  const ByteBuffer p = CountedContent(permissions);
  NetfsTreePutContent(root, std::string("\\") + kUsersFileName, u.data(), u.size());
  NetfsTreePutContent(root, std::string("\\") + kPermissionsFileName, p.data(), p.size());
  return root;
}

// User id 1 ties the two records together: the permission covers the prefix "\" with all four
// rights, 1 + 2 + 4 + 8 = 15.
NetfsTreeNode NetfsNewTreeForUser(std::string_view user, std::string_view password) {
  return NetfsNewTree({MakeUserRecord(1, user, password)},
                      {MakePermissionRecord(1, kRightRead | kRightWrite | kRightCreate | kRightReserved, "\\")});
}

// Discards the previous tree first. Any failure to read the root is reported as Damaged.
NetfsResult NetfsLoadTree(const NetfsVolume& volume, NetfsTreeNode& root, std::string* error) {
  root = NetfsTreeNode{};
  root.directory = true;
  DirectoryListing listing;
  if (NetfsReadRootDirectory(volume, listing, error) != NetfsResult::Ok) return NetfsResult::Damaged;
  // The root block is entered up front, so a folder entry that points back to block 1 counts as a
  // repeat.
  std::set<std::uint32_t> seen{kRootDirectoryBlock};
  return LoadDirectory(volume, listing, root, 0, seen, error);
}

NetfsTreeNode* NetfsTreeFind(NetfsTreeNode& root, std::string_view path) {
  if (CountPathComponents(path) == 0) return nullptr;
  NetfsTreeNode* node = &root;
  for (const std::string& part : Components(path)) {
    // A file in the middle of a path ends the search, as it has no children to look in. For "\"
    // the loop does not run and the root is returned.
    if (!node->directory || !(node = FindChild(*node, part))) return nullptr;
  }
  return node;
}

namespace {

// The directory that is to hold the last component, made on the way when missing.
NetfsTreeNode* MakeParents(NetfsTreeNode& root, const std::vector<std::string>& parts) {
  NetfsTreeNode* dir = &root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!ValidEntryName(parts[i])) return nullptr;
    NetfsTreeNode* next = FindChild(*dir, parts[i]);
    if (!next) {
      NetfsTreeNode made;
      made.name = parts[i];
      made.directory = true;
      made.modified = NetfsNow();
      dir->children.push_back(std::move(made));
      next = &dir->children.back();
    }
    if (!next->directory) return nullptr;
    dir = next;
  }
  return dir;
}

}  // namespace

// Expects content already in stored-object form; NetfsTreePutContent is the way in for raw bytes.
// An existing file keeps its name as spelled and gets new content and time, while a folder of that
// name makes the call fail.
bool NetfsTreePutFile(NetfsTreeNode& root, std::string_view path, ByteBuffer storedObject) {
  if (CountPathComponents(path) == 0) return false;
  const std::vector<std::string> parts = Components(path);
  // The last name is checked before MakeParents runs, so a bad file name does not leave new
  // folders behind.
  if (parts.empty() || !ValidEntryName(parts.back())) return false;
  NetfsTreeNode* dir = MakeParents(root, parts);
  if (!dir) return false;
  NetfsTreeNode* file = FindChild(*dir, parts.back());
  if (file && file->directory) return false;
  if (!file) {
    dir->children.push_back(NetfsTreeNode{});
    file = &dir->children.back();
    file->name = parts.back();
  }
  file->stored = std::move(storedObject);
  file->modified = NetfsNow();
  return true;
}

bool NetfsTreePutContent(NetfsTreeNode& root, std::string_view path, const void* raw, std::size_t length) {
  return NetfsTreePutFile(root, path, MakeStoredObject(raw, length));
}

bool NetfsTreeMakeDirectory(NetfsTreeNode& root, std::string_view path) {
  if (CountPathComponents(path) == 0) return false;
  std::vector<std::string> parts = Components(path);
  if (!parts.empty() && parts.back().empty()) parts.pop_back();  // "\a\" names folder a
  if (parts.empty()) return true;
  if (!ValidEntryName(parts.back())) return false;
  NetfsTreeNode* dir = MakeParents(root, parts);
  if (!dir) return false;
  // Asking for a folder that exists succeeds without changing it; a file of that name is a
  // failure.
  if (NetfsTreeNode* existing = FindChild(*dir, parts.back())) return existing->directory;
  NetfsTreeNode made;
  made.name = parts.back();
  made.directory = true;
  made.modified = NetfsNow();
  dir->children.push_back(std::move(made));
  return true;
}

// Returns 0 on success, 3 when the path is the root or is not found, 15 when another entry has the
// new name, and 4 when the new name is not valid. The entry keeps its place and modified time.
int NetfsTreeRename(NetfsTreeNode& root, std::string_view path, std::string_view newName) {
  const std::vector<std::string> parts = Components(path);
  if (parts.empty()) return 3;
  std::string parentPath = GetParentPath(path);
  // The parent path ends in a backslash, which is cut off for the lookup except when it is the
  // root. The view points into parentPath, so that string must outlive the call.
  NetfsTreeNode* dir = NetfsTreeFind(root, parentPath == "\\" ? "\\" : std::string_view(parentPath).substr(0, parentPath.size() - 1));
  NetfsTreeNode* entry = dir ? FindChild(*dir, parts.back()) : nullptr;
  if (!entry) return 3;
  // A new name that differs only in case would match the entry itself, so the search for a
  // duplicate is skipped then.
  if (!pl3::EqualsNoCase(entry->name, newName) && FindChild(*dir, newName)) return 15;
  if (!ValidEntryName(newName)) return 4;
  entry->name = std::string(newName);
  return 0;
}

bool NetfsTreeDelete(NetfsTreeNode& root, std::string_view path) {
  const std::vector<std::string> parts = Components(path);
  if (parts.empty()) return false;
  std::string parentPath = GetParentPath(path);
  NetfsTreeNode* dir = NetfsTreeFind(root, parentPath == "\\" ? "\\" : std::string_view(parentPath).substr(0, parentPath.size() - 1));
  if (!dir) return false;
  auto it = std::find_if(dir->children.begin(), dir->children.end(),
                         [&](const NetfsTreeNode& c) { return pl3::EqualsNoCase(c.name, parts.back()); });
  if (it == dir->children.end()) return false;
  // Nodes hold their children by value, so erasing a folder drops everything below it.
  dir->children.erase(it);
  return true;
}

ByteBuffer NetfsBuildImage(const NetfsTreeNode& root) {
  ImageBuilder b;
  b.Reach(kRootDirectoryBlock);
  // The root is placed at its fixed block, but its children are stored first and take blocks from
  // 2 on. No entry describes the root, so the returned pair is not needed.
  b.StoreDirectory(root, kRootDirectoryBlock);
  const std::uint32_t lastBlock = b.nextBlock - 1;
  // One FAT block covers 1024 blocks: a last block of 1023 needs one, a last block of 1025 needs
  // two.
  const std::uint32_t fatBlocks = lastBlock / kFatEntriesPerBlock + 1;
  b.Reach(lastBlock);
  // Padding to whole FAT blocks lets the copy below take a full 4096 bytes for each one.
  b.fat.resize(static_cast<std::size_t>(fatBlocks) * kFatEntriesPerBlock, kFatFree);
  for (std::uint32_t k = 0; k < fatBlocks; ++k) {
    // Marks the FAT's own blocks as used; left at 0 they would read as free.
    b.fat[k * kFatEntriesPerBlock] = kFatEndOfChain;
  }
  for (std::uint32_t k = 0; k < fatBlocks; ++k) {
    // FAT block k sits at block k * 1024 and holds the entries from that number on. The copy must
    // follow the last change to the table.
    std::memcpy(b.area.data() + static_cast<std::size_t>(k) * kFatEntriesPerBlock * kBlockSize,
                b.fat.data() + static_cast<std::size_t>(k) * kFatEntriesPerBlock, kBlockSize);
  }
  ContainerHeader header{};
  header.magic = kContainerMagic;
  header.blockAreaStart = 1;
  header.fatBlockCount = fatBlocks;
  // Header block, then the block area, in one buffer sized once.
  const std::size_t areaBytes = (static_cast<std::size_t>(lastBlock) + 1) * kBlockSize;
  ByteBuffer image(kBlockSize + areaBytes, 0);
  std::memcpy(image.data(), &header, sizeof header);
  // The header fills one block-sized slot, so block n lies at byte (n + 1) * 4096 of the image;
  // the root directory starts at 8192.
  std::memcpy(image.data() + kBlockSize, b.area.data(), areaBytes);
  return image;
}
