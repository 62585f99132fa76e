#include "platform/script/GrowthGuard.h"

#include "platform/script/RunningScript.h"
#include "platform/script/VbsErrors.h"
#include "platform/script/VbsValue.h"

#include <algorithm>

namespace vbs {

void GrowthGuard::Step()
{
    // The host is asked as often as the script's statements ask it; the stop flag at every turn.
    const bool poll = ++m_stepsSincePoll >= kStepsBetweenPolls;
    if (poll)
        m_stepsSincePoll = 0;
    if (poll ? !RunningScriptKeepGoing() : RunningScriptStopRequested())
        throw ScriptInterrupted {};
}

void GrowthGuard::Item(size_t count)
{
    Step();
    CheckArrayLength(count);
}

MemoryCharge GrowthGuard::ChargeItem(size_t bytes)
{
    MemoryCharge charge;
    if (!charge.Take(MemoryBudgetScope::Current(), bytes))
        Throw(kOutOfMemory);
    return charge;
}

void TextBuilder::Append(std::wstring_view piece)
{
    m_guard.Step();
    const size_t length = m_text.size() + piece.size();
    CheckTextLength(length);
    // The buffer grows as a string's would, but never past what the longest text needs.
    if (length > m_text.capacity())
        m_text.reserve(std::min(std::max(length, 2 * m_text.capacity()), kMaxTextLength));
    m_text += piece;
}

} // namespace vbs
