/*
 * Places copies of one pad stack in columns, rows or both around a centre point, in the design of
 * the active window. The dialog hands its OK to AcceptPadMatrix, which reads and checks the
 * fields, loads the pad stack and calls PlacePadMatrix. ForEachPad alone decides positions and
 * order, so the computed transforms and the placed pads agree; PadMatrixFits has to hold before it
 * runs, because positions are then cut to 32-bit coordinates. The chosen pad stack travels from
 * ChoosePadStack to LoadPadStack through two hidden edit fields, and ActiveWindowData supplies the
 * design, cursor and undo step.
 */
#include "library/pad_matrix.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "geometry/library_seams.h"
#include "geometry/transform.h"
#include "library/pad_stack_instances.h"
#include "objects/design_walks.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/tower.h"

// ChoosePadStack calls through this pointer, so another chooser can be put in its place; the
// global reset below restores the standard one.
PadMatrixChooser ChoosePadMatrixItem = &ChooseStoreItem;

namespace {

void ResetChooser() { ChoosePadMatrixItem = &ChooseStoreItem; }
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetChooser);

constexpr const char* kProductTitle = "Pelmora3";
constexpr char kNoPadStack[] = "You need to select a pad";
constexpr char kBadPitch[] = "You must enter a valid pad pitch";
constexpr char kRowsNeedTwoColumns[] = "Rows can only be used if Total Columns is 0 or 2";
constexpr char kNotPassed[] = "PadStack has not passed DRC.";
constexpr char kTooManyPads[] = "A pad matrix can hold at most 100000 pads";
constexpr char kDoesNotFit[] = "The pad matrix does not fit in the drawing";

// ---- Positions ------------------------------------------------------------------------

// Where the pads go, in placing order, with whether each is turned.
struct PadPlace {
  double x, y;
  bool turned;
};

// Calls `place` for every pad of the layout in placing order; stops early
// when it answers false.
template <typename Place>
void ForEachPad(const PadMatrixLayout& m, pl3::Point centre, Place place) {
  const double cx = centre.x, cy = centre.y;
  if (m.columnTotal && m.totalColumns) {
    // Half the span to the left of the centre: two columns at a pitch of 300 stand at cx - 150 and
    // cx + 150. Subtracting 1.0 rather than 1 moves the sum into double before anything can wrap.
    const double left = cx - (m.totalColumns - 1.0) * m.columnPitch / 2.0;
    const double top = cy - (m.columnTotal - 1.0) * m.padPitch / 2.0;
    // One whole column is placed before the next begins.
    for (std::uint32_t k = 0; k < m.totalColumns; ++k)
      for (std::uint32_t j = 0; j < m.columnTotal; ++j)
        if (!place(PadPlace{left + k * m.columnPitch, top + j * m.padPitch, false})) return;
  }
  if (!m.rowTotal) return;
  // Four pads at a pitch of 100 start at cx - 150 and end at cx + 150.
  const double first = cx - (m.rowTotal - 1.0) * m.padPitch / 2.0;
  for (std::uint32_t i = 0; i < m.rowTotal; ++i) {
    const double x = first + i * m.padPitch;
    // With no row pitch the two rows would lie on top of each other, so a single row through the
    // centre is placed. PadMatrixPadCount makes the same distinction and has to change together
    // with this.
    if (m.rowPitch == 0) {
      if (!place(PadPlace{x, cy, true})) return;
      continue;
    }
    // The two pads that share an x are placed one after the other, so the rows grow side by side
    // and not one after the other.
    if (!place(PadPlace{x, cy - m.rowPitch / 2.0, true})) return;
    if (!place(PadPlace{x, cy + m.rowPitch / 2.0, true})) return;
  }
}

// A double that truncates toward zero into a 32-bit coordinate.
bool IsCoordinate(double v) { return v > -2147483649.0 && v < 2147483648.0; }

