// Sending, posting and reading messages; timers; hooks; registered messages.

#include "platform/base/NeverDestroyed.h"
#include "platform/sys/WaitSources.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTree.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <future>
#include <map>
#include <utility>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fln::user {
namespace {

// Runs the user-interface thread's single message queue: one Queue singleton holds posted
// messages, sends from other threads, translated input, messages kept for the outermost loop, the
// quit flag, timers, hooks and a side table of typed text. Other threads append only to the
// mutex-guarded deques and then write the eventfd to wake the loop; input, timers and hooks are
// read and changed without the lock. Fetch serves PeekMessageW and GetMessageW in a fixed
// priority: pending cross-thread sends run first, then outer-loop, posted and input messages, then
// WM_QUIT, and last the synthesized WM_PAINT, hover and WM_TIMER messages. MessageHandlingScope
// counts how deep the thread is inside handlers, which decides whether outer-loop messages may be
// taken and whether a loop counts as nested. RunModalLoop and WaitForMessage build their modal and
// idle waits from these same pieces.
struct CrossThreadSend {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Set by the user-interface thread once the message has run; the sending thread waits on its
    // future.
    std::promise<LRESULT> result;
};

// A window timer or, with a null window, a thread timer; due is an absolute tick on the display's
// clock, moved forward by elapse each time the timer fires.
struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC procedure;
    DWORD due;
};

// Hooks are kept oldest first; removed marks a hook unhooked while a hook call is running, so the
// vector is not changed under an iteration.
struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC procedure;
    bool removed = false;
};

// mutex guards posted, sent, forOuterLoop and the quit fields, which other threads write.
class Queue {
public:
    static Queue& Instance()
    {
        static NeverDestroyed<Queue> queue;
        return *queue;
    }

    int WakeFd() const { return m_wakeFd; }
    // Any write makes the eventfd readable, and WaitForEvents includes this fd in its wait.
    void Wake()
    {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_wakeFd, &one, sizeof one);
    }
    // A read returns the counter and zeroes it, however many wakes were written; the fd is
    // non-blocking, so the read returns at once when nothing was written.
    void ClearWake()
    {
        std::uint64_t count;
        [[maybe_unused]] auto readBytes = read(m_wakeFd, &count, sizeof count);
    }

    std::mutex mutex;
    // Messages posted from other threads are stamped with the time and pointer position when
    // read: only the user-interface thread may ask the display.
    struct Posted {
        MSG message;
        bool stamped;
    };
    std::deque<Posted> posted;
    std::deque<std::shared_ptr<CrossThreadSend>> sent;
    std::deque<MSG> input;
    // Messages for the outermost loop (PostOuterLoopMessage), in the order posted.
    std::deque<MSG> forOuterLoop;
    // How many messages the thread is handling (MessageHandlingScope): a loop that fetches while it
    // is above 0 runs nested in a handler.
    int handlingDepth = 0;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    std::vector<Hook> hooks;
    int hookDepth = 0;
    // The last message read, kept for GetMessageTime and GetMessagePos.
    MSG last {};
    // Non-zero while a message sent from another thread runs; InSendMessage reports it.
    int inCrossThreadSend = 0;
    // Text typed with key messages, keyed by the number RememberTypedText stores in the upper half
    // of the key data.
    std::map<LPARAM, std::wstring> typedText;
    LPARAM nextTextKey = 1;

private:
    friend class NeverDestroyed<Queue>;
    Queue() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    int m_wakeFd;
};

// The first thread that calls this is recorded for good; later calls return that id.
std::thread::id& UiThread()
{
    static std::thread::id id = std::this_thread::get_id();
    return id;
}

// A window filter matches that window and its descendants (IsChild). min == max == 0 means any
// message; otherwise both bounds are inclusive.
bool MatchesFilter(const MSG& message, HWND filter, UINT min, UINT max)
{
    if (filter && message.hwnd != filter && !IsChild(filter, message.hwnd))
        return false;
    if (min == 0 && max == 0)
        return true;
    return message.message >= min && message.message <= max;
}

DWORD Now()
{
    return CurrentDisplay().Now();
}

