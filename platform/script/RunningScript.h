#pragma once
// The stop flag of the script that runs on this thread. The engines point it at their interrupt
// flag while a script runs; code that can run long inside one call of a script (the JavaScript
// interpreter's regular expressions, the RegExp object's search over a long text) reads it and
// ends early, and the engine then stops the script at its next step.

#include <atomic>
#include <cstdint>
#include <functional>

// How many steps a script takes between asking its host whether to go on (when a while has passed
// since it last asked): its statements, and the turns of a built-in's loop. A step takes well under
// a microsecond, so the clock is read only every few hundred.
inline constexpr std::uint32_t kStepsBetweenPolls = 256;

class ScopedRunningScript {
public:
    // poll, when given, asks the script's host whether to go on, as the run's own steps do.
    explicit ScopedRunningScript(const std::atomic<bool>& stop, std::function<bool()> poll = {});
    ~ScopedRunningScript();
    ScopedRunningScript(const ScopedRunningScript&) = delete;
    ScopedRunningScript& operator=(const ScopedRunningScript&) = delete;

private:
    const std::atomic<bool>* m_previous;
    std::function<bool()> m_poll;
    const std::function<bool()>* m_previousPoll;
};

// True when the script running on this thread has been asked to stop, or the program to end.
bool RunningScriptStopRequested();

// For code that runs long inside one call: false once the script is to stop. Asks the script's
// host too, no oftener than the run's own steps do: the host paints and takes the Stop meanwhile.
bool RunningScriptKeepGoing();
