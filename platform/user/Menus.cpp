// Menus: the item lists behind HMENU, their editing and queries, and the system menu. The popup-menu
// loop of TrackPopupMenu and of the menu bar is PopupMenuLoop.cpp.

#include "platform/base/NeverDestroyed.h"
#include "platform/user/MenuData.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/NonClient.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace fln::user {
namespace {

// Keeps every menu in one process-wide map from handle to its owned item list, and implements the
// menu calls on that map: creating and destroying menus, adding, changing and removing items, and
// reading or setting item state. Handles are made up by NewMenu and serve only as keys, so each
// call that takes a menu handle looks it up first and fails when it is unknown. An item is named
// either by its position in the given menu or by its command id. FindItem resolves a command id
// depth-first through submenus, so an edit by command may land in a nested menu. A parent item
// refers to its submenu by handle, and destroying or deleting the parent destroys the submenus it
// refers to; GetMenu, SetMenu and GetSystemMenu tie menus to windows by storing handles in the
// window object.
std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static NeverDestroyed<std::map<HMENU, std::unique_ptr<Menu>>> menus;
    return *menus;
}

} // namespace

// Returns the menu behind a handle, or null for a handle not in the map (never created, or already
// destroyed); the object does not move while the map changes, since the map holds it through a
// unique_ptr.
Menu* FindMenu(HMENU handle)
{
    auto it = Menus().find(handle);
    return it == Menus().end() ? nullptr : it->second.get();
}

namespace {

// Handles start at 0x30004 and grow by 4 per menu; the counter only moves forward, so a destroyed
// handle does not name a later menu.
HMENU NewMenu(bool popup)
{
    static std::uintptr_t next = 0x30000;
    HMENU handle = reinterpret_cast<HMENU>(next += 4);
    Menus()[handle] = std::make_unique<Menu>(Menu { popup, {} });
    return handle;
}

// The item a position or command names; commands are searched in submenus too.
std::pair<Menu*, size_t> FindItem(HMENU handle, UINT item, bool byPosition)
{
    Menu* menu = FindMenu(handle);
    if (!menu)
        return { nullptr, 0 };
    // By position only this menu is consulted; an index past the end yields {null, 0}, which every
    // caller detects through a null first member.
    if (byPosition)
        return item < menu->items.size() ? std::pair { menu, static_cast<size_t>(item) } : std::pair<Menu*, size_t> { nullptr, 0 };
    // The search is depth-first: a submenu is searched before the item holding it is compared, so
    // looking up id 7 when the first item opens a submenu containing 7 and the third item also has
    // id 7 returns the submenu's item.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& entry = menu->items[i];
        if (entry.submenu) {
            auto found = FindItem(entry.submenu, item, false);
            if (found.first)
                return found;
        }
        // Separators never match a command id.
        if (entry.id == item && !(entry.type & MFT_SEPARATOR))
            return { menu, i };
    }
    return { nullptr, 0 };
}

// Splits the MF_ flags into the item's type bits and state bits; the last argument is read
// according to those flags.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text)
{
    MenuItem item;
    item.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    // With MF_POPUP the id argument carries the submenu handle and the id field is not set.
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    else
        item.id = static_cast<UINT>(idOrSubmenu);
    // The text pointer is taken as the bitmap handle under MF_BITMAP and as the item data under
    // MF_OWNERDRAW; only ordinary string items copy it as text, and a separator keeps none.
    if (flags & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(text));
    else if (text && !(flags & (MF_SEPARATOR | MF_OWNERDRAW)))
        item.text = text;
    else if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    return item;
}

} // namespace

} // namespace fln::user

using namespace fln::user;

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU handle)
{
    auto it = Menus().find(handle);
    if (it == Menus().end())
        return FALSE;
    // The entry is taken out of the map before the submenus are destroyed, so the handle is
    // already unknown during the recursion while the moved unique_ptr keeps the item list alive to
    // iterate; the menu object is freed on return.
    std::unique_ptr<Menu> menu = std::move(it->second);
    Menus().erase(it);
    // Each submenu is destroyed with its parent; one that is already gone makes the recursive call
    // return FALSE and is skipped.
    for (const MenuItem& item : menu->items) {
        if (item.submenu)
            DestroyMenu(item.submenu);
    }
    return TRUE;
}

