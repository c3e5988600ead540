// Menu handles and their items: building, changing and querying menus, menu
// templates in memory, menu bars and system menus.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/code_page.h"
#include "platform/kernel_base.h"
#include "platform/menu_internal.h"
#include "platform/reset_hooks.h"
#include "platform/resources.h"

namespace pl3::user {

namespace {

// Keeps menus as records in one table and implements the menu calls on top of it, along with a few
// system parameters. Menus refer to their pop-ups by handle, not by pointer, so a lookup of a
// destroyed pop-up simply fails. Most calls first turn a position or command id into an ItemRef
// through FindItem, then read or change that item; inserting, deleting and replacing items also
// mark the menu as changed. Destroying a menu takes its pop-ups along, while removing an item
// leaves its pop-up alive. Templates are parsed into the same records through the public calls.
struct MenuTable {
  // The table owns the records. A MenuRecord pointer stays good while other menus come and go,
  // until its own entry is erased.
  std::unordered_map<HMENU, std::unique_ptr<MenuRecord>> menus;
  // The next handle to give out. Handles are plain numbers and are not reused until a reset.
  std::uintptr_t next = 0x20000;
};

MenuTable& Menus() {
  // Built on the first call, so it is there even for code that runs during static initialisation.
  static MenuTable table;
  return table;
}

bool& FlatMenus() {
  static bool flat = false;
  return flat;
}

void ResetMenus() {
  Menus().menus.clear();
  // Numbering starts over, so a handle kept across a reset may come to name a different menu.
  Menus().next = 0x20000;
  FlatMenus() = false;
}

// Its initialiser is what registers the reset at program start; the value itself only gives the
// call a place to stand.
const bool kResetRegistered = RegisterGlobalReset(&ResetMenus);

HMENU NewMenu(bool popup) {
  MenuTable& t = Menus();
  auto rec = std::make_unique<MenuRecord>();
  rec->handle = reinterpret_cast<HMENU>(t.next);
  // Handles run 0x20000, 0x20004, 0x20008 and so on.
  t.next += 4;
  rec->popup = popup;
  // Copied out first, because the record pointer is empty once it has moved into the table.
  HMENU h = rec->handle;
  t.menus.emplace(h, std::move(rec));
  return h;
}

// Where an item lives: its menu and position.
struct ItemRef {
  MenuRecord* menu = nullptr;
  size_t index = 0;
  // Resolved through the item list at each use, so it survives the list's reallocation. Inserting
  // or erasing an item ahead of `index` makes it name a different one.
  MenuItem* operator->() const { return &menu->items[index]; }
};

// Searches depth first in item order, so a match inside an early pop-up wins over a later item of
// the menu itself. Pop-up items and separators are never matched by id.
bool FindById(MenuRecord* m, UINT id, ItemRef* out, int depth) {
  if (depth > 32) return false;  // a menu hung under itself
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!it.popup && it.id == id && !(it.type & MFT_SEPARATOR)) {
      *out = ItemRef{m, i};
      return true;
    }
    // Looked up in the table directly, because FindMenu would set the last error for a pop-up that
    // has been destroyed; such a pop-up is just passed over.
    auto sub = it.popup ? Menus().menus.find(it.popup) : Menus().menus.end();
    if (sub != Menus().menus.end() && FindById(sub->second.get(), id, out, depth + 1)) return true;
  }
  return false;
}

