/*
 * Keeps a process-wide map from handles to owned Window objects, plus a list of top-level handles.
 * Find, Add, Remove and OwnerThread take the mutex for each call; the walking helpers reach
 * parents through Find, so each step locks on its own. The geometry helpers add up window rects
 * and parent client offsets along the parent chain. VisibleRegion clips a window by its shape, its
 * visible children, the visible siblings listed before each ancestor, and every ancestor's client
 * area and shape.
 */
#include "platform/user/WindowTree.h"
#include "platform/base/NeverDestroyed.h"

#include <algorithm>

namespace fln::user {

WindowTree& WindowTree::Instance()
{
    static NeverDestroyed<WindowTree> tree;
    return *tree;
}

Window* WindowTree::Find(HWND handle)
{
    // A null handle returns nullptr without taking the lock.
    if (!handle)
        return nullptr;
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : it->second.get();
}

Window* FindWindowObject(HWND handle)
{
    return WindowTree::Instance().Find(handle);
}

HWND WindowTree::Add(std::unique_ptr<Window> window)
{
    std::lock_guard lock(m_mutex);
    // Handles are counter values, not pointers; the counter grows by 4 per window, so if it holds
    // 0x10 the window gets 0x10 and the next one 0x14.
    HWND handle = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 4;
    window->handle = handle;
    m_windows.emplace(handle, std::move(window));
    return handle;
}

void WindowTree::Remove(HWND handle)
{
    std::unique_ptr<Window> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(handle);
        if (it == m_windows.end())
            return;
        // Moving the Window out means it is destroyed when the function returns, after the lock is
        // released.
        removed = std::move(it->second);
        m_windows.erase(it);
    }
    // Only the top-level list is updated here; a parent's children vector keeps the handle.
    std::erase(m_topLevels, handle);
}

std::optional<std::thread::id> WindowTree::OwnerThread(HWND handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(handle);
    if (it == m_windows.end())
        return std::nullopt;
    return it->second->thread;
}

std::vector<HWND>& WindowTree::SiblingsOf(Window& window)
{
    // A child whose parent handle is not found falls back to the top-level list.
    if (Window* parent = window.IsChild() ? Find(window.parent) : nullptr)
        return parent->children;
    return m_topLevels;
}

Window* WindowTree::FromNative(NativeWindowId native)
{
    if (!native)
        return nullptr;
    // Only top-level windows are searched.
    for (HWND handle : m_topLevels) {
        Window* window = Find(handle);
        if (window && window->native == native)
            return window;
    }
    return nullptr;
}

POINT WindowTree::WindowOriginOnScreen(const Window& window)
{
    POINT origin { window.rect.left, window.rect.top };
    if (window.IsChild()) {
        if (Window* parent = Find(window.parent)) {
            // This recurses up the chain. A top-level parent at (10,20) with client offset (2,3)
            // and a child at rect.left 5 gives child x = 5 + 12 = 17.
            POINT parentClient = ClientOriginOnScreen(*parent);
            origin.x += parentClient.x;
            origin.y += parentClient.y;
        }
    }
    return origin;
}

POINT WindowTree::ClientOriginOnScreen(const Window& window)
{
    POINT origin = WindowOriginOnScreen(window);
    return { origin.x + window.client.left, origin.y + window.client.top };
}

Window& WindowTree::TopLevelOf(Window& window)
{
    Window* current = &window;
    while (current->IsChild()) {
        Window* parent = Find(current->parent);
        // A broken chain stops at the last window found, not at a real top level.
        if (!parent)
            break;
        current = parent;
    }
    return *current;
}

POINT WindowTree::OriginInTopLevel(const Window& window)
{
    if (!window.IsChild())
        return { 0, 0 };
    Window* parent = Find(window.parent);
    if (!parent)
        return { 0, 0 };
    POINT parentOrigin = OriginInTopLevel(*parent);
    // Example: parent client offset (2,3) inside its top level and child rect at (5,5) gives (7,8)
    // plus the parent's own origin.
    return { parentOrigin.x + parent->client.left + window.rect.left, parentOrigin.y + parent->client.top + window.rect.top };
}

bool WindowTree::IsVisible(const Window& window)
{
    const Window* current = &window;
    while (current) {
        if (!(current->style & WS_VISIBLE))
            return false;
        if (!current->IsChild())
            return true;
        // A missing parent makes Find return null, so the loop ends and the result is false.
        current = Find(current->parent);
    }
    return false;
}

Region WindowTree::VisibleRegion(Window& window, bool clientOnly, bool clipChildren)
{
    // Work in the window's own coordinates; ancestors and siblings are moved into them.
    Region visible(clientOnly ? window.client : RECT { 0, 0, window.Width(), window.Height() });
    if (window.shape)
        visible = visible & *window.shape;
    if (clipChildren) {
        for (HWND childHandle : window.children) {
            Window* child = Find(childHandle);
            if (!child || !(child->style & WS_VISIBLE))
                continue;
            RECT r = child->rect;
            // Child rects are relative to the parent's client area, so they are moved by the
            // client origin.
            OffsetRect(&r, window.client.left, window.client.top);
            Region childArea(r);
            if (child->shape) {
                Region shape = *child->shape;
                shape.offset(r.left, r.top);
                childArea = shape;
            }
            visible = visible - childArea;
        }
    }
    Window* current = &window;
    POINT offset { 0, 0 }; // current's window origin in the window's coordinates
    while (current->IsChild()) {
        Window* parent = Find(current->parent);
        if (!parent)
            break;
        // Siblings above current that clip it.
        if (current->style & WS_CLIPSIBLINGS) {
            // Siblings listed before current are treated as above it; the loop stops at current.
            for (HWND siblingHandle : parent->children) {
                if (siblingHandle == current->handle)
                    break;
                Window* sibling = Find(siblingHandle);
                if (!sibling || !(sibling->style & WS_VISIBLE))
                    continue;
                RECT r = sibling->rect;
                // Sibling rects share current's parent-client coordinates; removing current's
                // position and adding offset puts them in the window's coordinates.
                OffsetRect(&r, offset.x - current->rect.left, offset.y - current->rect.top);
                visible = visible - Region(r);
            }
        }
        // The parent's client area, in the window's coordinates.
        offset.x -= current->rect.left + parent->client.left;
        offset.y -= current->rect.top + parent->client.top;
        RECT parentClient = parent->client;
        OffsetRect(&parentClient, offset.x, offset.y);
        visible = visible & Region(parentClient);
        if (parent->shape) {
            Region shape = *parent->shape;
            shape.offset(offset.x, offset.y);
            visible = visible & shape;
        }
        current = parent;
    }
    return visible;
}

} // namespace fln::user
