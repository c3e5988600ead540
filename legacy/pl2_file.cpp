// Reading an earlier-generation file whole into an import context.
#include <cstring>

#include "legacy/pl2_ghost_symbols.h"
#include "legacy/pl2_reader.h"
#include "platform/file_checks.h"

bool ReadPl2File(Pl2ImportContext* context, const char* path, std::string* why) {
  Pl2ImportContext& x = *context;
  x.buffer.clear();
  x.cursor = 0;
  if (!path) return false;
  x.fileName.assign(path, path + std::strlen(path) + 1);
  // Its size is taken whole (64 bits) and checked before anything is read: a
  // file past the bound, or that grows past it as it is read, is refused
  // rather than taken as its first bytes.
  std::string bytes;
  const pl3::FileCheck check = pl3::ReadRegularFile(path, kPl2MaxFileBytes, bytes);
  if (!check) {
    const bool found = check.problem != pl3::FileProblem::kMissing && check.problem != pl3::FileProblem::kUnreachable;
    if (why && found) *why = pl3::FileProblemText(check);
    return false;
  }
  x.buffer.assign(bytes.begin(), bytes.end());
  return true;
}
