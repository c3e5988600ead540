// The document information dialogs: the header records of a design document
// (title, description, notes, library file, creation date, links). One
// general dialog serves every document kind; a board has its own variant.
// The opener names the document's top entity and its kind in the two globals
// below before the dialog opens.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/user.h"

struct Tower;

// The information kinds.
enum InformationKind : std::uint32_t {
  kInfoProject = 1,
  kInfoPcb = 2,
  kInfoSchematic = 3,
  kInfoShape = 4,
  kInfoSymbol = 5,
  kInfoPadStack = 6,
  kInfoSchematicSymbol = 7,
  kInfoPackage = 8,
};

// The document the dialogs show, and its kind.
extern const Tower* InformationTower;
extern std::uint32_t InformationKind;

// Field ids.
constexpr int kInfoTitleField = 102;
constexpr int kInfoLibraryField = 111;
constexpr int kInfoDescriptionField = 52;
constexpr int kInfoNotesField = 53;
constexpr int kInfoDateField = 120;
constexpr int kInfoPagesField = 121;  // also the board's net list file
constexpr int kInfoLinkField = 122;
constexpr int kInfoDetailsButton = 91;
constexpr int kInfoResetButton = 3630;

// The longest title OK accepts.
constexpr std::size_t kInfoTitleLimit = 100;

// The open parameter: 0 the focus on OK, 1 on the title.
INT_PTR CALLBACK GetInfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM focusField);
INT_PTR CALLBACK GetPCBInfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM focusField);

// Runs the general dialog of the kind on the document ("GETSCHEMATICINFODLG"
// for a schematic, "LIBRARYINFODLG" for the library kinds, "GETINFODLG"
// otherwise): 1 from OK, 0 from Cancel. The globals are cleared afterwards.
std::intptr_t GetInfoDlg(HWND owner, const Tower* info, std::uint32_t kind, int focusField);

// The board's "PCB Information" dialog ("GETPCBINFODLG") on the document of
// the kind (2 for a PCB), the focus on OK: 1 from OK, 0 from Cancel.
std::intptr_t GetPCBInfoDlg(HWND owner, const Tower* info, std::uint32_t kind);
