// Reading an earlier-generation file whole into an import context.
#include <cstring>

#include "legacy/pl2_reader.h"
#include "platform/kernel_files.h"

bool ReadPl2File(Pl2ImportContext* context, const char* path) {
  Pl2ImportContext& x = *context;
  HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bool whole = size != INVALID_FILE_SIZE;
  if (whole) {
    x.buffer.assign(size, 0);
    DWORD read = 0;
    // One read; fewer bytes than the size promised is a file that changed
    // or broke under us, and nothing of it is taken.
    whole = ReadFile(file, x.buffer.data(), size, &read, nullptr) && read == size;
  }
  CloseHandle(file);
  if (!whole) x.buffer.clear();
  x.cursor = 0;
  x.fileName.assign(path, path + std::strlen(path) + 1);
  return whole;
}
