/*
 * Moves rule data between the store and the editor's dialogs, and runs the multiple-selection
 * lists those dialogs share. Reads go from a parent Tower to its newest child of a code, or
 * through all children of it, and copy the payload out within its size. The lists keep
 * heap-allocated RuleEntryLine pointers as item data: AddEntryLines hands them over, and
 * HandleEntryListMessage compares, draws and finally frees them. The selection code counts on the
 * "All" line standing at index 0, and SelectedEntryTexts returns an empty result both for it and
 * for no selection.
 */
#include "drc/rule_editor_records.h"

#include <algorithm>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi.h"

// ---- Records ---------------------------------------------------------------

std::string EntityTextOf(const Entity* e) {
  if (!e || e->payloadSize == 0) return {};
  const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
  const void* nul = std::memchr(p, 0, e->payloadSize);
  return std::string(p, nul ? static_cast<const char*>(nul) - p : e->payloadSize);
}

DRCRule ReadRuleFields(const Tower* rule) {
  DRCRule fields{};
  if (const Entity* e = TowerEntity(rule))
    std::memcpy(&fields, EntityPayload(e), std::min<std::uint32_t>(e->payloadSize, sizeof fields));
  return fields;
}

void WriteRuleFields(const Tower* rule, const DRCRule& fields) {
  if (Entity* e = TowerEntity(rule))
    std::memcpy(EntityPayload(e), &fields, std::min<std::uint32_t>(e->payloadSize, sizeof fields));
}

namespace {

Entity* NewestChild(const Tower* parent, std::uint16_t code) {
  Tower* t = parent ? GetChildTower(parent, code) : nullptr;
  Entity* e = t ? FindNextEntity(t) : nullptr;
  // The Entity is read by callers after this Tower is released, so it must not be kept across a
  // deletion of the child.
  ReleaseTower(&t);
  return e;
}

}  // namespace

std::string ReadRuleName(const Tower* rule) { return EntityTextOf(NewestChild(rule, Type_Name)); }

std::uint32_t ReadRuleClearance(const Tower* rule) {
  const Entity* e = NewestChild(rule, Type_DRCRuleClearance);
  DRCRuleClearance c{};
  if (e) std::memcpy(&c, EntityPayload(e), std::min<std::uint32_t>(e->payloadSize, sizeof c));
  return c.clearance;
}

void ReplaceChildRecord(const Tower* parent, std::uint16_t code, const void* bytes, std::uint32_t size) {
  if (!TowerEntity(parent)) return;
  // The old children go before the bytes are read, so `bytes` must not point into one of them.
  DeleteChildEntities(parent, code);
  Tower* t = InsertEntity(parent, size, code, bytes);
  ReleaseTower(&t);
}

