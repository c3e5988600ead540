/*
 * Runs the modal dialogs that edit the active window's pad name options, the layer span and resist
 * tenting of vias, and datums. The pad name and via dialogs work on a local copy, which reaches
 * the window or the selected vias after OK; Cancel drops it. The via commands act on the vias of
 * the selection if there is one, else on the window's defaults, and the resist command prefers a
 * via being placed to those defaults. Stored items that change are taken off the display list and
 * put back, so that list and design stay in step. Datums are edited in an enlarged copy and kept
 * if the new name is free.
 */
#include "app/frame_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/datum_dialogs.h"
#include "app/edit_via_dialog.h"
#include "edit/window_data.h"
#include "objects/datums.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/frame_drawing.h"
#include "platform/gdi.h"
#include "store/tower.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// ---- Names in pads ------------------------------------------------------------------------

constexpr std::uint32_t kNotInLayerColour = 0x10;
// Upper limit of the distance in pixels; larger entries are cut to it when the dialog is stored.
constexpr int kMostNamesDistance = 50;

const DialogControl kNamesInPadsControls[] = {
    {"BUTTON", kShowNetNamesCheck, "Show net names", 7, 7, 110, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kShowPinNamesCheck, "Show pin names", 7, 21, 110, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kHideN0NetsCheck, "Hide \"N0\" nets", 7, 35, 110, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kHideUnconnectedCheck, "Hide unconnected pins", 7, 49, 110, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kLayerColourNamesCheck, "Draw in layer colour", 7, 63, 110, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"STATIC", -1, "Maximum zoom level", 7, 81, 80, 10, SS_LEFT},
    {TRACKBAR_CLASS, kNamesZoomTrackbar, "", 90, 79, 80, 16, WS_TABSTOP},
    {"STATIC", -1, "Minimum distance (pixels)", 7, 101, 90, 10, SS_LEFT},
    {"EDIT", kNamesDistanceField, "", 100, 99, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 30, 120, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 120, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNamesInPadsDlg{nullptr, kNamesInPadsDialogId, "Configure Names In Pads", 0, 0, 180, 140,
                                     kDialogStyle, kNamesInPadsControls};

// Ties a check box to the flag bit that is set while the box is checked.
struct NamesCheck {
  int id;
  std::uint32_t bit;
};
// The layer colour box is left out because its bit has the opposite sense: 0x10 is set when the
// box is unchecked.
constexpr NamesCheck kNamesChecks[] = {
    {kShowNetNamesCheck, 0x1}, {kShowPinNamesCheck, 0x2}, {kHideN0NetsCheck, 0x4}, {kHideUnconnectedCheck, 0x8}};

// The block belongs to the caller of the dialog; its address sits in the window's user data from
// WM_INITDIALOG on, and is null before that.
NamesInPadsBlock* NamesBlockOf(HWND dialog) {
  return reinterpret_cast<NamesInPadsBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

void ShowNamesInPads(HWND dialog, const NamesInPadsBlock& block) {
  // The range goes in without a redraw because the position message that follows redraws the
  // trackbar.
  SendDlgItemMessage(dialog, kNamesZoomTrackbar, TBM_SETRANGE, FALSE, MAKELONG(1, 7));
  SendDlgItemMessage(dialog, kNamesZoomTrackbar, TBM_SETPOS, TRUE, static_cast<LPARAM>(block.zoomLevel));
  SetDlgItemInt(dialog, kNamesDistanceField, block.distance, FALSE);
  for (const NamesCheck& c : kNamesChecks)
    CheckDlgButton(dialog, c.id, (block.flags & c.bit) ? BST_CHECKED : BST_UNCHECKED);
  // Inverted bit: flags 0x11 show "Show net names" checked and "Draw in layer colour" unchecked.
  CheckDlgButton(dialog, kLayerColourNamesCheck, (block.flags & kNotInLayerColour) ? BST_UNCHECKED : BST_CHECKED);
}

// The flags are rebuilt from zero, so a bit that has no check box here does not survive OK.
void StoreNamesInPads(HWND dialog, NamesInPadsBlock& block) {
  std::uint32_t flags = 0;
  for (const NamesCheck& c : kNamesChecks)
    if (IsDlgButtonChecked(dialog, c.id) == BST_CHECKED) flags |= c.bit;
  if (IsDlgButtonChecked(dialog, kLayerColourNamesCheck) != BST_CHECKED) flags |= kNotInLayerColour;
  block.flags = flags;
  block.zoomLevel = static_cast<std::uint32_t>(SendDlgItemMessage(dialog, kNamesZoomTrackbar, TBM_GETPOS, 0, 0));
  // Read as signed so that a negative entry can be clamped: -5 is stored as 0 and 80 as 50. Text
  // that is no number reads as 0.
  const int distance = static_cast<int>(GetDlgItemInt(dialog, kNamesDistanceField, nullptr, TRUE));
  block.distance = static_cast<std::uint32_t>(std::clamp(distance, 0, kMostNamesDistance));
}

// ---- Vias -------------------------------------------------------------------------------

constexpr std::uint32_t kViaPayloadReach = offsetof(HolePayload, word72) + sizeof(std::uint32_t);
// Tenting bits by side: 0x1 always and 0x2 never for the top, 0x4 always and 0x8 never for the
// bottom. A side with both bits clear follows the global setting.
constexpr std::uint32_t kTopBits = 0x3, kBottomBits = 0xC;

// The span is the hole's first two bytes: first layer, last layer.
std::uint8_t* ViaSpan(std::uint8_t* via) { return via; }
// Copied as bytes because the payload is a plain byte pointer with no promise of alignment. The
// payload must reach to the end of word72, which ViaPayloadOf checks for stored vias.
std::uint32_t ReadResist(const std::uint8_t* via) {
  std::uint32_t v;
  std::memcpy(&v, via + offsetof(HolePayload, word72), sizeof v);
  return v;
}
// Replaces the whole word, so callers first merge in the bits they mean to keep.
void WriteResist(std::uint8_t* via, std::uint32_t v) { std::memcpy(via + offsetof(HolePayload, word72), &v, sizeof v); }

// The pending record when the window is placing a via.
std::uint8_t* ViaBeingPlaced(CurrentWindowData& w) {
  // The result points into the window's pending record, so writing through it changes the via
  // being placed. Holes without the via flag give null.
  EntityRecord* r = w.PendingRecord;
  if (!r || r->header.recordType != Type_Hole) return nullptr;
  return (r->as<HolePayload>().hole.flags & kHoleIsVia) ? r->payload : nullptr;
}

// The default via's span as the dialog shows it: a last layer of 0 stands
// for the board's whole copper stack.
void DefaultViaSpan(const CurrentWindowData& w, std::uint8_t* pair) {
  pair[0] = w.DefaultViaSpan[0];
  pair[1] = w.DefaultViaSpan[1];
  // Both layers are replaced, not just the last: a stored {2, 0} on a board with layers 1 to 16 is
  // shown as {1, 16}.
  if (pair[1] == 0) {
    pair[0] = w.TopLayer;
    pair[1] = w.BottomLayer;
  }
}

// A stored via changed in place is put on the display list again so that its
// drawing follows.
void Refresh(CurrentWindowData& w, const Tower* item) {
  if (!w.Display) return;
  // The old entry has to go first; the item is then put back with its new values.
  RemoveFromDisplayList(w.Display, item);
  PutEntityOnDisplayList(w.Display, item);
}

// The count of each tenting setting of one side, and the winner.
struct SideCount {
  // A via adds to exactly one of the three counts for a side, so their sum is the number of vias
  // seen.
  int always = 0, never = 0, global = 0;
  // The always bit is tested first, so a via with both bits set counts as always tented.
  void Add(std::uint32_t bits, std::uint32_t alwaysBit, std::uint32_t neverBit) {
    if (bits & alwaysBit)
      ++always;
    else if (bits & neverBit)
      ++never;
    else
      ++global;
  }
  // More than one kind means that the selected vias disagree on this side.
  int Kinds() const { return (always > 0) + (never > 0) + (global > 0); }
  // Ties go to "always", then "never".
  std::uint32_t Winner(std::uint32_t alwaysBit, std::uint32_t neverBit) const {
    // The test for more than zero keeps an empty count from winning. With always 2, never 2,
    // global 1 the result is alwaysBit; with always 1, never 2, global 3 both tests fail and the
    // result is 0, global.
    if (always >= never && always >= global && always > 0) return alwaysBit;
    if (never >= global && never > 0) return neverBit;
    return 0;
  }
};

// The six choices are owner-drawn, so Windows keeps no check state for them; the resist word is
// the sole record of what is chosen.
const DialogControl kViaResistControls[] = {
    {"BUTTON", -1, "Top", 7, 5, 90, 62, BS_GROUPBOX},
    {"BUTTON", kViaTopGlobal, "Global", 12, 17, 80, 14, BS_OWNERDRAW | WS_TABSTOP},
    {"BUTTON", kViaTopAlways, "Always Tented", 12, 33, 80, 14, BS_OWNERDRAW | WS_TABSTOP},
    {"BUTTON", kViaTopNever, "Never Tented", 12, 49, 80, 14, BS_OWNERDRAW | WS_TABSTOP},
    {"BUTTON", -1, "Bottom", 103, 5, 90, 62, BS_GROUPBOX},
    {"BUTTON", kViaBottomGlobal, "Global", 108, 17, 80, 14, BS_OWNERDRAW | WS_TABSTOP},
    {"BUTTON", kViaBottomAlways, "Always Tented", 108, 33, 80, 14, BS_OWNERDRAW | WS_TABSTOP},
    {"BUTTON", kViaBottomNever, "Never Tented", 108, 49, 80, 14, BS_OWNERDRAW | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 40, 74, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 110, 74, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kViaResistDlg{nullptr, kViaResistDialogId, "Via Resist Options", 0, 0, 200, 94, kDialogStyle,
                                   kViaResistControls};

// Each radio button: the bits it sets and the bits it clears.
struct ResistButton {
  int id;
  std::uint32_t set;
  std::uint32_t clear;
};
// Each choice also clears its side's mixed flag. That is how ShowViaResistOptions learns that the
// user picked one setting for all vias of that side.
constexpr ResistButton kResistButtons[] = {
    {kViaTopGlobal, 0, 0x1 | 0x2 | kViaTopMixed},       {kViaTopAlways, 0x1, 0x2 | kViaTopMixed},
    {kViaTopNever, 0x2, 0x1 | kViaTopMixed},            {kViaBottomGlobal, 0, 0x4 | 0x8 | kViaBottomMixed},
    {kViaBottomAlways, 0x4, 0x8 | kViaBottomMixed},     {kViaBottomNever, 0x8, 0x4 | kViaBottomMixed},
};

// Null for ids that are not one of the six choices, which callers use to ignore other controls.
const ResistButton* ResistButtonOf(int id) {
  for (const ResistButton& b : kResistButtons)
    if (b.id == id) return &b;
  return nullptr;
}

void DrawResistButton(HWND dialog, const DRAWITEMSTRUCT& item) {
  const auto* word = reinterpret_cast<const std::uint32_t*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
  // Bit 1 of the look fills the radio mark and bit 2 keeps the button sunken, the sign of a mixed
  // side. Without a word the button is drawn plain.
  const int look = word ? ViaResistButtonLook(*word, static_cast<int>(item.CtlID)) : 0;
  const bool pushed = (look & 2) || (item.itemState & ODS_SELECTED);
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(item.hDC, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // The radio mark: a ring, filled when checked.
  const int d = std::min(10, static_cast<int>(r.bottom - r.top) - 4);
  // Centres the mark vertically: in a button from 0 to 22 the diameter is 10 and the top is 6.
  const int top = (r.top + r.bottom - d) / 2;
  HBRUSH mark = (look & 1) ? GetSysColorBrush(COLOR_WINDOWTEXT) : GetSysColorBrush(COLOR_WINDOW);
  // The old brush must go back into the DC after the ellipse. The mark is a system colour brush,
  // which is owned by Windows and must not be deleted.
  HBRUSH oldBrush = SelectObject(item.hDC, mark);
  Ellipse(item.hDC, r.left + 4, top, r.left + 4 + d, top + d);
  SelectObject(item.hDC, oldBrush);
  char text[64] = {};
  GetWindowText(item.hwndItem, text, sizeof text);
  RECT label{r.left + 8 + d, r.top, r.right - 2, r.bottom};
  // Transparent text leaves the button face painted above visible behind the label.
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(item.hDC, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

// ---- Datums -----------------------------------------------------------------------------

// A working copy of a datum payload with room for a full name.
std::vector<std::uint8_t> DatumCopy(const std::uint8_t* payload, std::uint32_t size) {
  std::vector<std::uint8_t> copy(kDatumRoom, 0);
  // At most kDatumRoom - 1 bytes are copied into the zeroed buffer, so the last byte stays zero
  // and a name that runs to the end is still terminated.
  std::memcpy(copy.data(), payload, std::min<std::size_t>(size, copy.size() - 1));
  return copy;
}

// Runs the dialog on the copy; false after Cancel or when another datum
// (not `exclude`) has the new name, which is said.
bool EditDatumCopy(HWND owner, DatumPayload* datum, const Entity* exclude) {
  if (!RunEditDatumDialog(owner, datum)) return false;
  const std::string name = DatumName(datum);
  // Passing the stored datum as `exclude` lets it keep its own name. On a clash the edits are
  // dropped with the copy; the dialog is not opened again.
  if (!DatumNameExists(name.c_str(), exclude)) return true;
  MessageBox(owner, "A datum of this name already exists.", "Edit Datum", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Registers both templates during static initialisation, before a command can ask for them by id.
// The second is registered only if the first succeeds.
const bool kRegistered =
    pl3::RegisterDialogTemplate(&kNamesInPadsDlg) && pl3::RegisterDialogTemplate(&kViaResistDlg);

}  // namespace

// ---- Names in pads ------------------------------------------------------------------------

INT_PTR CALLBACK NamesInPadsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!lParam) {
        MessageBox(dialog, "NamesInPadsDlg called without LParam", "Error", MB_OK);
        EndDialog(dialog, 0);
        return TRUE;
      }
      // Every later message finds the block through this pointer, so it is stored before the
      // controls are filled.
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      ShowNamesInPads(dialog, *reinterpret_cast<NamesInPadsBlock*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        if (NamesInPadsBlock* block = NamesBlockOf(dialog)) StoreNamesInPads(dialog, *block);
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Cancel must differ from the 0 that OK returns. DialogBoxParam also gives -1 when it
        // fails, so the caller leaves the options alone in both cases.
        EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, -1);
      return TRUE;
    default:
      return FALSE;
  }
}

// Returns 1 after OK and 0 otherwise. It does not redraw the view itself; the command's row 2426
// carries the redraw flag.
int ShowNamesInPadsDialog(HWND owner) {
  (void)kRegistered;
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  PcbPaintOptions& o = w->PaintOptions;
  // The zoom index is brought into the trackbar's range of 1 to 7, so a stored 0 is shown as 1 and
  // OK then writes 1 back.
  NamesInPadsBlock block{o.PinLabelOptions, std::clamp<std::uint32_t>(o.PinLabelZoomIndex, 1, 7), o.LabelMargin};
  if (DialogBoxParam(nullptr, MAKEINTRESOURCE(kNamesInPadsDialogId), owner, &NamesInPadsDlgProc,
                     reinterpret_cast<LPARAM>(&block)) != 0)
    return 0;
  o.PinLabelOptions = block.flags;
  o.PinLabelZoomIndex = block.zoomLevel;
  o.LabelMargin = block.distance;
  return 1;
}

// ---- Vias -------------------------------------------------------------------------------

std::uint8_t* ViaPayloadOf(const Tower* item) {
  Entity* e = item ? TowerEntity(item) : nullptr;
  // The size is checked before the flags are read, so that a short record is refused and callers
  // may read or write word72 through the result.
  if (!e || e->typeCode != Type_Hole || e->payloadSize < kViaPayloadReach) return nullptr;
  std::uint8_t* p = EntityPayload(e);
  return (p[offsetof(HolePayload, hole) + offsetof(pl3::HoleLayout, flags)] & kHoleIsVia) ? p : nullptr;
}

// An item that has a working copy is read and changed there, and its original is left as it is.
const Tower* SelectionItem(const SelectionInfo* s) {
  if (!s) return nullptr;
  return s->workingCopy ? s->workingCopy : s->original;
}

void EditBlindBuriedVias() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  HWND owner = static_cast<HWND>(w->Window);
  ViaLayerPair span{};
  auto* pair = reinterpret_cast<std::uint8_t*>(&span);
  if (w->SelectionList) {
    std::uint8_t* first = nullptr;
    // The first via found supplies the span the dialog opens with, even if the others differ. A
    // selection without vias ends the command with no dialog.
    for (SelectionInfo* s = w->SelectionList; s && !first; s = s->next) first = ViaPayloadOf(SelectionItem(s));
    if (!first) return;
    std::memcpy(pair, ViaSpan(first), 2);
    if (ShowEditViaDlg(owner, &span) != 1) return;
    for (SelectionInfo* s = w->SelectionList; s; s = s->next) {
      if (std::uint8_t* via = ViaPayloadOf(SelectionItem(s))) {
        // OK gives every selected via the same span, whatever each had before.
        std::memcpy(ViaSpan(via), pair, 2);
        // Without a working copy the stored via itself was changed, so its display list entry must
        // be renewed.
        if (!s->workingCopy) Refresh(*w, s->original);
      }
    }
  } else {
    DefaultViaSpan(*w, pair);
    if (ShowEditViaDlg(owner, &span) != 1) return;
    // Stores the layers as shown: if a last layer of 0 was expanded for the dialog, OK makes those
    // layers explicit and the default no longer follows the board's stack.
    std::memcpy(w->DefaultViaSpan, pair, 2);
  }
  RedrawView(w->Window);
}

// Sums up the tenting of the selected vias in one word: the commonest setting of each side plus a
// mixed flag where they differ. Two vias with top always and one with top never, all global below,
// give 0x1 | kViaTopMixed.
std::uint32_t GetSelectionViaResistState() {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->SelectionList) return 0;
  SideCount top, bottom;
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next) {
    const std::uint8_t* via = ViaPayloadOf(SelectionItem(s));
    if (!via) continue;
    const std::uint32_t bits = ReadResist(via);
    top.Add(bits, 0x1, 0x2);
    bottom.Add(bits, 0x4, 0x8);
  }
  std::uint32_t word = top.Winner(0x1, 0x2) | bottom.Winner(0x4, 0x8);
  if (top.Kinds() > 1) word |= kViaTopMixed;
  if (bottom.Kinds() > 1) word |= kViaBottomMixed;
  return word;
}

// Returns 0 for a plain button, 1 for the current choice and 3 for the current choice of a mixed
// side. For 0x1 | kViaTopMixed the top "Always Tented" gives 3 and the other two top buttons 0.
int ViaResistButtonLook(std::uint32_t word, int id) {
  const ResistButton* b = ResistButtonOf(id);
  if (!b) return 0;
  // Relies on the control ids: those of the top buttons must all be lower than kViaBottomGlobal.
  const bool top = id < kViaBottomGlobal;
  const std::uint32_t side = word & (top ? kTopBits : kBottomBits);
  const std::uint32_t mine = b->set;
  // Global is current when both of its side's bits are clear.
  const bool checked = mine ? (side & mine) != 0 : side == 0;
  if (!checked) return 0;
  return (word & (top ? kViaTopMixed : kViaBottomMixed)) ? 3 : 1;
}

// Button clicks change the caller's word at once, not at OK, so a caller must discard the word
// unless the dialog returns 1.
INT_PTR CALLBACK ViaResistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!lParam) {
        MessageBox(dialog, "ViaResistDlg called without LParam", "Error", MB_OK);
        EndDialog(dialog, 0);
        return TRUE;
      }
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      return TRUE;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) DrawResistButton(dialog, *item);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id == IDOK ? 1 : 0);
        return TRUE;
      }
      auto* word = reinterpret_cast<std::uint32_t*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
      const ResistButton* b = ResistButtonOf(id);
      if (!word || !b) return FALSE;
      *word = (*word & ~b->clear) | b->set;
      InvalidateRect(dialog, nullptr, TRUE);
      // Each button is a window of its own, and one choice also alters the look of its neighbours,
      // so all six are repainted.
      for (const ResistButton& each : kResistButtons) InvalidateRect(GetDlgItem(dialog, each.id), nullptr, TRUE);
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Any result but 1, including the -1 of a dialog that could not be opened, is reported as 0.
int ShowViaResistDialog(HWND owner, std::uint32_t* word) {
  (void)kRegistered;
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kViaResistDialogId), owner, &ViaResistDlgProc,
                        reinterpret_cast<LPARAM>(word)) == 1
             ? 1
             : 0;
}

