/*
 * Runs configuration saving and loading against real files in a temporary folder, then the
 * program's start-up and teardown around them. The options are program globals, so a test sets
 * them, writes or builds a file, loads it and compares the globals, the message boxes and the
 * tower store with what it expects. The fixture stores the temporary folder as ConfigurationPath
 * before LoadDirectories reads it, which is why a bare "PL3.CFG" lands there. Trees for loading
 * are built node by node in the store, saved and deleted again, so that whatever remains at the
 * top level afterwards came from the load. The start-up tests exchange the store of the tests for
 * the program's own and must make a new one before they end.
 */
#include "app/configuration_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/application_globals.h"
#include "app/configuration_options.h"
#include "app/core_utilities.h"
#include "app/pending_services.h"
#include "app/recent_projects.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "draw/grid_files.h"
#include "edit/window_data.h"
#include "geometry/layer_colours.h"
#include "objects/builtin_fonts.h"
#include "objects/colours.h"
#include "objects/new_documents.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/file_dialogs.h"
#include "store/filing_settings.h"
#include "store/tower_file.h"
#include "tests/app/pending_fakes.h"
#include "tests/app/settings_test_support.h"
#include "tests/store/store_snapshot.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace {

using namespace pl3test;
using pendingfakes::Recorded;

// Each test gets its own folder and a forgotten registry. Path() names a file there as the host
// does, while pl3::ProgramPath turns such a name into the form that the program and its registry
// hold.
class ConfigurationFile : public testing::Test {
 protected:
  // The order matters: the folder must exist and stand in the registry before LoadDirectories
  // reads it. The responder records are cleared last, so that a test counts only its own message
  // boxes.
  void SetUp() override {
    ForgetRegistry();
    dir_ = MakeTempDir("config");
    PutText("Directories", "ConfigurationPath", pl3::ProgramPath(dir_));
    LoadDirectories();
    pl3::ClearResponderRecords();
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Writes a tower file whose root has `rootCode`, filled by `fill`.
  static void WriteTree(const std::string& path, const std::function<void(Tower*)>& fill,
                        std::uint16_t rootCode = 10000) {
    // The code has to be in the last level before InsertAtLastLevel puts the root into the store.
    // After saving, DeleteEntity takes the tree out of the store and ReleaseTower gives up the
    // handle; without the first, the tree would be counted by TopLevelEntities and spoil the leak
    // checks.
    Tower* root = NewTower(0);
    LastLevel(root).typeCode = rootCode;
    InsertAtLastLevel(root, 0);
    fill(root);
    ASSERT_EQ(SaveDOSFile(root, path.c_str()), 1);
    DeleteEntity(root);
    ReleaseTower(&root);
  }
  // Without data the size is ignored and an empty entity is made, which serves as a parent for
  // further nodes. The caller owns the returned Tower and must release it.
  static Tower* Add(const Tower* parent, std::uint16_t code, std::uint32_t size = 0, const void* data = nullptr) {
    return data ? InsertEntity(parent, size, code, data) : InsertEmptyEntity(parent, code);
  }
  // Adds a leaf of four bytes and releases its handle at once, so it suits nodes that need no
  // children.
  static void AddWord(const Tower* parent, std::uint16_t code, std::uint32_t value) {
    Tower* t = Add(parent, code, 4, &value);
    ReleaseTower(&t);
  }
  // The terminating zero is part of the payload: "B0.01" is stored as 6 bytes.
  static void AddVersion(const Tower* root, const char* version) {
    Tower* t = Add(root, 10001, static_cast<std::uint32_t>(std::strlen(version) + 1), version);
    ReleaseTower(&t);
  }

  std::string dir_;
};

// Entities at the store's top level: 1 is the store's own null entry alone.
int TopLevelEntities() {
  // Walks the top level with a fresh Tower and a search for any type code. The Tower is released
  // before the count is returned, so counting leaves no handle behind.
  Tower* all = NewTower(0);
  ResetTowerSearch(all, kSearchAny);
  int count = 0;
  while (FindNextEntity(all)) ++count;
  ReleaseTower(&all);
  return count;
}

// Gives every option a value other than its built-in one.
void ChangeEveryOption() {
  // Each word gets its own value, so a swapped button or position shows up: button 1, word 5
  // becomes 100 + 10 + 5 = 115.
  for (int b = 0; b < 2; ++b)
    for (int w = 0; w < 6; ++w) MouseButtonWords[b][w] = 100 + 10 * b + w;
  for (int i = 0; i < 16; ++i) CustomColours[i] = 0x010101u * i;
  GhostOutlines = -1;
  GhostRoundEnds = 0;
  ColourOption10207 = 17;
  ColourOption10208 = 18;
  ColourOption10209 = 19;
  ColourOption10210 = 20;
  CutoutOutlineWidth = 21;
  DrawingFlag10212 = 0;
  DrawingFlag10217 = 0;
  ColourOption10213 = 22;
  ColourOption10214 = 0;
  ColourOption10215 = 23;
  ColourOption10216 = 24;
  PickDistance = 12;
  std::strcpy(DesignatorPrefix, "U");
  EditingOption10303 = 9;
  DesignatorTextOption = 1;
  EditingOption10305 = 2;
  DragToleranceFactor = 2.5f;
  DeleteConfirmCount = 50;
  LayerOption10308 = 3;
  DisplayUnitsCode = 1;
  GridOption10310 = 2;
  DefaultItemClass = 3;
  PadStackOption10312 = 0;
  PinNamingLength10313 = 100;
  PinNamingLength10314 = -100;
  EditingOption10317 = 0;
  // Loading adds 0x3000000 to this mask when its node is present, so 0x11 comes back as 0x3000011.
  // The second mask comes back unchanged.
  CompletionInfoMask1 = 0x11;
  CompletionInfoMask2 = 0x22;
  OriginMarkOption = 1;
  FirstLocatorDefaults = {5, 6, 7, {1, 2, 3, 4, 5, 6}};
  SecondLocatorDefaults = {-5, -6, 3, {6, 5, 4, 3, 2, 1}};
  EditingLength10328 = 77;
  EditingOption10329 = 78;
  FurtherOption10401 = 7;
  FurtherOption10404 = 8;
  FurtherOption10405 = 9;
  for (int i = 0; i < 7; ++i) ConfiguredLengths[i] = 1000 + i;
  // Counting from 1 leaves no zero byte, so a cut or shifted record cannot pass for a cleared one;
  // byte 43 holds 44.
  for (int i = 0; i < 44; ++i) PrintOptionsRecord[i] = static_cast<std::uint8_t>(i + 1);
  for (std::uint8_t& p : PrintOptions) p = 5;
  // The pointer is overwritten two lines below, so the old table has to be freed first or it would
  // leak.
  FreeLayerColourMixTable();
  const std::uint32_t colours[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  LayerColourMix = BuildLayerColourMix(colours);
  // The index is a mask of layers, so entry 0 is the colour where no layer is present. It is set
  // apart from the sixteen layer colours to show that the file carries it as well.
  LayerColourMix[0] = 0x123456;
  // The defaults fill the whole table, so they must come before the changes to entry 10.
  SetDefaultNamedColours();
  NamedColours.entries[10].colour = 0xABCDEF;
  NamedColours.entries[10].key = 'M';
  std::strcpy(NamedColours.entries[10].name, "Mine");
}

TEST_F(ConfigurationFile, SaveLoadSaveKeepsEveryOptionAndTheBytes) {
  ChangeEveryOption();
  // The bare name is placed in the configuration folder, where ReadFileBytes then finds it through
  // Path().
  ASSERT_EQ(SaveConfiguration("PL3.CFG"), 1);
  const std::string first = ReadFileBytes(Path("PL3.CFG"));

  // Puts the built-in values back, so that a changed value seen after the load can only have come
  // from the file.
  SetBuiltInConfigurationOptions();
  SetDefaultNamedColours();
  ASSERT_EQ(LoadConfiguration(Path("PL3.CFG").c_str()), 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_STREQ(NamedColours.entries[10].name, "Mine") << "a saved file has 10002: no exchange";
  EXPECT_EQ(MouseButtonWords[1][5], 115u);
  EXPECT_EQ(MouseButtonWords[0][0], 100u);
  EXPECT_EQ(CustomColours[15], 0x0F0F0Fu);
  EXPECT_EQ(GhostOutlines, -1);
  EXPECT_EQ(ColourOption10216, 24u);
  EXPECT_EQ(DrawingFlag10217, 0);
  EXPECT_EQ(PickDistance, 12u);
  EXPECT_STREQ(DesignatorPrefix, "R") << "written, not read back";
  EXPECT_EQ(DragToleranceFactor, 6.0f) << "written, not read back";
  EXPECT_EQ(EditingOption10303, 9);
  EXPECT_EQ(CompletionInfoMask1, 0x3000011u);
  EXPECT_EQ(CompletionInfoMask2, 0x22u);
  // The last of the six numbers given to the transform, 1, arrives in ty, so the whole transform
  // was read and not just its start.
  EXPECT_EQ(SecondLocatorDefaults.rotation.ty, 1);
  EXPECT_EQ(FirstLocatorDefaults.justification, 7u);
  EXPECT_EQ(EditingOption10329, 78u);
  EXPECT_EQ(FurtherOption10405, 9u);
  EXPECT_EQ(ConfiguredLengths[6], 1006);
  EXPECT_EQ(PrintOptionsRecord[43], 44);
  EXPECT_EQ(PrintOptions[7], 5);
  // PrintOptions is indexed by node code less 10452, so index 2 would be 10454. The 5 put there is
  // not saved, and the reset's 0 remains.
  EXPECT_EQ(PrintOptions[2], 0) << "10454 is no print option";
  ASSERT_NE(LayerColourMix, nullptr);
  // The mask with bit 15 alone stands for the last layer, whose colour was 16. The entry for all
  // sixteen layers is not a mix: it is the bitwise complement of entry 0.
  EXPECT_EQ(LayerColourMix[1u << 15], 16u);
  EXPECT_EQ(LayerColourMix[0], 0x123456u);
  EXPECT_EQ(LayerColourMix[65535], ~0x123456u);
  EXPECT_EQ(NamedColours.entries[10].colour, 0xABCDEFu);
  EXPECT_EQ(NamedColours.entries[10].key, 'M');

  // Back to what was saved, for the two options that are not read back.
  std::strcpy(DesignatorPrefix, "U");
  DragToleranceFactor = 2.5f;
  // The load added bits to this mask, so it too has to go back to 0x11 before the second save can
  // give the same bytes.
  CompletionInfoMask1 = 0x11;
  ASSERT_EQ(SaveConfiguration("AGAIN.CFG"), 1);
  const std::string second = ReadFileBytes(Path("AGAIN.CFG"));
  // Compares with == so that a failure prints the first differing offset and not two binary
  // strings. The mismatch call gets both ends, so it stops at the shorter file.
  EXPECT_TRUE(second == first) << "the second save differs from byte " << std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
}

TEST_F(ConfigurationFile, TheFileHoldsEveryNodeAtItsWidth) {
  // A negative value shows how a narrow option is widened to its four-byte node: -2 must be stored
  // as 0xFFFFFFFE, not with zeros in its upper bytes.
  GhostOutlines = -2;
  ASSERT_EQ(SaveConfiguration("PL3.CFG"), 1);
  Tower* root = NewTower(0);
  ASSERT_NE(LoadDOSFile(Path("PL3.CFG").c_str(), root), nullptr);
  EXPECT_EQ(TowerEntity(root)->typeCode, 10000);
  // Gives the child's payload, or null when there is no child of that code. The counts below rely
  // on the null to tell a missing node from a present one.
  auto payload = [](const Tower* parent, std::uint16_t code) {
    return static_cast<const std::uint8_t*>(GetEntityData(parent, code));
  };
  ASSERT_NE(payload(root, 10001), nullptr);
  EXPECT_EQ(std::memcmp(payload(root, 10001), "B0.01\0", 6), 0);
  std::uint32_t word = 0;
  std::memcpy(&word, payload(root, 10002), 4);
  EXPECT_EQ(word, 1u);
  Tower* colours = OpenChildTower(root, 10200);
  std::memcpy(&word, payload(colours, 10201), 4);
  EXPECT_EQ(word, 0xFFFFFFFEu) << "widened with its sign";
  Tower* editing = OpenChildTower(root, 10300);
  float factor = 0;
  std::memcpy(&factor, payload(editing, 10306), 4);
  EXPECT_EQ(factor, 6.0f);
  EXPECT_STREQ(reinterpret_cast<const char*>(payload(editing, 10302)), "R");
  Tower* print = OpenChildTower(root, 10451);
  int printChildren = 0;
  // 10454 is left out on purpose, as no print option has that code.
  for (std::uint16_t code : {10452, 10453, 10455, 10456, 10457, 10458, 10459}) printChildren += payload(print, code) != nullptr;
  EXPECT_EQ(printChildren, 7);
  EXPECT_EQ(payload(print, 10456)[0], 0);
  EXPECT_EQ(payload(print, 10455)[0], 1);
  int editingChildren = 0;
  // The range spans 29 codes, and one of them has no node, which leaves 28.
  for (int code = 10301; code <= 10329; ++code) editingChildren += payload(editing, static_cast<std::uint16_t>(code)) != nullptr;
  EXPECT_EQ(editingChildren, 28) << "10301 to 10329 but 10318";
  Tower* lengths = OpenChildTower(root, 10450);
  std::memcpy(&word, payload(lengths, 161), 4);
  EXPECT_EQ(word, 0u);
  std::memcpy(&word, payload(lengths, 132), 4);
  EXPECT_EQ(word, 292608u);
  // The child handles are released before the tree they point into is deleted.
  for (Tower** t : {&colours, &editing, &print, &lengths}) ReleaseTower(t);
  DeleteEntity(root);
  ReleaseTower(&root);
}

TEST_F(ConfigurationFile, AnotherVersionAsksAndNoKeepsTheBuiltInValues) {
  struct Case {
    const char* version;  // null: no version node
    int answer;           // 0: no question expected
    int result;
    std::uint32_t pickDistance;
  };
  // "B0.0" is only the beginning of the expected "B0.01" and still brings the question, so the
  // whole version text has to match. A file without a version node is read without asking.
  const Case cases[] = {
      {"B0.02", IDNO, 0, 40},
      {"B0.02", IDYES, 1, 25},
      {"B0.01", 0, 1, 25},
      {nullptr, 0, 1, 25},
      {"B0.0", IDNO, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "none");
    SetBuiltInConfigurationOptions();
    Recorded().names.clear();
    pl3::ClearResponderRecords();
    WriteTree(Path("v.cfg"), [&](Tower* root) {
      if (c.version) AddVersion(root, c.version);
      AddWord(root, 10002, 1);
      Tower* editing = Add(root, 10300);
      // The file says 25 and the built-in pick distance is 40, so the value afterwards tells
      // whether the tree was applied.
      AddWord(editing, 10301, 25);
      ReleaseTower(&editing);
    });
    // The answer has to be queued before the load, because the message box takes it while
    // LoadConfiguration is running.
    if (c.answer) pl3::PushButtonAnswer(c.answer);
    EXPECT_EQ(LoadConfiguration(pl3::ProgramPath(Path("v.cfg")).c_str()), c.result);
    EXPECT_EQ(PickDistance, c.pickDistance);
    EXPECT_EQ(TopLevelEntities(), 1) << "the read tree is deleted on every path";
    if (!c.answer) {
      EXPECT_TRUE(pl3::ResponderRecords().empty());
      continue;
    }
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    const pl3::ResponderRecord& box = pl3::ResponderRecords()[0];
    EXPECT_EQ(box.text, "The configuration file \"" + Path("v.cfg") +
                            "\" is from a newer version of Pelmora3. Proceeding will cause this file to be converted "
                            "to version B0.01 format, possibly losing data. \n\nDo you wish to proceed?");
    EXPECT_EQ(box.caption, "Warning");
    // The mask keeps the button, icon and default-button bits and drops the higher flags.
    // MB_DEFBUTTON2 makes No the default, so pressing Enter does not convert the file.
    EXPECT_EQ(box.flags & 0xFFFu, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
    if (c.answer == IDNO) {
      // Even after No the program needs colours to draw with, so the load that returns 0 must
      // still have built the mix table and the named colours.
      ASSERT_NE(LayerColourMix, nullptr);
      EXPECT_EQ(LayerColourMix[2], 0x0000FFu) << "the built-in colours";
      EXPECT_STREQ(NamedColours.entries[16].name, "Wire Colour 1");
    }
  }
}

TEST_F(ConfigurationFile, OlderColourOrderIsConvertedAndTheEmptyMaskColourSet) {
  // The two passes differ only in node 10002. Without it the colour groups change places, so entry
  // 1 holds "Wire Colour 1" and entry 16 "Graphic Colour 1"; with it they stay as built in. Entry
  // 0, the background, is the same in both.
  for (bool marked : {false, true}) {
    Recorded().names.clear();
    WriteTree(Path("c.cfg"), [&](Tower* root) {
      if (marked) AddWord(root, 10002, 1);
      Tower* colours = Add(root, 10200);
      AddWord(colours, 20032, 0x00FFFFFF);
      ReleaseTower(&colours);
    });
    // Empties the table so that the names checked below must come from this load and not from the
    // pass before.
    NamedColours = {};
    ASSERT_EQ(LoadConfiguration(Path("c.cfg").c_str()), 1);
    // No 20036: the built-in named colours, exchanged when the file has no 10002.
    EXPECT_STREQ(NamedColours.entries[1].name, marked ? "Graphic Colour 1" : "Wire Colour 1");
    EXPECT_STREQ(NamedColours.entries[16].name, marked ? "Wire Colour 1" : "Graphic Colour 1");
    EXPECT_STREQ(NamedColours.entries[6].name, marked ? "Attribute Colour 1" : "Bus Colour 1");
    EXPECT_STREQ(NamedColours.entries[0].name, "Background Colour");
    ASSERT_NE(LayerColourMix, nullptr);
    EXPECT_EQ(LayerColourMix[1], 0xFF0000u) << "no 20030: the built-in colours";
    // Node 20032 supplies the entry for the empty mask, and the entry for all layers becomes its
    // complement: ~0x00FFFFFF is 0xFF000000.
    EXPECT_EQ(LayerColourMix[0], 0x00FFFFFFu);
    EXPECT_EQ(LayerColourMix[65535], 0xFF000000u);
  }
}

TEST_F(ConfigurationFile, MouseActionsAreCorrectedAfterReading) {
  struct Case {
    std::uint32_t idle, editing, wantIdle, wantEditing;
  };
  // The two words are corrected as a pair: idle 2 with editing 5 becomes 3 and 2, and so do 4 with
  // 6 and 7 with 7. The pairs 1 with 4 and 5 with 3 are kept as read.
  const Case cases[] = {{2, 5, 3, 2}, {4, 6, 3, 2}, {7, 7, 3, 2}, {1, 4, 1, 4}, {5, 3, 5, 3}};
  for (const Case& c : cases) {
    // Missing words keep the value they have, so each case must start from the built-in ones and
    // not from what the previous case left.
    SetBuiltInConfigurationOptions();
    WriteTree(Path("m.cfg"), [&](Tower* root) {
      Tower* mouse = Add(root, 10100);
      // Only the right button's node is written, with two of its words. The left button and the
      // right button's first word must therefore still hold their built-in values.
      Tower* right = Add(mouse, 10103);
      AddWord(right, 10105, c.idle);
      AddWord(right, 10106, c.editing);
      ReleaseTower(&right);
      ReleaseTower(&mouse);
    });
    ASSERT_EQ(LoadConfiguration(Path("m.cfg").c_str()), 1);
    EXPECT_EQ(MouseButtonWords[1][1], c.wantIdle) << c.idle;
    EXPECT_EQ(MouseButtonWords[1][2], c.wantEditing) << c.editing;
    EXPECT_EQ(MouseButtonWords[1][0], 2u) << "a missing word keeps its value";
    EXPECT_EQ(MouseButtonWords[0][1], 5u) << "the left button has none";
  }
}

TEST_F(ConfigurationFile, MissingAndShortNodesKeepOrTakeTheirValues) {
  // Values unlike the built-in ones separate the two outcomes for a missing node: some options
  // keep what they had (PickDistance stays 12), others take a fixed value (the first locator's x
  // goes from 5 to -1828800).
  ChangeEveryOption();
  WriteTree(Path("s.cfg"), [&](Tower* root) {
    Tower* editing = Add(root, 10300);
    // The leading 9 would show in the result if the load copied a short payload instead of
    // refusing it.
    const std::uint8_t shortTransform[16] = {9};
    Tower* t = Add(editing, 10326, sizeof shortTransform, shortTransform);  // shorter than 24 bytes
    ReleaseTower(&t);
    ReleaseTower(&editing);
    const std::uint8_t shortRecord[16] = {9};
    Tower* print = Add(root, 10451, sizeof shortRecord, shortRecord);  // shorter than 44 bytes
    ReleaseTower(&print);
  });
  ASSERT_EQ(LoadConfiguration(Path("s.cfg").c_str()), 1);
  EXPECT_EQ(PickDistance, 12u) << "kept";
  EXPECT_EQ(CompletionInfoMask1, 0x11u) << "no 10315: nothing added";
  EXPECT_EQ(FirstLocatorDefaults.x, -1828800) << "the value for a missing node";
  EXPECT_EQ(FirstLocatorDefaults.justification, 8u);
  EXPECT_EQ(std::memcmp(&FirstLocatorDefaults.rotation, &pl3::kIdentityTransform, sizeof(pl3::Transform)), 0);
  EXPECT_EQ(SecondLocatorDefaults.x, 1828800);
  EXPECT_EQ(SecondLocatorDefaults.justification, 4u);
  EXPECT_EQ(EditingLength10328, 914400);
  EXPECT_EQ(EditingOption10329, 0u);
  EXPECT_EQ(PrintOptionsRecord[0], 1) << "a short record counts as missing";
  EXPECT_EQ(PrintOptions[0], 5) << "10452 kept";
  EXPECT_EQ(PrintOptions[1], 5) << "10453 kept";
  // Unlike the first two print options, these do not keep their 5 when their node is missing: they
  // become 1, and 10456 becomes 0.
  for (int code : {10455, 10457, 10458, 10459}) EXPECT_EQ(PrintOptions[code - 10452], 1) << code;
  EXPECT_EQ(PrintOptions[10456 - 10452], 0);
  EXPECT_EQ(CustomColours[3], 0xFFFFFFu) << "no 20029: the chooser's built-in colours";
}

TEST_F(ConfigurationFile, UnreadableFilesGiveTheBuiltInColoursAndAMessage) {
  // A well-formed file whose root code is not 10000, so only the check of the code can refuse it.
  // The other two cases fail earlier: one file is absent, and one ends after four bytes.
  WriteTree(Path("foreign.cfg"), [](Tower* root) { AddWord(root, 10301, 3); }, 4321);
  pl3test::WriteFileBytes(Path("short.cfg"), std::string("\x05\0\0\0", 4));
  for (const char* name : {"absent.cfg", "foreign.cfg", "short.cfg"}) {
    SCOPED_TRACE(name);
    pl3::ClearResponderRecords();
    Recorded().names.clear();
    // 12 is not the built-in 40, so finding it afterwards shows that a failed load leaves the
    // options alone. Only the colours, emptied just below, are filled in.
    PickDistance = 12;
    NamedColours = {};
    FreeLayerColourMixTable();
    // The program names the file in its own form ("C:\\..."); the box names
    // it as a person writes the path.
    EXPECT_EQ(LoadConfiguration(pl3::ProgramPath(Path(name)).c_str()), 0);
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text,
              "Unable to load configuration file \"" + Path(name) + "\". Using defaults");
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
    EXPECT_EQ(PickDistance, 12u);
    ASSERT_NE(LayerColourMix, nullptr);
    // Mask 3 mixes the first two layers as the mean of each colour part: 0xFF0000 and 0x0000FF
    // give 0x7F007F.
    EXPECT_EQ(LayerColourMix[3], 0x7F007Fu);
    EXPECT_STREQ(NamedColours.entries[29].name, "Chevron Colour");
  }
  EXPECT_EQ(TopLevelEntities(), 1) << "nothing read stays in the store";
}

// A damaged PL3.CFG gives the message and the built-in values, and leaves
// the store exactly as it was, whatever the damage: cut anywhere, a record
// longer than the file, nesting past the store's limit, or a sound tree
// whose header or top entity names another code (the one beside a top-level
// entity of that code, which the store keeps, and the one of the Null
// Entry's code). A walk over the top level afterwards finds what was there.
TEST_F(ConfigurationFile, DamagedFilesLeaveTheStoreExactlyAsItWas) {
  WriteTree(Path("good.cfg"), [](Tower* root) {
    AddVersion(root, "B0.01");
    Tower* editing = Add(root, 10300);
    AddWord(editing, 10301, 3);
    ReleaseTower(&editing);
  });
  const std::string good = pl3test::ReadFileBytes(Path("good.cfg"));
  // The top record's code field: header 8, record head 12, node flags 2.
  constexpr std::size_t kTopCode = 8 + 12 + 2;
  // Returns a copy of the good file with one field overwritten, so the cases do not affect each
  // other. The width must be 2 for a type code, or the bytes after it would be damaged too.
  const auto with = [&good](std::size_t offset, std::uint32_t value, std::size_t width = 4) {
    std::string bytes = good;
    std::memcpy(bytes.data() + offset, &value, width);
    return bytes;
  };
  WriteTree(Path("deep.cfg"), [](Tower* root) {
    // Works on a duplicate, since WriteTree still needs its own root to save and delete the tree.
    // The loop releases each level once the next is open, so only the deepest handle is held.
    Tower* level = DuplicateTower(root);
    for (int depth = 1; depth <= 32; ++depth) {
      Tower* deeper = Add(level, 10300);
      ReleaseTower(&level);
      level = deeper;
    }
    // One more level than a Tower reaches, linked by hand.
    auto* group = static_cast<TypeGroup*>(AllocNode(kTowerNodeHeaderSize));
    // Children hang from a type group node and not directly from their parent: the level's
    // firstChild names the group, and the group's last field names the child. Both nodes must be
    // filled before the level is linked to the group.
    auto* child = static_cast<Entity*>(AllocNode(kTowerNodeHeaderSize));
    *group = TowerNode{kNodeIsTypeGroup, 10301, 0, 0, 0, NodeRefOf(child)};
    *child = TowerNode{0, 10301, 0, 0, 0, 0};
    TowerEntity(level)->firstChild = NodeRefOf(group);
    ReleaseTower(&level);
  });
  const std::string deep = pl3test::ReadFileBytes(Path("deep.cfg"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut in the header", good.substr(0, 5)},
      {"cut in the first record", good.substr(0, 8 + 20)},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut in the last payload", good.substr(0, good.size() - 2)},
      {"a record longer than the file", with(8 + 8, 0x10000)},
      {"nesting past the limit", deep},
      {"a top entity of another code", with(kTopCode, 211, 2)},
      {"a top entity of the Null Entry's code", with(kTopCode, 0, 2)},
      {"a header of another code", with(4, 211)},
  };
  // Some damaged files carry this same code 211. Clearing up after them must not remove or alter
  // this entity, whose child holds a payload so that a change inside it would show too.
  Tower* program = towertest::NewTopLevelEntity(211);  // as the program's own top-level entity
  AddWord(program, 5, 7);
  // Counted after the program's entity was added, so every case must come back to this number.
  const int topLevel = TopLevelEntities();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pl3test::WriteFileBytes(Path("PL3.CFG"), c.bytes);
    pl3::ClearResponderRecords();
    PickDistance = 12;
    // Taken just before the load, so the difference below is the work of LoadConfiguration alone.
    const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
    EXPECT_EQ(LoadConfiguration(pl3::ProgramPath(Path("PL3.CFG")).c_str()), 0);
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text,
              "Unable to load configuration file \"" + Path("PL3.CFG") + "\". Using defaults");
    EXPECT_EQ(PickDistance, 12u);
    storetest::StoreSnapshot after = storetest::StoreSnapshot::Take();
    after.repointTable = before.repointTable;  // a sound tree of another code was read, and left
    after.repointCount = before.repointCount;
    EXPECT_EQ(storetest::SnapshotDifference(before, after), "");
    EXPECT_EQ(TopLevelEntities(), topLevel);
  }
  ReleaseTower(&program);
}

TEST_F(ConfigurationFile, AnUnwritableFileIsReportedAndTheRegistryStillWritten) {
  CreateProgramSubkey("Initialisation");
  DefaultPCBLayers = 8;
  // The stored folder does not exist, so the file cannot be created. LoadDirectories has to run
  // again, because the fixture has already loaded the usable folder.
  PutText("Directories", "ConfigurationPath", pl3::ProgramPath(dir_) + "\\missing\\folder");
  LoadDirectories();
  EXPECT_EQ(SaveConfiguration("PL3.CFG"), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Unable to save configuration data");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  // The failed file must not stop the rest of the save: the layer count still reaches the
  // registry.
  EXPECT_EQ(GetStored("Initialisation", "DefaultPCBLayers").Dword(), 8u);
}

// ---- Start-up and teardown ---------------------------------------------------------------

class ApplicationStart : public ConfigurationFile {};

TEST_F(ApplicationStart, TwoStartsAndStopsKeepTheConfigurationAndLeakNothing) {
  FreeApplicationGlobals();  // the tests' own store goes; start-up makes one
  // Cleared so that the colours checked below can only have been put there by
  // InitialiseApplication.
  std::memset(pl3::LayerColourTable, 0, sizeof pl3::LayerColourTable);
  std::memset(pl3::BitmapColourQuads, 0, sizeof pl3::BitmapColourQuads);
  InitialiseApplication();
  EXPECT_EQ(ActiveWindowData, &DefaultWindowData);
  EXPECT_EQ(DefaultWindowData.Zoom, 16000u) << "new windows start from this zoom";
  // The plane colour table, its bitmap quads and the program palette.
  EXPECT_EQ(pl3::LayerColourTable[3].red, 127);
  EXPECT_EQ(pl3::LayerColourTable[3].blue, 127);
  // Three layers share index 7, so a full green counts for a third: 255 / 3 = 85. With two layers,
  // as at index 3, red and blue are 127.
  EXPECT_EQ(pl3::LayerColourTable[7].green, 85);
  EXPECT_EQ(pl3::BitmapColourQuads[1].rgbRed, 255);
  ASSERT_NE(pl3::ProgramPalette, nullptr);
  PALETTEENTRY slot10{};
  ASSERT_EQ(GetPaletteEntries(pl3::ProgramPalette, 10, 1, &slot10), 1u);
  EXPECT_EQ(slot10.peRed, 0) << "slot 10 holds class entry 0, black";
  PALETTEENTRY slot11{};
  ASSERT_EQ(GetPaletteEntries(pl3::ProgramPalette, 11, 1, &slot11), 1u);
  EXPECT_EQ(slot11.peRed, 255) << "slot 11 holds class entry 1, red";
  EXPECT_EQ(DefaultPCBLayers, 2u) << "the registry's value replaces start-up's 4";
  EXPECT_NE(ProgramTower, nullptr);
  EXPECT_EQ(TowerEntity(FontRecordsTower)->typeCode, 305);
  // The two built-in fonts are loaded under it.
  EXPECT_NE(FirstBuiltInFont, nullptr);
  EXPECT_NE(SecondBuiltInFont, nullptr);
  // The square is derived from the pick distance at start: 40 * 40 = 1600. After the restart with
  // 7 it must be 49.
  EXPECT_EQ(PickDistanceSquared, 1600u);
  EXPECT_STREQ(ConfigurationFileName, (pl3::ProgramPath(dir_) + "\\PL3.CFG").c_str());
  EXPECT_STREQ(DefaultGridsFile, (pl3::ProgramPath(dir_) + "\\DEFAULT.GRD").c_str());
  EXPECT_STREQ(RuleFileName, "DEFAULT.DRC");
  // Filing starts in the folders read.
  EXPECT_EQ(DialogStartFolders().configurationPath, pl3::ProgramPath(dir_));
  EXPECT_EQ(DialogStartFolders().projectPath, DirectoryDefault(ProjectFolder));
  EXPECT_EQ(RememberedDirectoryPath(LastPCBDirectory), DirectoryDefault(LibraryFolder));
  // No PL3.CFG yet: said once, and the built-in options written at once, so
  // that the next start is clean however this one ends. No grid file either:
  // the built-in grids are written to it, and the default window state holds them.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text.rfind("Unable to load configuration file", 0), 0u);
  const std::string firstConfiguration = pl3test::ReadFileBytes(Path("PL3.CFG"));
  EXPECT_FALSE(firstConfiguration.empty()) << "the first start writes its configuration";
  // The caller owns this set, as it does the one from LoadGridList, and frees both with std::free.
  // GetGridSetSize gives the number of bytes to compare.
  GridSet* builtIn = BuildDefaultGridSet();
  ASSERT_NE(DefaultGridSet, nullptr);
  EXPECT_EQ(std::memcmp(DefaultGridSet, builtIn, GetGridSetSize(builtIn)), 0);
  ASSERT_NE(DefaultWindowData.Grids, nullptr);
  EXPECT_EQ(std::memcmp(DefaultWindowData.Grids, builtIn, GetGridSetSize(builtIn)), 0);
  GridSet* written = nullptr;
  ASSERT_EQ(LoadGridList(DefaultGridsFile, &written), 1);
  EXPECT_EQ(+written->count, 18u);
  EXPECT_EQ(+written->current.x.numerator, +builtIn->current.x.numerator);
  EXPECT_FALSE(std::filesystem::exists(Path("DEFAULT.GRD.corrupt"))) << "there was nothing to keep aside";
  // The next start reads the user's grids from it.
  written->count = 2;
  written->flags = kGridSnap;
  ASSERT_EQ(SaveGridList(DefaultGridsFile, written), 1);
  // Kept to prove later that a start which can read the grid file does not write it again.
  const std::string userFile = pl3test::ReadFileBytes(Path("DEFAULT.GRD"));
  std::free(written);
  std::free(builtIn);
  // The default window state has its start values, and no design to hold its group.
  EXPECT_EQ(DefaultWindowData.GhostColour, 0x800000u);
  ASSERT_NE(HighlightColours, nullptr);
  EXPECT_EQ(HighlightColours[15], 0u);
  EXPECT_EQ(DefaultWindowData.AngleAssist, 2);
  EXPECT_EQ(DefaultWindowData.DragFlags, 2);
  EXPECT_EQ(NewBoardDefaults[2], 1463040000u);
  EXPECT_EQ(NewBoardDefaults[4], 4u);

  // Changed after the first start and saved before the teardown, so the second start has to bring
  // these three values back.
  PickDistance = 7;
  DrawingFlag10212 = 0;
  DefaultCursorStyle = 2;
  ASSERT_EQ(SaveConfiguration("PL3.CFG"), 1);
  // Teardown must leave the pointers null as well as free what they named; the repeated calls
  // further down depend on that.
  FreeApplicationGlobals();
  EXPECT_EQ(ProgramTower, nullptr);
  EXPECT_EQ(LayerColourMix, nullptr);
  EXPECT_EQ(HighlightColours, nullptr);
  EXPECT_EQ(pl3::ProgramPalette, nullptr);

  // A restart: every global back to its state at program start.
  RestartRegistry();
  FreeApplicationGlobals();
  EXPECT_EQ(DefaultGridSet, nullptr);
  InitialiseApplication();
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  ASSERT_NE(DefaultGridSet, nullptr);
  EXPECT_EQ(+DefaultGridSet->count, 2u);
  EXPECT_EQ(+DefaultGridSet->flags, +kGridSnap);
  EXPECT_EQ(+static_cast<GridSet*>(DefaultWindowData.Grids)->count, 2u);
  EXPECT_EQ(pl3test::ReadFileBytes(Path("DEFAULT.GRD")), userFile) << "a readable grid file is not rewritten";
  EXPECT_EQ(PickDistance, 7u);
  EXPECT_EQ(PickDistanceSquared, 49u);
  EXPECT_EQ(DrawingWorkingFlags[0], 0);
  EXPECT_EQ(DrawingWorkingFlags[1], 1);
  EXPECT_EQ(DefaultCursorStyle, 2);
  FreeApplicationGlobals();
  FreeApplicationGlobals();  // a second teardown finds nothing to free
  InitTowerStore();          // the store the test's reset expects
}

TEST_F(ApplicationStart, ADamagedConfigurationIsReportedAndLeftAsItWasUntilTheOptionsAreSaved) {
  // The length is given because the text contains zero bytes, at which a plain C string would end:
  // 4 bytes and "garbage" make 11.
  const std::string damaged("\x05\0\0\0garbage", 11);
  pl3test::WriteFileBytes(Path("PL3.CFG"), damaged);
  FreeApplicationGlobals();
  InitialiseApplication();
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text.rfind("Unable to load configuration file", 0), 0u);
  EXPECT_EQ(pl3test::ReadFileBytes(Path("PL3.CFG")), damaged) << "only a missing file is written at start";
  FreeApplicationGlobals();
  InitTowerStore();
}

TEST_F(ApplicationStart, TheRecentlyUsedProjectsOfTheLastRunAreListedAgain) {
  // The second of the three has no item part. It leaves no gap in the list, so the third stored
  // project becomes entry 1 and entry 2 is empty.
  PutText("Initialisation", "MRUProject1", "C:\\boards\\a.p3p\\Main?pcb");
  PutText("Initialisation", "MRUProject2", "no item");
  PutText("Initialisation", "MRUProject3", "C:\\boards\\b.p3p\\Top?schematic");
  FreeApplicationGlobals();
  InitialiseApplication();
  EXPECT_STREQ(RecentEntry(0), "C:\\boards\\a.p3p\\Main?pcb");
  EXPECT_STREQ(RecentEntry(1), "C:\\boards\\b.p3p\\Top?schematic") << "an entry without an item is skipped";
  EXPECT_STREQ(RecentEntry(2), "");
  FreeApplicationGlobals();
  InitTowerStore();
}

TEST_F(ApplicationStart, AStoredGridFileNameIsUsedAndWithoutTheKeyTheDefaultsRun) {
  PutText("Initialisation", "DefaultGridsFile", "\\grids\\mine.grd");
  FreeApplicationGlobals();
  InitialiseApplication();
  // A stored name is taken as it stands, without the configuration folder in front of it.
  EXPECT_STREQ(DefaultGridsFile, "\\grids\\mine.grd");
  FreeApplicationGlobals();

  // Without "Initialisation" and no way to make it, the folder buffer is used as it stands.
  ForgetRegistry();
  FreeApplicationGlobals();
  // The fault makes creating the subkey fail, so start-up has to go on without "Initialisation".
  // Merely forgetting the registry would let it make the key anew.
  pl3::SetRegistryWriteFaultForTests(1);
  // The empty folder names the root: a grid file this start writes there goes again.
  const bool rootFileWasThere = std::filesystem::exists("/DEFAULT.GRD");
  InitialiseApplication();
  if (!rootFileWasThere) std::remove("/DEFAULT.GRD");
  EXPECT_FALSE(ProgramSubkeyExists("Initialisation"));
  EXPECT_EQ(DefaultPCBLayers, 4u) << "start-up's value stays on this path";
  // The folder buffer is empty here, so the names consist of the separator and the file name
  // alone.
  EXPECT_STREQ(ConfigurationFileName, "\\PL3.CFG");
  EXPECT_STREQ(DefaultGridsFile, "\\DEFAULT.GRD");
  FreeApplicationGlobals();
  InitTowerStore();
}

}  // namespace
