#pragma once
// Calls to another program that may answer late or never (the print system, the sound server).
// Each is made on a thread of its own, so that the thread that asked waits only as long as it
// chooses: a few seconds at most, and the user may stop waiting sooner. A call nobody waits for
// any more runs on to its own end, which the other program's time-outs may put minutes away: it
// owns whatever it uses, and its answer is dropped.

#include "platform/sys/FileDescriptor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// How a wait for another program's answer ended.
enum class OutsideWait {
    Answered,
    TimedOut, // the time ran out on this wait (or the question could not be asked)
    Pending,  // not waited for: the same question asked earlier is still unanswered
    GivenUp,  // by the user (Esc), or by a request for the outermost loop (a close, the program's end)
};

// Waits until fd is readable, limitMs at most on the system's monotonic clock. Without windows the
// thread only waits; once there are windows, the window layer's waiter shows them meanwhile and
// lets the user give the wait up (platform/user, as a paste's wait does).
OutsideWait AwaitReadable(int fd, std::uint32_t limitMs);
using OutsideWaiter = std::function<OutsideWait(int fd, std::uint32_t limitMs)>;
// Installs the waiter AwaitReadable uses on the calling thread (others wait plainly) and returns
// the one it replaced; empty: the plain wait.
OutsideWaiter SetOutsideWaiter(OutsideWaiter waiter);

namespace fln::sys {

// Where a call's thread tells that it has ended: a descriptor that then becomes readable.
class CallEnd {
public:
    CallEnd();
    int Fd() const { return m_fd.get(); }
    void Signal();
    bool Signalled() const { return m_signalled.load(std::memory_order_acquire); }

private:
    FileDescriptor m_fd;
    std::atomic<bool> m_signalled = false;
};

// Runs body on a thread that nobody joins; false when no thread could be started.
bool StartDetachedThread(std::function<void()> body);

} // namespace fln::sys

// One question to another program at a time. Ask runs the work on a thread of its own and waits
// for its answer limitMs at most. A question left unanswered is not asked again, nor waited for,
// while its thread still runs: Ask answers Pending at once meanwhile (so the user waits once,
// not at every question, for a program that has stopped answering; and a question asked from
// inside the wait, by whatever the waiter handles, is not asked twice). The work learns through
// `abandoned` that nobody waits for its answer any more. Asked from one thread at a time.
template <class Answer>
class OutsideQuestion {
public:
    using Work = std::function<Answer(const std::atomic<bool>& abandoned)>;
    struct Result {
        OutsideWait end;
        std::optional<Answer> answer; // exactly when answered
    };

    Result Ask(Work work, std::uint32_t limitMs)
    {
        if (m_unanswered && !m_unanswered->end.Signalled())
            return { OutsideWait::Pending, std::nullopt };
        auto call = std::make_shared<Call>();
        if (call->end.Fd() < 0 || !fln::sys::StartDetachedThread([call, work = std::move(work)] {
                call->answer = work(call->abandoned);
                call->end.Signal();
            }))
            return { OutsideWait::TimedOut, std::nullopt };
        m_unanswered = call;
        const OutsideWait end = AwaitReadable(call->end.Fd(), limitMs);
        if (call->end.Signalled()) {
            m_unanswered.reset();
            return { OutsideWait::Answered, std::move(call->answer) };
        }
        call->abandoned = true;
        return { end == OutsideWait::Answered ? OutsideWait::TimedOut : end, std::nullopt };
    }

private:
    struct Call {
        fln::sys::CallEnd end;
        std::atomic<bool> abandoned = false;
        std::optional<Answer> answer; // written by the call's thread before it signals the end
    };
    std::shared_ptr<Call> m_unanswered; // the question asked last, until its answer is taken
};