void DeliverCrossThreadSends()
{
    Queue& queue = Queue::Instance();
    // Each queued send is taken under the lock but run without it, so a handler can post or send
    // without blocking on the same non-recursive mutex. A window gone by then answers 0, and the
    // promise is fulfilled in every case so the sender wakes.
    for (;;) {
        std::shared_ptr<CrossThreadSend> send;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty())
                return;
            send = queue.sent.front();
            queue.sent.pop_front();
        }
        Window* window = FindWindowObject(send->window);
        ++queue.inCrossThreadSend;
        LRESULT result = 0;
        if (window) {
            MessageHandlingScope handling;
            result = SendToWindow(*window, send->message, send->wParam, send->lParam);
        }
        --queue.inCrossThreadSend;
        send->result.set_value(result);
    }
}

std::optional<MSG> TakeFrom(std::deque<MSG>& messages, HWND filter, UINT min, UINT max, bool remove)
{
    // Returns the first matching message; with remove false it stays in place for a later read.
    auto it = std::ranges::find_if(messages, [&](const MSG& m) { return MatchesFilter(m, filter, min, max); });
    if (it == messages.end())
        return std::nullopt;
    MSG message = *it;
    if (remove)
        messages.erase(it);
    return message;
}

std::optional<MSG> DueTimer(HWND filter, UINT min, UINT max, bool remove)
{
    Queue& queue = Queue::Instance();
    // A message range that excludes WM_TIMER sees no timers.
    if (!(min == 0 && max == 0) && (WM_TIMER < min || WM_TIMER > max))
        return std::nullopt;
    DWORD now = Now();
    for (Timer& timer : queue.timers) {
        // The difference is taken as signed so a wrapping tick count still works: now 5 and due
        // 0xFFFFFFF0 give 21, so the timer is due; now 0xFFFFFFF0 and due 5 give -21, not yet due.
        if (static_cast<std::int32_t>(now - timer.due) < 0)
            continue;
        if (filter && timer.window != filter && !IsChild(filter, timer.window))
            continue;
        // Like every message fetched, a timer's carries where the cursor is (GetMessagePos).
        MSG message { timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), now,
            CurrentDisplay().CursorPosition() };
        // Only a removing read rearms the timer, counting from now rather than from the missed due
        // time, so a late timer does not fire several times in a row.
        if (remove)
            timer.due = now + timer.elapse;
        return message;
    }
    return std::nullopt;
}

std::optional<MSG> Fetch(HWND filter, UINT min, UINT max, bool remove)
{
    Queue& queue = Queue::Instance();
    // Sends from other threads run before anything is returned, and display events are turned into
    // input first so that the input deque is current.
    DeliverCrossThreadSends();
    TranslateDisplayEvents();
    // Outer-loop messages wait while any handler runs, so a loop nested inside a handler never
    // takes them.
    if (queue.handlingDepth == 0) {
        std::lock_guard lock(queue.mutex);
        if (auto message = TakeFrom(queue.forOuterLoop, filter, min, max, remove))
            return message;
    }
    {
        std::lock_guard lock(queue.mutex);
        auto it = std::ranges::find_if(queue.posted, [&](const Queue::Posted& p) { return MatchesFilter(p.message, filter, min, max); });
        if (it != queue.posted.end()) {
            // A message posted from another thread gets its time and cursor position on first
            // read, and keeps them if it was only peeked.
            if (!it->stamped)
                *it = { { it->message.hwnd, it->message.message, it->message.wParam, it->message.lParam, Now(), CurrentDisplay().CursorPosition() }, true };
            MSG message = it->message;
            if (remove)
                queue.posted.erase(it);
            return message;
        }
    }
    if (auto message = TakeFrom(queue.input, filter, min, max, remove))
        return message;
    {
        std::lock_guard lock(queue.mutex);
        // WM_QUIT comes only after posted messages and input, only to a read with no window
        // filter, and whatever the message range; a peek leaves the flag set.
        if (queue.quitPosted && !filter) {
            if (remove)
                queue.quitPosted = false;
            return MSG { nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, Now(), {} };
        }
    }
    // WM_PAINT, hover and timer messages are made on demand and never stored, which is why they
    // come last.
    if ((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max)) {
        if (HWND window = NextWindowToPaint(filter))
            return MSG { window, WM_PAINT, 0, 0, Now(), {} };
    }
    // The hover message is peeked first so that one outside the filter is not consumed.
    if (auto hover = DueHover(false); hover && MatchesFilter(*hover, filter, min, max))
        return DueHover(remove);
    return DueTimer(filter, min, max, remove);
}

