// "Update Package...": a placed component's package definition replaced from
// a library, and dialog 1375 that says which instances and attributes follow.
#include "schematic/package_update.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "edit/modal_dialog_mode.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/editor_modes.h"
#include "objects/io_ports.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/view_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/frame_drawing.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "schematic/active_view.h"
#include "schematic/package_attributes.h"
#include "schematic/package_manager_seams.h"
#include "schematic/package_menu.h"
#include "schematic/package_values.h"
#include "schematic/packaging.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/seams.h"

namespace {

// Swaps the package definition that package instances name for another one, with a dialog to
// choose the instances and attributes that follow. The command takes the one selected symbol, goes
// from its package link to the instance and its definition, and asks whether to reload from the
// origin. UpdatePackageInstances then loads the replacement, checks it, fills a
// PackageUpdateBlock, runs the dialog on it and applies the result. The dialog procedure and its
// helpers edit that block in place, and nothing is written to the instances until the dialog has
// returned 1.
const DialogControl kUpdateControls[] = {
    {"BUTTON", kUpdateThisComponentOnly, "This Component Only", 7, 7, 100, 10,
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kUpdateMultipleComponents, "Multiple Components", 7, 20, 100, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", kUpdateAllComponents, "All Components", 7, 33, 100, 10, BS_AUTORADIOBUTTON},
    {"LISTBOX", kUpdateComponentList, "", 7, 47, 110, 110,
     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"STATIC", -1, "Attributes To Update", 125, 7, 110, 10, SS_LEFT},
    {"LISTBOX", kUpdateAttributeList, "", 125, 20, 110, 137,
     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 130, 163, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 185, 163, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// The layout keeps a margin of 7 units: the right-hand list ends at 125 + 110 = 235 of 242 and the
// buttons at 163 + 14 = 177 of 184. WS_GROUP on the first radio button and again on the component
// list makes the three radio buttons one group, so that checking one clears the other two.
const DialogTemplate kUpdateTemplate{nullptr, kUpdatePackageDialogId, "Update Package", 0, 0, 242, 184,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kUpdateControls};
// Registered during static initialization, before a command can ask for the dialog by its id. The
// template and its controls must stay defined above this line, since objects in one source file
// are initialized in order.
const bool kUpdateRegistered = pl3::RegisterDialogTemplate(&kUpdateTemplate);

// Null until WM_INITDIALOG has stored the pointer, so callers must test it.
PackageUpdateBlock* UpdateBlockOf(HWND dialog) {
  return reinterpret_cast<PackageUpdateBlock*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// The flag word a list item shows: the entry behind the item's position.
int* EntryFlag(PackageUpdateBlock& block, int list, std::size_t index) {
  // List positions serve directly as vector indices, which holds because the vectors are sorted
  // before the dialog opens, the lists are filled in that order and neither list box has a sorting
  // style. An index past the end gives null.
  if (list == kUpdateComponentList) return index < block.instances.size() ? &block.instances[index].selected : nullptr;
  return index < block.attributes.size() ? &block.attributes[index].flag : nullptr;
}

void FillLists(HWND dialog, const PackageUpdateBlock& block) {
  // The order of insertion must stay that of the vectors, or EntryFlag would toggle and draw the
  // wrong entry.
  for (const PackageUpdateInstance& e : block.instances)
    SendDlgItemMessage(dialog, kUpdateComponentList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.designator.c_str()));
  for (const PackageUpdateAttribute& e : block.attributes)
    SendDlgItemMessage(dialog, kUpdateAttributeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
}

// A check box with the entry's flag and, 4 pixels right of it, its text.
void DrawCheckListItem(const DRAWITEMSTRUCT& item, PackageUpdateBlock& block) {
  // An empty list box that gets the focus asks for item -1. As an unsigned index that lies past
  // the end of the vector, so the flag is null and nothing is drawn.
  const int* flag = EntryFlag(block, static_cast<int>(item.CtlID), item.itemID);
  if (!flag) return;
  // A disabled list shows no highlight, even on its current item, and draws its boxes and texts
  // greyed.
  const bool disabled = !IsWindowEnabled(item.hwndItem);
  const bool selected = !disabled && (item.itemState & ODS_SELECTED);
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int h = area.bottom - area.top;
  // A square inset by one pixel: in an item 16 pixels high at 0, 0 it runs from 1 to 15 both ways,
  // and the text starts at 15 + 4 = 19.
  RECT box{area.left + 1, area.top + 1, area.left + h - 1, area.bottom - 1};
  DrawFrameControl(dc, &box, DFC_BUTTON,
                   DFCS_BUTTONCHECK | (*flag ? DFCS_CHECKED : 0) | (disabled ? DFCS_INACTIVE : 0));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const std::string& text = item.CtlID == static_cast<UINT>(kUpdateComponentList)
                                ? block.instances[item.itemID].designator
                                : block.attributes[item.itemID].name;
  TextOut(dc, box.right + 4, area.top, text.c_str(), static_cast<int>(text.size()));
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
}

void ToggleItem(HWND dialog, PackageUpdateBlock& block, int list) {
  HWND control = GetDlgItem(dialog, list);
  // LB_GETCURSEL gives -1 when no item is current; that is caught before the conversion to an
  // unsigned index.
  const LRESULT index = SendMessage(control, LB_GETCURSEL, 0, 0);
  int* flag = index >= 0 ? EntryFlag(block, list, static_cast<std::size_t>(index)) : nullptr;
  if (!flag) return;
  *flag = !*flag;
  // The flag lives in the block, not in the list box, so the control has to be told to redraw.
  InvalidateRect(control, nullptr, TRUE);
}

void EnableComponentList(HWND dialog, bool enable) {
  // Enabling changes only how the entries are drawn and whether they can be clicked. The ticks
  // stay in the block, so going to another choice and back to Multiple Components finds them as
  // they were.
  HWND list = GetDlgItem(dialog, kUpdateComponentList);
  EnableWindow(list, enable);
  InvalidateRect(list, nullptr, TRUE);
}

// OK: the choice of components decides which instance entries are selected.
void SettleSelection(HWND dialog, PackageUpdateBlock& block) {
  // With Multiple Components checked neither branch runs and the ticks stand as the user left
  // them. This Component Only overwrites them by designator regardless of case: for "U3" the entry
  // "u3" is selected too, and so is a second instance of the same designator.
  if (IsDlgButtonChecked(dialog, kUpdateAllComponents) == BST_CHECKED) {
    for (PackageUpdateInstance& e : block.instances) e.selected = 1;
  } else if (IsDlgButtonChecked(dialog, kUpdateThisComponentOnly) == BST_CHECKED) {
    for (PackageUpdateInstance& e : block.instances) e.selected = pl3::EqualsNoCase(e.designator, block.designator);
  }
}

BOOL OnCommand(HWND dialog, PackageUpdateBlock& block, int id, int code) {
  switch (id) {
    case kUpdateThisComponentOnly:
    case kUpdateAllComponents: EnableComponentList(dialog, false); return TRUE;
    case kUpdateMultipleComponents: EnableComponentList(dialog, true); return TRUE;
    case kUpdateComponentList:
    case kUpdateAttributeList:
      // A double click toggles an entry; a single click only moves the current item. Both lists
      // need LBS_NOTIFY for this message to arrive.
      if (code == LBN_DBLCLK) ToggleItem(dialog, block, id);
      return TRUE;
    case IDOK:
      SettleSelection(dialog, block);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

bool HasUserAttribute(const Tower* item, const std::string& name) {
  return GetUserAttributeValue(item, name.c_str()) != nullptr;
}

void CopyUserAttribute(const Tower* instance, const Tower* from, const std::string& name) {
  const char* value = GetUserAttributeValue(from, name.c_str());
  if (!value) return;
  const std::string copy = value;  // the look-up's text may move when the instance changes
  Tower* set = SetUserAttribute(instance, name.c_str(), copy.c_str());
  ReleaseTower(&set);
}

int CountReferences(const Tower* schematic, const Tower* package) {
  const std::uint32_t reference = NodeRefOf(TowerEntity(package));
  // A count of zero tells UpdatePackageInstances that no instance names the definition any more
  // and that it may be deleted.
  int count = 0;
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    count += ReadChildReference(instance, Type_PackageDefinitionRef) == reference ? 1 : 0;
  });
  return count;
}

// Deletes a package that was loaded for the update, unless it was in the
// schematic before.
void DropLoaded(Tower** package, bool alreadyOpen) {
  // A definition that was there before may be in use by other instances, so for it only the handle
  // is released.
  if (!alreadyOpen) DeleteEntity(*package);
  ReleaseTower(package);
}

// The replacement: the library's item, or the user's choice.
Tower* LoadReplacement(const Tower* schematic, const char* library, const char* item, bool* alreadyOpen) {
  // Both names are needed to load without asking; if either is null the user chooses. A null
  // result means that nothing was loaded or chosen, and otherwise the caller owns the tower.
  if (library && item) {
    Tower* package = FilingSystem_OpenAndLoad(library, item, schematic);
    *alreadyOpen = package && FilingAlreadyOpen();
    return package;
  }
  HWND owner = ActiveWindowData ? static_cast<HWND>(ActiveWindowData->Window) : nullptr;
  StoreItemChoice* choice = PackageDefinitionChooser(owner, "package", 1, schematic);
  if (!choice) return nullptr;
  Tower* package = choice->document;
  // The document is taken out of the choice before the choice is freed, so that the package passes
  // to the caller.
  choice->document = nullptr;
  *alreadyOpen = FilingAlreadyOpen();
  FreeStoreItemChoice(choice);
  return package;
}

// The one primary selection of the block when it is a placed symbol, else null.
const Tower* OnlySelectedSymbol(const CurrentWindowData& block) {
  const Tower* found = nullptr;
  int count = 0;
  for (const SelectionInfo* s = block.SelectionList; s; s = s->next) {
    // Entries without the primary bit are passed over and do not count against the single
    // selection.
    if (!(s->flags & 1)) continue;
    ++count;
    found = s->original ? s->original : s->workingCopy;
  }
  // The result is borrowed from the selection list; a caller that changes the selection must
  // duplicate it first.
  const Entity* e = count == 1 && found ? TowerEntity(found) : nullptr;
  return e && e->typeCode == Type_PlacedSchematicSymbol ? found : nullptr;
}

}  // namespace

// Flags the attributes that the new package adds. If the old one has Value and the new one Value
// and Tolerance, the list is Value with 0 and Tolerance with 1. The dialog does not show this
// list: Value follows its tick among the old package's attributes, while Tolerance is copied to
// each selected instance.
std::vector<PackageUpdateAttribute> ListNewPackageAttributes(const Tower* oldPackage, const Tower* newPackage) {
  std::vector<PackageUpdateAttribute> list;
  for (const auto& [name, value] : ReadUserAttributes(newPackage))
    list.push_back({HasUserAttribute(oldPackage, name) ? 0 : 1, name});
  return list;
}

void FillPackageUpdateBlock(const Tower* schematic, PackageUpdateBlock* block) {
  const std::uint32_t reference = NodeRefOf(TowerEntity(block->oldPackage));
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    // ReadChildReference gives 0 for an instance without a definition. Without the test for a zero
    // reference, such instances would match an old package that has none.
    if (!reference || ReadChildReference(instance, Type_PackageDefinitionRef) != reference) return;
    const char* designator = GetAttributeValue(instance, LocatorKind_DesignatorName);
    // Each entry owns a duplicate tower, as the one handed to the callback is not kept. Entries
    // start selected, which is what Multiple Components shows at first.
    block->instances.push_back({1, designator ? designator : "", OwnedTower(DuplicateTower(instance))});
  });
  std::stable_sort(block->instances.begin(), block->instances.end(),
                   [](const PackageUpdateInstance& a, const PackageUpdateInstance& b) {
                     return pl3::NaturalOrderLess(a.designator, b.designator);
                   });
  for (const auto& [name, value] : ReadUserAttributes(block->oldPackage)) block->attributes.push_back({1, name});
  std::stable_sort(block->attributes.begin(), block->attributes.end(),
                   [](const PackageUpdateAttribute& a, const PackageUpdateAttribute& b) {
                     return pl3::NaturalOrderLess(a.name, b.name);
                   });
}

int ApplyPackageUpdate(const PackageUpdateBlock& block, const std::vector<PackageUpdateAttribute>& newAttributes) {
  // Returns the number of instances changed, 0 when the new package's tower has no entity.
  const Entity* target = TowerEntity(block.newPackage);
  if (!target) return 0;
  int updated = 0;
  for (const PackageUpdateInstance& e : block.instances) {
    if (!e.selected || !TowerEntity(e.instance.get())) continue;
    // The old reference goes before the new one is inserted, so that the instance names one
    // definition.
    DeleteChildEntities(e.instance.get(), Type_PackageDefinitionRef);
    const PackageDefinitionRefRecord ref{NodeRefOf(target)};
    Tower* record = InsertEntity(e.instance.get(), sizeof ref, Type_PackageDefinitionRef, &ref);
    ReleaseTower(&record);
    // CopyUserAttribute does nothing for a name the new package lacks, so a ticked attribute that
    // exists only in the old package keeps its value on the instance.
    for (const PackageUpdateAttribute& a : block.attributes)
      if (a.flag) CopyUserAttribute(e.instance.get(), block.newPackage, a.name);
    for (const PackageUpdateAttribute& a : newAttributes)
      if (a.flag) CopyUserAttribute(e.instance.get(), block.newPackage, a.name);
    // The instance's symbols carry the values it now draws.
    SymbolsTakePackageValues(e.instance.get(), {}, FollowMode::Unrecorded);
    ++updated;
  }
  return updated;
}

INT_PTR CALLBACK UpdatePackageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages such as WM_MEASUREITEM arrive before WM_INITDIALOG, when the block is still null; the
  // cases that use it test for that.
  PackageUpdateBlock* block = UpdateBlockOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      block = reinterpret_cast<PackageUpdateBlock*>(lParam);
      // CheckRadioButton clears every id in the range but the last argument, so the three radio
      // ids must stay consecutive in this order. The component list is disabled to match the
      // initial choice.
      CheckRadioButton(dialog, kUpdateThisComponentOnly, kUpdateAllComponents, kUpdateThisComponentOnly);
      EnableWindow(GetDlgItem(dialog, kUpdateComponentList), FALSE);
      if (block) FillLists(dialog, *block);
      return TRUE;
    case WM_DRAWITEM:
      if (block) DrawCheckListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *block);
      return TRUE;
    case WM_COMMAND: return block ? OnCommand(dialog, *block, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

// Returns 1 when at least one instance was changed, else 0, whether refused, cancelled or failed.
// The caller keeps ownership of oldPackage, whose entity may be deleted here once no instance
// names it.
int UpdatePackageInstances(const Tower* schematic, const Tower* oldPackage, const char* designator,
                           const char* library, const char* item) {
  if (!TowerEntity(schematic) || !TowerEntity(oldPackage)) return 0;
  bool alreadyOpen = false;
  Tower* package = LoadReplacement(schematic, library, item, &alreadyOpen);
  if (!package) return 0;
  HWND owner = ActiveWindowData ? static_cast<HWND>(ActiveWindowData->Window) : nullptr;
  // Each refusal says why: the components keep their package.
  const auto refuse = [owner](const char* why) { MessageBox(owner, why, kUpdateRefusalCaption, MB_OK | MB_ICONEXCLAMATION); };
  if (TowerEntity(package) == TowerEntity(oldPackage) && library && item) {
    // The schematic's own copy came back for the library's item: the item
    // as the library holds it now is read beside it, so that a change made
    // in the library since the part was placed comes in.
    ReleaseTower(&package);
    package = FilingSystem_LoadAnew(library, item, schematic);
    // The copy just read is an addition to the schematic, so DropLoaded must be free to delete it
    // if it is refused or goes unused.
    alreadyOpen = false;
    if (!package) return 0;
  }
  // Reached with the same entity when the user picks the current definition in the chooser. Only
  // the handle is released, as deleting the entity would take away the package in use.
  if (TowerEntity(package) == TowerEntity(oldPackage)) {
    ReleaseTower(&package);
    refuse(kUpdateSamePackageText);
    return 0;
  }
  DeleteChildEntities(package, Type_DontReloadGroup);
  const bool complete = IsItemComplete(package);
  // Pins are compared only for a complete item, and the refusal below names incompleteness first.
  if (!complete || !ArePackagePinsCompatible(oldPackage, package)) {
    DropLoaded(&package, alreadyOpen);
    refuse(complete ? kUpdateOtherPinsText : kUpdateIncompleteText);
    return 0;
  }
  PackageUpdateBlock block;
  block.designator = designator ? designator : "";
  // The block borrows both package towers, so they must outlive it; its instance entries own
  // theirs.
  block.oldPackage = oldPackage;
  block.newPackage = package;
  FillPackageUpdateBlock(schematic, &block);
  const std::vector<PackageUpdateAttribute> newAttributes = ListNewPackageAttributes(oldPackage, package);
  // The call is modal, so the dialog may work on the local block through its pointer. Cancel and
  // the close box give 0 and a failed creation gives -1, and anything but 1 leaves the instances
  // as they are.
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kUpdatePackageDialogId), owner, &UpdatePackageDlg,
                                        reinterpret_cast<LPARAM>(&block));
  const int updated = result == 1 ? ApplyPackageUpdate(block, newAttributes) : 0;
  // A copy loaded for nothing does not stay in the schematic.
  if (CountReferences(schematic, package) == 0) DropLoaded(&package, alreadyOpen);
  ReleaseTower(&package);
  // The copy the library's item replaced goes once nothing uses it, so that
  // the next load of the item finds the new copy as its twin and the
  // packaging pop-up offers no second definition of the same name.
  if (updated && CountReferences(schematic, oldPackage) == 0) {
    // Of three instances sharing the old definition, updating one leaves a count of 2 and the
    // definition stays; updating all three brings it to 0 and it is deleted. The deletion goes
    // through a duplicate, since oldPackage is the caller's handle to release.
    Tower* stale = DuplicateTower(oldPackage);
    DeleteEntity(stale);
    ReleaseTower(&stale);
  }
  if (updated) {
    RecordDesignChange();
    RedrawActiveWindowView();
  }
  return updated ? 1 : 0;
}

