/*
 * Carries an open request to the window being created through globals. SendOpenCommand derives the
 * command from the item type, sets the flags and paths, sends the message and clears them again.
 * SendMessageA returns only once the command is handled, so the caller's strings must last until
 * then.
 */
#include "app/open_requests.h"

#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_filing.h"

std::uint8_t OpenRequestFlags = 0;
Tower* PendingItemTower = nullptr;
const char* PendingImportPath = nullptr;
const char* PendingContainerPath = nullptr;
const char* PendingItemPath = nullptr;

namespace {
void ResetOpenRequests() {
  OpenRequestFlags = 0;
  PendingItemTower = nullptr;
  PendingImportPath = nullptr;
  PendingContainerPath = nullptr;
  PendingItemPath = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetOpenRequests);
}  // namespace

UINT OpenCommandOfType(std::uint16_t typeCode) {
  switch (typeCode) {
    case kItemPcb: return 280;
    case kItemSchematic: return 282;
    case kItemSchematicSymbol: case kItemPcbSymbol: case kItemShape: case kItemPadStack: case kItemPackage:
      return 464;
    default: return 0;
  }
}

LRESULT SendOpenCommand(HWND frame, const char* container, const char* itemPath, std::uint16_t type) {
  const UINT command = OpenCommandOfType(type);
  if (!command) return 0;
  OpenRequestFlags |= kOpenTakePendingItem | kOpenNamedOrImport;
  PendingContainerPath = container;
  PendingItemPath = itemPath;
  const LRESULT made = SendMessageA(frame, WM_COMMAND, command, 0);
  // Clears only the two bits set above: flags of 0x8 become 0xD for the send and 0x8 again
  // afterwards.
  OpenRequestFlags &= static_cast<std::uint8_t>(~(kOpenTakePendingItem | kOpenNamedOrImport));
  PendingContainerPath = nullptr;
  PendingItemPath = nullptr;
  return made;
}