int MillisecondsToNextTimer()
{
    Queue& queue = Queue::Instance();
    int hover = MillisecondsToHover();
    if (queue.timers.empty())
        return hover;
    DWORD now = Now();
    // The shortest wait over the hover delay and every timer, floored at 0 for overdue timers; -1
    // when there is neither. Hover 300 and a timer due in 120 give 120.
    std::int32_t soonest = hover >= 0 ? hover : INT32_MAX;
    for (const Timer& timer : queue.timers)
        soonest = std::min(soonest, static_cast<std::int32_t>(timer.due - now));
    return std::max(0, soonest);
}

} // namespace

bool InputPending()
{
    return !Queue::Instance().input.empty();
}

void QueueInputMessage(const MSG& message)
{
    Queue::Instance().input.push_back(message);
}

LPARAM RememberTypedText(LPARAM keyData, std::wstring text)
{
    if (text.empty())
        return keyData;
    Queue& queue = Queue::Instance();
    // The text is found again by the key data's upper bits, which carry no meaning here.
    LPARAM key = (queue.nextTextKey++ & 0x7FFFFFFF);
    queue.typedText[key] = std::move(text);
    // At most 256 texts are kept; the entry with the smallest key is dropped first.
    if (queue.typedText.size() > 256)
        queue.typedText.erase(queue.typedText.begin());
    // Key data 0x001E0001 with key 5 becomes 0x00000005001E0001; the low 32 bits pass through
    // unchanged.
    return (keyData & 0xFFFFFFFF) | (static_cast<LPARAM>(key) << 32);
}

std::wstring TakeTypedText(const MSG& keyMessage)
{
    Queue& queue = Queue::Instance();
    // Each text can be taken once: it is found by the upper half of lParam and erased, so a second
    // call for the same message returns empty.
    auto it = queue.typedText.find(keyMessage.lParam >> 32);
    if (it == queue.typedText.end())
        return {};
    std::wstring text = std::move(it->second);
    queue.typedText.erase(it);
    return text;
}

LRESULT SendToWindow(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND handle = window.handle;
    // WH_CALLWNDPROC hooks see the message before the window procedure runs and WH_CALLWNDPROCRET
    // hooks see it with the result afterwards; the hooks' return values are ignored.
    if (HasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT call { lParam, wParam, message, handle };
        CallHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&call));
    }
    // Read after the hooks, so that a hook may subclass a window before its first message.
    WNDPROC procedure = window.procedure;
    // A window with no procedure gets DefWindowProcW.
    LRESULT result = procedure ? procedure(handle, message, wParam, lParam) : DefWindowProcW(handle, message, wParam, lParam);
    if (HasHooks(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT returned { result, lParam, wParam, message, handle };
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 0, reinterpret_cast<LPARAM>(&returned));
    }
    return result;
}

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam)
{
    // A hook may open a loop (a menu bar's keyboard hook opens its menu) while the queue is read.
    MessageHandlingScope handling;
    Queue& queue = Queue::Instance();
    // Only the newest live hook of the type is called; it passes the message down the chain
    // through CallNextHookEx. hookDepth counts running calls so that unhooking during them only
    // marks the hook, and the marked hooks are erased when the outermost call returns.
    for (auto it = queue.hooks.rbegin(); it != queue.hooks.rend(); ++it) {
        if (it->type == type && !it->removed) {
            ++queue.hookDepth;
            LRESULT result = it->procedure(code, wParam, lParam);
            if (--queue.hookDepth == 0)
                std::erase_if(queue.hooks, [](const Hook& hook) { return hook.removed; });
            return result;
        }
    }
    return 0;
}

bool HasHooks(int type)
{
    auto& hooks = Queue::Instance().hooks;
    return std::ranges::any_of(hooks, [type](const Hook& hook) { return hook.type == type && !hook.removed; });
}

void ForgetTimersOf(HWND window)
{
    // Besides the timers, posted, outer-loop and input messages addressed to the window are
    // dropped, so none of them reaches a handle that is going away.
    std::erase_if(Queue::Instance().timers, [window](const Timer& timer) { return timer.window == window; });
    Queue& queue = Queue::Instance();
    std::lock_guard lock(queue.mutex);
    std::erase_if(queue.posted, [window](const Queue::Posted& p) { return p.message.hwnd == window; });
    std::erase_if(queue.forOuterLoop, [window](const MSG& m) { return m.hwnd == window; });
    std::erase_if(queue.input, [window](const MSG& m) { return m.hwnd == window; });
}

