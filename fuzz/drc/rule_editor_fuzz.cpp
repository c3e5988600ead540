// A board's rule set comes from its file. The input builds one from records
// (a selector byte, a length byte and that many payload bytes; records of up
// to 12 bytes keep their exact size), with a netlist of nets and designators
// named by the bytes; then the rule editor opens it into its working copy,
// and for one rule the bytes choose, or a new one, "Configure Rule" shows
// every page, clicks lines and boxes the bytes choose, and is confirmed; the
// list is confirmed too.
// The stored set must compile, and opening and confirming it again must
// leave it byte for byte as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "drc/drc_rule_lookup.h"
#include "drc/drc_rules.h"
#include "drc/rule_editor.h"
#include "edit/window_data.h"
#include "fuzz/drc/rule_records_fuzz.h"
#include "fuzz/fuzz_input.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

struct Places {
  Tower* netlist = nullptr;
  RulePlaces rules;
  ~Places() { ReleaseTower(&netlist); }
};

void AddRecord(const Tower* design, Places& p, std::uint8_t selector, const std::uint8_t* bytes, std::uint32_t length) {
  if (AddRuleRecord(design, p.rules, selector, bytes, length)) return;
  Tower* t = nullptr;
  switch (selector % 16) {
    case 8: {
      Tower* net = p.netlist ? InsertEmptyEntity(p.netlist, Type_Net) : nullptr;
      t = Insert(net, Type_NetName, bytes, length);
      ReleaseTower(&net);
      break;
    }
    default: {
      Tower* symbol = p.netlist ? InsertEmptyEntity(p.netlist, Type_ImportedSymbol) : nullptr;
      t = Insert(symbol, Type_ImportedDesignator, bytes, length);
      ReleaseTower(&symbol);
      break;
    }
  }
  ReleaseTower(&t);
}

std::string Dump(const Tower* t) {
  std::string out;
  Tower* c = t ? GetAllChildrenTower(t) : nullptr;
  while (c && FindNextEntity(c)) {
    const Entity* e = TowerEntity(c);
    out += std::to_string(e->typeCode) + "[" + std::string(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize) +
           "]{" + Dump(c) + "}";
  }
  ReleaseTower(&c);
  return out;
}

// The choices the bytes left for the dialogs.
FuzzInput g_choices{nullptr, 0};

// A click on a line of a multiple-selection list, as a user's.
void ClickLine(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  const int n = list ? static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) : 0;
  if (n == 0 || !IsWindowEnabled(list)) return;
  const int line = g_choices.Byte() % n;
  const bool on = SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(line), 0) > 0;
  SendMessageA(list, LB_SETSEL, on ? FALSE : TRUE, line);
  SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(line), 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

HWND ShowPage(HWND sheet, int index) {
  SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void WorkTheSheet(HWND sheet) {
  HWND general = ShowPage(sheet, 0);
  const int net = kRuleSameRadio + g_choices.Byte() % 3;
  pl3::SetDialogCheck(general, net, true);
  char text[8];
  std::snprintf(text, sizeof text, "%u", g_choices.Byte());
  pl3::TypeDialogText(general, kRuleClearanceEdit, text);
  ClickLine(general, kRuleLayerList);
  for (int page = 1; page <= 2; ++page) {
    HWND side = ShowPage(sheet, page);
    const std::uint8_t box = g_choices.Byte();
    if (box < 9 * 16) pl3::ClickDialogButton(side, kSideClassBoxes[box % 9]);
    ClickLine(side, kSideNetList);
    ClickLine(side, kSideComponentList);
  }
  for (int page = 3; page <= 4; ++page) {
    HWND groups = ShowPage(sheet, page);
    const std::uint8_t action = g_choices.Byte();
    if (action % 4 == 1) pl3::ClickDialogButton(groups, kGroupNewButton);
    if (action % 4 == 2) pl3::ClickDialogButton(groups, kGroupDeleteButton);
    ClickLine(groups, kGroupMemberList);
  }
  pl3::ClickDialogButton(sheet, IDOK);
  if (IsWindowVisible(sheet)) pl3::ClickDialogButton(sheet, IDCANCEL);
}

// One sheet an input at most, each sheet being most of an input's work: a
// rule the bytes choose is edited, or a new one made, or neither.
void WorkTheList(HWND dialog) {
  const int n = static_cast<int>(SendDlgItemMessageA(dialog, kRuleList, LB_GETCOUNT, 0, 0));
  const std::uint8_t choice = g_choices.Byte();
  if (choice % 4 == 1 && n > 0) {
    pl3::PickDialogListItem(dialog, kRuleList, (choice / 4) % n);
    pl3::ClickDialogButton(dialog, kRuleEditButton);
  } else if (choice % 4 == 2) {
    pl3::ClickDialogButton(dialog, kRuleNewButton);
  }
  pl3::ClickDialogButton(dialog, IDOK);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PL3_BACKEND", "headless", 1);
  if (!RootGroup()) InitTowerStore();
  pl3::SetDialogHook(kEditRulesDialog, [](HWND d) { WorkTheList(d); });
  pl3::SetDialogHookByCaption("Configure Rule", [](HWND d) { WorkTheSheet(d); });
  pl3::SetDialogHook(kNewGroupDialog, [](HWND d) {
    char name[16];
    std::snprintf(name, sizeof name, "G%u", g_choices.Byte());
    pl3::TypeDialogText(d, kGroupNameEdit, name);
    pl3::ClickDialogButton(d, IDOK);
    if (IsWindowVisible(d)) pl3::ClickDialogButton(d, IDCANCEL);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  CurrentWindowData block(kEditorPcb);
  block.design = design;
  for (int layer : {1, 2, 32}) {
    block.layerTable.layers[layer].flags = kLayerVisible | kLayerPresent | kLayerCopperBit;
    std::snprintf(block.layerTable.layers[layer].name, kLayerNameSize, "L%d", layer);
  }
  ActiveWindowData = &block;
  FuzzInput in{data, size};
  {
    Places p;
    p.netlist = InsertEmptyEntity(design, Type_NetHierGroup);
    p.rules.ruleSet = InsertEmptyEntity(design, Type_DRCRuleSet);
    const std::uint8_t records = in.Byte();
    for (int k = 0; k < records && in.size >= 2; ++k) {
      const std::uint8_t selector = in.Byte();
      std::uint32_t length = in.Byte();
      if (length > in.size) length = static_cast<std::uint32_t>(in.size);
      AddRecord(design, p, selector, in.data, length);
      in.data += length;
      in.size -= length;
    }
  }
  g_choices = in;
  EditDRCRules(nullptr);
  Tower* set = OpenChildTower(design, Type_DRCRuleSet);
  const std::string once = Dump(set);
  ReleaseTower(&set);
  CompileDRCRules();
  FreeCompiledDRCRules();
  g_choices = FuzzInput{nullptr, 0};
  pl3::SetDialogHook(kEditRulesDialog, [](HWND d) { pl3::ClickDialogButton(d, IDOK); });
  EditDRCRules(nullptr);
  pl3::SetDialogHook(kEditRulesDialog, [](HWND d) { WorkTheList(d); });
  set = OpenChildTower(design, Type_DRCRuleSet);
  const std::string twice = Dump(set);
  ReleaseTower(&set);
  if (once != twice) {
    std::fprintf(stderr, "rule editor fuzz: the confirmed rule set changed when opened and confirmed again\n");
    std::abort();
  }
  ActiveWindowData = nullptr;
  DeleteEntity(design);
  ReleaseTower(&design);
  return 0;
}