int UpdatePackageFromOrigin(const Tower* schematic, const Tower* packageLink) {
  // The link's payload must hold a whole record before its reference is read. A short payload, an
  // instance not found and a missing definition all end in the same return of 0.
  const std::uint8_t* link = PayloadOfAtLeast(TowerEntity(packageLink), sizeof(SymbolPackageRefRecord));
  Tower* instance = link ? FindChildByReference(schematic, Type_PackageInstance, ReadU32(link, 0)) : nullptr;
  Tower* package = instance ? GetPackageDefinition(instance) : nullptr;
  if (!package) {
    ReleaseTower(&instance);
    return 0;
  }
  const char* designatorText = GetAttributeValue(instance, LocatorKind_DesignatorName);
  // Copied because the looked-up text belongs to the instance, whose tower is released next.
  const std::string designator = designatorText ? designatorText : "";
  ReleaseTower(&instance);
  const std::string library = ReadChildText(package, kRecordLibraryName);
  const std::string name = ReadChildText(package, kRecordItemPath);
  std::string item;
  bool fromOrigin = false;
  // A definition that lacks either name has no origin to offer, so the question is skipped and the
  // chooser opens.
  if (!library.empty() && !name.empty()) {
    const int answer = MessageBox(nullptr, "Would you like to update this package from its original location?",
                                  "Pelmora3", MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel ends the command, while No goes on with null names, which makes LoadReplacement open
    // the chooser.
    if (answer == IDCANCEL) {
      ReleaseTower(&package);
      return 0;
    }
    fromOrigin = answer == IDYES;
    // The item path gets a type suffix for the load: "DIP14" becomes "DIP14?package".
    item = name + "?package";
  }
  const int done = UpdatePackageInstances(schematic, package, designator.c_str(), fromOrigin ? library.c_str() : nullptr,
                                          fromOrigin ? item.c_str() : nullptr);
  ReleaseTower(&package);
  return done;
}

void UpdatePackageCommand(HWND window) {
  CurrentWindowData* block = SchematicWindowData(window);
  if (!block || block->editorKind != kEditorSchematic || block->EditMode != Mode_EditSelection) return;
  const Tower* selected = OnlySelectedSymbol(*block);
  if (!selected) return;
  // Duplicated before the current operation is cancelled, because the selected tower belongs to
  // the selection list, which cancelling may change. The entity is tested again afterwards for the
  // same reason.
  OwnedTower symbol(DuplicateTower(selected));
  CancelCurrentOperation(window, block);
  Tower* link = TowerEntity(symbol.get()) ? OpenChildTower(symbol.get(), Type_SymbolPackageRef) : nullptr;
  if (!link) {
    MessageBox(window, "This symbol has not been packaged yet.", "Error", MB_OK);
    return;
  }
  Tower* schematic = SchematicOf(symbol.get());
  if (schematic) {
    // The question, the chooser and dialog 1375 all run over the window.
    const ModalLibraryDialogMode modal(&block->EditMode);
    UpdatePackageFromOrigin(schematic, link);
  }
  ReleaseTower(&schematic);
  ReleaseTower(&link);
}