// The test hook that RunModalLoop runs whenever its queue is empty; it is empty by default.
ModalLoopHook& TestModalHook()
{
    static ModalLoopHook hook;
    return hook;
}

void RunModalLoop(HWND modalWindow, int filterCode, const std::function<bool()>& done, const std::function<bool(MSG&)>& preTranslate)
{
    const ModalBoxScope box(modalWindow, filterCode);
    const bool boxLoop = filterCode == MSGF_DIALOGBOX || filterCode == MSGF_MESSAGEBOX;
    // Only dialog and message box loops hand their window to the pump.
    NestedLoopPump pump(boxLoop ? modalWindow : nullptr);
    MSG message;
    // A message for the outermost loop ends this one as a cancel would, as WM_QUIT does.
    while (!done() && pump.KeepGoing()) {
        if (pump.Next(message)) {
            // A WH_MSGFILTER hook that returns non-zero takes the message, which is then neither
            // translated nor dispatched; preTranslate gets the same chance after the hook.
            if (CallHooks(WH_MSGFILTER, filterCode, 0, reinterpret_cast<LPARAM>(&message)))
                continue;
            if (preTranslate && preTranslate(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        if (pump.Ending())
            return;
        // The owner hears that the loop is about to wait (menus and dialog boxes only, unless
        // the dialog's style says DS_NOIDLEMSG).
        const bool dialogLoop = filterCode == MSGF_MESSAGEBOX || (filterCode == MSGF_DIALOGBOX && !(GetWindowLongW(modalWindow, GWL_STYLE) & DS_NOIDLEMSG));
        if (filterCode == MSGF_MENU || dialogLoop) {
            if (HWND owner = GetWindow(modalWindow, GW_OWNER)) {
                // A message box reports MSGF_DIALOGBOX in wParam, as a dialog box does.
                SendMessageW(owner, WM_ENTERIDLE, filterCode == MSGF_MENU ? MSGF_MENU : MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(modalWindow));
                // The owner's handler may end the loop or queue something, so both are checked
                // again before waiting.
                if (done() || GetQueueStatus(QS_ALLINPUT))
                    continue;
            }
        }
        if (auto& hook = TestModalHook()) {
            hook(modalWindow);
            if (done() || GetQueueStatus(QS_ALLINPUT))
                continue;
        }
        pump.Wait();
    }
}

void WaitForMessage(int timeoutMs)
{
    Queue& queue = Queue::Instance();
    {
        std::lock_guard lock(queue.mutex);
        // Returns at once when any queue holds something Fetch would return; as in Fetch,
        // outer-loop messages count only when no handler is running.
        if (!queue.posted.empty() || !queue.sent.empty() || queue.quitPosted || (queue.handlingDepth == 0 && !queue.forOuterLoop.empty()))
            return;
    }
    if (!queue.input.empty() || DisplayEventsDeferred() || NextWindowToPaint(nullptr))
        return;
    // A loop that waits inside a paint pass (a message box from a paint handler) shows what
    // has been drawn.
    FlushPresents();
    const int timer = MillisecondsToNextTimer();
    // The wait is the shorter of the caller's limit and the next timer or hover, with -1 meaning
    // none: limit 500 and a timer in 120 give 120, and limit -1 with no timer gives -1, no limit.
    WaitForEvents(timeoutMs < 0 ? timer : timer < 0 ? timeoutMs : std::min(timer, timeoutMs));
}

void WaitForEvents(int timeoutMs)
{
    Queue& queue = Queue::Instance();
    CurrentDisplay().Wait(CombinedWaitFd(queue.WakeFd()), timeoutMs);
    // The wake counter is cleared after every wait so that an old wake does not end the next wait
    // early.
    queue.ClearWake();
    // Wait-source callbacks run as handlers, so a loop one of them opens counts as nested and
    // leaves outer-loop messages alone.
    MessageHandlingScope handling;
    DispatchReadyWaitSources();
}

} // namespace fln::user

namespace fln::user {
namespace {

// Another thread's window: the owning thread runs the message while reading its queue. Without
// an answer in time the message still runs later, and its answer is dropped.
std::optional<LRESULT> SendAcrossThreads(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, std::optional<std::chrono::milliseconds> timeout)
{
    auto send = std::make_shared<CrossThreadSend>(CrossThreadSend { handle, message, wParam, lParam, {} });
    auto result = send->result.get_future();
    Queue& queue = Queue::Instance();
    {
        std::lock_guard lock(queue.mutex);
        queue.sent.push_back(send);
    }
    queue.Wake();
    // Without a timeout the caller blocks until the user-interface thread has run the message.
    if (timeout && result.wait_for(*timeout) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

} // namespace
} // namespace fln::user

using namespace fln::user;

DWORD GetCurrentThreadId()
{
    // The kernel's id for the calling thread.
    return static_cast<DWORD>(syscall(SYS_gettid));
}

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A broadcast goes straight to every top-level window from the calling thread, whichever
    // thread owns each window, and returns 0.
    if (handle == HWND_BROADCAST) {
        std::vector<HWND> topLevels = WindowTree::Instance().TopLevels();
        for (HWND topLevel : topLevels) {
            if (Window* window = FindWindowObject(topLevel))
                SendToWindow(*window, message, wParam, lParam);
        }
        return 0;
    }
    auto owner = WindowTree::Instance().OwnerThread(handle);
    // A handle with no owner thread is no window, and the send gives 0.
    if (!owner)
        return 0;
    if (*owner == std::this_thread::get_id()) {
        Window* window = FindWindowObject(handle);
        return window ? SendToWindow(*window, message, wParam, lParam) : 0;
    }
    return SendAcrossThreads(handle, message, wParam, lParam, std::nullopt).value_or(0);
}

// Returns 1 and stores the answer, or returns 0 for an unknown window or a timeout; the flags
// argument is ignored, and the timeout applies only to sends across threads.
LRESULT SendMessageTimeoutW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout, DWORD_PTR* result)
{
    auto owner = WindowTree::Instance().OwnerThread(handle);
    if (!owner)
        return 0;
    std::optional<LRESULT> answer;
    if (*owner == std::this_thread::get_id())
        answer = SendMessageW(handle, message, wParam, lParam);
    else
        answer = SendAcrossThreads(handle, message, wParam, lParam, std::chrono::milliseconds(timeout));
    if (!answer)
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(*answer);
    return 1;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle == HWND_BROADCAST) {
        for (HWND topLevel : WindowTree::Instance().TopLevels())
            PostMessageW(topLevel, message, wParam, lParam);
        return TRUE;
    }
    auto owner = WindowTree::Instance().OwnerThread(handle);
    // A null handle makes a thread message and is accepted; any other handle must be a live
    // window.
    if (handle && !owner)
        return FALSE;
    bool ownThread = owner && *owner == std::this_thread::get_id();
    MSG posted { handle, message, wParam, lParam, 0, {} };
    // Only the owning thread stamps the message now; messages from other threads are stamped when
    // read.
    if (ownThread)
        posted.time = Now(), posted.pt = CurrentDisplay().CursorPosition();
    Queue& queue = Queue::Instance();
    {
        std::lock_guard lock(queue.mutex);
        queue.posted.push_back({ posted, ownThread });
    }
    queue.Wake();
    return TRUE;
}

// Counts the handlers running on this thread, for Fetch and InNestedMessageLoop.
MessageHandlingScope::MessageHandlingScope() { ++Queue::Instance().handlingDepth; }

MessageHandlingScope::~MessageHandlingScope() { --Queue::Instance().handlingDepth; }

BOOL PostOuterLoopMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept apart from posted messages and taken only by a loop outside every handler.
    if (handle && !WindowTree::Instance().OwnerThread(handle))
        return FALSE;
    // Stamped when posted: it is posted on the user-interface thread, the one that may ask the display.
    Queue& queue = Queue::Instance();
    {
        std::lock_guard lock(queue.mutex);
        queue.forOuterLoop.push_back({ handle, message, wParam, lParam, Now(), CurrentDisplay().CursorPosition() });
    }
    queue.Wake();
    return TRUE;
}

