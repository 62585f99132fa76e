// Waiting for another program: for its text (the clipboard or PRIMARY pasted, a drop), or for the
// answer to a question another thread asked it (the print system's printers, the sound server).
// The other program may be slow, stall or never answer, so each wait has one bound, and the user
// can end it sooner with Esc, as the program's end does. Windows keep being drawn meanwhile,
// resized ones too; the rest of the user's input waits for the end, so that nothing is typed or
// clicked into the half-done work.

#include "platform/base/ErrorCodes.h"
#include "platform/sys/OutsideCall.h"
#include "platform/sys/WaitSources.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTree.h"

namespace fln::user {
namespace {

// Takes what the display reports meanwhile: what windows uncovered shows again at once, a window
// the window manager resized takes its new size (painted after), a close goes where closes go
// (ending the wait when it is the outermost loop's), and every other event is kept for after the
// wait. True when the user pressed Esc.
bool TakeEventsWhileWaiting()
{
    Display& display = CurrentDisplay();
    while (auto event = display.NextEvent()) {
        if (event->kind == DisplayEventKind::KeyDown && event->key == VK_ESCAPE)
            return true;
        if (event->kind == DisplayEventKind::CloseRequest) {
            if (Window* window = WindowTree::Instance().FromNative(event->window))
                NestedLoopPump::PostCloseRequest(window->handle);
        } else if (!FollowWindowEvent(*event)) {
            DeferDisplayEvent(std::move(*event));
        }
    }
    return false;
}

} // namespace

std::optional<std::string> AwaitSelection(const SelectionRead& read)
{
    Display& display = CurrentDisplay();
    const std::uint32_t start = display.Now();
    NestedLoopPump pump;
    for (;;) {
        if (read.Finished()) {
            SetLastError(read.TooLarge() ? ERROR_FILE_TOO_LARGE : ERROR_SUCCESS);
            return read.Text();
        }
        // A request for the outermost loop (the program's end, a close) gives the wait up as Esc does.
        if (!pump.KeepGoing()) {
            SetLastError(ERROR_SUCCESS);
            return std::nullopt;
        }
        const std::uint32_t waited = display.Now() - start;
        if (waited >= SelectionWaitLimitMs()) {
            SetLastError(ERROR_TIMEOUT);
            return std::nullopt;
        }
        // Posted messages and timers wait for the end; a request from outside arrives meanwhile
        // through the wait sources.
        WaitForEvents(static_cast<int>(SelectionWaitLimitMs() - waited));
        if (TakeEventsWhileWaiting() || pump.Ending()) {
            SetLastError(ERROR_SUCCESS); // the user gave it up and needs no telling why
            return std::nullopt;
        }
        pump.PaintWindows();
    }
}

namespace {

// An answer another thread receives: it makes fd readable. The bound is on the system's clock,
// whatever clock the display keeps, since the other program runs in real time.
OutsideWait AwaitAnswerShowingWindows(int fd, std::uint32_t limitMs)
{
    bool answered = false, late = false;
    const WaitSource answer(fd, [&] { answered = true; });
    const WaitTimer limit(limitMs, [&] { late = true; });
    NestedLoopPump pump;
    for (;;) {
        const bool going = pump.KeepGoing();
        if (answered)
            return OutsideWait::Answered;
        // A request for the outermost loop (the program's end, a close) gives the wait up as Esc does.
        if (!going)
            return OutsideWait::GivenUp;
        if (late)
            return OutsideWait::TimedOut;
        // What waited to be drawn when the wait began is drawn before it.
        pump.PaintWindows();
        WaitForEvents(-1);
        if (answered)
            return OutsideWait::Answered;
        if (TakeEventsWhileWaiting() || pump.Ending())
            return OutsideWait::GivenUp;
    }
}

} // namespace

void InstallWindowedOutsideWaits()
{
    // A waiter a test installed before the first window stays in place.
    if (OutsideWaiter previous = SetOutsideWaiter(AwaitAnswerShowingWindows))
        SetOutsideWaiter(std::move(previous));
}

} // namespace fln::user
