#include "platform/base/ChosenWait.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::optional<std::uint32_t> ChosenWaitMs(const char* name)
{
    const char* chosen = std::getenv(name);
    if (!chosen)
        return std::nullopt;
    const char* end = chosen + std::strlen(chosen);
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(chosen, end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 600'000)
        return std::nullopt;
    return value;
}