BOOL OuterLoopMessageWaiting()
{
    Queue& queue = Queue::Instance();
    std::lock_guard lock(queue.mutex);
    return !queue.forOuterLoop.empty();
}

BOOL InNestedMessageLoop()
{
    // Depth 1 is the handler that the outermost loop dispatched; anything above that is a loop
    // running inside a handler.
    return Queue::Instance().handlingDepth > 1;
}

BOOL PostThreadMessageW(DWORD, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The thread id is ignored: every thread message goes to this queue with no window.
    return PostMessageW(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    Queue& queue = Queue::Instance();
    {
        std::lock_guard lock(queue.mutex);
        // Only a flag and the code are kept, so a second call replaces the code and one WM_QUIT
        // still results.
        queue.quitPosted = true;
        queue.quitCode = exitCode;
    }
    queue.Wake();
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    // Called for its side effect: the first thread to read messages is recorded as the
    // user-interface thread.
    UiThread();
    auto found = Fetch(window, filterMin, filterMax, removeFlags & PM_REMOVE);
    if (!found)
        return FALSE;
    // WH_GETMESSAGE hooks see (and may change) each message as it is read.
    if (HasHooks(WH_GETMESSAGE))
        CallHooks(WH_GETMESSAGE, HC_ACTION, removeFlags & PM_REMOVE, reinterpret_cast<LPARAM>(&*found));
    if (message)
        *message = *found;
    // Kept for GetMessageTime and GetMessagePos, even when the message was only peeked.
    Queue::Instance().last = *found;
    return TRUE;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    // A null MSG pointer gives -1; otherwise the call waits until a message arrives and returns
    // FALSE only for WM_QUIT.
    if (!message)
        return -1;
    while (!PeekMessageW(message, window, filterMin, filterMax, PM_REMOVE))
        WaitMessage();
    return message->message != WM_QUIT;
}

BOOL WaitMessage()
{
    WaitForMessage(-1);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    Queue& queue = Queue::Instance();
    // Display events are translated first so that input still waiting on the display counts.
    TranslateDisplayEvents();
    DWORD status = 0;
    {
        std::lock_guard lock(queue.mutex);
        // A pending WM_QUIT counts as a posted message.
        if (!queue.posted.empty() || queue.quitPosted)
            status |= QS_POSTMESSAGE;
        if (!queue.sent.empty())
            status |= QS_SENDMESSAGE;
    }
    // Each input message is classed by kind: the keyboard range is QS_KEY, WM_MOUSEMOVE is
    // QS_MOUSEMOVE, and anything else is QS_MOUSEBUTTON.
    for (const MSG& m : queue.input)
        status |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY : m.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    if (NextWindowToPaint(nullptr))
        status |= QS_PAINT;
    if (DueTimer(nullptr, 0, 0, false))
        status |= QS_TIMER;
    // Only the bits asked for in flags are returned.
    return status & flags;
}

LONG GetMessageTime()
{
    return static_cast<LONG>(Queue::Instance().last.time);
}

DWORD GetMessagePos()
{
    POINT pt = Queue::Instance().last.pt;
    // x goes into the low word and y into the high word; a negative coordinate keeps its 16-bit
    // two's complement, so -1 becomes 0xFFFF.
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

BOOL InSendMessage()
{
    return Queue::Instance().inCrossThreadSend > 0;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message)
        return 0;
    // A WM_TIMER whose lParam carries a timer procedure calls that procedure directly, with the
    // current tick as the last argument, and the window procedure is not called.
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        MessageHandlingScope handling;
        procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    Window* window = FindWindowObject(message->hwnd);
    if (!window)
        return 0;
    WNDPROC procedure = window->procedure;
    LRESULT result = 0;
    {
        MessageHandlingScope handling;
        result = procedure ? procedure(message->hwnd, message->message, message->wParam, message->lParam)
                           : DefWindowProcW(message->hwnd, message->message, message->wParam, message->lParam);
    }
    if (message->message == WM_PAINT) {
        // A window procedure that did not paint must not be asked again and again.
        if ((window = FindWindowObject(message->hwnd)) && (!window->update.isEmpty() || window->internalPaint || window->frameUpdate)) {
            window->internalPaint = false;
            ValidateRect(message->hwnd, nullptr);
        }
    }
    return result;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure gives 0 rather than default handling.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

UINT fln::user::RegisteredAtom(LPCWSTR name)
{
    static std::mutex mutex; // any thread may register a name
    static std::map<std::wstring, UINT> atoms;
    static UINT next = 0xC000;
    // Names compare case-insensitively, since each is lowered before lookup, so Foo and FOO share
    // one atom. Null and empty names give 0.
    if (!name || !*name)
        return 0;
    std::lock_guard lock(mutex);
    std::wstring key(name);
    for (auto& c : key)
        c = static_cast<wchar_t>(std::towlower(c));
    // A new name takes next; once next has reached 0xFFFF, the new name is dropped again and 0 is
    // returned, while names already known still resolve.
    auto [it, added] = atoms.try_emplace(key, next);
    if (added) {
        if (next == 0xFFFF) {
            atoms.erase(it);
            return 0;
        }
        ++next;
    }
    return it->second;
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    return RegisteredAtom(name);
}

DWORD GetTickCount()
{
    return Now();
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    if (window && !IsWindow(window))
        return 0;
    Queue& queue = Queue::Instance();
    // A period of 0 becomes 10, and the upper bound keeps due - now inside the signed range that
    // DueTimer compares.
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF); // the shortest period a timer has
    if (!window) {
        // Thread timers get an id of their own unless an existing one is named.
        auto existing = std::ranges::find_if(queue.timers, [id](const Timer& t) { return !t.window && t.id == id; });
        // Thread timer ids start at 0x7FF1; naming the id of an existing thread timer resets that
        // timer instead of making a new one.
        if (id == 0 || existing == queue.timers.end()) {
            static UINT_PTR nextId = 0x7FF0;
            id = ++nextId;
        }
    }
    auto it = std::ranges::find_if(queue.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // Setting a window and id that already exist replaces the timer and restarts its period from
    // now.
    Timer timer { window, id, elapse, procedure, Now() + elapse };
    if (it != queue.timers.end())
        *it = timer;
    else
        queue.timers.push_back(timer);
    // A window timer returns its id, or 1 when the id is 0, so success never returns 0; a thread
    // timer returns the id it was given.
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    auto& timers = Queue::Instance().timers;
    // Both window and id must match; a thread timer is killed with a null window.
    return std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE, DWORD)
{
    static std::uintptr_t nextHook = 0x20000;
    if (!procedure)
        return nullptr;
    // Only seven hook types are accepted; the instance and thread arguments are ignored, so each
    // hook goes into this one list. Hook handles start at 0x20004 and grow by 4.
    switch (type) {
    case WH_MSGFILTER:
    case WH_KEYBOARD:
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CBT:
    case WH_MOUSE:
    case WH_CALLWNDPROCRET:
        break;
    default:
        return nullptr;
    }
    HHOOK handle = reinterpret_cast<HHOOK>(nextHook += 4);
    // The newest hook goes last, because CallHooks walks the list from the back.
    Queue::Instance().hooks.push_back({ handle, type, procedure });
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    Queue& queue = Queue::Instance();
    auto it = std::ranges::find_if(queue.hooks, [hook](const Hook& h) { return h.handle == hook && !h.removed; });
    if (it == queue.hooks.end())
        return FALSE;
    // A hook removed while hooks run is dropped when they have returned.
    if (queue.hookDepth > 0)
        it->removed = true;
    else
        queue.hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    Queue& queue = Queue::Instance();
    // The current hook is found even if it was unhooked during the call, so it can still pass the
    // message on.
    auto current = std::ranges::find_if(queue.hooks, [hook](const Hook& h) { return h.handle == hook; });
    if (current == queue.hooks.end())
        return 0;
    int type = current->type;
    // The chain runs from the newest hook to the oldest: the next one is further down the list.
    for (auto it = std::make_reverse_iterator(current); it != queue.hooks.rend(); ++it) {
        if (it->type == type && !it->removed) {
            ++queue.hookDepth;
            LRESULT result = it->procedure(code, wParam, lParam);
            --queue.hookDepth;
            return result;
        }
    }
    return 0;
}

void RunModalMessageLoop(HWND modalWindow, int filterCode, const std::function<bool()>& done, const std::function<bool(MSG&)>& preTranslate)
{
    fln::user::RunModalLoop(modalWindow, filterCode, done, preTranslate);
}

ModalLoopHook SetModalLoopHook(ModalLoopHook hook)
{
    // Returns the previous hook so that a test can put it back.
    return std::exchange(TestModalHook(), std::move(hook));
}
