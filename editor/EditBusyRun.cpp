#include "editor/EditBusyRun.h"

#include "platform/sys/WaitSources.h"

#include <utility>

namespace {

bool IsInput(UINT code)
{
    return (code >= WM_KEYFIRST && code <= WM_KEYLAST) || (code >= WM_MOUSEFIRST && code <= WM_MOUSELAST)
        || (code >= WM_NCMOUSEMOVE && code <= WM_NCMBUTTONDBLCLK);
}

// What the program asks of itself, which may close the windows the run works in.
bool IsRequest(UINT code)
{
    return code == WM_QUIT || code == WM_CLOSE || (code >= WM_APP && code < 0xC000);
}

} // namespace

void EditBusyRun::Finish()
{
    m_waitCursor.reset();
    for (const MSG& message : std::exchange(m_later, {})) {
        if (message.message == WM_QUIT)
            ::PostQuitMessage(static_cast<int>(message.wParam));
        else
            ::PostMessageW(message.hwnd, message.message, message.wParam, message.lParam);
    }
}

bool EditBusyRun::KeepGoing()
{
    Handle(true);
    return !m_ended;
}

void EditBusyRun::Paint()
{
    Handle(false);
}

void EditBusyRun::Handle(bool mayEnd)
{
    if (!m_waitCursor)
        m_waitCursor.emplace();
    // A termination signal arrives through the wait sources, and the program posts its end.
    DispatchReadyWaitSources();
    MSG message;
    while (!(mayEnd && m_ended) && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        const UINT code = message.message;
        if (IsRequest(code)) {
            m_later.push_back(message);
            m_ended = m_ended || mayEnd;
        } else if (mayEnd && code == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            m_ended = true;
        } else if (!IsInput(code)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // Other input is dropped: it would act on the text in the middle of its change.
    }
    m_waitCursor->Restore();
}
