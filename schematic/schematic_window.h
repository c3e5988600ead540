// The schematic window: the MDI child "SCHEMATIC_CHILD" in which one page of a
// schematic is shown and edited. Its state block's design is the current Page
// (104); the Schematic (103) above it is the document that is saved, titled
// and closed.
#pragma once
#include <cstdint>

#include "platform/user.h"

struct CurrentWindowData;
struct Tower;
struct EntityRecord;
namespace pl3 {
struct Transform;
}

// The private messages of a schematic window.
constexpr UINT kSchematicDropMessage = 1027;           // WM_USER + 3: wParam is a SchematicDrop
constexpr UINT kSchematicPendingUpdate = 1029;         // WM_USER + 5: a press waiting behind it is ignored
constexpr UINT kSchematicMouseActivateMessage = 1032;  // WM_USER + 8: read the cursor again and take the focus
// The internal commands of an inactive repaint.
constexpr UINT kRepaintInactiveCommand = 481;
constexpr UINT kSaveActiveStateCommand = 482;
constexpr UINT kRestoreActiveStateCommand = 483;

// What the project tree hands a schematic window on a drop.
struct SchematicDrop {
  const char* itemPath;       // name '?' type
  const char* containerFile;
  std::int32_t x, y;          // client pixels
};

extern ATOM SchematicWindowClass;

ATOM RegisterSchematicWindowClass(HINSTANCE instance);
// Also hands the frame the schematic's handlers (schematic/schematic_frame_handlers.h).
LRESULT CALLBACK SchematicWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int DoSchematicCommand(HWND window, UINT id, LPARAM lParam);

// The block of a window on a new schematic: its design is a new first page.
CurrentWindowData* NewSchematicWindowData(HWND window, const Tower* schematic);
// The block of a window on a stored schematic, opened on its first page in
// the view saved with it; null, after telling why, when that page has no
// window data (242) or no saved view (20000).
CurrentWindowData* RetrieveSchematicWindowData(HDC dc, const Tower* schematic);

// The state block a schematic window keeps, or null.
CurrentWindowData* SchematicWindowData(HWND window);
// The Schematic above the block's page (a new Tower the caller releases), or null.
Tower* SchematicOfBlock(const CurrentWindowData& block);

// The immediate drawing of a wire (28) or bus (29) record: its box refreshed
// and a copy drawn as a track through the transform, the fill value kept.
void DrawWireRecord(const void* record, std::uint16_t type, const pl3::Transform* transform);
