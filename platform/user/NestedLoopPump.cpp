// The pump of the loops nested in a message's handling, and where a close goes while they run.

#include "platform/sys/WaitSources.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTree.h"

#include <utility>

namespace {

// The innermost pump; each pump knows the one outside it. User-interface thread only.
NestedLoopPump* g_innermost = nullptr;

NestedLoopPump::TurnHook& TurnHookSlot()
{
    static NestedLoopPump::TurnHook hook;
    return hook;
}

} // namespace

NestedLoopPump::NestedLoopPump(HWND box)
    : m_box(box)
    , m_outer(std::exchange(g_innermost, this))
{
}

NestedLoopPump::~NestedLoopPump()
{
    g_innermost = m_outer;
}

NestedLoopPump::TurnHook NestedLoopPump::SetTurnHook(TurnHook hook)
{
    return std::exchange(TurnHookSlot(), std::move(hook));
}

bool NestedLoopPump::KeepGoing()
{
    if (const TurnHook& hook = TurnHookSlot())
        hook();
    {
        // A termination signal or a bus call that comes meanwhile is served as the main loop serves it.
        MessageHandlingScope handling;
        DispatchReadyWaitSources();
    }
    return !Ending();
}

bool NestedLoopPump::Next(MSG& message, UINT removeFlags)
{
    if (!KeepGoing() || !PeekMessageW(&message, nullptr, 0, 0, removeFlags))
        return false;
    if (message.message != WM_QUIT)
        return true;
    // The quit ends this loop; the loop outside every handler ends the program with it.
    if (removeFlags & PM_REMOVE)
        PostQuitMessage(static_cast<int>(message.wParam));
    m_ended = true;
    return false;
}

void NestedLoopPump::Wait(int timeoutMs)
{
    if (!Ending())
        fln::user::WaitForMessage(timeoutMs);
}

bool NestedLoopPump::Ending() const
{
    return m_ended || OuterLoopMessageWaiting();
}

void NestedLoopPump::PaintWindows()
{
    for (HWND topLevel : fln::user::WindowTree::Instance().TopLevels())
        UpdateWindow(topLevel);
    fln::user::FlushPresents();
}

bool NestedLoopPump::Owns(HWND window) const
{
    for (HWND owner = window; m_box && owner; owner = GetWindow(GetAncestor(owner, GA_ROOT), GW_OWNER))
        if (owner == m_box)
            return true;
    return false;
}

// A close of a loop's own box (or of a window it owns) is that loop's: the loops above it end as
// by cancel and it handles the close. Any other close is the outermost loop's, which every loop
// ends for: a loop that cannot close its windows (a menu, a drag, a script's run) never takes it.
void NestedLoopPump::PostCloseRequest(HWND window)
{
    for (NestedLoopPump* pump = g_innermost; pump; pump = pump->m_outer) {
        if (!pump->Owns(window))
            continue;
        for (NestedLoopPump* above = g_innermost; above != pump; above = above->m_outer)
            above->m_ended = true;
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (g_innermost)
        PostOuterLoopMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