// The extreme positions of each run of pads: since positions grow linearly
// along a run, its two ends bound every pad between them.
bool EndsFit(const PadMatrixLayout& m, pl3::Point centre) {
  const double cx = centre.x, cy = centre.y;
  if (m.columnTotal && m.totalColumns) {
    const double left = cx - (m.totalColumns - 1.0) * m.columnPitch / 2.0;
    const double top = cy - (m.columnTotal - 1.0) * m.padPitch / 2.0;
    // A pitch read as NaN or infinity is refused here too, since comparisons with NaN are false
    // and infinity lies outside the range.
    if (!IsCoordinate(left) || !IsCoordinate(left + (m.totalColumns - 1.0) * m.columnPitch) || !IsCoordinate(top) ||
        !IsCoordinate(top + (m.columnTotal - 1.0) * m.padPitch))
      return false;
  }
  if (m.rowTotal) {
    const double first = cx - (m.rowTotal - 1.0) * m.padPitch / 2.0;
    if (!IsCoordinate(first) || !IsCoordinate(first + (m.rowTotal - 1.0) * m.padPitch)) return false;
    if (!IsCoordinate(cy - m.rowPitch / 2.0) || !IsCoordinate(cy + m.rowPitch / 2.0)) return false;
  }
  return true;
}

// The pad's transform: identity, translated so the pad stack's origin lands on
// the position; a row pad turned a quarter turn about that position.
pl3::Transform PadTransform(const PadPlace& place, pl3::Point origin) {
  // Drops the fraction toward zero: 10.7 becomes 10 and -10.7 becomes -10. Converting a double
  // outside the 32-bit range would be undefined, hence the check by PadMatrixFits beforehand.
  const auto px = static_cast<std::int32_t>(place.x);
  const auto py = static_cast<std::int32_t>(place.y);
  pl3::Transform t = pl3::kIdentityTransform;
  // Translations wrap modulo 2^32 as every coordinate sum of the store does.
  const auto minus = [](std::int32_t a, std::int32_t b) {
    // Computed on unsigned values because signed overflow is undefined in C++, while unsigned
    // arithmetic wraps.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  };
  const auto plus = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  t.tx = minus(px, origin.x);
  t.ty = minus(py, origin.y);
  if (!place.turned) return t;
  // The translation is turned as an offset from the position. For the origin (10, 0) and the
  // position (100, 50) it is (90, 50), so the offset (-10, 0) is turned by R90 and added back to
  // (100, 50). With an origin of (0, 0) the offset is zero and the translation stays on the
  // position.
  std::int32_t dx = minus(t.tx, px);
  std::int32_t dy = minus(t.ty, py);
  pl3::TransformVector(&pl3::R90, dx, dy);
  t.tx = plus(dx, px);
  t.ty = plus(dy, py);
  pl3::ComposeLinearTransform(&t, &pl3::R90);
  return t;
}

pl3::Point OriginOf(const Tower* padStack) {
  // x is at byte 0 and y at byte 4. A pad stack with no origin record, or one shorter than 8
  // bytes, is taken to have its origin at (0, 0).
  const std::uint8_t* o = ChildPayloadOfAtLeast(padStack, Type_Origin, 8);
  return o ? pl3::Point{ReadI32(o, 0), ReadI32(o, 4)} : pl3::Point{0, 0};
}

}  // namespace

// Two columns of 7 pads with two rows of 4 make 14 + 8 = 22. The sum is formed in 64 bits, where
// even the largest 32-bit counts just fit, so a huge entry cannot wrap round to a small number and
// pass the limit.
std::uint64_t PadMatrixPadCount(const PadMatrixLayout& m) {
  const std::uint64_t grid = m.columnTotal && m.totalColumns ? std::uint64_t{m.columnTotal} * m.totalColumns : 0;
  return grid + std::uint64_t{m.rowTotal} * (m.rowPitch == 0 ? 1 : 2);
}

bool PadMatrixFits(const PadMatrixLayout& layout, pl3::Point centre) {
  return PadMatrixPadCount(layout) <= kPadMatrixMaxPads && EndsFit(layout, centre);
}

