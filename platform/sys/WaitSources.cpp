/*
 * Keeps one process-wide list of watched descriptors behind a mutex and mirrors it into an epoll
 * descriptor, made on first use, that can also hold the message loop's own descriptor, so a single
 * wait covers them all. WaitSource adds and removes entries, and CombinedWaitFd hands out the
 * epoll descriptor. DispatchReadyWaitSources samples every source with a zero-timeout poll and
 * runs the readable ones outside the lock, taking each out of the epoll set while its callback
 * runs. PumpWaitSources waits on the set and then dispatches, and WaitTimer is a one-shot source
 * built on a timerfd.
 */
#include "platform/sys/WaitSources.h"

#include "platform/base/NeverDestroyed.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

// DispatchReady copies entries into its ready list; the shared pointers keep the callback and flag
// alive in that copy, and the running flag's pointer also identifies one registration apart from a
// later one on the same descriptor.
struct Source {
    int fd;
    std::shared_ptr<std::function<void()>> onReadable;
    std::shared_ptr<bool> running;
};

// The registered sources and one epoll descriptor that holds them (and the loop's own descriptor).
class Registry {
public:
    // Never destroyed, so that sources that live until the program ends can still unregister.
    static Registry& Instance()
    {
        static NeverDestroyed<Registry> registry;
        return *registry;
    }

    void Add(int fd, std::function<void()> onReadable)
    {
        std::lock_guard lock(m_mutex);
        // Each Add makes a fresh running flag, which starts false, so a descriptor removed and
        // added again counts as a new registration.
        m_sources.push_back({fd, std::make_shared<std::function<void()>>(std::move(onReadable)), std::make_shared<bool>(false)});
        Watch(fd);
    }

    void Remove(int fd)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_sources, [&](const Source& s) { return s.fd == fd; });
        Unwatch(fd);
    }

    int Combined(int ownFd)
    {
        std::lock_guard lock(m_mutex);
        // With no sources the loop waits on its own descriptor directly and the epoll set is left
        // as it is.
        if (m_sources.empty())
            return ownFd;
        // The set is changed only when the own descriptor differs from the last one.
        // PumpWaitSources passes -1: that removes the loop's descriptor from the set, and Watch
        // then skips the negative value.
        if (ownFd != m_ownFd) {
            if (m_ownFd >= 0 && m_epoll >= 0)
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_ownFd, nullptr);
            m_ownFd = ownFd;
            Watch(ownFd);
        }
        // Falls back to ownFd when epoll_create1 failed.
        return m_epoll >= 0 ? m_epoll : ownFd;
    }

    bool Empty()
    {
        std::lock_guard lock(m_mutex);
        return m_sources.empty();
    }

    // Each ready source is called outside the lock, so that a callback may add or remove sources.
    void DispatchReady()
    {
        std::vector<Source> ready;
        {
            std::lock_guard lock(m_mutex);
            std::vector<pollfd> fds;
            for (const Source& s : m_sources)
                fds.push_back({s.fd, POLLIN, 0});
            // A zero timeout samples readiness without waiting; a poll error or nothing ready
            // returns without running any callback.
            if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0)
                return;
            // fds[i] matches m_sources[i] because both are built under the same lock. A source
            // whose callback is already running, seen from a loop nested inside that callback, is
            // skipped, so the callback is never entered again.
            for (size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents && !*m_sources[i].running)
                    ready.push_back(m_sources[i]);
        }
        for (Source& s : ready) {
            // While its callback runs, a source that stays readable (a bus with more calls queued
            // behind the one being served) must not wake the loops the callback runs: they would
            // turn without waiting for as long as it runs.
            *s.running = true;
            Unwatch(s.fd);
            (*s.onReadable)();
            *s.running = false;
            std::lock_guard lock(m_mutex);
            // Re-adds the descriptor only if this same registration (same flag) is still listed.
            // If the callback removed its source, nothing is added; if it removed and re-added the
            // descriptor, Add already watched it under a new flag.
            if (std::ranges::any_of(m_sources, [&](const Source& registered) { return registered.running == s.running; }))
                Watch(s.fd);
        }
    }

private:
    friend class NeverDestroyed<Registry>;
    Registry() = default;

    void Watch(int fd)
    {
        // The epoll descriptor is kept for the program's life once made.
        if (m_epoll < 0)
            m_epoll = epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0 || fd < 0)
            return;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
    }

    void Unwatch(int fd)
    {
        if (m_epoll >= 0)
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    }

    std::mutex m_mutex;
    std::vector<Source> m_sources;
    int m_epoll = -1;
    int m_ownFd = -1;
};

} // namespace

WaitSource::WaitSource(int fd, std::function<void()> onReadable) : m_fd(fd)
{
    Registry::Instance().Add(fd, std::move(onReadable));
}

WaitSource::~WaitSource() { Registry::Instance().Remove(m_fd); }

int CombinedWaitFd(int ownFd) { return Registry::Instance().Combined(ownFd); }

void DispatchReadyWaitSources() { Registry::Instance().DispatchReady(); }

bool PumpWaitSources(int timeoutMs)
{
    Registry& registry = Registry::Instance();
    if (registry.Empty())
        return false;
    // If the epoll descriptor could not be made, Combined(-1) returns -1; poll ignores a negative
    // descriptor, so the call just sleeps for timeoutMs before dispatching.
    pollfd fd{registry.Combined(-1), POLLIN, 0};
    poll(&fd, 1, timeoutMs);
    registry.DispatchReady();
    return true;
}

WaitTimer::WaitTimer(unsigned milliseconds, std::function<void()> onElapsed)
    : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)), m_onElapsed(std::move(onElapsed))
{
    if (m_fd < 0)
        return;
    itimerspec when {};
    when.it_value.tv_sec = milliseconds / 1000;
    // An all-zero it_value disarms a timerfd, so 0 ms becomes 1 ns and fires at once. For 2500 ms:
    // 2 s and 500000000 ns. it_interval stays zero, so the timer fires once.
    when.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L + (milliseconds == 0 ? 1 : 0);
    timerfd_settime(m_fd, 0, &when, nullptr);
    m_source = std::make_unique<WaitSource>(m_fd, [this] {
        uint64_t expirations = 0;
        // The timer is non-blocking, so a read without an expiry fails and calls nothing.
        // std::exchange empties m_onElapsed before calling it, so the callback runs at most once.
        if (read(m_fd, &expirations, sizeof expirations) == sizeof expirations && m_onElapsed)
            std::exchange(m_onElapsed, nullptr)();
    });
}

WaitTimer::~WaitTimer()
{
    // The source is removed from the registry before the descriptor is closed, so its number is no
    // longer watched when the system can hand it out again.
    m_source.reset();
    if (m_fd >= 0)
        close(m_fd);
}
