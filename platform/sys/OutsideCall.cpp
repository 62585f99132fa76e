/*
 * Waits for a descriptor to become readable for calls to other programs, and marks a call's end
 * through an eventfd. One waiter can be installed per process, along with the thread that
 * installed it; AwaitReadable uses it only on that thread and otherwise polls plainly. The guard
 * covers both fields, and the waiter is copied out under it so the wait itself runs unlocked.
 */
#include "platform/sys/OutsideCall.h"
#include "platform/base/NeverDestroyed.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>

namespace {

std::mutex g_waiterGuard;

// The installed waiter and the thread it serves. Never destroyed: a wait may still begin while
// the program ends.
struct InstalledWaiter {
    OutsideWaiter waiter;
    std::thread::id thread;
};
InstalledWaiter& Installed()
{
    static NeverDestroyed<InstalledWaiter> installed;
    return *installed;
}

// The wait of a thread without windows: nothing to show, nothing to give it up with.
OutsideWait PlainWait(int fd, std::uint32_t limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // The time left is recomputed after each interruption, rounded up so a fraction of a
        // millisecond still waits, and kept from going negative, which poll would take as no
        // limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd readable { fd, POLLIN, 0 };
        const int ready = poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(left, 0)));
        if (ready > 0)
            return OutsideWait::Answered;
        if (ready < 0 && errno == EINTR)
            continue;
        return OutsideWait::TimedOut;
    }
}

} // namespace

OutsideWait AwaitReadable(int fd, std::uint32_t limitMs)
{
    OutsideWaiter waiter;
    {
        std::lock_guard lock(g_waiterGuard);
        if (Installed().thread == std::this_thread::get_id())
            waiter = Installed().waiter;
    }
    return waiter ? waiter(fd, limitMs) : PlainWait(fd, limitMs);
}

OutsideWaiter SetOutsideWaiter(OutsideWaiter waiter)
{
    std::lock_guard lock(g_waiterGuard);
    Installed().thread = std::this_thread::get_id();
    return std::exchange(Installed().waiter, std::move(waiter));
}

namespace fln::sys {

CallEnd::CallEnd()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

void CallEnd::Signal()
{
    // The flag is set before the eventfd is written, so once the descriptor is readable, Signalled
    // already reads true.
    m_signalled.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_fd.get(), &one, sizeof one);
}

bool StartDetachedThread(std::function<void()> body)
{
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace fln::sys
