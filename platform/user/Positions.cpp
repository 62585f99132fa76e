// Show states, positions, sizes, z-order, coordinates and window regions.

#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTree.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace fln::user {
namespace {

// Far beyond any screen, yet the sum or difference of two coordinates in this range fits an int.
constexpr int kCoordinateLimit = 1 << 28;

// A stored placement, whatever it holds, comes up on a screen: no larger than the work area of its
// monitor, and moved inside it when it would lie wholly off it.
RECT PlacementOnScreen(const RECT& stored)
{
    // The work area of the monitor nearest the stored rectangle is used; if that query fails, the
    // primary work area from SPI_GETWORKAREA stands in.
    MONITORINFO monitor { sizeof monitor };
    RECT work {};
    if (GetMonitorInfoW(MonitorFromRect(&stored, MONITOR_DEFAULTTONEAREST), &monitor))
        work = monitor.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The size is computed in 64 bits so extreme stored coordinates cannot overflow. A reversed
    // rectangle gets size 0. The upper bound is kept at least 0 so std::clamp always has lo <= hi.
    const std::int64_t width = std::clamp<std::int64_t>(std::int64_t { stored.right } - stored.left, 0, std::max(0, work.right - work.left));
    const std::int64_t height = std::clamp<std::int64_t>(std::int64_t { stored.bottom } - stored.top, 0, std::max(0, work.bottom - work.top));
    std::int64_t left = stored.left, top = stored.top;
    // Only a rectangle with no overlap at all is moved; one that overlaps partly keeps its place
    // and is only shrunk. Example: work {0,0,1920,1040} and stored {3000,100,3800,700} give width
    // 800; left 3000 >= 1920, so left becomes clamp(3000, 0, 1120) = 1120, giving
    // {1120,100,1920,700}.
    if (left + width <= work.left || left >= work.right || top + height <= work.top || top >= work.bottom) {
        // Width is at most the work width, so work.right - width is never below work.left and the
        // clamp bounds stay ordered.
        left = std::clamp<std::int64_t>(left, work.left, work.right - width);
        top = std::clamp<std::int64_t>(top, work.top, work.bottom - height);
    }
    return { static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width), static_cast<LONG>(top + height) };
}

// Moves the handle within its sibling list, whose front is the top (HWND_BOTTOM appends).
// HWND_TOPMOST and HWND_NOTOPMOST also set or clear WS_EX_TOPMOST before placing.
void Restack(Window& window, HWND insertAfter)
{
    auto& siblings = WindowTree::Instance().SiblingsOf(window);
    // Removing first keeps the handle from being listed twice, whatever its old place.
    std::erase(siblings, window.handle);
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(window.handle);
        return;
    }
    auto it = siblings.begin();
    // HWND_TOP is the null handle, so a null insertAfter lands here too and means the top.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || insertAfter == HWND_TOP) {
        if (insertAfter == HWND_TOPMOST)
            window.exStyle |= WS_EX_TOPMOST;
        if (insertAfter == HWND_NOTOPMOST)
            window.exStyle &= ~WS_EX_TOPMOST;
        // Windows that are not topmost stay below topmost ones.
        if (!(window.exStyle & WS_EX_TOPMOST) && window.IsTopLevel()) {
            // A non-topmost top-level window skips the leading run of topmost windows and goes
            // just below the last of them. A child goes to the very front.
            while (it != siblings.end()) {
                Window* other = FindWindowObject(*it);
                // A handle with no window object ends the scan, so the window goes above it.
                if (!other || !(other->exStyle & WS_EX_TOPMOST))
                    break;
                ++it;
            }
        }
        siblings.insert(it, window.handle);
    } else {
        // The window goes just below insertAfter. A handle not in the list puts it at the bottom,
        // since find then returns end.
        it = std::ranges::find(siblings, insertAfter);
        siblings.insert(it == siblings.end() ? siblings.end() : it + 1, window.handle);
    }
    if (window.native && window.style & WS_VISIBLE)
        CurrentDisplay().RaiseNativeWindow(window.native);
}

// What windows show of themselves, in their own coordinates.
using VisibleParts = std::vector<std::pair<HWND, Region>>;

