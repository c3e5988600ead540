// What the datasheet library's parts share: the connection settings, the
// look-up, the dialogs and the paths. Nothing here outlives a call.
#pragma once
#include <optional>
#include <string>

#include "platform/win_types.h"

// ---- Settings (datasheet_settings.cpp) ----------------------------------------------------
// Names relative to HKEY_CURRENT_USER\SOFTWARE\Corvane\Pelmora3, split at
// the last backslash into subkey and value.
constexpr const char* kServerSetting = "Dalvery\\MySQL_Server";
constexpr const char* kUserSetting = "Dalvery\\MySQL_User";
constexpr const char* kPasswordSetting = "Dalvery\\MySQL_Password";
constexpr const char* kDatabaseSetting = "Dalvery\\MySQL_Database";

// A value read into a zeroed buffer of 65,535 bytes; absent when the key or
// the value cannot be read, or the value would not leave room for its NUL.
std::optional<std::string> ReadDatasheetSetting(const char* name);
// Writes the text as REG_SZ without its NUL into the key as it exists: the
// key is opened, never created, and nothing is stored when it cannot be.
void WriteDatasheetSetting(const char* name, const std::string& text);

struct DatasheetSettings {
  std::optional<std::string> server, user, password, database;
};
DatasheetSettings ReadDatasheetSettings();

// ---- Dialogs (datasheet_dialogs.cpp) ------------------------------------------------------
// "Configure": shows the stored settings; on OK writes the four edits in the
// order server, user, password, database and returns 1; Cancel returns 0.
int EditConnectionSettings();

// What "Add Datasheet" gives: the file name to store and the path to open.
struct DatasheetChoice {
  std::string storedName;
  std::string pathToOpen;
};
// Asks whether to add the missing datasheet, then runs "Add Datasheet";
// nothing when the user declines or cancels.
std::optional<DatasheetChoice> AskToAddDatasheet(const char* folder, const char* attribute);

// A new copy of a dialog control's text ("" when there is no such control).
std::string GetDialogItemText(HWND dialog, int id);

// ---- Paths (datasheet_paths.cpp) -------------------------------------------------------------
// The chosen path relative to the folder when it lies inside it (compared
// over their long forms, without regard to case, the folder ending at a
// separator of the path); absent otherwise.
std::optional<std::string> MakeRelativeToFolder(const std::string& folder, const std::string& chosen);
// The file a stored name opens: a name with a drive or a leading separator
// as it is, any other below the folder.
std::string DatasheetPathToOpen(const std::string& folder, const std::string& name);

// ---- The look-up (datasheet_lookup.cpp) -----------------------------------------------------
// Dalvery (open 1) and ModifyDatasheet (open 0).
int LookUpDatasheet(const char* folder, const char* attribute, int open);

// The caption of every box the library shows.
constexpr const char* kDatasheetCaption = "Datasheet";
