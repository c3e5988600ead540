/*
 * Exercises the platform layer's UUID calls and its library loading through the Windows-style
 * functions, checking return values, GetLastError codes and the text from pl3::LastDynlibError.
 * The UUID tests make values, turn them into strings and back, and compare them. The library tests
 * load zlib from the system, a copy of it beside the program, missing files, and libraries
 * registered in code with a symbol table and an open hook. That hook reads openResult and counts
 * in opens, so a test sets what it relies on before it loads.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/dynlib.h"
#include "platform/kernel_base.h"
#include "platform/uuid.h"

namespace {

TEST(Uuid, CreateToStringAndBack) {
  UUID a{}, b{};
  ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
  ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
  // Starts at a value other than RPC_S_OK, so the check below shows that UuidEqual wrote the
  // status.
  RPC_STATUS status = -1;
  EXPECT_FALSE(UuidEqual(&a, &b, &status));
  EXPECT_EQ(status, RPC_S_OK);
  EXPECT_EQ(UuidCompare(&a, &b, &status), -UuidCompare(&b, &a, &status));

  RPC_CSTR text = nullptr;
  ASSERT_EQ(UuidToStringA(&a, &text), RPC_S_OK);
  ASSERT_NE(text, nullptr);
  std::string s(reinterpret_cast<char*>(text));
  EXPECT_EQ(s.size(), 36u);
  EXPECT_EQ(s[8], '-');
  // Eight digits, a dash, four digits and a dash fill indexes 0 to 13, so 14 is the first digit of
  // the third group.
  EXPECT_EQ(s[14], '4');  // a random (version 4) UUID
  UUID back{};
  ASSERT_EQ(UuidFromString(text, &back), RPC_S_OK);
  EXPECT_TRUE(UuidEqual(&a, &back, &status));
  EXPECT_EQ(UuidCompare(&a, &back, &status), 0);
  RpcStringFree(&text);
  EXPECT_EQ(text, nullptr);
}

TEST(Uuid, FieldsPrintAsNumbersAndCompareInStringOrder) {
  UUID u{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  RPC_CSTR text = nullptr;
  ASSERT_EQ(UuidToString(&u, &text), RPC_S_OK);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "01234567-89ab-cdef-0123-456789abcdef");
  RpcStringFree(&text);
  UUID higher = u;
  higher.Data1 = 0x01234568;
  // Larger than u in Data1 (0x01234568 against 0x01234567) but smaller in the last byte (0 against
  // 0xEF), so a result of 1 shows the tail was not reached.
  UUID lowerTail = higher;
  lowerTail.Data4[7] = 0;
  RPC_STATUS status;
  EXPECT_EQ(UuidCompare(&u, &higher, &status), -1);
  EXPECT_EQ(UuidCompare(&lowerTail, &u, &status), 1);  // Data1 decides first
  UUID nil{};
  // A null pointer compares as the nil UUID.
  EXPECT_TRUE(UuidEqual(&nil, nullptr, &status));
  EXPECT_TRUE(UuidIsNil(&nil, &status));
  EXPECT_EQ(UuidFromString(reinterpret_cast<RPC_CSTR>(const_cast<char*>("not-a-uuid")), &nil),
            RPC_S_INVALID_STRING_UUID);
}

TEST(Uuid, ManyAreDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    UUID u;
    UuidCreate(&u);
    RPC_CSTR text;
    UuidToString(&u, &text);
    // The set keeps its own std::string copy, so the text can be freed right after.
    seen.insert(reinterpret_cast<char*>(text));
    RpcStringFree(&text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Dynlib, LoadsALibraryAndFindsASymbol) {
  HMODULE lib = LoadLibrary("libz.so.1");
  ASSERT_NE(lib, nullptr) << pl3::LastDynlibError();
  using VersionFn = const char* (*)();
  auto version = reinterpret_cast<VersionFn>(GetProcAddress(lib, "zlibVersion"));
  ASSERT_NE(version, nullptr) << pl3::LastDynlibError();
  EXPECT_EQ(version()[0], '1');
  EXPECT_EQ(pl3::LastDynlibError(), "");

  EXPECT_EQ(GetProcAddress(lib, "noSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_NE(pl3::LastDynlibError().find("symbol noSuchFunction not found in libz.so.1"), std::string::npos)
      << pl3::LastDynlibError();
  EXPECT_TRUE(FreeLibrary(lib));
  // One load allows one successful free; the next is refused.
  EXPECT_FALSE(FreeLibrary(lib));
}

// A bare name is looked for in the program's own folder first: a copy of the
// compression library put there under a name of its own loads, and no
// longer once the copy is gone.
TEST(Dynlib, ABareNameIsFoundInTheProgramsFolder) {
  HMODULE zlib = LoadLibrary("libz.so.1");
  ASSERT_NE(zlib, nullptr) << pl3::LastDynlibError();
  Dl_info info{};
  // dladdr maps an address inside zlib back to the file it was loaded from, which gives the source
  // for the copy.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(GetProcAddress(zlib, "zlibVersion")), &info), 0);
  const std::filesystem::path copy =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pl3_folder_probe.dll";
  // A copy left by an interrupted run would make copy_file throw, since it does not overwrite by
  // default.
  std::filesystem::remove(copy);
  std::filesystem::copy_file(info.dli_fname, copy);
  HMODULE probe = LoadLibrary("pl3_folder_probe.dll");
  // Removed before the assertion, so a failed load leaves no file behind. The loaded library stays
  // usable because its mapping outlives the directory entry.
  std::filesystem::remove(copy);
  ASSERT_NE(probe, nullptr) << pl3::LastDynlibError();
  EXPECT_NE(GetProcAddress(probe, "zlibVersion"), nullptr);
  EXPECT_TRUE(FreeLibrary(probe));
  EXPECT_TRUE(FreeLibrary(zlib));
  EXPECT_EQ(LoadLibrary("pl3_folder_probe.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Dynlib, AMissingLibraryFailsWithAReason) {
  EXPECT_EQ(LoadLibrary("\\nowhere\\dalvery.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  const std::string& reason = pl3::LastDynlibError();
  // rfind from position 0 matches only at the start, so this is a prefix test. The backslashes
  // passed in come back as slashes.
  EXPECT_EQ(reason.rfind("cannot load library /nowhere/dalvery.dll: ", 0), 0u) << reason;
  EXPECT_NE(reason.find("/nowhere/dalvery.dll"), std::string::npos) << reason;
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
}

int Seven() { return 7; }
int Eight() { return 8; }
bool openResult = true;
int opens = 0;
// With openResult true the load is skipped; with it false the load fails, so the hook returns
// false and that load's error text remains.
bool OpenTestLibrary() {
  ++opens;
  // A failing hook leaves its reason as its own failed load does.
  return openResult || LoadLibrary("/nowhere/libnothing.so.9") != nullptr;
}

TEST(Dynlib, ABuiltInLibraryGivesItsSymbolsByNameFromAnyFolder) {
  // Static, so the pointer given to the registration stays valid after the test returns.
  static const pl3::BuiltInSymbol symbols[] = {{"Seven", reinterpret_cast<FARPROC>(&Seven)},
                                               {"Eight", reinterpret_cast<FARPROC>(&Eight)}};
  pl3::RegisterBuiltInLibrary({"testbuiltin.dll", symbols, 2, &OpenTestLibrary});
  openResult = true;
  opens = 0;
  // The folder is ignored and letter case does not matter for the library name, unlike the symbol
  // names below.
  HMODULE lib = LoadLibrary("C:\\somewhere\\TestBuiltIn.DLL");
  ASSERT_NE(lib, nullptr) << pl3::LastDynlibError();
  EXPECT_EQ(opens, 1);
  using Fn = int (*)();
  auto eight = reinterpret_cast<Fn>(GetProcAddress(lib, "Eight"));
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight(), 8);
  EXPECT_EQ(GetProcAddress(lib, "eight"), nullptr);  // names match exactly
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(pl3::LastDynlibError().rfind("symbol eight not found in testbuiltin.dll", 0), 0u) << pl3::LastDynlibError();
  // Registering again replaces the symbols behind the same handle.
  pl3::RegisterBuiltInLibrary({"testbuiltin.dll", symbols, 1, &OpenTestLibrary});
  // This second load adds a reference to the same handle, so two frees succeed below and the third
  // fails. The count of 1 now hides Eight.
  EXPECT_EQ(LoadLibrary("testbuiltin.dll"), lib);
  EXPECT_EQ(GetProcAddress(lib, "Eight"), nullptr);
  EXPECT_EQ(reinterpret_cast<Fn>(GetProcAddress(lib, "Seven"))(), 7);
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_FALSE(FreeLibrary(lib));
}

TEST(Dynlib, ABuiltInLibraryThatCannotOpenFailsWithItsReason) {
  pl3::RegisterBuiltInLibrary({"refusing.dll", nullptr, 0, &OpenTestLibrary});
  openResult = false;
  EXPECT_EQ(LoadLibrary("\\x\\refusing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The library's own reason is the message, without the name asked for
  // before it (a name the user never chose).
  EXPECT_EQ(pl3::LastDynlibError().rfind("cannot load library /nowhere/libnothing.so.9: ", 0), 0u)
      << pl3::LastDynlibError();
  EXPECT_EQ(pl3::LastDynlibError().find("refusing.dll"), std::string::npos) << pl3::LastDynlibError();
  // Restored so that a later user of the hook does not inherit the refusal.
  openResult = true;
}

}  // namespace