// The result is empty both for a layout that does not fit and for one without pads.
std::vector<pl3::Transform> PadMatrixTransforms(const PadMatrixLayout& layout, pl3::Point centre,
                                                pl3::Point origin) {
  std::vector<pl3::Transform> transforms;
  if (!PadMatrixFits(layout, centre)) return transforms;
  transforms.reserve(PadMatrixPadCount(layout));
  ForEachPad(layout, centre, [&](const PadPlace& place) {
    transforms.push_back(PadTransform(place, origin));
    return true;
  });
  return transforms;
}

// Returns how many pads went in. The first insertion that fails ends the run, and the pads placed
// before it stay in the design and are counted.
int PlacePadMatrix(const Tower* design, const Tower* padStack, const PadMatrixLayout& layout, pl3::Point centre) {
  if (!design || !padStack || !PadMatrixFits(layout, centre)) return 0;
  const pl3::Point origin = OriginOf(padStack);
  std::vector<NodeRef> placed;
  ForEachPad(layout, centre, [&](const PadPlace& place) {
    Tower* pad = AddPadStackInstance(design, padStack, PadTransform(place, origin));
    if (!pad) return false;
    // A node reference is kept for the undo records, since the tower is released on the next line.
    placed.push_back(NodeRefOf(TowerEntity(pad)));
    ReleaseTower(&pad);
    return true;
  });
  // The pads are one step of the window's history, recorded once all are in:
  // recording inserts into the design.
  if (CurrentWindowData* w = ActiveWindowData; w && !placed.empty()) {
    // Every insertion is recorded under the same step number before the step is closed, so one
    // undo covers the whole matrix. With nothing placed this is skipped, and the history gets no
    // empty step.
    for (const NodeRef pad : placed) RecordUndoInsert(pad, w->UndoStep);
    CloseUndoStep(*w, "Insert Pad Matrix");
  }
  return static_cast<int>(placed.size());
}

// ---- The dialog -----------------------------------------------------------------------