// What each visible child window overlapping `window` shows of itself (`window` included), taken
// before `window` changes place in the z-order.
VisibleParts OverlappingSiblingsVisibleParts(Window& window)
{
    WindowTree& tree = WindowTree::Instance();
    VisibleParts parts;
    // Every visible sibling whose rectangle meets the window's is recorded; the window meets
    // itself, so it is included when visible and not empty.
    for (HWND handle : tree.SiblingsOf(window)) {
        Window* sibling = tree.Find(handle);
        RECT overlap;
        if (sibling && tree.IsVisible(*sibling) && IntersectRect(&overlap, &sibling->rect, &window.rect))
            parts.emplace_back(handle, tree.VisibleRegion(*sibling, false, false));
    }
    return parts;
}

// Siblings clip each other only where they ask to (WS_CLIPSIBLINGS); what a restack uncovers of a
// child window is painted again, frame and all, so that the window above shows on top.
void PaintWhatRestackingUncovered(const VisibleParts& before)
{
    WindowTree& tree = WindowTree::Instance();
    for (const auto& [handle, shown] : before) {
        Window* sibling = tree.Find(handle);
        // A sibling destroyed since the snapshot is skipped.
        if (!sibling)
            continue;
        // What is shown now minus what was shown before is what the restack exposed. A sibling
        // that only lost area gives an empty difference and is left alone.
        Region uncovered = tree.VisibleRegion(*sibling, false, false) - shown;
        if (!uncovered.isEmpty())
            InvalidateWindowArea(*sibling, uncovered, true, true, true);
    }
}

// A window's shape in its own coordinates: its region, else its whole rectangle.
Region ShapeOf(const Window& window)
{
    // Without a region the shape spans 0,0 to width,height, the whole rectangle in window
    // coordinates.
    return window.shape ? *window.shape : Region(RECT { 0, 0, window.Width(), window.Height() });
}

// The part of the screen a top-level window covers.
Region OnScreen(const Window& topLevel)
{
    Region shape = ShapeOf(topLevel);
    // For example, a 100x50 window at (300,200) covers {300,200,400,250} on the screen.
    shape.offset(topLevel.rect.left, topLevel.rect.top);
    return shape;
}

// Shows again what lay beneath an area a window no longer covers (in its parent's client
// coordinates, or on the screen for a top-level window). A child's parent repaints it, since they
// share one surface. The top-level windows below present their own surfaces there again, lowest
// first: a display whose screen is only what was presented to it (headless) would otherwise keep
// the window's old pixels.
void ShowWhatLayBeneath(Window& window, Region area)
{
    // The area is offset by the parent's client origin, turning parent-client coordinates into the
    // parent's window coordinates used for invalidation.
    if (window.IsChild()) {
        if (Window* parent = FindWindowObject(window.parent)) {
            area.offset(parent->client.left, parent->client.top);
            InvalidateWindowArea(*parent, area, true, false, true);
        }
        return;
    }
    // TopLevels is ordered top first: entries before self lie above it, entries after lie below.
    const auto& topLevels = WindowTree::Instance().TopLevels();
    const auto self = std::ranges::find(topLevels, window.handle);
    if (self == topLevels.end())
        return;
    for (auto it = topLevels.begin(); it != self; ++it) // what windows above it cover stays theirs
        if (Window* above = FindWindowObject(*it); above && WindowTree::Instance().IsVisible(*above))
            area = area - OnScreen(*above);
    // Walks upward from the bottom and stops just below self. A reverse iterator's base is one
    // past its element, so base == self + 1 means it reached self. Lower windows present first,
    // and higher ones overwrite them where they overlap.
    for (auto it = topLevels.rbegin(); it.base() != self + 1; ++it) {
        Window* below = FindWindowObject(*it);
        if (!below || !WindowTree::Instance().IsVisible(*below))
            continue;
        // Only the part within this window's rectangle is presented, moved into its own
        // coordinates, one rectangle at a time.
        Region inBelow = area & Region(below->rect);
        inBelow.offset(-below->rect.left, -below->rect.top);
        for (const RECT& part : inBelow.rects())
            PresentWindow(*below, part);
    }
}

