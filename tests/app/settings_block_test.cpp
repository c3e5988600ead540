/*
 * Checks how stored settings travel: registry values are read into a SettingsBlock or straight
 * into the program's start values, and written back from there. A test plants values, calls a
 * reader and looks at what it filled; the round trips then change that, save it and read it again
 * after RestartRegistry. Missing, mistyped or overlong values have their own expected outcomes,
 * mostly a built-in value. Saving a block does not make subkeys, so a test that expects its values
 * in the registry has to see to the subkeys first.
 */
#include "app/settings_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/core_utilities.h"
#include "app/registry_values.h"
#include "app/start_values.h"
#include "platform/gdi.h"
#include "store/filing_settings.h"
#include "store/netfs_format.h"
#include "tests/app/settings_test_support.h"

namespace {

using namespace pl3test;

// The block's texts come from malloc, as the tests' own free and strdup on them show, so a block
// goes back through FreeSettings and not through the default delete.
struct BlockDeleter {
  void operator()(SettingsBlock* b) const { FreeSettings(b); }
};
using BlockPtr = std::unique_ptr<SettingsBlock, BlockDeleter>;

// Starts each test without the values of the one before. Tests that loop over cases call
// ForgetRegistry again for the same reason.
class SettingsBlockTest : public testing::Test {
 protected:
  void SetUp() override { ForgetRegistry(); }
};

// Building a std::string from null is undefined; the marker also keeps a null text apart from an
// empty one in a comparison.
std::string Text(const char* s) { return s ? s : "<null>"; }

// The subkey exists but holds no values, so the numbers are built-in ones. The two folders are
// planted because the default texts are joined from them: "\\cfg" gives "\\cfg\\Shape Sizes.p3s"
// and "\\inst" gives "\\inst\\Spice".
TEST_F(SettingsBlockTest, AnEmptyInitialisationGivesTheBuiltInValues) {
  CreateProgramSubkey("Initialisation");
  PutText("Directories", "ConfigurationPath", "\\cfg");
  PutText("Directories", "InstallPath", "\\inst");
  BlockPtr b(ReadSettings());
  EXPECT_EQ(b->AutoBackupEnabled, 1u);
  EXPECT_EQ(b->NumberOfBackups, 4u);
  EXPECT_EQ(b->AutoBackupTime, 20u);
  for (int kind = 0; kind < kConsoleKindSlots; ++kind) {
    // The whole || expression is the condition of ?:, so slots 7 and 9 expect 1 while 0 and 8
    // expect 0.
    const int expected = (kind >= 1 && kind <= 7) || kind == 9 ? 1 : 0;
    EXPECT_EQ(b->ConsoleVisible[kind], expected) << kind;
    EXPECT_EQ(b->ConsoleSaved[kind], expected) << kind;
  }
  EXPECT_EQ(b->QuasiTrackGap, 8.0);
  EXPECT_EQ(b->QuasiTrackUnits, 0);
  EXPECT_EQ(b->QuasiTrackEnabled, 0);
  EXPECT_EQ(b->AutoInheritMode, 1u);
  EXPECT_EQ(b->AutoAnnotateSymbols, 1u);
  EXPECT_EQ(b->Compression, 1u);
  EXPECT_EQ(b->CompressionLevel, 1u);
  EXPECT_EQ(Text(b->ShapeSizeFile), "\\cfg\\Shape Sizes.p3s");
  EXPECT_EQ(Text(b->PadStackSizeFile), "\\cfg\\Pad Stack Sizes.p3s");
  EXPECT_EQ(Text(b->PCBSymbolSizeFile), "\\cfg\\PCB Symbol Sizes.p3s");
  EXPECT_EQ(Text(b->PCBSizeFile), "\\cfg\\PCB Sizes.p3s");
  EXPECT_EQ(Text(b->SchematicSymbolSizeFile), "\\cfg\\Schematic Symbol Sizes.p3s");
  EXPECT_EQ(Text(b->SchematicSizeFile), "\\cfg\\Schematic Sizes.p3s");
  EXPECT_EQ(Text(b->SpiceFolder), "\\inst\\Spice");
  EXPECT_EQ(Text(b->ModelPath3D), "\\inst\\3D Models");
  EXPECT_EQ(Text(b->DatasheetPath), "\\inst\\Datasheets");
  EXPECT_EQ(Text(b->ProjectPath), "<null>");
  EXPECT_EQ(b->errorMask, DefaultErrorMask);
}

// With no keys at all the two paths stay null, but the texts built on them do not. Size files fall
// back to the default configuration folder, while the install folders are joined to an empty text
// and give "\\Spice".
TEST_F(SettingsBlockTest, MissingFoldersNeverGiveNullTexts) {
  BlockPtr b(ReadSettings());
  EXPECT_EQ(b->ConfigurationPath, nullptr);
  EXPECT_EQ(b->InstallPath, nullptr);
  EXPECT_EQ(Text(b->ShapeSizeFile), std::string(DirectoryDefault(ConfigurationFolder)) + "\\Shape Sizes.p3s");
  EXPECT_EQ(Text(b->SpiceFolder), "\\Spice");
  EXPECT_EQ(Text(b->DatasheetPath), "\\Datasheets");
}

// A stored 0 is a value, not a gap: NumberOfBackups reads 0 and not 4. Byte fields drop the upper
// bytes, so 0x1FF reads 0xFF, 0x302 reads 2, and 0x100 reads 0 although the DWORD is not zero.
TEST_F(SettingsBlockTest, StoredValuesWinAndByteFieldsKeepTheLowByte) {
  PutText("Initialisation", "PCBSizeFile", "\\mine\\board.p3s");
  PutText("Directories", "3DModelPath", "\\models");
  PutDword("Initialisation", "NumberOfBackups", 0);
  PutDword("Initialisation", "QuasiTrackEnabled", 0x1FF);
  PutDword("Initialisation", "QuasiTrackUnits", 0x302);
  PutDword("Initialisation", "ConsoleVisible_NCExport", 0x100);
  PutText("Initialisation", "Compression", "0");  // not a DWORD: counts as missing
  // The length of 4 keeps the NUL bytes that a plain literal would lose. The bytes would make a
  // DWORD of 7, but the type is wrong, so the built-in 1 stands.
  PutRaw("Initialisation", "CompressionLevel", REG_BINARY, std::string("\x07\0\0\0", 4));
  BlockPtr b(ReadSettings());
  EXPECT_EQ(Text(b->PCBSizeFile), "\\mine\\board.p3s");
  EXPECT_EQ(Text(b->ModelPath3D), "\\models");
  EXPECT_EQ(b->NumberOfBackups, 0u);
  EXPECT_EQ(b->QuasiTrackEnabled, 0xFF);
  EXPECT_EQ(b->QuasiTrackUnits, 2);
  EXPECT_EQ(b->ConsoleVisible[7], 0);
  EXPECT_EQ(b->Compression, 1u);
  EXPECT_EQ(b->CompressionLevel, 1u);
  // Both differ from the 1 and 1 just read, so the checks below can tell that the values came from
  // the block.
  b->Compression = 0;
  b->CompressionLevel = 9;
  ApplyCompressionSettings(b.get());
  EXPECT_FALSE(CompressionEnabled());
  EXPECT_EQ(CompressionLevel(), 9);
}

// A DWORD gap is taken as a whole number, and text has to parse to its end as a finite number;
// "12.5mm", "nan" and the overflowing "1e999" give 8. Whatever type was read, the save writes
// REG_SZ without padding zeros, "12" for 12.0.
TEST_F(SettingsBlockTest, QuasiTrackGapIsReadByTypeAndSavedAsText) {
  struct Case {
    DWORD type;
    std::string stored;
    double read;
    std::string saved;
  };
  const Case cases[] = {
      {REG_DWORD, std::string("\x0c\0\0\0", 4), 12.0, "12"},
      {REG_SZ, "12.5", 12.5, "12.5"},
      {REG_SZ, "12.5mm", 8.0, "8"},
      {REG_SZ, "", 8.0, "8"},
      {REG_SZ, "nan", 8.0, "8"},
      {REG_SZ, "1e999", 8.0, "8"},
      {REG_BINARY, "12.5", 8.0, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ForgetRegistry();
    CreateProgramSubkey("Directories");
    // Text is stored with its terminating NUL, as the registry normally holds it; the other types
    // are stored as bare bytes.
    PutRaw("Initialisation", "QuasiTrackGap", c.type, c.type == REG_SZ ? c.stored + '\0' : c.stored);
    BlockPtr b(ReadSettings());
    EXPECT_EQ(b->QuasiTrackGap, c.read);
    SaveSettings(b.get());
    const StoredValue v = GetStored("Initialisation", "QuasiTrackGap");
    EXPECT_EQ(v.type, REG_SZ);
    EXPECT_EQ(v.Text(), c.saved);
  }
}

// The fields set here differ from their built-in values, so a value that was not saved, or not
// read back, would show up as its default.
TEST_F(SettingsBlockTest, SaveThenReadGivesTheSameBlockAfterARestart) {
  CreateProgramSubkey("Initialisation");
  CreateProgramSubkey("Directories");
  BlockPtr b(ReadSettings());
  // FreeSettings releases these fields later, so each old text is freed and replaced by a heap
  // copy; a literal would end in an invalid free. ProjectPath is null here, which free accepts.
  std::free(b->ProjectPath);
  b->ProjectPath = strdup("\\work\\projects");
  std::free(b->InstallPath);
  b->InstallPath = strdup("\\opt\\pl3");
  std::free(b->SchematicSizeFile);
  b->SchematicSizeFile = strdup("\\s.p3s");
  b->AutoBackupEnabled = 0;
  b->NumberOfBackups = 9;
  b->AutoBackupTime = 45;
  b->ConsoleVisible[6] = 0;
  b->ConsoleSaved[9] = 0;
  b->ConsoleVisible[8] = 1;  // no value of its own: not kept
  b->AutoInheritMode = 0;
  b->AutoAnnotateSymbols = 0;
  b->QuasiTrackEnabled = 1;
  b->QuasiTrackGap = 0.25;
  b->QuasiTrackUnits = 3;
  b->Compression = 0;
  b->CompressionLevel = 9;
  SaveSettings(b.get());
  RestartRegistry();
  BlockPtr r(ReadSettings());
  EXPECT_EQ(Text(r->ProjectPath), "\\work\\projects");
  EXPECT_EQ(Text(r->InstallPath), "\\opt\\pl3");
  // The folder is derived afresh from the new InstallPath. The saved block still held "\\Spice",
  // because its own InstallPath was null when it was read.
  EXPECT_EQ(Text(r->SpiceFolder), "\\opt\\pl3\\Spice");
  EXPECT_EQ(Text(r->SchematicSizeFile), "\\s.p3s");
  EXPECT_EQ(Text(r->ShapeSizeFile), Text(b->ShapeSizeFile));
  EXPECT_EQ(r->AutoBackupEnabled, 0u);
  EXPECT_EQ(r->NumberOfBackups, 9u);
  EXPECT_EQ(r->AutoBackupTime, 45u);
  EXPECT_EQ(r->ConsoleVisible[6], 0);
  // Clearing ConsoleVisible[6] must leave ConsoleSaved[6] alone: the two flags are stored apart.
  EXPECT_EQ(r->ConsoleSaved[6], 1);
  EXPECT_EQ(r->ConsoleSaved[9], 0);
  EXPECT_EQ(r->ConsoleVisible[8], 0);
  EXPECT_EQ(r->AutoInheritMode, 0u);
  EXPECT_EQ(r->AutoAnnotateSymbols, 0u);
  EXPECT_EQ(r->QuasiTrackEnabled, 1);
  EXPECT_EQ(r->QuasiTrackGap, 0.25);
  EXPECT_EQ(r->QuasiTrackUnits, 3);
  EXPECT_EQ(r->Compression, 0u);
  EXPECT_EQ(r->CompressionLevel, 9u);
  // Null texts and the Spice folder are not written.
  EXPECT_EQ(GetStored("Directories", "LibraryPath").type, 0u);
  EXPECT_EQ(GetStored("Directories", "SpiceFolder").type, 0u);
  EXPECT_EQ(GetStored("Initialisation", "SpiceFolder").type, 0u);
  EXPECT_EQ(GetStored("Initialisation", "ConsoleVisible_DRC").type, REG_DWORD);
}

// Neither the block's save nor the single-value setters make a subkey, so saving without the keys
// leaves no trace.
TEST_F(SettingsBlockTest, SavingNeverCreatesAMissingSubkey) {
  BlockPtr b(ReadSettings());
  SaveSettings(b.get());
  EXPECT_FALSE(ProgramSubkeyExists("Initialisation"));
  EXPECT_FALSE(ProgramSubkeyExists("Directories"));
  SetRegistryDword("Initialisation\\X", 1);
  SetRegistryString("Initialisation\\Y", "y");
  EXPECT_FALSE(ProgramSubkeyExists("Initialisation"));
}

TEST_F(SettingsBlockTest, RegistryReadsRefuseWhatDoesNotFit) {
  PutRaw("Initialisation", "Raw", REG_BINARY, "abc");  // no NUL stored
  // The reader adds the missing terminator, takes the bytes in spite of their binary type, and
  // hands over a malloc'd copy that the caller frees.
  char* raw = GetRegistryString("Initialisation\\Raw");
  ASSERT_NE(raw, nullptr);
  EXPECT_STREQ(raw, "abc");
  std::free(raw);
  // An oversized text gives null and not a shortened string.
  PutText("Initialisation", "Huge", std::string(70000, 'x'));
  EXPECT_EQ(GetRegistryString("Initialisation\\Huge"), nullptr);
  // The default is a printf format with its arguments, and the caller frees this result too.
  char* fallback = GetRegistryStringDefault("Initialisation\\Missing", "%s-%d", "d", 7);
  EXPECT_STREQ(fallback, "d-7");
  std::free(fallback);
  // Eight bytes do not fit a DWORD, so the fallback 77 is returned and not the low half. The type
  // query still names REG_QWORD, and answers 0 for a value that does not exist.
  PutRaw("Initialisation", "Quad", REG_QWORD, std::string(8, '\1'));
  EXPECT_EQ(GetRegistryDword("Initialisation\\Quad", 77), 77u);
  EXPECT_EQ(GetRegistryValueType("Initialisation\\Quad"), REG_QWORD);
  EXPECT_EQ(GetRegistryValueType("Nowhere\\Quad"), 0u);
  PutText("Initialisation", "Half", "2.5");
  EXPECT_EQ(GetRegistryDouble("Initialisation\\Half", 1.0), 2.5);
  EXPECT_EQ(GetRegistryDouble("Initialisation\\Quad", 1.0), 1.0);
}

// ReadAutoBackupSettings goes from the registry to the store without a block. A missing key gives
// 4 backups every 20 with backup on, while stored zeros are taken as they are.
TEST_F(SettingsBlockTest, AutoBackupValuesReachTheStore) {
  struct Case {
    const char* note;
    bool plant;
    DWORD backups, time, enabled;
    int wantBackups;
    unsigned wantTime;
    bool wantEnabled;
  };
  const Case cases[] = {
      {"no key", false, 0, 0, 0, 4, 20, true},
      {"stored", true, 0, 5, 0, 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ForgetRegistry();
    // Neither row expects -1 backups or a time of 0, so numbers left over from before the call
    // cannot pass for a result.
    SetNumberOfBackups(-1);
    SetAutoBackup(false, 0);
    if (c.plant) {
      PutDword("Initialisation", "NumberOfBackups", c.backups);
      PutDword("Initialisation", "AutoBackupTime", c.time);
      PutDword("Initialisation", "AutoBackupEnabled", c.enabled);
    }
    ReadAutoBackupSettings();
    EXPECT_EQ(NumberOfBackups(), c.wantBackups);
    EXPECT_EQ(GetAutoBackup().interval, c.wantTime);
    EXPECT_EQ(GetAutoBackup().enabled, c.wantEnabled);
  }
  ForgetRegistry();
  // Text is not a DWORD, so the count becomes the built-in 4: neither 7 nor the 0 left by the last
  // row.
  PutText("Initialisation", "NumberOfBackups", "7");
  ReadAutoBackupSettings();
  EXPECT_EQ(NumberOfBackups(), 4);
}

// ---- Start values outside the block ----------------------------------------------------

class StartValuesTest : public SettingsBlockTest {
 protected:
  // Runs the readers as the start-up does, on the opened Initialisation key.
  static void LoadFromInitialisation() {
    HKEY key = nullptr;
    // A fatal assertion leaves just this helper, not the calling test, and needs the void return
    // type. Tests plant a value or create the subkey before they call it.
    ASSERT_EQ(OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_ALL_ACCESS, &key),
              static_cast<LONG>(ERROR_SUCCESS));
    LoadColumnWidths(key);
    LoadEditorOptions(key);
    RegCloseKey(key);
  }
};

// The first load, with nothing stored, has to fill each buffer from its default. The second shows
// the limit of 2048 bytes with the NUL: 2047 characters are kept whole, 2048 give the default and
// not a cut-off path, and so does a DWORD.
TEST_F(StartValuesTest, DirectoryBuffersTakeStoredFoldersOrTheirDefaults) {
  LoadDirectories();
  for (int i = 0; i < DirectoryBufferCount; ++i) {
    auto which = static_cast<DirectoryBufferKind>(i);
    EXPECT_STREQ(DirectoryBuffer(which), DirectoryDefault(which));
  }
  EXPECT_STREQ(DirectoryDefault(ConfigurationFolder), "C:\\program files\\corvane\\pelmora3\\configuration");
  PutText("Directories", "NetPath", "\\nets");
  PutText("Directories", "ProjectPath", std::string(2047, 'p'));  // fits with its NUL
  PutText("Directories", "LibraryPath", std::string(2048, 'l'));  // does not
  PutDword("Directories", "OutputPath", 5);
  LoadDirectories();
  EXPECT_STREQ(DirectoryBuffer(NetFolder), "\\nets");
  EXPECT_EQ(std::string(DirectoryBuffer(ProjectFolder)), std::string(2047, 'p'));
  EXPECT_STREQ(DirectoryBuffer(LibraryFolder), DirectoryDefault(LibraryFolder));
  EXPECT_STREQ(DirectoryBuffer(OutputFolder), DirectoryDefault(OutputFolder));
}

// A text makes a set when it holds a number for each of the five columns, all above zero and
// within an int. One bad number discards the whole text, so no set is left half filled.
TEST_F(StartValuesTest, ColumnWidthTextsMakeSetsOnlyWhenWhole) {
  struct Case {
    std::string text;
    bool made;
  };
  const Case cases[] = {
      {"10 20 30 40 50", true}, {"10 20", false},          {"10 0 30 40 50", false},
      {"10 20 30 40 x", false}, {"10 20 30 40 99999999999", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ForgetRegistry();
    PutText("Initialisation", "DefaultTrackHeader", c.text);
    LoadFromInitialisation();
    // ColumnWidthSet returns the address of a slot. A null slot means no stored widths; a null
    // address, checked further down, means that the id has no slot.
    ColumnWidthEntry* set = *ColumnWidthSet(1);
    ASSERT_EQ(set != nullptr, c.made);
    if (set) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(set[i].width, 10 * (i + 1));
        EXPECT_EQ(set[i].columnWord, static_cast<std::uint32_t>(i)) << "each pair numbered by its place";
      }
    }
  }
  // Ids 1 and 2 share one slot, so a width changed through one is seen through the other.
  EXPECT_EQ(ColumnWidthSet(1), ColumnWidthSet(2));
  EXPECT_EQ(ColumnWidthSet(30013), nullptr);
  EXPECT_EQ(ColumnWidthSet(4), nullptr);
  EXPECT_EQ(ColumnWidthCount(17), 6);
  EXPECT_EQ(ColumnWidthCount(30014), 2);
}

TEST_F(StartValuesTest, ColumnWidthsSaveAsTheirTextAndSurviveARestart) {
  PutText("Initialisation", "DefaultGridHeader", "50 60 70");
  LoadFromInitialisation();
  ColumnWidthEntry* grid = *ColumnWidthSet(30004);
  ASSERT_NE(grid, nullptr);
  // Changes the middle width in place, as dragging a column would; the save must turn "50 60 70"
  // into "50 65 70".
  grid[1].width = 65;
  SaveColumnWidths(30004);
  SaveColumnWidths(30013);  // no set: nothing
  SaveColumnWidths(30001);  // a null set: nothing
  EXPECT_EQ(GetStored("Initialisation", "DefaultGridHeader").Text(), "50 65 70");
  EXPECT_EQ(GetStored("Initialisation", "DefaultLayerHeader").type, 0u);
  // A value too long for its buffer leaves the set as it was.
  PutText("Initialisation", "DefaultGridHeader", std::string(1023, '7'));
  LoadFromInitialisation();
  ASSERT_NE(*ColumnWidthSet(30004), nullptr);
  // 65 was set by hand above, so finding it shows that the refused text neither replaced nor freed
  // the set.
  EXPECT_EQ((*ColumnWidthSet(30004))[1].width, 65);
}

TEST_F(StartValuesTest, ClosingTheFrameWritesEverySetThatHoldsWidths) {
  PutText("Initialisation", "DefaultGridHeader", "50 60 70");
  PutText("Initialisation", "DefaultFontHeader", "11 12 13 14");
  LoadFromInitialisation();
  (*ColumnWidthSet(30004))[2].width = 75;  // dragged, its dialog saved nothing
  (*ColumnWidthSet(5))[0].width = 21;
  // A set of built-in widths is not written at all.
  ASSERT_EQ(*ColumnWidthSet(30001), nullptr);
  SaveListViewColumnLayouts();
  EXPECT_EQ(GetStored("Initialisation", "DefaultGridHeader").Text(), "50 60 75");
  EXPECT_EQ(GetStored("Initialisation", "DefaultFontHeader").Text(), "21 12 13 14");
  EXPECT_EQ(GetStored("Initialisation", "DefaultLayerHeader").type, 0u);
  // Read back at the next start, each width in its own column.
  FreeColumnWidths();
  // FreeColumnWidths has just dropped the sets, so 75 and 21 have to come from the saved texts.
  LoadFromInitialisation();
  ASSERT_NE(*ColumnWidthSet(30004), nullptr);
  EXPECT_EQ((*ColumnWidthSet(30004))[2].width, 75);
  EXPECT_EQ((*ColumnWidthSet(5))[0].width, 21);
}

TEST_F(StartValuesTest, EditorOptionsReadTheirTypesAndClampTheQuickViewHeight) {
  // Heights are held between 10 and this bound. A virtual screen 1080 high gives 960, so a stored
  // 961 reads 960. 0xFFFFFFFF ends at 10, as -1 would, and not at the bound.
  const int bound = GetSystemMetrics(SM_CYVIRTUALSCREEN) - 120;
  struct Case {
    DWORD stored;
    bool plant;
    std::uint32_t read;
  };
  const Case cases[] = {{5, true, 10}, {0xFFFFFFFF, true, 10}, {static_cast<DWORD>(bound + 1), true, static_cast<std::uint32_t>(bound)},
                        {400, true, 400}, {0, false, 300}};
  for (const Case& c : cases) {
    ForgetRegistry();
    // The last row plants nothing, yet the loader has to be able to open the key before it can
    // give the built-in 300.
    CreateProgramSubkey("Initialisation");
    if (c.plant) PutDword("Initialisation", "QuickViewVerticalSize", c.stored);
    LoadFromInitialisation();
    EXPECT_EQ(QuickViewVerticalSize, c.read) << c.stored;
  }
  // This option has no built-in value to fall back on, so the 0 set here must still stand after
  // the load.
  ProjectWindowEnabled = 0;
  PutText("Initialisation", "DefaultCursorStyle", "3");
  // These options are kept as text: "zero" does not parse and gives 1, and so does the DWORD
  // stored for PickUpSecondaries.
  PutText("Initialisation", "AutoAnnotation", "zero");
  PutDword("Initialisation", "DefaultCursorStyle2", 1);
  PutDword("Initialisation", "PickUpSecondaries", 0);  // not text: the built-in value
  LoadFromInitialisation();
  EXPECT_EQ(DefaultCursorStyle, 3);
  EXPECT_EQ(AutoAnnotation, 1);
  EXPECT_EQ(PickUpSecondaries, 1);
  EXPECT_EQ(DefaultPCBLayers, 2u);
  EXPECT_EQ(DefaultExplorerView, 3u);
  EXPECT_EQ(QuickViewSize, 150u);
  EXPECT_EQ(ProjectWindowEnabled, 0u);  // kept when missing

  // A negative mode survives because it is written as the text "-4"; the layer count is written as
  // a DWORD.
  DefaultIOPortUpdateMode = -4;
  DefaultPCBLayers = 6;
  SaveEditorOptions();
  EXPECT_EQ(GetStored("Initialisation", "DefaultIOPortUpdateMode").Text(), "-4");
  EXPECT_EQ(GetStored("Initialisation", "DefaultIOPortUpdateMode").type, REG_SZ);
  EXPECT_EQ(GetStored("Initialisation", "DefaultPCBLayers").Dword(), 6u);
  EXPECT_EQ(GetStored("Initialisation", "ProjectWindowEnabled").type, 0u);  // never written
  RestartRegistry();
  LoadFromInitialisation();
  EXPECT_EQ(DefaultIOPortUpdateMode, -4);
  EXPECT_EQ(DefaultPCBLayers, 6u);
}

TEST_F(StartValuesTest, TheGridFileNameIsKeptAndWritten) {
  // No subkey was created here, yet the text must arrive, so unlike a block's save this setter
  // does not depend on an existing one.
  SetDefaultGridsFile("\\grids\\fine.grd");
  EXPECT_STREQ(DefaultGridsFile, "\\grids\\fine.grd");
  EXPECT_EQ(GetStored("Initialisation", "DefaultGridsFile").Text(), "\\grids\\fine.grd");
  SetDefaultGridsFile(DefaultGridsFile);  // its own copy: no use after free
  EXPECT_STREQ(DefaultGridsFile, "\\grids\\fine.grd");
}

}  // namespace
