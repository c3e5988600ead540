// The "Configuration" property sheet: six pages over the settings block and
// the key bindings of the command table. The pages apply into the live block;
// ShowConfigurationSheet saves it and hands its parts to the store after OK.
#pragma once
#include "platform/user.h"

// The pages' dialog templates, in the order the sheet shows them.
constexpr int kSizesPage = 1176;        // "Sizes"
constexpr int kDirectoriesPage = 1178;  // "Directories"
constexpr int kBackupsPage = 1180;      // "Backups"
constexpr int kConsolePage = 1204;      // "Console"
constexpr int kEditingPage = 1211;      // "Editing"
constexpr int kKeyboardPage = 1213;     // "Keyboard"

// A page's apply step, also sent by the sheet's sibling query with wParam 1.
constexpr UINT kApplyPageMessage = WM_USER + 1;

// Control ids. Sizes: the six size files' edits, then their "Browse..." buttons.
constexpr int kSizeFileEdits = 1001;    // Shape, Pad Stack, PCB Symbol, PCB, Schematic Symbol, Schematic
constexpr int kSizeFileBrowse = 1011;
// Directories: Project, Libraries, Output, Net, Configuration, Data Sheets, 3D Models.
constexpr int kFolderEdits = 1021;
constexpr int kFolderBrowse = 1031;
constexpr int kSizeFileCount = 6;
constexpr int kFolderCount = 7;
// Backups.
constexpr int kBackupEnabledBox = 1041;
constexpr int kBackupMinutesEdit = 1042;
constexpr int kBackupCountEdit = 1043;
// Console: the boxes of kinds 1 to 7 and 9, in that order.
constexpr int kConsoleBoxes = 1051;
// Editing.
constexpr int kQuasiEnabledBox = 1061;
constexpr int kQuasiGapEdit = 1062;
constexpr int kQuasiUnitsList = 1063;
constexpr int kConfigureDatasheetsButton = 1064;
// Keyboard.
constexpr int kCommandList = 1071;
constexpr int kCurrentKeyText = 1072;
constexpr int kSharedWithText = 1073;
constexpr int kNewKeyEdit = 1074;
constexpr int kClearKeysButton = 1075;

// Runs the sheet modally over the frame. After OK (a non-zero result): the
// auto-backup settings go to document filing, the block's folders to the
// directory buffers, the block to the registry, and the frame's menus are
// rebuilt. 0 without a settings block.
int ShowConfigurationSheet();

INT_PTR CALLBACK SizesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DirectoriesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BackupsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ConsolePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EditingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK KeyboardPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