void ShowViaResistOptions() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  HWND owner = static_cast<HWND>(w->Window);
  if (!w->SelectionList) {
    std::uint8_t* placing = ViaBeingPlaced(*w);
    // One via or one default cannot be mixed, so the four tenting bits are enough and the mixed
    // flags start clear.
    std::uint32_t word = (placing ? ReadResist(placing) : w->DefaultViaResist) & 0xF;
    if (ShowViaResistDialog(owner, &word) != 1) return;
    if (placing)
      WriteResist(placing, (ReadResist(placing) & ~0xFu) | (word & 0xF));
    else
      w->DefaultViaResist = word & 0xF;
    return;
  }
  std::uint32_t word = GetSelectionViaResistState();
  if (!(word & (kViaTopMixed | kViaBottomMixed))) {
    // When the vias agree, the first selected item supplies the bits if it is a via; if it is
    // something else, the counted word stands.
    if (const std::uint8_t* first = ViaPayloadOf(SelectionItem(w->SelectionList))) word = ReadResist(first) & 0xF;
  }
  if (ShowViaResistDialog(owner, &word) != 1) return;
  // A side the user left mixed keeps each via's own setting.
  std::uint32_t replaced = 0;
  // The mask collects the sides to overwrite; a mixed flag still set after OK means that no button
  // of that side was clicked.
  if (!(word & kViaTopMixed)) replaced |= kTopBits;
  if (!(word & kViaBottomMixed)) replaced |= kBottomBits;
  for (SelectionInfo* s = w->SelectionList; s; s = s->next) {
    std::uint8_t* via = ViaPayloadOf(SelectionItem(s));
    if (!via) continue;
    // With the top left mixed and bottom "Never Tented" chosen, `replaced` is 0xC: a via holding
    // 0x6 keeps 0x2 and gains 0x8, giving 0xA. Bits above the four are kept as well.
    WriteResist(via, (ReadResist(via) & ~replaced) | (word & replaced));
    if (!s->workingCopy) Refresh(*w, s->original);
  }
  RedrawView(w->Window);
}