void ReplaceChildText(const Tower* parent, std::uint16_t code, const std::string& text) {
  ReplaceChildRecord(parent, code, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

void InsertChildText(const Tower* parent, std::uint16_t code, const std::string& text) {
  if (!TowerEntity(parent)) return;
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

std::vector<std::string> ChildTexts(const Tower* parent, std::uint16_t code) {
  std::vector<std::string> texts;
  Tower* t = parent ? GetChildTower(parent, code) : nullptr;
  while (t && FindNextEntity(t)) texts.push_back(EntityTextOf(TowerEntity(t)));
  ReleaseTower(&t);
  // FindNextEntity walks from the newest child back, so the reversed list has the order of
  // insertion.
  std::reverse(texts.begin(), texts.end());
  return texts;
}

std::vector<Tower*> ChildTowers(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> towers;
  Tower* t = parent ? GetChildTower(parent, code) : nullptr;
  while (t && FindNextEntity(t)) {
    // The walking Tower moves on with the next FindNextEntity, so each child needs a Tower of its
    // own. The assignment below replaces all flags copied from the walk's last level.
    Tower* copy = DuplicateTower(t);
    LastLevel(copy).flags = kLevelLast | kLevelPositioned;
    towers.push_back(copy);
  }
  ReleaseTower(&t);
  return towers;
}

void ReleaseTowers(std::vector<Tower*>& towers) {
  for (Tower*& t : towers) ReleaseTower(&t);
  towers.clear();
}

const Tower* ActiveDesignTower() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

Tower* OpenDesignNetlist() {
  const Tower* design = ActiveDesignTower();
  return TowerEntity(design) ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
}

namespace {

// The text of the newest child of `textCode` of each child of `code`.
std::vector<std::string> MemberTexts(const Tower* netlist, std::uint16_t code, std::uint16_t textCode) {
  std::vector<std::string> texts;
  Tower* t = netlist ? GetChildTower(netlist, code) : nullptr;
  while (t && FindNextEntity(t)) {
    // A net or symbol without such a child adds nothing, so positions here need not match the
    // children's; a child with an empty payload still adds an empty string.
    if (const Entity* text = NewestChild(t, textCode)) texts.push_back(EntityTextOf(text));
  }
  ReleaseTower(&t);
  return texts;
}

}  // namespace

std::vector<std::string> NetlistNetNames(const Tower* netlist) { return MemberTexts(netlist, Type_Net, Type_NetName); }
std::vector<std::string> NetlistDesignators(const Tower* netlist) {
  return MemberTexts(netlist, Type_ImportedSymbol, Type_ImportedDesignator);
}

// ---- Entry lists -------------------------------------------------------------

int CompareEntryNames(const RuleEntryLine* a, const RuleEntryLine* b) {
  // Unlike the list's natural order, this puts "R10" before "R2". BuildEntryNameIndex and
  // FindEntryByName must both use it, or the binary search misses names.
  const int c = a->text.compare(b->text);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareEntryLines(const RuleEntryLine* a, const RuleEntryLine* b) {
  // The higher kind comes first, which keeps the "All" line (2) at index 0, above groups (1) and
  // plain names (0).
  if (a->kind != b->kind) return a->kind > b->kind ? -1 : 1;
  // Names the natural comparison calls equal (R1 and R01) still get a fixed
  // order, so that the list does not depend on the order of adding.
  if (const int c = pl3::CompareNamesNatural(a->text, b->text)) return c < 0 ? -1 : 1;
  if (pl3::NaturalOrderLess(a->text, b->text)) return -1;
  return pl3::NaturalOrderLess(b->text, a->text) ? 1 : 0;
}

namespace {

int LineCount(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); }
bool IsSelected(HWND list, int i) { return SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0; }
void Select(HWND list, int i, bool on) { SendMessageA(list, LB_SETSEL, on ? TRUE : FALSE, i); }

}  // namespace

RuleEntryLine* EntryLineAt(HWND list, int index) {
  if (!list || index < 0 || index >= LineCount(list)) return nullptr;
  const LRESULT data = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<RuleEntryLine*>(data);
}

void AddEntryLines(HWND list, std::vector<RuleEntryLine> lines) {
  // The order of CompareEntryLines, as a strict one for the sort.
  std::stable_sort(lines.begin(), lines.end(), [](const RuleEntryLine& a, const RuleEntryLine& b) {
    return a.kind != b.kind ? a.kind > b.kind : pl3::NaturalOrderLess(a.text, b.text);
  });
  for (RuleEntryLine& line : lines) {
    // From here the list owns the line, but a refused insertion (a negative answer) leaves it to
    // be deleted at once. LB_INSERTSTRING at -1 appends without sorting, so a second batch added
    // to a filled list would stand unmerged behind the first.
    auto* kept = new RuleEntryLine{line.kind, std::move(line.text)};
    if (SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kept)) < 0) delete kept;
  }
}

void ClearEntryList(HWND list) {
  if (list) SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

EntryNameIndex BuildEntryNameIndex(HWND list) {
  EntryNameIndex index;
  for (int i = 1, n = LineCount(list); i < n; ++i) {
    if (const RuleEntryLine* line = EntryLineAt(list, i)) index.push_back({line, i});
  }
  std::sort(index.begin(), index.end(),
            [](const EntryIndexItem& a, const EntryIndexItem& b) { return CompareEntryNames(a.line, b.line) < 0; });
  return index;
}

int FindEntryByName(const EntryNameIndex& index, const std::string& text) {
  const RuleEntryLine key{0, text};
  auto it = std::lower_bound(index.begin(), index.end(), &key, [](const EntryIndexItem& item, const RuleEntryLine* k) {
    return CompareEntryNames(item.line, k) < 0;
  });
  // lower_bound stops at the first text not below the key, which may be another name: looking for
  // "R2" among "R1" and "R3" lands on "R3", and this comparison turns that into -1.
  return it != index.end() && it->line->text == text ? it->index : -1;
}

bool SelectEntriesByName(HWND list, const EntryNameIndex& index, const std::vector<std::string>& names) {
  bool any = false;
  for (const std::string& name : names) {
    const int i = FindEntryByName(index, name);
    if (i < 0) continue;
    Select(list, i, true);
    any = true;
  }
  return any;
}

void ClearEntrySelection(HWND list) {
  if (list && LineCount(list) > 0) Select(list, -1, false);
}

void ApplyAllLineClick(HWND list, bool entryLines) {
  const int n = LineCount(list);
  if (n == 0) return;
  const int clicked = static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0));
  const bool any = SendMessageA(list, LB_GETSELCOUNT, 0, 0) > 0;
  if (clicked == 0) {
    if (any) {
      ClearEntrySelection(list);
      Select(list, 0, true);
    } else {
      for (int i = 1; i < n; ++i) {
        // A null line is selected too: that is the case of lists without RuleEntryLines, whose
        // item data must not be read as pointers.
        const RuleEntryLine* line = entryLines ? EntryLineAt(list, i) : nullptr;
        if (!line || line->kind == 0) Select(list, i, true);
      }
      Select(list, 0, false);
    }
  } else {
    Select(list, 0, !any);
  }
}

