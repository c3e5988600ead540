// The three plug-in libraries against the interface: what they export, what
// their header and record say, and what an entry does with an empty slot.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/kernel_files.h"
#include "tests/plugins/plugin_host.h"
#include "tests/support/test_paths.h"

using namespace plugintest;

namespace {

// The defined global symbols of a 64-bit little-endian shared library's
// dynamic symbol table.
std::set<std::string> ExportedSymbols(const std::string& file) {
  const std::string bytes = pl3test::ReadFileBytes(file);
  // Copies a field into the low bytes of a zeroed 64-bit value, which is right only on a
  // little-endian host. A field that ends past the data reads as 0.
  auto at = [&](std::size_t offset, std::size_t size) {
    std::uint64_t value = 0;
    if (offset + size <= bytes.size()) std::memcpy(&value, bytes.data() + offset, size);
    return value;
  };
  std::set<std::string> names;
  // 64 bytes is the size of the ELF header, and a 2 in byte 4 marks the 64-bit class. The literal
  // is split because "E" is a hex digit and would otherwise be taken into the \x7f escape. Other
  // files give an empty set, which fails the comparison in the test.
  if (bytes.size() < 64 || bytes.compare(0, 4, "\x7f" "ELF") != 0 || bytes[4] != 2) return names;
  // Where the section header table starts, the size of one entry, and how many entries there are.
  const std::uint64_t sections = at(0x28, 8), entrySize = at(0x3A, 2), count = at(0x3C, 2);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t header = sections + i * entrySize;
    if (at(header + 4, 4) != 11) continue;  // the dynamic symbol table
    // The link field is the index of the section that holds this table's names; that section's own
    // file offset is read next.
    const std::uint64_t offset = at(header + 0x18, 8), size = at(header + 0x20, 8), link = at(header + 0x28, 4);
    const std::uint64_t strings = at(sections + link * entrySize + 0x18, 8);
    // A 64-bit symbol entry takes 24 bytes; the bound leaves out a partial entry at the end.
    for (std::uint64_t s = offset; s + 24 <= offset + size; s += 24) {
      const std::uint64_t binding = at(s + 4, 1) >> 4, section = at(s + 6, 2);
      // Section 0 means the symbol is undefined here, as an import is. Bindings 1, 2 and 10 are
      // global, weak and GNU unique; local symbols are passed over.
      if (section == 0 || (binding != 1 && binding != 2 && binding != 10)) continue;
      names.insert(bytes.c_str() + strings + at(s, 4));
    }
  }
  return names;
}

// Compares whole sets, so a missing header function fails as surely as an extra symbol does.
TEST(PluginInterface, EachLibraryExportsOnlyItsHeaderFunction) {
  for (const char* file : {"wystan.plx", "tango.plx", "torvex.plx"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ExportedSymbols(PluginFile(file)), std::set<std::string>{"pluginGetHeader"});
  }
}

// What one library should report. The filterCaption is null for the export plug-in, whose branch
// does not check a filter.
struct Expected {
  const char* file;
  std::uint32_t kind, version;
  const char* name;
  const char* description;
  const char* filterCaption;
};

TEST(PluginInterface, HeadersAndRecordsAreStaticWithTheProgramsSlotsEmpty) {
  const Expected all[] = {
      {"wystan.plx", kPluginNetlistImport, 101, "Wystan", "Wystan Net Import Extension", "Wystan Net List (*.NET)"},
      {"tango.plx", kPluginNetlistImport, 106, "Tango", "Tango Net Import Extension", "Tango Net List (*.NET)"},
      {"torvex.plx", kPluginExport, 200, "Generic", "Generic Centroid Export Extension", nullptr},
  };
  for (const Expected& e : all) {
    SCOPED_TRACE(e.file);
    LoadedPlugin plugin(e.file);
    ASSERT_NE(plugin.header, nullptr);
    auto get = reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(plugin.module, "pluginGetHeader"));
    // Calling get without a null check is fine here: plugin.header is non-null only if the
    // constructor found the same function.
    EXPECT_EQ(get(), plugin.header) << "a second call gives the same header";
    EXPECT_EQ(plugin.header->valid, 1u);
    EXPECT_EQ(plugin.header->kind, e.kind);
    const void* record = plugin.header->GetPluginInfo();
    // Compares addresses, not contents: a record built anew on each call would fail.
    EXPECT_EQ(plugin.header->GetPluginInfo(), record);
    if (e.kind == kPluginNetlistImport) {
      const auto* r = static_cast<const ImportExtensionRecord*>(record);
      EXPECT_EQ(r->valid, 1u);
      EXPECT_EQ(r->version, e.version);
      EXPECT_STREQ(r->name, e.name);
      EXPECT_STREQ(r->description, e.description);
      EXPECT_STREQ(r->filter, e.filterCaption);
      // The filter is a run of zero-terminated texts: caption, pattern, then an empty one. "Wystan
      // Net List (*.NET)" has 23 characters, so its pattern starts at offset 24 and the closing
      // empty text is at 30.
      const char* pattern = r->filter + std::strlen(r->filter) + 1;
      EXPECT_STREQ(pattern, "*.NET");
      EXPECT_STREQ(pattern + std::strlen(pattern) + 1, "") << "the list ends with an empty text";
      EXPECT_NE(r->notice, nullptr);
      EXPECT_EQ(r->AddComponent, nullptr);
      EXPECT_EQ(r->AddNet, nullptr);
      EXPECT_EQ(r->ReportMessage, nullptr);
      EXPECT_NE(r->ImportNetlist, nullptr);
    } else {
      const auto* r = static_cast<const ExportExtensionRecord*>(record);
      EXPECT_EQ(r->valid, 1u);
      EXPECT_EQ(r->version, e.version);
      EXPECT_STREQ(r->name, e.name);
      EXPECT_STREQ(r->description, e.description);
      EXPECT_NE(r->notice, nullptr);
      EXPECT_EQ(r->options, nullptr);
      EXPECT_EQ(r->NextComponent, nullptr);
      EXPECT_EQ(r->ReportMessage, nullptr);
      EXPECT_NE(r->ExportCentroids, nullptr);
    }
  }
}