// A position counts only within the given menu, while an id is looked for in its pop-ups too, so
// `out` may name another menu than the one passed in. The last error tells an unknown menu from an
// unknown item.
bool FindItem(HMENU menu, UINT item, bool byPosition, ItemRef* out) {
  MenuRecord* m = FindMenu(menu);
  if (!m) return false;
  if (byPosition) {
    if (item >= m->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    *out = ItemRef{m, item};
    return true;
  }
  if (FindById(m, item, out, 0)) return true;
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return false;
}

// Applies the old-style flags of AppendMenu, InsertMenu and ModifyMenu.
bool ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCSTR text, MenuItem* it) {
  // Old-style flags carry type and state in one word; the two masks pull them apart into the
  // separate fields of an item.
  it->type = flags & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR | MFT_MENUBARBREAK | MFT_MENUBREAK |
                      MFT_RIGHTJUSTIFY | MFT_RADIOCHECK);
  it->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  it->popup = nullptr;
  it->id = 0;
  // This flag decides what `idOrPopup` is: a menu handle, which must exist, or a command id. An
  // item with a pop-up keeps id 0.
  if (flags & MF_POPUP) {
    auto sub = reinterpret_cast<HMENU>(idOrPopup);
    if (!FindMenu(sub)) return false;
    FindMenu(sub)->popup = true;
    it->popup = sub;
  } else {
    it->id = static_cast<UINT>(idOrPopup);
  }
  it->text.clear();
  it->data = 0;
  it->bitmap = nullptr;
  // What `text` is depends on the type: the program's own value for an owner-drawn item, a bitmap
  // handle for a bitmap item, and otherwise a string, which is copied. A separator ignores it.
  if (flags & MF_OWNERDRAW)
    it->data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP)
    it->bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (!(flags & MF_SEPARATOR) && text)
    it->text = text;
  return true;
}

void DestroyTree(HMENU menu, int depth) {
  auto found = Menus().menus.find(menu);
  if (found == Menus().menus.end() || depth > 32) return;
  // The record leaves the table before its pop-ups are visited. A menu that is reached again
  // through its own pop-ups is then no longer found, so the recursion ends.
  std::unique_ptr<MenuRecord> rec = std::move(found->second);
  Menus().menus.erase(found);
  for (MenuItem& it : rec->items)
    if (it.popup) DestroyTree(it.popup, depth + 1);
}

// Where a new item goes: before the item at `position` (past the end
// appends), or before the item with that command id, in whichever menu holds it.
bool InsertPoint(HMENU menu, UINT position, bool byPosition, MenuRecord** target, size_t* at) {
  // `target` starts as the menu itself, at its end. A search by id may move both to a pop-up
  // further down.
  MenuRecord* m = FindMenu(menu);
  if (!m) return false;
  *target = m;
  *at = m->items.size();
  if (byPosition) {
    *at = std::min<size_t>(position, m->items.size());
  } else if (position != 0xFFFFFFFFu) {
    ItemRef ref;
    if (!FindItem(menu, position, false, &ref)) return false;
    *target = ref.menu;
    *at = ref.index;
  }
  return true;
}