BOOL IsMenu(HMENU handle)
{
    return FindMenu(handle) != nullptr;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text)
{
    Menu* menu = FindMenu(handle);
    // A popup item must name an existing menu; other flags are taken as they come.
    if (!menu || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrSubmenu))))
        return FALSE;
    menu->items.push_back(ItemFromFlags(flags, idOrSubmenu, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text)
{
    Menu* menu = FindMenu(handle);
    if (!menu || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrSubmenu))))
        return FALSE;
    size_t index = menu->items.size();
    // Position -1 (0xFFFFFFFF) appends, whatever MF_BYPOSITION says.
    if (position != static_cast<UINT>(-1)) {
        if (flags & MF_BYPOSITION) {
            // An out-of-range position is clamped to the end: position 10 on a three-item menu
            // inserts at index 3.
            index = std::min<size_t>(position, menu->items.size());
        } else {
            // By command, the new item goes just before the item with that id, in whichever menu
            // FindItem found it, possibly a submenu of handle; an unknown command fails rather
            // than appending.
            auto [owner, found] = FindItem(handle, position, false);
            if (!owner)
                return FALSE;
            owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(found), ItemFromFlags(flags, idOrSubmenu, text));
            return TRUE;
        }
    }
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(index), ItemFromFlags(flags, idOrSubmenu, text));
    return TRUE;
}

BOOL ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text)
{
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return FALSE;
    MenuItem& item = menu->items[index];
    HMENU oldSubmenu = item.submenu;
    // The whole item is replaced, not merged. A submenu that the new flags no longer refer to is
    // destroyed and its handle becomes invalid; keeping the same submenu handle keeps it alive.
    item = ItemFromFlags(flags, idOrSubmenu, text);
    if (oldSubmenu && oldSubmenu != item.submenu)
        DestroyMenu(oldSubmenu);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFOW* info)
{
    if (!info || !FindMenu(handle))
        return FALSE;
    // A default item is inserted first and then filled through SetMenuItemInfoW, so both calls
    // apply the same rules for each MIIM_ field; if filling fails, the placeholder is erased again
    // and FALSE is returned.
    MenuItem item;
    Menu* menu = FindMenu(handle);
    size_t index = menu->items.size();
    // By position the index is clamped to the end; by command the item goes before the found item
    // in its owning menu; an unknown command leaves the index at the end of handle's menu.
    if (byPosition) {
        index = std::min<size_t>(position, menu->items.size());
    } else if (auto [owner, found] = FindItem(handle, position, false); owner) {
        menu = owner;
        index = found;
    }
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(index), item);
    return SetMenuItemInfoW(handle, static_cast<UINT>(index), TRUE, info) || (menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(index)), FALSE);
}

