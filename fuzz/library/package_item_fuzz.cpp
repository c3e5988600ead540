// A package item stream opened headless in the package editor window
// ("PACKAGE_CHILD", the pending item of a new MDI child as the frame opens a
// stored package), its grid filled from the pin records; one cell, chosen by
// the input's first byte, is edited as a user would (asked with 20002, told
// with 20003), which writes the rows back as pin records. Then the records
// must equal the rows in number, and the package compared with itself by
// ArePackagePinsCompatible must match, no-connect pins (neither function nor
// global net) included. Packages with two rows naming one pin, empty gate names,
// pins without a Pin Number and a function table without functions must
// open, edit and close without a crash. Streams above kLargestInput are
// refused unread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/cell_box_seams.h"
#include "app/frame_hub_seams.h"
#include "edit/window_data.h"
#include "fuzz/pcb/board_stream_window.h"
#include "library/library_window.h"
#include "library/package_editor.h"
#include "platform/user.h"
#include "schematic/packaging.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "ui/cell_box.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 20;

// The texts an edited cell may get: a pin list with "=", a name, nothing.
const char* const kTexts[] = {"1=2=3", "A,B", "", "VCC", "10"};

std::uint8_t gChoice = 0;

void StartPackageFrame() {
  static const bool started = [] {
    StartHeadlessBoardFrame();
    return RegisterCellBoxClass(nullptr) && RegisterPackageClass(nullptr);
  }();
  if (!started) std::abort();
}

void EditOneCell(HWND window) {
  CurrentWindowData* block = LibraryWindowData(window);
  HWND grid = GetDlgItem(window, kPackageGridId);
  if (!block || !grid) return;
  const int rows = static_cast<int>(CellBoxGetSize(grid) >> 16);
  if (rows < 1 || block->PackageRowCount != static_cast<std::uint32_t>(rows)) std::abort();
  const int row = gChoice % rows;
  const int column = (gChoice / 7) % 4;
  NMCELLBOXALLOW note{{grid, static_cast<UINT_PTR>(kPackageGridId), kCellCanEdit}, column, row, 1};
  SendMessageA(window, WM_NOTIFY, kPackageGridId, reinterpret_cast<LPARAM>(&note));
  if (note.allow) {
    CellBoxSetCellText(grid, column, row, kTexts[(gChoice / 28) % std::size(kTexts)]);
    note.hdr.code = kCellChanged;
    SendMessageA(window, WM_NOTIFY, kPackageGridId, reinterpret_cast<LPARAM>(&note));
  }
  const std::vector<PackagePinEntry> pins = ReadPackagePinTable(block->design);
  if (pins.size() != static_cast<std::size_t>(rows) && note.allow) std::abort();
  if (ArePackagePinsCompatible(block->design, block->design) != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kLargestInput) return -1;  // not kept in the corpus
  StartPackageFrame();
  gChoice = data[0];
  OpenItemStreamInWindow(data + 1, size - 1, kItemPackage, [] { return CreatePackageWindow(nullptr); }, &EditOneCell);
  // A window that outlived its close would carry this input's item into the next.
  if (GetWindow(MDIClientWindow, GW_CHILD)) std::abort();
  return 0;
}