bool Insert(HMENU menu, UINT position, bool byPosition, MenuItem item) {
  MenuRecord* target = nullptr;
  size_t at = 0;
  if (!InsertPoint(menu, position, byPosition, &target, &at)) return false;
  // A menu may not hang directly under itself, whether it is the menu named by the caller or the
  // one where the item would land. Longer loops are not looked for here; the depth limits in
  // FindById and DestroyTree stop those.
  if (item.popup == menu || item.popup == target->handle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  target->changed = true;
  return true;
}

BOOL Delete(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
  ItemRef ref;
  if (!FindItem(menu, position, (flags & MF_BYPOSITION) != 0, &ref)) return FALSE;
  // Read before the erase, after which `ref` would name the following item or none.
  HMENU popup = ref->popup;
  ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
  ref.menu->changed = true;
  // The one difference between DeleteMenu and RemoveMenu. A menu shared with another owner, like a
  // maximised child's system menu on the frame's bar, has to be taken off with RemoveMenu.
  if (destroyPopup && popup) DestroyTree(popup, 0);
  return TRUE;
}

// Cuts the text to fit and ends it with a zero: "&Close" into 4 bytes becomes "&Cl". A missing or
// empty buffer is left alone.
void CopyText(const std::string& text, LPSTR buffer, UINT size) {
  if (!buffer || size == 0) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The ids are the SC_ codes themselves, so a chosen item can be passed on as a system command
// without translation. The tab divides the text from its shortcut.
HMENU BuildSystemMenu() {
  HMENU m = NewMenu(true);
  FindMenu(m)->system = true;
  AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  return m;
}

// One level of a binary template; `end` is past the last byte.
const BYTE* ReadTemplateLevel(const BYTE* p, const BYTE* end, HMENU menu, int depth) {
  // Returns the place just after the level's last item, or null if the data ends early or pop-ups
  // nest too deep.
  if (depth > 16) return nullptr;
  for (;;) {
    // Reads one little-endian word and moves `p` on. Every read goes through here, so running out
    // of data makes the parse fail before a byte past `end` is touched.
    auto word = [&](WORD* out) {
      if (end - p < 2) return false;
      *out = static_cast<WORD>(p[0] | (p[1] << 8));
      p += 2;
      return true;
    };
    WORD flags = 0, id = 0;
    if (!word(&flags)) return nullptr;
    // A pop-up entry has no id word; its text follows the flags at once.
    if (!(flags & MF_POPUP) && !word(&id)) return nullptr;
    std::string text;
    for (WORD c = 0;;) {
      if (!word(&c)) return nullptr;
      if (c == 0) break;
      // UTF-16 (menu texts stay in the basic plane) to the program's code page.
      text += static_cast<char>(pl3::CodePointToAnsi(c).value_or('?'));
    }
    // These two bits describe the layout of the template, not the item, so they are kept out of
    // the item's flags.
    UINT itemFlags = flags & ~(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      // The nested level stands right behind the pop-up's text, and its end is where this level
      // goes on.
      p = ReadTemplateLevel(p, end, sub, depth + 1);
      if (!p) {
        // The pop-up is not attached to anything yet, so destroying the outer menu would miss it.
        DestroyMenu(sub);
        return nullptr;
      }
      AppendMenuA(menu, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
      // An entry without id, text or flags, apart from the end mark, stands for a separator.
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      // An owner-drawn item would keep the text pointer itself as its data, and `text` is gone
      // after this pass of the loop. With the flag cleared the string is copied.
      AppendMenuA(menu, itemFlags & ~MF_OWNERDRAW, id, text.c_str());
    }
    // The mark sits on the last item of a level, so it is tested after that item has been added.
    if (flags & MF_END) return p;
  }
}

}  // namespace

// Sets the last error on failure, so callers can just return. The table keeps ownership of the
// record.
MenuRecord* FindMenu(HMENU menu) {
  auto it = Menus().menus.find(menu);
  if (it == Menus().menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

void MenusWindowForgotten(WindowRecord* w) {
  // A window that has a parent does not take its `menu` down with it. The system menu goes in
  // either case.
  if (!w->parent && w->menu) DestroyMenu(w->menu);
  if (w->systemMenu) DestroyMenu(w->systemMenu);
  w->menu = w->systemMenu = nullptr;
}

}  // namespace pl3::user

using namespace pl3::user;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  // An unknown, null or already destroyed handle fails here with ERROR_INVALID_MENU_HANDLE.
  if (!FindMenu(menu)) return FALSE;
  // A bar being destroyed leaves the windows that show it without one.
  for (auto& [h, w] : S().windows)
    if (w->menu == menu && !w->parent) w->menu = nullptr;
  DestroyTree(menu, 0);
  return TRUE;
}

// Asks the table directly, so a plain test leaves the last error alone.
BOOL IsMenu(HMENU menu) { return Menus().menus.count(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  return InsertMenuA(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  // Checked before the item is built, since building one with a pop-up already marks that menu as
  // a pop-up.
  if (!FindMenu(menu)) return FALSE;
  MenuItem item;
  if (!ItemFromFlags(flags, idOrPopup, text, &item)) return FALSE;
  return Insert(menu, position, (flags & MF_BYPOSITION) != 0, std::move(item)) ? TRUE : FALSE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  ItemRef ref;
  if (!FindItem(menu, position, (flags & MF_BYPOSITION) != 0, &ref)) return FALSE;
  MenuItem item;
  // The new item is built completely before the old one is touched, so a bad pop-up handle leaves
  // the menu as it was.
  if (!ItemFromFlags(flags, idOrPopup, text, &item)) return FALSE;
  if (item.popup == menu) return FALSE;
  // The pop-up an item held is destroyed when another takes its place.
  HMENU old = ref->popup;
  *ref.operator->() = std::move(item);
  ref.menu->changed = true;
  // Putting the same pop-up back under a new text keeps it alive.
  if (old && old != ref->popup) DestroyTree(old, 0);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Delete(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Delete(menu, position, flags, false); }

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ItemRef ref;
  if (!FindItem(menu, item, byPosition != FALSE, &ref)) return FALSE;
  // Tested before anything is written, so a refused pop-up leaves the item unchanged. A null
  // handle passes and detaches the pop-up.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && (info->hSubMenu == menu || !FindMenu(info->hSubMenu)))
    return FALSE;
  MenuItem& it = *ref.operator->();
  ref.menu->changed = true;
  // The older combined form replaces type and contents together, reading `dwTypeData` according to
  // the type. The masks below set single parts and are applied after it, so they win when both are
  // given.
  if (info->fMask & MIIM_TYPE) {
    it.type = info->fType;
    it.text.clear();
    it.bitmap = nullptr;
    if (info->fType & MFT_BITMAP)
      it.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
    else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) && info->dwTypeData)
      it.text = info->dwTypeData;
    if (info->fType & MFT_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(info->dwTypeData);
  }
  // The bitmap bit stays as the item has it; the other type bits come from the caller.
  if (info->fMask & MIIM_FTYPE) it.type = (it.type & MFT_BITMAP) | (info->fType & ~MFT_BITMAP);
  if (info->fMask & MIIM_STRING) it.text = info->dwTypeData ? info->dwTypeData : "";
  if (info->fMask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  if (info->fMask & MIIM_SUBMENU) {
    it.popup = info->hSubMenu;
    // Marks the attached menu as a pop-up even if it was created as a bar.
    if (it.popup) FindMenu(it.popup)->popup = true;
  }
  return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!FindMenu(menu)) return FALSE;
  MenuRecord* target = nullptr;
  size_t at = 0;
  if (!InsertPoint(menu, item, byPosition != FALSE, &target, &at)) return FALSE;
  // A blank item, filled as SetMenuItemInfo would fill it.
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), MenuItem{});
  target->changed = true;
  // Addressed by the final menu and position, because `item` may have been an id found in a pop-up
  // and the blank item has no id of its own yet.
  if (!SetMenuItemInfoA(target->handle, static_cast<UINT>(at), TRUE, info)) {
    // Takes the blank item out again, so a failed call adds nothing.
    target->items.erase(target->items.begin() + static_cast<std::ptrdiff_t>(at));
    return FALSE;
  }
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ItemRef ref;
  if (!FindItem(menu, item, byPosition != FALSE, &ref)) return FALSE;
  const MenuItem& it = *ref.operator->();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    // Items without text hand back their raw value only for MIIM_TYPE. With MIIM_STRING alone, the
    // caller's pointer and count stay untouched.
    if (it.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP)) {
      if (info->fMask & MIIM_TYPE) {
        info->dwTypeData = (it.type & MFT_OWNERDRAW) ? reinterpret_cast<LPSTR>(it.data)
                           : (it.type & MFT_BITMAP)  ? reinterpret_cast<LPSTR>(it.bitmap)
                                                     : nullptr;
        info->cch = 0;
      }
    } else if (info->dwTypeData && info->cch > 0) {
      // The copy needs `cch` as the buffer size, so it comes before the next line turns it into
      // the number of characters copied. "&Close" with a `cch` of 4 gives "&Cl" and 3.
      CopyText(it.text, info->dwTypeData, info->cch);
      info->cch = static_cast<UINT>(std::min<size_t>(it.text.size(), info->cch - 1));
    } else {
      // Without a buffer the caller learns the full length, and needs one byte more than that for
      // the terminating zero.
      info->cch = static_cast<UINT>(it.text.size());
    }
  }
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.popup;
  // Items store no check mark bitmaps, so the answer is always none.
  if (info->fMask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  MenuRecord* m = FindMenu(menu);
  // -1 tells a bad handle from an empty menu, which gives 0.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  ItemRef ref;
  if (position < 0 || !FindItem(menu, static_cast<UINT>(position), true, &ref)) return 0xFFFFFFFFu;
  // A pop-up item has no command id, and gives the same value as a position outside the menu.
  return ref->popup ? 0xFFFFFFFFu : ref->id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  ItemRef ref;
  if (!FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &ref)) return 0xFFFFFFFFu;
  // The radio bit lies above the low byte and is not part of the reported state.
  UINT state = (ref->type | ref->state) & ~MFT_RADIOCHECK;
  if (ref->popup) {
    MenuRecord* sub = FindMenu(ref->popup);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    // For a pop-up the second byte holds its item count: a greyed one with 3 items gives 0x300 +
    // 0x10 + 1 = 0x311. Only the low eight bits of the count fit.
    return ((count & 0xFF) << 8) | (state & 0xFF) | MF_POPUP;
  }
  return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  ItemRef ref;
  if (!FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &ref)) return 0;
  const std::string& text = ref->text;
  // Without a usable buffer the full length is returned; otherwise the number of characters
  // copied, so a size of 4 never gives more than 3.
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  CopyText(text, buffer, static_cast<UINT>(size));
  return static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(size) - 1));
}