BOOL GetMenuItemInfoW(HMENU handle, UINT position, BOOL byPosition, MENUITEMINFOW* info)
{
    auto [menu, index] = FindItem(handle, position, byPosition);
    if (!menu || !info)
        return FALSE;
    const MenuItem& item = menu->items[index];
    // MIIM_TYPE, the older mask, reports the type as MIIM_FTYPE does and the string as MIIM_STRING
    // does.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = item.type;
    if (info->fMask & MIIM_STATE)
        info->fState = item.state;
    if (info->fMask & MIIM_ID)
        info->wID = item.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = item.submenu;
    if (info->fMask & MIIM_CHECKMARKS)
        info->hbmpChecked = item.checked, info->hbmpUnchecked = item.unchecked;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = item.data;
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = item.bitmap;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        // The text is cut to cch - 1 characters plus a terminator, and cch becomes the count
        // copied: the text Open with cch 4 gives Ope and cch 3. Without a buffer, or with cch 0,
        // only the text length is reported.
        if (info->dwTypeData && info->cch > 0) {
            UINT count = std::min<UINT>(info->cch - 1, static_cast<UINT>(item.text.size()));
            std::copy_n(item.text.begin(), count, info->dwTypeData);
            info->dwTypeData[count] = 0;
            info->cch = count;
        } else {
            info->cch = static_cast<UINT>(item.text.size());
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU handle, UINT position, BOOL byPosition, const MENUITEMINFOW* info)
{
    auto [menu, index] = FindItem(handle, position, byPosition);
    if (!menu || !info)
        return FALSE;
    MenuItem& item = menu->items[index];
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        item.type = info->fType;
    if (info->fMask & MIIM_STATE)
        item.state = info->fState;
    if (info->fMask & MIIM_ID)
        item.id = info->wID;
    if (info->fMask & MIIM_SUBMENU) {
        // A null handle detaches the submenu; a non-null one must name an existing menu. The
        // previous submenu is not destroyed here.
        if (info->hSubMenu && !FindMenu(info->hSubMenu))
            return FALSE;
        item.submenu = info->hSubMenu;
    }
    if (info->fMask & MIIM_CHECKMARKS)
        item.checked = info->hbmpChecked, item.unchecked = info->hbmpUnchecked;
    if (info->fMask & MIIM_DATA)
        item.data = info->dwItemData;
    if (info->fMask & MIIM_BITMAP)
        item.bitmap = info->hbmpItem;
    // MIIM_STRING always sets the text; the older MIIM_TYPE sets it only for plain string types. A
    // null string is stored as empty.
    if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))))
        item.text = info->dwTypeData ? info->dwTypeData : L"";
    return TRUE;
}

BOOL RemoveMenu(HMENU handle, UINT position, UINT flags)
{
    // The item is taken out without destroying its submenu, whose handle stays valid for the
    // caller.
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return FALSE;
    menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags)
{
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return FALSE;
    // The handle is read before the erase invalidates the item reference; the submenu is then
    // destroyed along with its own submenus.
    HMENU submenu = menu->items[index].submenu;
    menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (submenu)
        DestroyMenu(submenu);
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    Menu* menu = FindMenu(handle);
    // -1 marks an unknown menu, so a caller can tell it from an empty one, which gives 0.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    Menu* menu = FindMenu(handle);
    // Only positions are accepted; -1 comes back for a bad position and for a popup item, which
    // has a submenu instead of a command.
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size() || menu->items[static_cast<size_t>(position)].submenu)
        return static_cast<UINT>(-1);
    return menu->items[static_cast<size_t>(position)].id;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    Menu* menu = FindMenu(handle);
    // Null both for a bad position and for an item with no submenu.
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<size_t>(position)].submenu;
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags)
{
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return static_cast<UINT>(-1);
    const MenuItem& item = menu->items[index];
    // State and type bits are merged into one value. For a popup item the low byte is kept,
    // MF_POPUP is added and the submenu's item count goes into bits 8 and up: a submenu of 3 items
    // adds 3 << 8 = 0x300. -1 means the item was not found.
    UINT state = item.state | item.type;
    if (item.submenu)
        state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(GetMenuItemCount(item.submenu)) << 8);
    return state;
}

