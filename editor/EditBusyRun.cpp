#include "editor/EditBusyRun.h"

#include <algorithm>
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
    return code == WM_CLOSE || (code >= WM_APP && code < 0xC000);
}

} // namespace

void EditBusyRun::Finish()
{
    m_pump.reset();
    m_waitCursor.reset();
    for (const MSG& message : std::exchange(m_later, {}))
        ::PostMessageW(message.hwnd, message.message, message.wParam, message.lParam);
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
    Start();
    // The pump serves the bus and a termination signal, and fetches; the program's end, a close for
    // the outermost loop or a quit (left for the loops outside) end a run that may end as Esc does.
    // Each window paints once a check: a paint that asks for another (a long line coloured a part
    // a paint) goes on at the next, not in a loop here.
    std::vector<HWND> painted;
    MSG message;
    while (!(mayEnd && m_ended) && m_pump->Next(message, PM_NOREMOVE)) {
        if (message.message == WM_PAINT && std::find(painted.begin(), painted.end(), message.hwnd) != painted.end())
            break;
        if (!m_pump->Next(message))
            break;
        const UINT code = message.message;
        if (code == WM_PAINT)
            painted.push_back(message.hwnd);
        if (IsRequest(code) || (!mayEnd && IsInput(code))) {
            // Work that may not be given up leaves the input, Esc too, for after it.
            m_later.push_back(message);
            m_ended = m_ended || (mayEnd && IsRequest(code));
        } else if (code == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            m_ended = true;
        } else if (!IsInput(code)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // Other input is dropped: it would act on the text in the middle of its change.
    }
    if (m_pump->Ending()) {
        if (mayEnd)
            m_ended = true;
        else
            m_pump->PaintWindows(); // work that is not given up shows its progress to its end
    }
    m_waitCursor->Restore();
}

void EditBusyRun::Start()
{
    if (!m_waitCursor) {
        m_waitCursor.emplace();
        m_pump.emplace();
    }
}