// Null for a command item as well as for a bad position, and for a negative one without any
// lookup.
HMENU GetSubMenu(HMENU menu, int position) {
  ItemRef ref;
  if (position < 0 || !FindItem(menu, static_cast<UINT>(position), true, &ref)) return nullptr;
  return ref->popup;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  ItemRef ref;
  if (!FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &ref)) return static_cast<DWORD>(-1);
  // The result is the earlier check bit, 0 or MF_CHECKED, and -1 when there is no such item.
  DWORD old = ref->state & MF_CHECKED;
  ref->state = (ref->state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  ItemRef ref;
  if (!FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &ref)) return -1;
  BOOL old = static_cast<BOOL>(ref->state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so passing MF_ENABLED, which is 0, clears grey and disabled
  // at once. The earlier pair is returned.
  ref->state = (ref->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

HMENU pl3::LoadMenuTemplate(const void* data, std::size_t size) {
  auto p = static_cast<const BYTE*>(data);
  if (!p || size < sizeof(MENUITEMTEMPLATEHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  WORD version = static_cast<WORD>(p[0] | (p[1] << 8));
  WORD offset = static_cast<WORD>(p[2] | (p[3] << 8));
  // Only version 0 is read. The size is known to cover the header by now, so the subtraction
  // cannot wrap, and the test keeps the first item's address within the data.
  if (version != 0 || offset > size - sizeof(MENUITEMTEMPLATEHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  HMENU menu = CreateMenu();
  if (!ReadTemplateLevel(p + 4 + offset, p + size, menu, 0)) {
    // Takes down what was built so far, including pop-ups already attached. The error is set
    // afterwards, so that nothing in the clean-up replaces it.
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

HMENU LoadMenuIndirectA(const void* menuTemplate) {
  if (!menuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The template carries no length: its levels are read until each MF_END.
  // A resource's length is known, and LoadMenu passes it to LoadMenuTemplate.
  return pl3::LoadMenuTemplate(menuTemplate, 0x10000);
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  HRSRC found = FindResourceA(instance, name, RT_MENU);
  if (!found) return nullptr;
  const void* bytes = LockResource(LoadResource(instance, found));
  // The resource's own size bounds the parse.
  return bytes ? pl3::LoadMenuTemplate(bytes, SizeofResource(instance, found)) : nullptr;
}

// ---- Bars and system menus ------------------------------------------------------------------

HMENU GetMenu(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  // A child window never reports a menu.
  return (w && !(w->style & WS_CHILD)) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  WindowRecord* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Null is allowed and takes the bar away. The previous menu is not destroyed and stays with the
  // caller, which lets the MDI client hand the old bar back.
  if (menu && !FindMenu(menu)) return FALSE;
  w->menu = menu;
  // The client area changes with the bar's height.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Nothing to lay out, which is not an error.
  if (!w->menu || (w->style & WS_CHILD)) return TRUE;
  // Items may have been added or removed, changing the rows.
  return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  WindowRecord* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (revert) {
    // Throws the window's copy away. The next call without `revert` builds a fresh one, so changes
    // a program made to the menu are lost.
    if (w->systemMenu) DestroyMenu(w->systemMenu);
    w->systemMenu = nullptr;
    return nullptr;
  }
  if (!(w->style & WS_SYSMENU)) return nullptr;
  // Built only when first asked for. The handle is tested too, because DestroyMenu clears a
  // window's bar but not its system menu, and so may leave a dead handle here.
  if (!w->systemMenu || !IsMenu(w->systemMenu)) {
    w->systemMenu = BuildSystemMenu();
    FindMenu(w->systemMenu)->window = hwnd;
  }
  return w->systemMenu;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* out) {
  if (!out || !FindMenu(menu)) return FALSE;
  // A pop-up on the screen answers first; only then is the menu taken as the window's bar.
  if (ShownPopupItemRect(menu, position, out)) return TRUE;
  WindowRecord* w = Find(hwnd);
  if (!w || w->menu != menu || position >= FindMenu(menu)->items.size()) return FALSE;
  MenuBarHeightOf(w);  // lays the bar out
  // Read only after the layout call above, which brings the item rectangles up to date. They are
  // relative to the window, and the offset below turns them into screen coordinates.
  RECT r = FindMenu(menu)->items[position].rect;
  RECT win = WindowScreenRect(w);
  OffsetRect(&r, win.left, win.top);
  *out = r;
  return TRUE;
}

// ---- System parameters --------------------------------------------------------------------

BOOL SystemParametersInfoA(UINT action, UINT, void* out, UINT) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(out);
      // The caller has to fill in the size beforehand; any other value is refused before the
      // structure is written.
      if (m->cbSize != sizeof(NONCLIENTMETRICSA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      LOGFONTA menuFont{};
      GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof menuFont, &menuFont);
      *m = NONCLIENTMETRICSA{};
      // Put back, because clearing the whole structure wiped it.
      m->cbSize = sizeof(NONCLIENTMETRICSA);
      m->iBorderWidth = 1;
      m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
      m->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
      m->lfCaptionFont = menuFont;
      // Only the main caption is bold; the small caption, menu, status and message fonts are the
      // plain interface font.
      m->lfCaptionFont.lfWeight = FW_BOLD;
      m->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
      m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
      m->lfSmCaptionFont = menuFont;
      m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
      m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
      m->lfMenuFont = menuFont;
      m->lfStatusFont = menuFont;
      m->lfMessageFont = menuFont;
      return TRUE;
    }
    case SPI_GETFLATMENU: *static_cast<BOOL*>(out) = FlatMenus() ? TRUE : FALSE; return TRUE;
    case SPI_SETFLATMENU: FlatMenus() = out != nullptr; return TRUE;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(out) = kWheelScrollLines; return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}
