/*
 * Drives the document information dialogs against a document in the store. A typical test gives
 * the document child records, sets a hook on a dialog's resource name and opens it with GetInfoDlg
 * or GetPCBInfoDlg; the hook reads fields, types and clicks until the dialog closes. The test then
 * compares the shown fields and the records with what it expects: an accepted OK or a confirmed
 * date reset changes records, Cancel alone does not. Hooks and the pending description callback
 * are global, so the fixture clears them after each test.
 */
#include "app/document_information.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/kernel_base.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "app/document_information_seams.h"
#include "tests/store/tower_test_support.h"

namespace {

std::string Field(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Joins caption and text, so one comparison checks which boxes appeared, what they said and in
// what order.
std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) texts.push_back(r.caption + ": " + r.text);
  return texts;
}

class DocumentInformation : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    document = towertest::NewTopLevelEntity(Type_PCB);
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    PendingDescriptionSaver = nullptr;
    DeleteEntity(document);
    ReleaseTower(&document);
  }
  void Text(std::uint16_t code, const char* text) {
    // The length counts the terminator, so the stored payload can be read back as a C string.
    Tower* t = InsertEntity(document, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
    ReleaseTower(&t);
  }
  // 17:30 on Friday, 1 February 2008.
  void Date() {
    // SYSTEMTIME puts the day of the week before the day of the month: 5 is Friday, counted from
    // Sunday as 0, and the 1 after it is the date.
    SYSTEMTIME time{2008, 2, 5, 1, 17, 30, 0, 0};
    Tower* t = InsertEntity(document, sizeof time, Type_Date, &time);
    ReleaseTower(&t);
  }
  std::string Stored(std::uint16_t code) {
    const char* text = GetNewestChildText(document, code);
    // A missing record reads differently from an empty text, which lets a test prove that nothing
    // was written. With several records of a code the newest counts.
    return text ? text : "(missing)";
  }
  Tower* document = nullptr;
};

