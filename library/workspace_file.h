// The workspace file "*.p3w": the containers open in the project tree and the
// tree items that were expanded in each, so that the tree comes back as the
// user left it. Binary, little-endian: the tag "PL3WORKSPACE" with its NUL
// (13 bytes), then per root its container path and the paths of its expanded
// items, every text a 32-bit length counting the NUL followed by the text and
// its NUL. An item path is "\folder\name?type" inside the container; the root
// item itself is the empty path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

constexpr std::size_t kWorkspaceTagBytes = 13;
// The longest text a workspace file may hold, NUL included; a longer length
// is taken for a damaged file.
constexpr std::uint32_t kWorkspaceTextCap = 4096;

struct WorkspaceRoot {
  std::string path;                   // the container file's path
  std::vector<std::string> expanded;  // expanded item paths; "" is the root
};

// The roots of a workspace file's bytes. A file shorter than the tag or with
// another tag (letter case aside) gives none. A damaged length (0, past the
// bytes left, over kWorkspaceTextCap) or a text whose last byte is not its
// NUL ends the reading: the roots read whole before it are kept, the broken
// one is dropped. A container named more than once (letter case aside, in any
// spelling of its path) is one root, where it was first named, with the
// expanded items of all its entries, each once.
std::vector<WorkspaceRoot> ParseWorkspace(const std::uint8_t* data, std::size_t size);
// The bytes of a workspace file holding these roots. Texts are cut at their
// first NUL (they are C strings on the way back in); a root or an item whose
// text would pass kWorkspaceTextCap is left out, so that the file reads back
// whole.
std::vector<std::uint8_t> FormatWorkspace(const std::vector<WorkspaceRoot>& roots);

// The project tree's roots in tree order with their expanded items, written
// to `path` (replacing it safely). `treeWindow` is the project tree's
// tree-view control or the window holding it. A file that cannot be written
// shows "Unable to create file" with its path and the reason (caption
// "Pelmora3") and leaves the file that was there as it was. A file that
// LoadWorkspace refused in this run is left as it is, and nothing is written.
void SaveWorkspace(HWND treeWindow, const char* path);
// Adds the roots of the workspace file at `path` to the project tree and
// expands the items it lists. A root whose container file is missing or will
// not open is skipped whole; the others still load. A missing workspace file
// loads nothing; one that is no regular file or is larger than
// kWorkspaceMaxFileBytes is not read, and a box names it and why ("... cannot
// be read: it is larger than 16 MB (3 GB). The workspace will not be saved
// over it.", caption "Pelmora3"): it is kept for the user to look at.
inline constexpr std::uint64_t kWorkspaceMaxFileBytes = std::uint64_t{16} << 20;
void LoadWorkspace(HWND treeWindow, const char* path);
// Why the file at `path` cannot be loaded as a workspace, as a line for the
// user naming the file: it cannot be read, or it does not begin with the
// workspace tag (a library or a project chosen by mistake). Empty when it is
// a workspace file. "Load workspace..." asks this before it empties the tree.
std::string WorkspaceFileRefusal(const char* path);
