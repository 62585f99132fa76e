#pragma once
// What every built-in that builds a text or a collection for a script goes through as it grows,
// so that none outgrows what the script may hold or runs on after the script is stopped: a text
// stops at kMaxTextLength characters ("Out of string space", 14) before the append that would
// pass it, a collection at kMaxArrayElements items as arrays do, and an item the script's memory
// budget refuses is "Out of memory" (7); each turn of the build asks whether the script is to stop
// as often as the script's own statements do (it ends the build with ScriptInterrupted).

#include "platform/com/MemoryBudget.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vbs {

class GrowthGuard {
public:
    // One turn of the build's loop.
    void Step();
    // A turn that adds an item: the collection will hold count items.
    void Item(size_t count);
    // Before an item of bytes joins the collection: the charge, against the budget of the script
    // that runs, is for the item to hold while it lives.
    [[nodiscard]] MemoryCharge ChargeItem(size_t bytes);

private:
    std::uint32_t m_stepsSincePoll = 0;
};

// A text built piece by piece, each piece a turn of the build.
class TextBuilder {
public:
    void Append(std::wstring_view piece);
    void Append(wchar_t ch) { Append(std::wstring_view(&ch, 1)); }
    const std::wstring& text() const { return m_text; }

private:
    GrowthGuard m_guard;
    std::wstring m_text;
};

} // namespace vbs
