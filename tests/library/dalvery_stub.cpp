// A stand-in datasheet library for the datasheet hook's tests, built in
// several variants from this one file: each records its loading, its
// unloading and every call (with the texts it was given) as a line of the
// file named by DALVERY_STUB_LOG, and answers with its own result.
//   DALVERY_STUB_NAME    the variant's name in the record
//   DALVERY_STUB_RESULT  what every export returns
//   DALVERY_STUB_NO_MODIFY  leaves out the "ModifyDatasheet" export
#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* what, const char* folder, const char* value) {
  const char* path = std::getenv("DALVERY_STUB_LOG");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s", DALVERY_STUB_NAME, what);
    if (folder) std::fprintf(f, " [%s]", folder);
    if (value) std::fprintf(f, " [%s]", value);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

__attribute__((constructor)) void Loaded() { Record("load", nullptr, nullptr); }
__attribute__((destructor)) void Unloaded() { Record("unload", nullptr, nullptr); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int Dalvery(const char* folder, const char* value) {
  Record("Dalvery", folder ? folder : "(null)", value ? value : "(null)");
  return DALVERY_STUB_RESULT;
}

#ifndef DALVERY_STUB_NO_MODIFY
__attribute__((visibility("default"))) int ModifyDatasheet(const char* folder, const char* value) {
  Record("ModifyDatasheet", folder ? folder : "(null)", value ? value : "(null)");
  return DALVERY_STUB_RESULT;
}
#endif

__attribute__((visibility("default"))) int ConfigureDatasheet() {
  Record("ConfigureDatasheet", nullptr, nullptr);
  return DALVERY_STUB_RESULT;
}

}  // extern "C"