// A main window shown for the first time steps down and right, as the system cascades new
// windows, while another run of the program has its main window at that very place.
void StepClearOfOtherRuns(const Window& window, WINDOWPOS& position)
{
    // Only an unowned top-level window with a full caption counts, and only if it is neither a
    // popup nor minimized or maximized. It is checked on its first native show.
    const bool mainWindow = window.IsTopLevel() && !window.owner && (window.style & WS_CAPTION) == WS_CAPTION
        && !(window.style & (WS_POPUP | WS_MAXIMIZE | WS_MINIMIZE));
    if (!mainWindow || window.shownOnce || !window.native)
        return;
    // position already holds the current rectangle for any part the caller kept, filled in by
    // SetWindowPos.
    RECT r { position.x, position.y, position.x + position.cx, position.y + position.cy };
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // At most 16 steps, so the loop ends even when every place is taken. With a step of 30,
    // (100,100) goes to (130,130). Crossing the work area's right or bottom edge wraps to its
    // top-left corner.
    for (int steps = 0; steps < 16 && CurrentDisplay().OtherRunsWindowAt(r); ++steps) {
        OffsetRect(&r, step, step);
        if (r.right > work.right || r.bottom > work.bottom)
            OffsetRect(&r, work.left - r.left, work.top - r.top);
    }
    // SWP_NOMOVE is cleared only when the place changed, so the new x and y take effect even if
    // the caller asked not to move.
    if (r.left != position.x || r.top != position.y) {
        position.x = r.left;
        position.y = r.top;
        position.flags &= ~SWP_NOMOVE;
    }
}

} // namespace

} // namespace fln::user

using namespace fln::user;

