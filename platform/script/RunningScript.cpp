/*
 * Keeps, for each thread, pointers to the running script's stop flag and host poll.
 * ScopedRunningScript installs them and puts back the previous pair when it ends, so nested scopes
 * must end in reverse order.
 */
#include "platform/script/RunningScript.h"

#include "platform/sys/TerminationSignals.h"

#include <utility>

namespace {
thread_local const std::atomic<bool>* t_runningScriptStop = nullptr;
thread_local const std::function<bool()>* t_runningScriptPoll = nullptr;
}

ScopedRunningScript::ScopedRunningScript(const std::atomic<bool>& stop, std::function<bool()> poll)
    : m_previous(t_runningScriptStop), m_poll(std::move(poll)), m_previousPoll(t_runningScriptPoll)
{
    t_runningScriptStop = &stop;
    // An empty poll installs null, so RunningScriptKeepGoing then checks only the stop flags.
    t_runningScriptPoll = m_poll ? &m_poll : nullptr;
}

ScopedRunningScript::~ScopedRunningScript()
{
    t_runningScriptStop = m_previous;
    t_runningScriptPoll = m_previousPoll;
}

bool RunningScriptStopRequested()
{
    return (t_runningScriptStop && t_runningScriptStop->load(std::memory_order_relaxed)) || TerminationRequested();
}

bool RunningScriptKeepGoing()
{
    if (RunningScriptStopRequested())
        return false;
    // The stop is read again after the poll, because the host may have set it while it was being
    // asked.
    return !t_runningScriptPoll || ((*t_runningScriptPoll)() && !RunningScriptStopRequested());
}