std::vector<std::string> SelectedEntryTexts(HWND list) {
  std::vector<std::string> texts;
  const int n = LineCount(list);
  if (n <= 1 || IsSelected(list, 0)) return texts;
  for (int i = 1; i < n; ++i) {
    if (!IsSelected(list, i)) continue;
    if (const RuleEntryLine* line = EntryLineAt(list, i)) texts.push_back(line->text);
  }
  return texts;
}

namespace {

// The lists whose lines are RuleEntryLines; the dialog's other controls of
// these numbers are no lists. Asked by number alone, since a list being
// destroyed may no longer be found under its dialog.
bool IsEntryList(HWND, UINT id) {
  return id == kSideNetList || id == kSideComponentList || id == kGroupMemberList;
}

void DrawEntryLine(const DRAWITEMSTRUCT& item) {
  const auto* line = reinterpret_cast<const RuleEntryLine*>(item.itemData);
  // An owner-drawn list with no lines asks for its focus rectangle with itemID -1; there is no
  // line behind that.
  if (item.itemID == static_cast<UINT>(-1) || !line) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  PaintListLine(item);
  // The order decides: PaintListLine has set the plain colour, a group overrides it with red
  // unless it is highlighted, and a disabled list turns the text grey last.
  if (line->kind == 1 && !selected) SetTextColor(item.hDC, RGB(255, 0, 0));
  if (!IsWindowEnabled(item.hwndItem)) SetTextColor(item.hDC, GetSysColor(COLOR_GRAYTEXT));
  RECT text = item.rcItem;
  text.left += 2;
  DrawTextA(item.hDC, line->text.c_str(), static_cast<int>(line->text.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

}  // namespace

bool HandleEntryListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  switch (message) {
    case WM_COMPAREITEM: {
      const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      if (!c || !IsEntryList(dialog, c->CtlID)) return false;
      const int answer = CompareEntryLines(reinterpret_cast<const RuleEntryLine*>(c->itemData1),
                                           reinterpret_cast<const RuleEntryLine*>(c->itemData2));
      *result = answer;  // a dialog hands WM_COMPAREITEM's answer back as returned
      return true;
    }
    case WM_DELETEITEM: {
      const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      if (!d || !IsEntryList(dialog, d->CtlID)) return false;
      // Frees a line the list took; the message comes when a line is removed, on LB_RESETCONTENT
      // and when the list is destroyed. A list filled by AddEntryLines must therefore have its
      // number in IsEntryList, or its lines leak.
      delete reinterpret_cast<RuleEntryLine*>(d->itemData);
      *result = AnswerDialog(dialog, TRUE);
      return true;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!d || !IsEntryList(dialog, d->CtlID)) return false;
      DrawEntryLine(*d);
      *result = TRUE;
      return true;
    }
    default:
      (void)wParam;
      return false;
  }
}

void PaintListLine(const DRAWITEMSTRUCT& item) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(item.hDC, TRANSPARENT);
}

std::string DialogItemText(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  const int length = c ? GetWindowTextLengthA(c) : 0;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (length > 0) GetWindowTextA(c, text.data(), length + 1);
  // GetWindowTextLengthA may report more than the text has, so the string is cut at the NUL
  // actually written. A missing control gives an empty text.
  text.resize(std::strlen(text.c_str()));
  return text;
}

INT_PTR AnswerDialog(HWND dialog, LRESULT value) {
  // The dialog manager takes the answer from DWLP_MSGRESULT only when the procedure returns TRUE,
  // so AnswerDialog(page, FALSE) returns TRUE and still delivers FALSE. Return directly after it,
  // since a nested message could overwrite the slot.
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, value);
  return TRUE;
}

Tower* ConfiguredRuleSet() {
  return RuleBeingConfigured ? GetAncestorTower(RuleBeingConfigured, Type_DRCRuleSet) : nullptr;
}