TEST(PluginInterface, AnEmptySlotRefusesTheImportBeforeOpeningTheFile) {
  const std::string dir = pl3test::MakeTempDir("slots");
  const std::string file = dir + "/board.NET";
  pl3test::WriteFileBytes(file, "[\nR1\nRES\n1k\n]\n");
  for (const char* name : {"wystan.plx", "tango.plx"}) {
    LoadedPlugin plugin(name);
    // Each pass leaves out one slot: 0 is AddComponent, 1 is AddNet, 2 is ReportMessage. The other
    // two are filled, so the zero calls expected below also mean that a usable ReportMessage is
    // not told of the refusal.
    for (int empty = 0; empty < 3; ++empty) {
      SCOPED_TRACE(std::string(name) + " slot " + std::to_string(empty));
      // The file is held without sharing: an entry that opened it would fail
      // to and report; one that opened it and left it open would keep it.
      ImportRecording r;
      EXPECT_EQ(RunImport(plugin, file, r, empty != 0, empty != 1, empty != 2), kImportInitialiseFailed);
      EXPECT_EQ(r.calls, 0u);
      // Share mode 0 makes this open fail while any other handle to the file exists, so success
      // shows that the entry left none behind. The handle is closed again before the next pass.
      HANDLE h = CreateFile(pl3::ProgramPath(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the netlist was left open";
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
}

// The directory is new and none.NET is never written to it. The message must be a plain error, not
// a parse error, and carry no file name; its wording differs between the plug-ins.
TEST(PluginInterface, AnUnopenableNetlistIsReportedAndFatal) {
  const std::string dir = pl3test::MakeTempDir("unopenable");
  const std::pair<const char*, const char*> plugins[] = {
      {"wystan.plx", "unable to open netlist file.\n"},
      {"tango.plx", "fatal error: unable to open netlist file.\n"},
  };
  for (const auto& [file, text] : plugins) {
    SCOPED_TRACE(file);
    LoadedPlugin plugin(file);
    ImportRecording r;
    EXPECT_EQ(RunImport(plugin, dir + "/none.NET", r), kImportFatal);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kPluginMessageError);
    EXPECT_EQ(r.messages[0].text, text);
    EXPECT_FALSE(r.messages[0].hasFileName);
  }
}

TEST(PluginInterface, TheNetlistIsHeldUnsharedWhileItIsRead) {
  const std::string dir = pl3test::MakeTempDir("unshared");
  const std::string file = dir + "/board.NET";
  pl3test::WriteFileBytes(file, "[C1,CAP,1n]\n");
  // This handle lets others read, so a reader that also shared reading would get in and the import
  // would succeed. Only a reader that asks for the file unshared is refused. Without the hold the
  // test would prove nothing, hence the ASSERT.
  HANDLE held = CreateFile(pl3::ProgramPath(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  LoadedPlugin plugin("wystan.plx");
  ImportRecording r;
  EXPECT_EQ(RunImport(plugin, file, r), kImportFatal) << "another holder of the file shuts the reader out";
  CloseHandle(held);
  // A fresh recording, since the callbacks append to what is there. The same file now imports,
  // which shows that the held handle caused the first failure and not the contents.
  ImportRecording again;
  EXPECT_EQ(RunImport(plugin, file, again), kImportOk);
  EXPECT_EQ(again.components.size(), 1u);
}

}  // namespace