TEST_F(DocumentInformation, TheGeneralDialogShowsTheKindsRecords) {
  Text(Type_Name, "Main board");
  Text(Type_LibraryName, "C:\\lib\\boards.p3l");
  Text(Type_Description, "A description");
  Date();
  // Static, because the hook captures nothing and could not reach an ordinary local.
  static std::vector<std::string> shown;
  pl3::SetDialogHook("GETINFODLG", [](HWND dialog) {
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    shown = {caption, Field(dialog, kInfoTitleField), Field(dialog, kInfoLibraryField),
             Field(dialog, kInfoDescriptionField), Field(dialog, kInfoDateField)};
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(GetInfoDlg(nullptr, document, kInfoPcb, 0), 0);
  // The stored library path is shown without its drive and with forward slashes.
  EXPECT_EQ(shown, (std::vector<std::string>{"PCB Information", "Main board", "/lib/boards.p3l", "A description",
                                             "17:30 on Friday, 1 Feburary 2008"}));
  // A shape without its records: the placeholders.
  pl3::SetDialogHook("LIBRARYINFODLG", [](HWND dialog) {
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    shown = {caption, Field(dialog, kInfoTitleField), Field(dialog, kInfoLibraryField), Field(dialog, kInfoDateField)};
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Tower* shape = towertest::NewTopLevelEntity(Type_ShapeDefinition);
  // The third argument picks the dialog: kInfoShape opens LIBRARYINFODLG, where kInfoPcb opened
  // GETINFODLG.
  GetInfoDlg(nullptr, shape, kInfoShape, 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"Shape Information", "<Undefined>", "<Undefined>", "<unknown>"}));
  DeleteEntity(shape);
  ReleaseTower(&shape);
}

// The description typed in the project pane and not yet left reaches the
// design before either dialog reads it, so the dialog shows it.
Tower* gEditedDocument = nullptr;
int gDescriptionSaves = 0;
void DescriptionTypedInThePane() {
  ++gDescriptionSaves;
  // The earlier descriptions go first, so the typed text is the only one left to read.
  DeleteChildEntities(gEditedDocument, Type_Description);
  Tower* t = InsertEntity(gEditedDocument, sizeof "Typed text", Type_Description, "Typed text");
  ReleaseTower(&t);
}

TEST_F(DocumentInformation, BothDialogsShowTheDescriptionEditedInThePane) {
  Text(Type_Description, "Old text");
  gEditedDocument = document;
  PendingDescriptionSaver = &DescriptionTypedInThePane;
  static std::string shown;
  for (const char* resource : {"GETINFODLG", "GETPCBINFODLG"}) {
    SCOPED_TRACE(resource);
    shown.clear();
    pl3::SetDialogHook(resource, [](HWND dialog) {
      shown = Field(dialog, kInfoDescriptionField);
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    // The counter is not reset between the two dialogs, so each is measured from its own start:
    // one opening, one save.
    const int before = gDescriptionSaves;
    if (std::strcmp(resource, "GETINFODLG") == 0)
      GetInfoDlg(nullptr, document, kInfoPcb, 0);
    else
      GetPCBInfoDlg(nullptr, document, kInfoPcb);
    EXPECT_EQ(gDescriptionSaves, before + 1);
    EXPECT_EQ(shown, "Typed text");
    // Makes the old text the newest description again, so the second dialog can show the typed
    // text only if it calls the saver itself.
    Text(Type_Description, "Old text");
  }
}

TEST_F(DocumentInformation, ATitleOfAHundredIsTakenAndOneMoreIsRefusedWithTheFieldSelected) {
  static const std::string hundred(100, 'T');
  static DWORD selection = 0;
  static std::vector<std::string> afterLong;
  pl3::SetDialogHook("GETSCHEMATICINFODLG", [](HWND dialog) {
    pl3::TypeDialogText(dialog, kInfoTitleField, (hundred + "X").c_str());
    pl3::ClickDialogButton(dialog, IDOK);
    // Taken before the second OK, which ties the message to the title of 101 characters.
    afterLong = Messages();
    selection = static_cast<DWORD>(SendDlgItemMessageA(dialog, kInfoTitleField, EM_GETSEL, 0, 0));
    pl3::TypeDialogText(dialog, kInfoTitleField, hundred.c_str());
    pl3::TypeDialogText(dialog, kInfoDescriptionField, "notes");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // The kind and not the document's own type decides the dialog: this PCB document opens the
  // schematic form.
  EXPECT_EQ(GetInfoDlg(nullptr, document, kInfoSchematic, 1), 1);
  EXPECT_EQ(afterLong,
            (std::vector<std::string>{"Error: You must enter a title less than 100 characters in length"}));
  // EM_GETSEL returns the start in the low word and the end in the high word, so 0 to 101 is the
  // whole refused title, ready to be typed over.
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), 101);
  EXPECT_EQ(Stored(Type_Name), hundred);
  EXPECT_EQ(Stored(Type_Description), "notes");
}

TEST_F(DocumentInformation, AnEmptyTitleIsRefusedAndCancelChangesNothing) {
  Text(Type_Name, "Kept");
  pl3::SetDialogHook("GETINFODLG", [](HWND dialog) {
    pl3::TypeDialogText(dialog, kInfoTitleField, "");
    pl3::ClickDialogButton(dialog, IDOK);
    // The refused OK left the dialog open, so this text can still be entered. Cancel must then
    // drop it without creating a description record.
    pl3::TypeDialogText(dialog, kInfoDescriptionField, "changed");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(GetInfoDlg(nullptr, document, kInfoPcb, 0), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Error: You must enter a title"}));
  EXPECT_EQ(Stored(Type_Name), "Kept");
  EXPECT_EQ(Stored(Type_Description), "(missing)");
}

TEST_F(DocumentInformation, ResetAskedAndAnsweredNoKeepsTheDateYesStampsNow) {
  Date();
  static std::string after;
  pl3::SetDialogHook("GETPCBINFODLG", [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kInfoResetButton);
    after = Field(dialog, kInfoDateField);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // Queued before the dialog opens, because the question comes up while GetPCBInfoDlg is still
  // running.
  pl3::PushButtonAnswer(IDNO);
  GetPCBInfoDlg(nullptr, document, kInfoPcb);
  EXPECT_EQ(after, "17:30 on Friday, 1 Feburary 2008");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Pelmora3: Are you sure you want to reset the creation date to todays date?");
  pl3::PushButtonAnswer(IDYES);
  GetPCBInfoDlg(nullptr, document, kInfoPcb);
  EXPECT_NE(after, "17:30 on Friday, 1 Feburary 2008");
  // Yes stamps the document at once: the hook ended the dialog with Cancel, and still the year, at
  // offset 0 of the record, is no longer 2008.
  const std::uint8_t* date = ChildPayloadOfAtLeast(document, Type_Date, sizeof(SYSTEMTIME));
  ASSERT_NE(date, nullptr);
  EXPECT_NE(ReadU16(date, 0), 2008);
}

TEST_F(DocumentInformation, TheBoardsVariantRenamesOnlyANamedBoardAndKeepsUntouchedFields) {
  Text(Type_FileName, "board.pcb");
  Text(Type_Notes, "old notes");
  static std::vector<std::string> shown;
  pl3::SetDialogHook("GETPCBINFODLG", [](HWND dialog) {
    shown = {Field(dialog, kInfoLibraryField), Field(dialog, kInfoTitleField), Field(dialog, kInfoNotesField),
             Field(dialog, kInfoPagesField), Field(dialog, kInfoLinkField), Field(dialog, kInfoDateField)};
    pl3::TypeDialogText(dialog, kInfoTitleField, "Renamed");
    pl3::TypeDialogText(dialog, kInfoNotesField, "new notes");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // The notes and the file name are the only records so far, so the other fields read here show
  // their placeholders.
  EXPECT_EQ(GetPCBInfoDlg(nullptr, document, kInfoPcb), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"<untitled>", "<no project>", "old notes", "<no nets have been imported>",
                                             "<no links have been created for this PCB>", "<unknown>"}));
  // Without a Name record the file name stays.
  EXPECT_EQ(Stored(Type_FileName), "board.pcb");
  EXPECT_EQ(Stored(Type_Notes), "new notes");
  // With one, both take the new title; a field left alone renames nothing.
  Text(Type_Name, "Old");
  // The same hook types Renamed again; now that a Name record exists, the file name follows it.
  EXPECT_EQ(GetPCBInfoDlg(nullptr, document, kInfoPcb), 1);
  EXPECT_EQ(Stored(Type_Name), "Renamed");
  EXPECT_EQ(Stored(Type_FileName), "Renamed");
  // Nothing is typed this time. OK must keep the name and create no record for an untouched field,
  // as the missing description shows.
  pl3::SetDialogHook("GETPCBINFODLG", [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  EXPECT_EQ(GetPCBInfoDlg(nullptr, document, kInfoPcb), 1);
  EXPECT_EQ(Stored(Type_Name), "Renamed");
  EXPECT_EQ(Stored(Type_Description), "(missing)");
}

// The board's variant shows its container, its place in it and its netlist
// file as a person writes paths; OK with the project left as shown renames
// nothing and stores nothing of the shown forms.
TEST_F(DocumentInformation, TheBoardsVariantShowsItsPathsAsAPersonWritesThem) {
  Text(Type_LibraryName, "C:\\home\\ann\\amp.p3p");
  Text(kRecordItemPath, "\\Boards\\Main");
  Text(Type_NetFileName, "C:\\home\\ann\\nets\\amp.net");
  Text(Type_Name, "Main");
  static std::vector<std::string> shown;
  pl3::SetDialogHook("GETPCBINFODLG", [](HWND dialog) {
    shown = {Field(dialog, kInfoLibraryField), Field(dialog, kInfoTitleField), Field(dialog, kInfoPagesField)};
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(GetPCBInfoDlg(nullptr, document, kInfoPcb), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"/home/ann/amp.p3p", "/Boards/Main", "/home/ann/nets/amp.net"}));
  // Had OK stored the title field as shown, the name would now be /Boards/Main.
  EXPECT_EQ(Stored(Type_Name), "Main");
  EXPECT_EQ(Stored(kRecordItemPath), "\\Boards\\Main");
  EXPECT_EQ(Stored(Type_NetFileName), "C:\\home\\ann\\nets\\amp.net");
}

TEST_F(DocumentInformation, WithoutADocumentTheDialogSaysSoAndEnds) {
  // No hook is set, since the dialog ends itself. Both forms report the same text, so the list
  // holds it twice.
  EXPECT_EQ(GetInfoDlg(nullptr, nullptr, kInfoPcb, 0), 0);
  EXPECT_EQ(GetPCBInfoDlg(nullptr, nullptr, kInfoPcb), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"GetInfoDlg: Error - GetInfoTower not defined",
                                                  "GetInfoDlg: Error - GetInfoTower not defined"}));
}

}  // namespace