// Order of work: WM_WINDOWPOSCHANGING, the new rectangle and WM_NCCALCSIZE, restacking,
// visibility, the native window, repainting, activation, then WM_WINDOWPOSCHANGED. The window is
// looked up again after the first two messages and after activation, since a handler may destroy
// it.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return FALSE;
    WINDOWPOS position { handle, insertAfter, x, y, cx, cy, flags };
    // Parts the caller keeps come from the current rectangle, so the handler and the change tests
    // see real values.
    if (flags & SWP_NOMOVE)
        position.x = window->rect.left, position.y = window->rect.top;
    if (flags & SWP_NOSIZE)
        position.cx = window->Width(), position.cy = window->Height();
    bool visible = window->style & WS_VISIBLE;
    // Showing a visible window or hiding a hidden one is dropped. The messages then report only
    // changes, and cascading and activation do not run again.
    if ((flags & SWP_SHOWWINDOW) && visible)
        position.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !visible)
        position.flags &= ~SWP_HIDEWINDOW;
    if (position.flags & SWP_SHOWWINDOW)
        StepClearOfOtherRuns(*window, position);
    // The handler may rewrite the position and its flags; the next step adopts them.
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendToWindow(*window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
        if (!(window = FindWindowObject(handle)))
            return FALSE;
    }
    flags = position.flags;
    // With every value within 2^28, x + cx and y + cy stay within 2^29 and cannot overflow an int.
    // A negative size becomes 0.
    position.x = std::clamp(position.x, -kCoordinateLimit, kCoordinateLimit);
    position.y = std::clamp(position.y, -kCoordinateLimit, kCoordinateLimit);
    position.cx = std::clamp(position.cx, 0, kCoordinateLimit);
    position.cy = std::clamp(position.cy, 0, kCoordinateLimit);
    RECT oldRect = window->rect;
    RECT newRect { position.x, position.y, position.x + position.cx, position.y + position.cy };
    bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left || newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
    bool wasVisible = WindowTree::Instance().IsVisible(*window);
    // These bits go only into the reported position. The local flags copy was taken earlier, so
    // later steps test moved and sized instead.
    if (!moved)
        position.flags |= SWP_NOMOVE;
    if (!sized)
        position.flags |= SWP_NOSIZE;

    // The rectangle is stored before WM_NCCALCSIZE, so a handler that reads it sees the new one.
    window->rect = newRect;
    // A plain move keeps the client offset within the window; only a new size or frame recomputes
    // it.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        // rgrc[0] holds the new window rectangle and, on return, the new client area. rgrc[1]
        // holds the old window rectangle and rgrc[2] the old client area. All are in the parent's
        // coordinates, hence the offset of the window-relative client rectangle.
        NCCALCSIZE_PARAMS params {};
        params.rgrc[0] = newRect;
        params.rgrc[1] = oldRect;
        RECT oldClient = window->client;
        OffsetRect(&oldClient, oldRect.left, oldRect.top);
        params.rgrc[2] = oldClient;
        params.lppos = &position;
        SendToWindow(*window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!(window = FindWindowObject(handle)))
            return FALSE;
        // The result is made window-relative, and a reversed one collapses to zero width or
        // height.
        RECT client = params.rgrc[0];
        OffsetRect(&client, -newRect.left, -newRect.top);
        client.right = std::max(client.left, client.right);
        client.bottom = std::max(client.top, client.bottom);
        window->client = client;
    }
    if (!(flags & SWP_NOZORDER)) {
        // Only a child being redrawn is compared before and after; otherwise the snapshot is empty
        // and nothing is repainted for the restack.
        const bool repaint = window->IsChild() && !(flags & SWP_NOREDRAW);
        // The snapshot must precede Restack, because it records what the old z-order showed.
        const VisibleParts shownBefore = repaint ? OverlappingSiblingsVisibleParts(*window) : VisibleParts {};
        Restack(*window, insertAfter);
        PaintWhatRestackingUncovered(shownBefore);
    }
    if (flags & SWP_SHOWWINDOW)
        window->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        window->style &= ~WS_VISIBLE;
    bool nowVisible = WindowTree::Instance().IsVisible(*window);

    if (window->native) {
        Display& display = CurrentDisplay();
        if (moved || sized) {
            display.MoveNativeWindow(window->native, newRect);
            // A window not drawn yet gets its surface at its size when it is first drawn.
            if (sized && window->surface)
                EnsureSurface(*window);
        }
        if (flags & SWP_SHOWWINDOW) {
            // shownOnce is set only here, for native windows, so StepClearOfOtherRuns acts on the
            // first show alone.
            window->shownOnce = true;
            display.ShowNativeWindow(window->native, true, !(flags & SWP_NOACTIVATE));
        }
        if (flags & SWP_HIDEWINDOW)
            display.ShowNativeWindow(window->native, false, false);
    }
    if (!(flags & SWP_NOREDRAW)) {
        // The old rectangle goes back to what lies beneath once the window moved, resized or
        // vanished. If the window is still visible, it is then invalidated whole below.
        if (wasVisible && (moved || sized || !nowVisible))
            ShowWhatLayBeneath(*window, Region(oldRect));
        // A window that appears, moves, resizes or changes frame is invalidated whole, frame
        // included.
        if (nowVisible && (!wasVisible || moved || sized || (flags & SWP_FRAMECHANGED)))
            InvalidateWindowArea(*window, Region(RECT { 0, 0, window->Width(), window->Height() }), true, true, true);
    }
    // Only a real show activates. Re-showing a visible window lost SWP_SHOWWINDOW above, so it is
    // not activated here.
    if ((flags & SWP_SHOWWINDOW) && window->IsTopLevel() && !(flags & SWP_NOACTIVATE) && !(window->exStyle & WS_EX_NOACTIVATE)) {
        SetActiveWindow(handle);
        // A window destroyed during activation gets no WM_WINDOWPOSCHANGED.
        if (!(window = FindWindowObject(handle)))
            return TRUE; // destroyed while being activated
    }
    // Sent even when nothing changed; position then carries SWP_NOMOVE and SWP_NOSIZE.
    SendToWindow(*window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    // Never restacks or activates. A FALSE repaint skips all invalidation, including the uncovered
    // old place.
    return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Every path returns whether the window's own WS_VISIBLE was set before the call.
BOOL ShowWindow(HWND handle, int command)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return FALSE;
    bool wasVisible = window->style & WS_VISIBLE;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    switch (command) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        // WM_SHOWWINDOW goes out before anything changes, and its handler may destroy the window.
        SendToWindow(*window, WM_SHOWWINDOW, FALSE, 0);
        if (!(window = FindWindowObject(handle)))
            return TRUE;
        // The owner takes the display's keyboard before the active window goes: once it is gone
        // the server would give keys typed meanwhile to no window of ours, and they would be lost.
        if (GetActiveWindow() == handle && IsWindowVisible(window->owner))
            FocusNatively(window->owner);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
        if (!(window = FindWindowObject(handle)))
            return TRUE;
        // If the window is still active, activation passes to a visible owner, else to no window.
        if (GetActiveWindow() == handle) {
            HWND owner = window->owner;
            SetActiveWindow(IsWindowVisible(owner) ? owner : nullptr);
        }
        // Focus on the window or a descendant moves to a child's parent or is cleared. The lookup
        // is repeated because SetActiveWindow can destroy the window.
        if ((window = FindWindowObject(handle)) && (GetFocus() == handle || IsChild(handle, GetFocus())))
            SetFocus(window->IsChild() ? window->parent : nullptr);
        return TRUE;
    case SW_MAXIMIZE: {
        // normalRect is saved only when leaving the normal state, so it keeps the rectangle from
        // before the first minimize or maximize.
        if (!(window->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            window->normalRect = window->rect;
        window->style = (window->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        window->restoreMaximized = false;
        if (window->native)
            CurrentDisplay().SetNativeState(window->native, NativeWindowState::Maximized);
        MONITORINFO info { sizeof info };
        GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info);
        // A top-level window fills the work area exactly (it has no frame while maximised).
        RECT r = info.rcWork;
        if (window->IsChild()) {
            // A child's frame lies outside its parent's client area; a maximised MDI child's
            // caption too, since the frame's menu bar takes its buttons.
            GetClientRect(window->parent, &r);
            // AdjustWindowRectEx on an empty rectangle yields negative left/top and positive
            // right/bottom extents, which grow the client rectangle outward. With WS_THICKFRAME,
            // no edges, frame 4 and caption 20 on a 400x300 client, an MDI child gets
            // {-4,-24,404,304} and another child {-4,-4,404,304}.
            RECT frame {};
            DWORD outside = (window->exStyle & WS_EX_MDICHILD) ? window->style : window->style & ~WS_CAPTION;
            AdjustWindowRectEx(&frame, outside, FALSE, window->exStyle);
            r = { r.left + frame.left, r.top + frame.top, r.right + frame.right, r.bottom + frame.bottom };
        }
        if (!wasVisible)
            SendToWindow(*window, WM_SHOWWINDOW, TRUE, 0);
        // WS_MAXIMIZE is already set when SWP_FRAMECHANGED makes SetWindowPos send WM_NCCALCSIZE.
        SetWindowPos(handle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        return wasVisible;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!(window->style & (WS_MAXIMIZE | WS_MINIMIZE)))
            window->normalRect = window->rect;
        // Recorded only on the first minimize, so minimizing again keeps whether the window was
        // maximized.
        if (!(window->style & WS_MINIMIZE))
            window->restoreMaximized = window->style & WS_MAXIMIZE;
        window->style |= WS_MINIMIZE;
        window->style &= ~WS_MAXIMIZE;
        if (window->native)
            CurrentDisplay().SetNativeState(window->native, NativeWindowState::Minimized);
        // The rectangle and visibility stay. Only the style, the native state and WM_SIZE change,
        // and activation is dropped if held.
        SendToWindow(*window, WM_SIZE, SIZE_MINIMIZED, 0);
        if (GetActiveWindow() == handle)
            SetActiveWindow(nullptr);
        return wasVisible;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        // SW_RESTORE of a minimized, once-maximized window maximizes it again; the maximize branch
        // leaves normalRect alone because WS_MINIMIZE is still set.
        if ((window->style & WS_MINIMIZE) && window->restoreMaximized && command == SW_RESTORE)
            return ShowWindow(handle, SW_MAXIMIZE);
        if (window->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
            window->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            window->restoreMaximized = false;
            if (window->native)
                CurrentDisplay().SetNativeState(window->native, NativeWindowState::Normal);
            RECT r = window->normalRect;
            if (!wasVisible)
                SendToWindow(*window, WM_SHOWWINDOW, TRUE, 0);
            // SetWindowPos strips SWP_SHOWWINDOW from a visible window, so the display is asked
            // here to show it again.
            if (window->native && wasVisible)
                CurrentDisplay().ShowNativeWindow(window->native, true, true);
            SetWindowPos(handle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
            return wasVisible;
        }
        // A window already in the normal state takes the general show path below, as do all
        // commands not listed.
        break;
    }
    bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_SHOWMINNOACTIVE && window->IsTopLevel()
        && !(window->exStyle & WS_EX_NOACTIVATE);
    if (!wasVisible) {
        SendToWindow(*window, WM_SHOWWINDOW, TRUE, 0);
        if (!(window = FindWindowObject(handle)))
            return FALSE;
    }
    // Activating also raises the window to the top; a non-activating show keeps its z-order.
    if (!activate)
        flags |= SWP_NOACTIVATE;
    else
        flags &= ~SWP_NOZORDER;
    SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    // SetWindowPos activates only windows it newly shows, so an already visible one is activated
    // here.
    if (activate && wasVisible)
        SetActiveWindow(handle);
    return wasVisible;
}

// The duration is ignored and nothing animates. Showing is followed by an immediate paint.
BOOL AnimateWindow(HWND handle, DWORD, DWORD flags)
{
    if (!IsWindow(handle))
        return FALSE;
    if (flags & AW_HIDE)
        return ShowWindow(handle, SW_HIDE) ? TRUE : FALSE;
    // Showing an already visible window fails and changes nothing.
    if (IsWindowVisible(handle))
        return FALSE;
    ShowWindow(handle, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    UpdateWindow(handle);
    return TRUE;
}

BOOL BringWindowToTop(HWND handle)
{
    // Restacks without activating, since SetWindowPos activates only windows it shows.
    return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {
// The set behind an HDWP: requests in deferral order, applied one by one at the end.
struct DeferredPositions {
    std::vector<WINDOWPOS> positions;
};
}

HDWP BeginDeferWindowPos(int count)
{
    // count only reserves capacity; more positions may still be deferred.
    if (count < 0)
        return nullptr;
    auto* deferred = new DeferredPositions;
    deferred->positions.reserve(static_cast<size_t>(count));
    return reinterpret_cast<HDWP>(deferred);
}

HDWP DeferWindowPos(HDWP handle, HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto* deferred = reinterpret_cast<DeferredPositions*>(handle);
    if (!deferred)
        return nullptr;
    // After this the old handle is freed and must not reach EndDeferWindowPos; a null handle fails
    // without freeing.
    if (!IsWindow(window)) {
        delete deferred; // a failed call frees the whole set, as callers expect
        return nullptr;
    }
    // The set grows in place, so the handle stays the same.
    deferred->positions.push_back({ window, insertAfter, x, y, cx, cy, flags });
    return handle;
}

BOOL EndDeferWindowPos(HDWP handle)
{
    auto* deferred = reinterpret_cast<DeferredPositions*>(handle);
    if (!deferred)
        return FALSE;
    BOOL result = TRUE;
    // Each position applies with its own messages and repaint. A failure does not stop the rest
    // but makes the result FALSE.
    for (const WINDOWPOS& p : deferred->positions) {
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
            result = FALSE;
    }
    delete deferred;
    return result;
}

BOOL GetWindowRect(HWND handle, LPRECT rect)
{
    if (!rect)
        return FALSE;
    // The desktop spans the primary screen size from 0,0.
    if (handle == GetDesktopWindow()) {
        SetRect(rect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return TRUE;
    }
    Window* window = FindWindowObject(handle);
    if (!window)
        return FALSE;
    POINT origin = WindowTree::Instance().WindowOriginOnScreen(*window);
    SetRect(rect, origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height());
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect)
{
    if (!rect)
        return FALSE;
    if (handle == GetDesktopWindow())
        return GetWindowRect(handle, rect);
    Window* window = FindWindowObject(handle);
    if (!window)
        return FALSE;
    // The client rectangle always starts at 0,0; only its size comes from the stored client area.
    SetRect(rect, 0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top);
    return TRUE;
}

BOOL GetWindowPlacement(HWND handle, WINDOWPLACEMENT* placement)
{
    Window* window = FindWindowObject(handle);
    if (!window || !placement)
        return FALSE;
    // WPF_RESTORETOMAXIMIZED is reported only while minimized, the one state where restoring can
    // lead to maximized.
    placement->flags = (window->style & WS_MINIMIZE) && window->restoreMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = (window->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (window->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Minimized and maximized positions are not tracked and come back as -1,-1.
    placement->ptMinPosition = { -1, -1 };
    placement->ptMaxPosition = { -1, -1 };
    placement->rcNormalPosition = (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? window->normalRect : window->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND handle, const WINDOWPLACEMENT* placement)
{
    Window* window = FindWindowObject(handle);
    if (!window || !placement)
        return FALSE;
    // The stored placement is brought on screen, then kept as the rectangle to restore to.
    const RECT r = PlacementOnScreen(placement->rcNormalPosition);
    window->normalRect = r;
    // A normal window moves there at once; a minimized or maximized one keeps its place until
    // restored.
    if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(handle, static_cast<int>(placement->showCmd));
    // The placement's flag overrides what ShowWindow recorded, and only if the window ends up
    // minimized.
    if ((window = FindWindowObject(handle)) && (window->style & WS_MINIMIZE))
        window->restoreMaximized = placement->flags & WPF_RESTORETOMAXIMIZED;
    return TRUE;
}

// Grows a client rectangle by one frame width on all sides, then adds the caption and a one-row
// menu above. With WS_BORDER alone and a border metric of 1, {0,0,100,50} becomes {-1,-1,101,51}.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    int frame = 0;
    // WS_CAPTION includes WS_BORDER, so a captioned window never takes this first branch through
    // WS_DLGFRAME.
    if (exStyle & WS_EX_DLGMODALFRAME || ((style & WS_DLGFRAME) && !(style & WS_BORDER) && !(style & WS_THICKFRAME)))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_CAPTION) == WS_CAPTION)
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        frame += GetSystemMetrics(SM_CXBORDER);
    // The horizontal frame metric is used vertically too.
    InflateRect(rect, frame, frame);
    if ((style & WS_CAPTION) == WS_CAPTION)
        rect->top -= (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL ClientToScreen(HWND handle, LPPOINT point)
{
    Window* window = FindWindowObject(handle);
    if (!window || !point)
        return FALSE;
    POINT origin = WindowTree::Instance().ClientOriginOnScreen(*window);
    *point = OffsetPoint(*point, origin.x, origin.y);
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point)
{
    Window* window = FindWindowObject(handle);
    if (!window || !point)
        return FALSE;
    // The origin is negated in 64 bits, so the most negative int cannot overflow when negated.
    POINT origin = WindowTree::Instance().ClientOriginOnScreen(*window);
    *point = OffsetPoint(*point, -std::int64_t { origin.x }, -std::int64_t { origin.y });
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A handle with no window, such as null, counts as the screen with origin 0,0.
    POINT fromOrigin {}, toOrigin {};
    if (Window* window = FindWindowObject(from))
        fromOrigin = WindowTree::Instance().ClientOriginOnScreen(*window);
    if (Window* window = FindWindowObject(to))
        toOrigin = WindowTree::Instance().ClientOriginOnScreen(*window);
    // From origin (100,50) to origin (30,20) gives dx 70 and dy 30, added to each point.
    int dx = fromOrigin.x - toOrigin.x;
    int dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; points && i < count; ++i)
        points[i] = OffsetPoint(points[i], dx, dy);
    // dx is packed in the low word and dy in the high word, each truncated to 16 bits. With null
    // points nothing moves, but the offset is still returned.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {
bool ShapeHolds(const Window& window, POINT windowPoint)
{
    // No region means every point of the rectangle holds; callers test the rectangle first.
    return !window.shape || window.shape->contains(windowPoint.x, windowPoint.y);
}

// Whether a child lets the point through to the windows beneath it (a group box, a plain
// static), as it answers WM_NCHITTEST.
bool IsTransparentAt(HWND window, POINT screenPoint)
{
    // The screen point is packed as 16-bit words, and the child's own handler answers
    // synchronously.
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y)))
        == HTTRANSPARENT;
}

// The deepest visible, enabled child of window under a point in its client coordinates; a child
// that is transparent there gives way to the siblings beneath it.
HWND DeepestChildAt(Window& window, POINT clientPoint, POINT screenPoint)
{
    // Children are tried in list order, and the first holding the point wins. Child rectangles are
    // in this window's client coordinates.
    for (HWND childHandle : window.children) {
        Window* child = FindWindowObject(childHandle);
        if (!child || !(child->style & WS_VISIBLE) || !PtInRect(&child->rect, clientPoint))
            continue;
        POINT windowPoint { clientPoint.x - child->rect.left, clientPoint.y - child->rect.top };
        if (!ShapeHolds(*child, windowPoint))
            continue;
        // A disabled child takes the point itself: its children are not searched and no
        // transparency test runs.
        if (child->style & WS_DISABLED)
            return childHandle;
        POINT childClient { windowPoint.x - child->client.left, windowPoint.y - child->client.top };
        // Only a point in the child's client area searches its children; in its frame the child is
        // the answer.
        const HWND found = PtInRect(&child->client, windowPoint) ? DeepestChildAt(*child, childClient, screenPoint) : childHandle;
        // Only a child that is itself the answer is asked about transparency; a deeper window
        // found inside it is returned as is.
        if (found == childHandle && IsTransparentAt(childHandle, screenPoint))
            continue;
        return found;
    }
    return window.handle;
}

// The topmost visible top-level window whose shape holds the screen point.
HWND TopLevelWindowAt(POINT screenPoint)
{
    for (HWND handle : WindowTree::Instance().TopLevels()) {
        Window* window = FindWindowObject(handle);
        // Minimized windows are skipped; the first window in TopLevels order holding the point
        // wins.
        if (!window || !(window->style & WS_VISIBLE) || (window->style & WS_MINIMIZE) || !PtInRect(&window->rect, screenPoint))
            continue;
        if (!ShapeHolds(*window, { screenPoint.x - window->rect.left, screenPoint.y - window->rect.top }))
            continue;
        return handle;
    }
    return nullptr;
}
} // namespace

HWND WindowFromPoint(POINT screenPoint)
{
    Window* topLevel = FindWindowObject(TopLevelWindowAt(screenPoint));
    if (!topLevel)
        return nullptr;
    // A point in the frame gives the top-level window itself; in its client area the search
    // descends its children.
    POINT windowPoint { screenPoint.x - topLevel->rect.left, screenPoint.y - topLevel->rect.top };
    if (!PtInRect(&topLevel->client, windowPoint))
        return topLevel->handle;
    return DeepestChildAt(*topLevel, { windowPoint.x - topLevel->client.left, windowPoint.y - topLevel->client.top }, screenPoint);
}

HWND ChildWindowFromPointEx(HWND parentHandle, POINT clientPoint, UINT flags)
{
    Window* parent = FindWindowObject(parentHandle);
    if (!parent)
        return nullptr;
    // Outside the parent's client area, measured from 0,0, the result is null.
    RECT client { 0, 0, parent->client.right - parent->client.left, parent->client.bottom - parent->client.top };
    if (!PtInRect(&client, clientPoint))
        return nullptr;
    // Only direct children are tested, by rectangle alone, with regions ignored. The first not
    // excluded by the flags wins; if none does, the parent is returned.
    for (HWND childHandle : parent->children) {
        Window* child = FindWindowObject(childHandle);
        if (!child || !PtInRect(&child->rect, clientPoint))
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (child->exStyle & WS_EX_TRANSPARENT))
            continue;
        return childHandle;
    }
    return parentHandle;
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint)
{
    // CWP_ALL skips nothing, so hidden, disabled or transparent children can be returned.
    return ChildWindowFromPointEx(parent, clientPoint, CWP_ALL);
}

int SetWindowRgn(HWND handle, HRGN region, BOOL redraw)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return 0;
    // The old shape is taken first so the area it loses can be shown again below.
    const Region before = ShapeOf(*window);
    if (region) {
        const Region* shape = fln::gdi::regionOf(region);
        // A handle that is not a region fails with 0 and is not deleted.
        if (!shape)
            return 0;
        window->shape = *shape;
        DeleteObject(region); // the window owns the region now
    } else {
        window->shape.reset();
    }
    // The native window gets the shape as rectangles; an empty list removes it.
    if (window->native)
        CurrentDisplay().SetNativeShape(window->native, window->shape ? window->shape->rects() : std::vector<RECT> {});
    // A hidden window only stores its shape.
    if (!WindowTree::Instance().IsVisible(*window))
        return 1;
    // Whatever the window no longer covers shows what lies beneath it, redrawn or not.
    Region uncovered = before - ShapeOf(*window);
    // The lost area moves from window coordinates to the parent's client area or the screen, as
    // ShowWhatLayBeneath expects.
    uncovered.offset(window->rect.left, window->rect.top);
    ShowWhatLayBeneath(*window, uncovered);
    if (redraw)
        InvalidateWindowArea(*window, Region(RECT { 0, 0, window->Width(), window->Height() }), true, true, true);
    return 1;
}

int GetWindowRgn(HWND handle, HRGN region)
{
    Window* window = FindWindowObject(handle);
    // A window without a region reports ERROR.
    if (!window || !window->shape)
        return ERROR;
    if (!fln::gdi::regionOf(region))
        return ERROR;
    // Copies through a temporary handle, deleted afterwards; the result is CombineRgn's
    // complexity.
    HRGN copy = fln::gdi::createRegionHandle(*window->shape);
    int complexity = CombineRgn(region, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
    return complexity;
}
