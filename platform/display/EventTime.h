#pragma once
// When an input event was made, on the program's clock, from the time a display server stamped it
// with. Both clocks count milliseconds from their own starts and wrap at 32 bits, so their distance
// is learnt from the events. An event is read no sooner than it was made: the distance that puts
// events latest without passing the moment they are read is the truest, and an event that would
// land after that moment shows the server's clock ahead of the guess and teaches the new distance.

#include <cstdint>
#include <optional>

class EventTimeMapping {
public:
    // serverTime: the event's time on the server's clock; now: the program's clock as it is read.
    std::uint32_t ProgramTime(std::uint32_t serverTime, std::uint32_t now)
    {
        if (!m_offset || static_cast<std::int32_t>(serverTime + *m_offset - now) > 0)
            m_offset = now - serverTime;
        return serverTime + *m_offset;
    }

private:
    std::optional<std::uint32_t> m_offset; // program time less server time, modulo 2^32
};