// ---- Datums -----------------------------------------------------------------------------

Tower* EditDatum(HWND owner, Tower* datum) {
  // Replaces a stored datum by an edited one and returns the new tower, which the caller releases.
  // Null means nothing was changed. After success the tower passed in names a deleted entity and
  // is fit only for release.
  const Entity* e = datum ? TowerEntity(datum) : nullptr;
  const CurrentWindowData* w = ActiveWindowData;
  if (!e || e->typeCode != Type_Datum || !w || !w->design) return nullptr;
  std::vector<std::uint8_t> copy = DatumCopy(EntityPayload(e), e->payloadSize);
  auto* edited = reinterpret_cast<DatumPayload*>(copy.data());
  if (!EditDatumCopy(owner, edited, e)) return nullptr;
  // The datum leaves the display list while it still exists; deleting it first would leave the
  // list with an entry for a deleted entity.
  RemoveFromDisplayList(w->Display, datum);
  DeleteEntity(datum);
  // The record size is computed from the edited payload, so a changed name gets a record of the
  // size it needs, which overwriting in place could not give.
  Tower* fresh = InsertEntity(w->design, GetDatumRecordSize(edited), Type_Datum, edited);
  PutEntityOnDisplayList(w->Display, fresh);
  return fresh;
}

// Edits a copy of a datum not yet in the design. The input record is left untouched and the caller
// owns the result, so null after Cancel or a name clash lets placing go on with the old record.
std::unique_ptr<EntityRecord> EditNewDatum(HWND owner, const EntityRecord* datum) {
  if (!datum) return nullptr;
  std::unique_ptr<EntityRecord> copy = NewEntityRecord();
  copy->header = datum->header;
  // Copies the full kDatumRoom bytes whatever the datum's own size, so both payload buffers must
  // be at least that long. The last byte is then zeroed to end the name.
  std::memcpy(copy->payload, datum->payload, kDatumRoom);
  copy->payload[kDatumRoom - 1] = 0;
  // No entity is excluded because this datum is not stored yet, so any datum found with the name
  // is a real clash.
  if (!EditDatumCopy(owner, &copy->as<DatumPayload>(), nullptr)) return nullptr;
  return copy;
}
