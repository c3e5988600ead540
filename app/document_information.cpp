// The document information dialogs ("GETINFODLG", "GETSCHEMATICINFODLG",
// "LIBRARYINFODLG" and the board's "GETPCBINFODLG") over the header records
// of the document that InformationTower names.
#include "app/document_information.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/core_utilities.h"
#include "app/document_information_seams.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/new_documents.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"

// GetInfoDlg sets this and the kind just before the dialog runs and clears both once it has
// closed. The routines below read the document through it, so it has to stay set for the dialog's
// whole life.
const Tower* InformationTower = nullptr;
std::uint32_t InformationKind = 0;
void (*PendingDescriptionSaver)() = nullptr;

void SaveItemDescription() {
  if (PendingDescriptionSaver) PendingDescriptionSaver();
}

namespace {

constexpr DWORD kField = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kShown = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
// ES_WANTRETURN lets Enter start a new line in the box; without it Enter would press the default
// button, OK, and close the dialog.
constexpr DWORD kText = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Both the general and the library template use this list, so a change here shows in the two
// dialogs.
const DialogControl kGeneralControls[] = {
    {"STATIC", -1, "Title:", 6, 8, 60, 10, SS_LEFT},
    {"EDIT", kInfoTitleField, "", 70, 6, 200, 12, kField},
    {"STATIC", -1, "Library:", 6, 24, 60, 10, SS_LEFT},
    {"EDIT", kInfoLibraryField, "", 70, 22, 200, 12, kShown},
    {"STATIC", -1, "Created:", 6, 40, 60, 10, SS_LEFT},
    {"EDIT", kInfoDateField, "", 70, 38, 150, 12, kShown},
    {"BUTTON", kInfoResetButton, "Reset", 224, 38, 46, 12, kPush},
    {"STATIC", -1, "Description:", 6, 56, 60, 10, SS_LEFT},
    {"EDIT", kInfoDescriptionField, "", 6, 68, 264, 70, kText},
    {"BUTTON", kInfoDetailsButton, "Details", 6, 146, 50, 14, kPush},
    {"BUTTON", IDOK, "OK", 160, 146, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 220, 146, 50, 14, kPush},
};
const DialogControl kSchematicControls[] = {
    {"STATIC", -1, "Title:", 6, 8, 60, 10, SS_LEFT},
    {"EDIT", kInfoTitleField, "", 70, 6, 200, 12, kField},
    {"STATIC", -1, "Library:", 6, 24, 60, 10, SS_LEFT},
    {"EDIT", kInfoLibraryField, "", 70, 22, 200, 12, kShown},
    {"STATIC", -1, "Created:", 6, 40, 60, 10, SS_LEFT},
    {"EDIT", kInfoDateField, "", 70, 38, 150, 12, kShown},
    {"BUTTON", kInfoResetButton, "Reset", 224, 38, 46, 12, kPush},
    {"STATIC", -1, "Pages:", 6, 56, 60, 10, SS_LEFT},
    {"EDIT", kInfoPagesField, "", 70, 54, 40, 12, kShown},
    {"STATIC", -1, "Linked to:", 6, 72, 60, 10, SS_LEFT},
    {"EDIT", kInfoLinkField, "", 70, 70, 200, 12, kShown},
    {"STATIC", -1, "Description:", 6, 88, 60, 10, SS_LEFT},
    {"EDIT", kInfoDescriptionField, "", 6, 100, 264, 60, kText},
    {"BUTTON", kInfoDetailsButton, "Details", 6, 168, 50, 14, kPush},
    {"BUTTON", IDOK, "OK", 160, 168, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 220, 168, 50, 14, kPush},
};
// The board's layout reuses the general ids with other contents: the title field holds the project
// and the pages field the net list file. Code that goes by field id has to know which dialog it is
// serving.
const DialogControl kPcbControls[] = {
    {"STATIC", -1, "File:", 6, 8, 70, 10, SS_LEFT},
    {"EDIT", kInfoLibraryField, "", 80, 6, 190, 12, kShown},
    {"STATIC", -1, "Project:", 6, 24, 70, 10, SS_LEFT},
    {"EDIT", kInfoTitleField, "", 80, 22, 190, 12, kField},
    {"STATIC", -1, "Created:", 6, 40, 70, 10, SS_LEFT},
    {"EDIT", kInfoDateField, "", 80, 38, 140, 12, kShown},
    {"BUTTON", kInfoResetButton, "Reset", 224, 38, 46, 12, kPush},
    {"STATIC", -1, "Net list file:", 6, 56, 70, 10, SS_LEFT},
    {"EDIT", kInfoPagesField, "", 80, 54, 190, 12, kShown},
    {"STATIC", -1, "Linked file:", 6, 72, 70, 10, SS_LEFT},
    {"EDIT", kInfoLinkField, "", 80, 70, 190, 12, kShown},
    {"STATIC", -1, "Description:", 6, 88, 70, 10, SS_LEFT},
    {"EDIT", kInfoDescriptionField, "", 6, 100, 264, 40, kText},
    {"STATIC", -1, "Notes:", 6, 144, 70, 10, SS_LEFT},
    {"EDIT", kInfoNotesField, "", 6, 156, 264, 50, kText},
    {"BUTTON", IDOK, "OK", 160, 212, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 220, 212, 50, 14, kPush},
};

const DialogTemplate kGeneralDlg{"GETINFODLG", 0, "Information", 0, 0, 276, 166, kDialogStyle, kGeneralControls};
const DialogTemplate kLibraryDlg{"LIBRARYINFODLG", 0, "Information", 0, 0, 276, 166, kDialogStyle,
                                 kGeneralControls};
const DialogTemplate kSchematicDlg{"GETSCHEMATICINFODLG", 0, "Schematic Information", 0, 0, 276, 188, kDialogStyle,
                                   kSchematicControls};
const DialogTemplate kPcbDlg{"GETPCBINFODLG", 0, "PCB Information", 0, 0, 276, 232, kDialogStyle, kPcbControls};
// Registration runs while the program's static objects are initialised. It has to stand below the
// templates, because objects of one source file are initialised in the order they are written. The
// && chain stops at the first template that is refused.
const bool kRegistered = pl3::RegisterDialogTemplate(&kGeneralDlg) && pl3::RegisterDialogTemplate(&kLibraryDlg) &&
                         pl3::RegisterDialogTemplate(&kSchematicDlg) && pl3::RegisterDialogTemplate(&kPcbDlg);

// In the order of InformationKind, which starts at 1, so the index is the kind less one: kind 5
// takes entry 4, "Symbol Information".
const char* const kCaptions[] = {"Project Information", "PCB Information", "Schematic Information",
                                 "Shape Information", "Symbol Information", "Pad Stack Information",
                                 "Schematic Symbol Information", "Package Information"};

// Callers take null to mean that the document has no such record and choose their own substitute
// text.
const char* RecordText(std::uint16_t code) { return GetNewestChildText(InformationTower, code); }

void ShowText(HWND dialog, int id, const char* text, const char* missing) {
  SetDlgItemTextA(dialog, id, text ? text : missing);
}

// A stored path shown as a person writes it.
void ShowPath(HWND dialog, int id, const char* path, const char* missing) {
  SetDlgItemTextA(dialog, id, path ? pl3::DisplayPath(path).c_str() : missing);
}

// The buffer has one byte more than the text for the terminator: "abc" gives length 3 and a buffer
// of 4. It starts zeroed, so a missing or empty field comes back as an empty string.
std::string FieldText(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  const int length = field ? GetWindowTextLengthA(field) : 0;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  if (length > 0) GetWindowTextA(field, text.data(), length + 1);
  return text.data();
}

void ShowDate(HWND dialog) {
  // A date record shorter than a SYSTEMTIME is treated like a missing one, so the copy below
  // cannot read past its end.
  const std::uint8_t* date = ChildPayloadOfAtLeast(InformationTower, Type_Date, sizeof(SYSTEMTIME));
  if (!date) {
    SetDlgItemTextA(dialog, kInfoDateField, "<unknown>");
    return;
  }
  SYSTEMTIME time{};
  // Copied out instead of cast, since a byte pointer promises no alignment for the structure.
  std::memcpy(&time, date, sizeof time);
  char* text = FormatDateTime(&time);
  SetDlgItemTextA(dialog, kInfoDateField, text ? text : "");
  // The formatted text belongs to the caller and is freed here, after the field has been given it.
  std::free(text);
}

// The record of the code under the document replaced by the text.
void ReplaceText(std::uint16_t code, const std::string& text) {
  // The old record has to go first: deleting by code after the insertion would take the new record
  // away too. The size counts the terminator, so "abc" is stored as 4 bytes and an empty text as
  // 1.
  DeleteChildEntities(InformationTower, code);
  Tower* added = InsertEntity(InformationTower, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&added);
}

// "Reset": the creation date becomes now, after the user agrees.
void ResetDate(HWND dialog) {
  // Any answer but Yes leaves the date alone. After Yes the document is stamped at once, not on
  // OK, and Cancel afterwards does not bring the old date back.
  if (MessageBox(dialog, "Are you sure you want to reset the creation date to todays date?", "Pelmora3",
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  DeleteChildEntities(InformationTower, Type_Date);
  Tower* stamp = StampCreationTime(InformationTower);
  ReleaseTower(&stamp);
  ShowDate(dialog);
}

// False (with the frame told) when no document was named.
bool HasInformationTower(HWND dialog) {
  // The opening routines call this before they read any record. On false the dialog has already
  // been ended with 0, the same result as Cancel, and they return without filling a field.
  if (InformationTower && TowerEntity(InformationTower)) return true;
  MessageBox(FrameWindow, "Error - GetInfoTower not defined", "GetInfoDlg", MB_OK | MB_ICONEXCLAMATION);
  EndDialog(dialog, 0);
  return false;
}

void SetFirstFocus(HWND dialog, LPARAM focusField) {
  // Works together with the FALSE the opening routines return from WM_INITDIALOG: TRUE would make
  // the system put the focus on its own default control and undo this.
  SetFocus(GetDlgItem(dialog, focusField == 1 ? kInfoTitleField : IDOK));
}

INT_PTR OpenGeneral(HWND dialog, LPARAM focusField) {
  // Has to run before the first record is read, or the description shown could be older than the
  // text in the project window.
  SaveItemDescription();
  if (!HasInformationTower(dialog)) return TRUE;
  const std::uint32_t kind = InformationKind;
  // A kind outside 1 to 8 keeps the template's caption, which also keeps the index inside the
  // table.
  if (kind >= 1 && kind <= 8) SetWindowTextA(dialog, kCaptions[kind - 1]);
  // Boards and schematics keep their title in the name record, and OK writes it back there. The
  // library kinds show their file name record instead, which AcceptGeneral leaves untouched.
  if (kind == kInfoPcb || kind == kInfoSchematic)
    ShowText(dialog, kInfoTitleField, RecordText(Type_Name), "");
  else if (kind >= kInfoShape && kind <= kInfoPackage)
    ShowText(dialog, kInfoTitleField, RecordText(Type_FileName), "<Undefined>");
  if (kind >= kInfoPcb && kind <= kInfoPackage)
    ShowPath(dialog, kInfoLibraryField, RecordText(Type_LibraryName), "<Undefined>");
  ShowText(dialog, kInfoDescriptionField, RecordText(Type_Description), "");
  if (kind == kInfoSchematic) {
    if (const std::uint8_t* pages = ChildPayloadOfAtLeast(InformationTower, Type_PageNumber, 4)) {
      // The field shows the stored number less one, so 4 reads as 3. Zero is tested first because
      // the unsigned subtraction would wrap round to 4294967295.
      const std::uint32_t counter = ReadU32(pages, 0);
      SetDlgItemInt(dialog, kInfoPagesField, counter > 0 ? counter - 1 : 0, FALSE);
    }
    SetDlgItemTextA(dialog, kInfoLinkField, "<no links have been created for this Schematic>");
  }
  if (kind >= kInfoPcb && kind <= kInfoPackage) ShowDate(dialog);
  SetFirstFocus(dialog, focusField);
  return FALSE;
}

// The record replaced when the text differs from it; a missing record counts
// as empty, so an untouched empty field adds nothing.
void ReplaceWhenChanged(std::uint16_t code, const std::string& text) {
  // Clearing a field that had text counts as a change: the record is replaced by an empty one, not
  // removed.
  const char* stored = RecordText(code);
  if (std::string(stored ? stored : "") == text) return;
  ReplaceText(code, text);
  RecordDesignChange();
}

// The title of kinds 1 to 3 must be given and at most kInfoTitleLimit long.
bool TitleAccepted(HWND dialog, const std::string& title) {
  // A title of 100 characters passes and one of 101 is refused. After a refusal the focus returns
  // to the field, with an overlong title selected so that typing replaces it.
  const char* refusal = nullptr;
  if (title.empty())
    refusal = "You must enter a title";
  else if (title.size() > kInfoTitleLimit)
    refusal = "You must enter a title less than 100 characters in length";
  if (!refusal) return true;
  MessageBox(dialog, refusal, "Error", MB_OK | MB_ICONEXCLAMATION);
  HWND field = GetDlgItem(dialog, kInfoTitleField);
  if (!title.empty()) SendMessageA(field, EM_SETSEL, 0, -1);
  SetFocus(field);
  return false;
}

void AcceptGeneral(HWND dialog) {
  const std::uint32_t kind = InformationKind;
  const std::string title = FieldText(dialog, kInfoTitleField);
  // Returning here without EndDialog keeps the dialog open. The check comes before the first
  // write, so a refused title leaves the document as it was.
  if (kind >= kInfoProject && kind <= kInfoSchematic && !TitleAccepted(dialog, title)) return;
  // An edit marks the document changed, so that closing it asks to save.
  if (kind == kInfoPcb || kind == kInfoSchematic) ReplaceWhenChanged(Type_Name, title);
  if (kind >= kInfoPcb && kind <= kInfoPackage)
    ReplaceWhenChanged(Type_Description, FieldText(dialog, kInfoDescriptionField));
  EndDialog(dialog, 1);
}

// ---- The board's variant ----------------------------------------------------------------------

// The project text shown on opening: OK compares the field with it, so that
// a field the user left alone never renames the board.
std::string gShownProject;

INT_PTR OpenPcb(HWND dialog, LPARAM focusField) {
  SaveItemDescription();
  if (!HasInformationTower(dialog)) return TRUE;
  SetWindowTextA(dialog, "PCB Information");
  ShowPath(dialog, kInfoLibraryField, RecordText(Type_LibraryName), "<untitled>");
  ShowPath(dialog, kInfoTitleField, RecordText(kRecordItemPath), "<no project>");
  // Read back from the field rather than taken from the record, because the field may hold the
  // display form of the path or "<no project>". AcceptPcb compares like with like this way.
  gShownProject = FieldText(dialog, kInfoTitleField);
  ShowText(dialog, kInfoDescriptionField, RecordText(Type_Description), "");
  ShowText(dialog, kInfoNotesField, RecordText(Type_Notes), "");
  ShowPath(dialog, kInfoPagesField, RecordText(Type_NetFileName), "<no nets have been imported>");
  SetDlgItemTextA(dialog, kInfoLinkField, "<no links have been created for this PCB>");
  ShowDate(dialog);
  SetFirstFocus(dialog, focusField);
  return FALSE;
}

void AcceptPcb(HWND dialog) {
  const std::string title = FieldText(dialog, kInfoTitleField);
  const char* name = RecordText(Type_Name);
  // The board is renamed when it has a name record, the user changed the field, and the new text
  // differs from the stored name. With "<no project>" shown and left alone, the second test fails
  // and nothing is written. The name is compared before ReplaceText deletes the record it points
  // into.
  if (name && title != gShownProject && std::strcmp(name, title.c_str()) != 0) {
    ReplaceText(Type_Name, title);
    ReplaceText(Type_FileName, title);
    // One change is recorded for the two replacements together; ReplaceWhenChanged below records
    // its own.
    RecordDesignChange();
  }
  ReplaceWhenChanged(Type_Description, FieldText(dialog, kInfoDescriptionField));
  ReplaceWhenChanged(Type_Notes, FieldText(dialog, kInfoNotesField));
  EndDialog(dialog, 1);
}

// Both dialogs share this, differing in what OK does. Just the control id in the low word is
// looked at; Escape and the close box arrive as IDCANCEL too.
INT_PTR Commands(HWND dialog, WPARAM wParam, void (*accept)(HWND)) {
  switch (LOWORD(wParam)) {
    case IDOK: accept(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case kInfoResetButton: ResetDate(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// The last parameter carries the focus choice only with WM_INITDIALOG. With WM_COMMAND it is a
// control's window handle, which is why it is not passed on there.
INT_PTR CALLBACK GetInfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM focusField) {
  switch (message) {
    case WM_INITDIALOG: return OpenGeneral(dialog, focusField);
    case WM_COMMAND: return Commands(dialog, wParam, &AcceptGeneral);
    default: return FALSE;
  }
}

INT_PTR CALLBACK GetPCBInfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM focusField) {
  switch (message) {
    case WM_INITDIALOG: return OpenPcb(dialog, focusField);
    case WM_COMMAND: return Commands(dialog, wParam, &AcceptPcb);
    default: return FALSE;
  }
}

std::intptr_t GetInfoDlg(HWND owner, const Tower* info, std::uint32_t kind, int focusField) {
  // Kind 3 takes the schematic template and 4 to 8 the library one; 1, 2 and any other value fall
  // to the general one.
  const char* resource = kind == kInfoSchematic ? "GETSCHEMATICINFODLG"
                         : kind >= kInfoShape && kind <= kInfoPackage ? "LIBRARYINFODLG"
                                                                      : "GETINFODLG";
  // Set before the call because WM_INITDIALOG reads both while DialogBoxParamA is still running.
  // That call returns after the dialog has ended, so clearing them then is in time, and a later
  // dialog opened without a document is caught by HasInformationTower. A nested call would clear
  // the outer dialog's document.
  InformationTower = info;
  InformationKind = kind;
  const std::intptr_t result = DialogBoxParamA(nullptr, resource, owner, &GetInfoDlgProc, focusField);
  InformationTower = nullptr;
  InformationKind = 0;
  return result;
}