namespace {

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DialogControl kPadMatrixControls[] = {
    {"STATIC", -1, "Units", 7, 9, 60, 10, SS_LEFT},
    {"COMBOBOX", kPadMatrixUnits, "", 70, 7, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Padstack", 7, 27, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixPadStackText, "", 70, 25, 130, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER},
    {"BUTTON", kPadMatrixChoose, "...", 204, 25, 16, 12, BS_PUSHBUTTON | WS_TABSTOP},
    {"EDIT", kPadMatrixContainer, "", 0, 0, 1, 1, ES_AUTOHSCROLL},
    {"EDIT", kPadMatrixItemPath, "", 0, 0, 1, 1, ES_AUTOHSCROLL},
    {"STATIC", -1, "Pad Pitch", 7, 45, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixPadPitch, "", 70, 43, 60, 12, kEditStyle},
    {"STATIC", -1, "Column Total", 7, 63, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixColumnTotal, "", 70, 61, 60, 12, kEditStyle},
    {"STATIC", -1, "Column Pitch", 7, 81, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixColumnPitch, "", 70, 79, 60, 12, kEditStyle},
    {"STATIC", -1, "Total Columns", 7, 99, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixTotalColumns, "", 70, 97, 60, 12, kEditStyle},
    {"STATIC", -1, "Row Total", 7, 117, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixRowTotal, "", 70, 115, 60, 12, kEditStyle},
    {"STATIC", -1, "Row Pitch", 7, 135, 60, 10, SS_LEFT},
    {"EDIT", kPadMatrixRowPitch, "", 70, 133, 60, 12, kEditStyle},
    {"BUTTON", kPadMatrixOk, "OK", 50, 156, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 120, 156, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kPadMatrixDlg{nullptr, kPadMatrixDialog, "Pad Matrix", 0, 0, 228, 178,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kPadMatrixControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kPadMatrixDlg);

// The order must match kPadMatrixUnitFactors: UnitFactor uses the index of the selected entry to
// look up the factor.
constexpr const char* kUnitNames[] = {"Millimetre", "Centimetre", "Thou", "Inch"};

// Hides the two fields that merely carry the chosen pad stack's container and item path, and
// starts with millimetres selected.
void StartPadMatrix(HWND dialog) {
  ShowWindow(GetDlgItem(dialog, kPadMatrixContainer), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kPadMatrixItemPath), SW_HIDE);
  for (const char* name : kUnitNames) SendDlgItemMessage(dialog, kPadMatrixUnits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessage(dialog, kPadMatrixUnits, CB_SETCURSEL, 0, 0);
}

std::string FieldText(HWND dialog, int id) { return pl3::GetDlgItemTextAlloc(dialog, id).value_or(std::string()); }

double UnitFactor(HWND dialog) {
  const LRESULT index = SendDlgItemMessage(dialog, kPadMatrixUnits, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers -1 when nothing is selected; the first factor then applies.
  return index >= 0 && index < 4 ? kPadMatrixUnitFactors[index] : kPadMatrixUnitFactors[0];
}

// The field as a decimal number (text that is no number reads 0) in internal units.
double ReadDistance(HWND dialog, int id, double factor) {
  const std::string text = FieldText(dialog, id);
  // strtod stops at the first character that does not belong to the number, so "2.5mm" reads as
  // 2.5 in whichever unit is selected.
  return std::strtod(text.c_str(), nullptr) * factor;
}

// Text that is not an unsigned number reads as 0, the same as a field left empty; the null
// argument gives up telling them apart.
std::uint32_t ReadCount(HWND dialog, int id) { return GetDlgItemInt(dialog, id, nullptr, FALSE); }

// Reports and moves the focus, no more. The caller has to return afterwards, which leaves the
// dialog open for a correction.
void Refuse(HWND dialog, const char* text, int focus) {
  MessageBox(dialog, text, kProductTitle, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, focus));
}

void ChoosePadStack(HWND dialog) {
  StoreItemChoice* choice = ChoosePadMatrixItem(dialog, "padstack", 1, 1, nullptr);
  if (!choice) return;
  const std::string shown = pl3::DisplayPath(choice->containerPath + choice->name);
  // The item path carries its type behind a question mark, the form in which LoadPadStack passes
  // it on. The visible field gets a display form of the path that is never read back.
  const std::string itemPath = choice->name + "?padstack";
  SetDlgItemText(dialog, kPadMatrixPadStackText, shown.c_str());
  SetDlgItemText(dialog, kPadMatrixContainer, choice->containerPath.c_str());
  SetDlgItemText(dialog, kPadMatrixItemPath, itemPath.c_str());
  FreeStoreItemChoice(choice);
}

// The chosen pad stack loaded under the design, ready to be placed: its saved
// window data gone and its sizes frozen. Null (the reason shown, the focus on
// "...") when it could not be loaded or has not passed its check.
Tower* LoadPadStack(HWND dialog, const Tower* design) {
  const std::string container = FieldText(dialog, kPadMatrixContainer);
  const std::string itemPath = FieldText(dialog, kPadMatrixItemPath);
  Tower* pad = FilingSystem_OpenAndLoad(container.c_str(), itemPath.c_str(), design);
  if (!pad) {
    // The type suffix is cut off for the message: "\ROUND60?padstack" is reported as "\ROUND60"
    // behind its container.
    TellOpenFailure(dialog, container + itemPath.substr(0, itemPath.find('?')));
    SetFocus(GetDlgItem(dialog, kPadMatrixChoose));
    return nullptr;
  }
  // Taken straight after the load it describes, before any further call, and needed below to
  // decide whether the item may be deleted.
  const bool alreadyOpen = FilingAlreadyOpen();
  if (!IsItemComplete(pad)) {
    // An item handed back already open belongs to its window.
    if (!alreadyOpen) DeleteEntity(pad);
    ReleaseTower(&pad);
    MessageBox(dialog, kNotPassed, kProductTitle, MB_OK);
    SetFocus(GetDlgItem(dialog, kPadMatrixChoose));
    return nullptr;
  }
  DeleteChildEntities(pad, Type_DontReloadGroup);
  FreezeTowerSizes(pad);
  return pad;
}

// All the checks on the fields come before LoadPadStack, which puts the pad stack into the design,
// so an entry that is refused leaves the design unchanged.
void AcceptPadMatrix(HWND dialog) {
  PadMatrixLayout m;
  m.totalColumns = ReadCount(dialog, kPadMatrixTotalColumns);
  m.columnTotal = ReadCount(dialog, kPadMatrixColumnTotal);
  m.rowTotal = ReadCount(dialog, kPadMatrixRowTotal);
  // With no pads asked for in columns or rows the dialog closes without a message and answers 0,
  // just as on Cancel.
  if (m.columnTotal == 0 && m.rowTotal == 0) {
    EndDialog(dialog, 0);
    return;
  }
  if (m.rowTotal != 0 && m.totalColumns != 0 && m.totalColumns != 2)
    return Refuse(dialog, kRowsNeedTwoColumns, kPadMatrixTotalColumns);
  // This field stays empty until a pad stack has been chosen with the "..." button.
  if (FieldText(dialog, kPadMatrixItemPath).empty()) return Refuse(dialog, kNoPadStack, kPadMatrixChoose);
  const double factor = UnitFactor(dialog);
  m.padPitch = ReadDistance(dialog, kPadMatrixPadPitch, factor);
  // Written as a negated range so that NaN, which strtod yields for the text "nan", is refused as
  // well; tests for too small or too large would both be false for it.
  if (!(m.padPitch >= kPadMatrixMinPitch && m.padPitch <= kPadMatrixMaxPitch))
    return Refuse(dialog, kBadPitch, kPadMatrixPadPitch);
  m.columnPitch = ReadDistance(dialog, kPadMatrixColumnPitch, factor);
  m.rowPitch = ReadDistance(dialog, kPadMatrixRowPitch, factor);
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  // The window is idle while the dialog runs, so its cursor is where the
  // mouse stood, up to a pixel beside the grid point the user aimed at: the
  // matrix is centred on that grid point, not a hundredth of a millimetre off.
  pl3::Point centre = w->Cursor;
  // Snaps the copy in place, so the window's own cursor does not move.
  SnapXY(&centre.x, &centre.y, 0);
  // PadMatrixFits tests the count as well. Asking here first gives that case its own message, and
  // a failure on the next line can then only concern positions.
  if (PadMatrixPadCount(m) > kPadMatrixMaxPads) return Refuse(dialog, kTooManyPads, kPadMatrixColumnTotal);
  if (!PadMatrixFits(m, centre)) return Refuse(dialog, kDoesNotFit, kPadMatrixColumnPitch);
  Tower* pad = LoadPadStack(dialog, w->design);
  if (!pad) return;
  PlacePadMatrix(w->design, pad, m, centre);
  // Gives up the handle alone; the loaded pad stack is not deleted after its pads have been
  // placed.
  ReleaseTower(&pad);
  RecordDesignChange();
  EndDialog(dialog, 1);
  RedrawView(w->Window);
}

}  // namespace

INT_PTR CALLBACK PadMatrixDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // TRUE lets the dialog manager put the focus on the first tab stop, the list of units.
      StartPadMatrix(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPadMatrixOk:
        case IDOK:  // Enter
          AcceptPadMatrix(dialog);
          return TRUE;
        case kPadMatrixChoose:
          ChoosePadStack(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR RunPadMatrixDialog(HWND owner) {
  (void)kRegistered;
  (void)g_resetRegistered;
  CurrentWindowData* w = ActiveWindowData;
  // Marks the window as busy with a modal dialog for as long as the dialog runs.
  if (w) w->EditMode = Mode_ModalLibraryDialog;
  const INT_PTR result =
      DialogBoxParam(nullptr, MAKEINTRESOURCE(kPadMatrixDialog), owner, &PadMatrixDlgProc, 0);
  // The active window is read again instead of using the earlier pointer, because it may have
  // changed in the meantime.
  if (ActiveWindowData) ActiveWindowData->EditMode = 0;
  return result;
}