int GetMenuStringW(HMENU handle, UINT position, LPWSTR buffer, int length, UINT flags)
{
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return 0;
    const std::wstring& text = menu->items[index].text;
    // Without a buffer, or with a length of 0 or less, the text length is returned; otherwise up
    // to length - 1 characters are copied and terminated, so length 4 and the text Close give Clo
    // and 3. An unknown item and empty text both return 0.
    if (!buffer || length <= 0)
        return static_cast<int>(text.size());
    int count = std::min(length - 1, static_cast<int>(text.size()));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

DWORD CheckMenuItem(HMENU handle, UINT position, UINT flags)
{
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return static_cast<DWORD>(-1);
    MenuItem& item = menu->items[index];
    // Returns the old MF_CHECKED bit, or -1 for an unknown item. Only the MF_CHECKED bit of flags
    // is used; MF_UNCHECKED, being zero, clears it.
    DWORD previous = item.state & MF_CHECKED;
    item.state = (item.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU handle, UINT position, UINT flags)
{
    auto [menu, index] = FindItem(handle, position, flags & MF_BYPOSITION);
    if (!menu)
        return -1;
    MenuItem& item = menu->items[index];
    // Returns the previous MF_GRAYED and MF_DISABLED bits; the new ones replace both wholesale, so
    // MF_ENABLED, being zero, clears them. An unknown item gives -1.
    BOOL previous = static_cast<BOOL>(item.state & (MF_GRAYED | MF_DISABLED));
    item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
    bool byPosition = flags & MF_BYPOSITION;
    auto [menu, firstIndex] = FindItem(handle, first, byPosition);
    auto [lastMenu, lastIndex] = FindItem(handle, last, byPosition);
    // first and last must resolve to the same menu, with first not after last; by command this
    // menu can be a submenu of handle.
    if (!menu || menu != lastMenu || firstIndex > lastIndex)
        return FALSE;
    auto [checkMenu, checkIndex] = FindItem(handle, check, byPosition);
    // Every item in the range is unchecked except the chosen one, which gets the check and the
    // radio-check type. If check names nothing in the range, the whole range ends up unchecked and
    // TRUE is returned.
    for (size_t i = firstIndex; i <= lastIndex; ++i) {
        MenuItem& item = menu->items[i];
        bool chosen = checkMenu == menu && i == checkIndex;
        item.state = (item.state & ~MF_CHECKED) | (chosen ? MF_CHECKED : 0);
        if (chosen)
            item.type |= MFT_RADIOCHECK;
    }
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU handle, UINT position, UINT byPosition)
{
    Menu* menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    // The default mark is cleared on every direct item first, so a failed lookup below leaves the
    // menu with no default; position -1 asks for exactly that. By command, the item must sit
    // directly in this menu, not in a submenu.
    for (MenuItem& item : menu->items)
        item.state &= ~MFS_DEFAULT;
    if (position == static_cast<UINT>(-1))
        return TRUE;
    auto [owner, index] = FindItem(handle, position, byPosition);
    if (owner != menu)
        return FALSE;
    menu->items[index].state |= MFS_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT)
{
    Menu* menu = FindMenu(handle);
    if (!menu)
        return static_cast<UINT>(-1);
    // Returns the first item marked default, as its index or its command id; the flags argument is
    // not used, and -1 means there is none.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].state & MFS_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : menu->items[i].id;
    }
    return static_cast<UINT>(-1);
}

HMENU GetMenu(HWND handle)
{
    Window* window = FindWindowObject(handle);
    // Only a top-level window reports its menu bar.
    return window && window->IsTopLevel() ? window->menu : nullptr;
}

BOOL SetMenu(HWND handle, HMENU menu)
{
    Window* window = FindWindowObject(handle);
    // A child window cannot take a menu bar; a null menu removes the bar.
    if (!window || window->IsChild() || (menu && !FindMenu(menu)))
        return FALSE;
    window->menu = menu;
    // The frame is recomputed and redrawn for the new menu without moving, sizing, reordering or
    // activating the window.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL DrawMenuBar(HWND handle)
{
    Window* window = FindWindowObject(handle);
    if (!window || !window->menu)
        return FALSE;
    // Only the frame is invalidated, and child windows are left out.
    RedrawWindow(handle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

HMENU GetSystemMenu(HWND handle, BOOL revert)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return nullptr;
    // With revert set, the window's copy is destroyed and null is returned; the next call without
    // revert builds a fresh one.
    if (revert) {
        if (window->systemMenu)
            DestroyMenu(window->systemMenu);
        window->systemMenu = nullptr;
        return nullptr;
    }
    // The menu is built on first request and kept on the window, so later calls return the same
    // handle and edits to it persist. Close is marked as the default item, and each command is the
    // matching SC_ system command.
    if (!window->systemMenu) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, SC_RESTORE, L"&Restore");
        AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
        AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
        AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
        AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | MF_DEFAULT, SC_CLOSE, L"&Close\tAlt+F4");
        window->systemMenu = menu;
    }
    return window->systemMenu;
}
