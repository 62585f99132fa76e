/*
 * Reads a bound from the environment and accepts only a plain decimal number inside the range;
 * anything else counts as unset.
 */
#include "platform/base/ChosenWait.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::optional<std::uint32_t> ChosenLimit(const char* name, std::uint32_t most)
{
    const char* chosen = std::getenv(name);
    if (!chosen)
        return std::nullopt;
    const char* end = chosen + std::strlen(chosen);
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(chosen, end, value);
    // A trailing suffix such as "5s" leaves stop short of end, so the whole value is refused.
    if (error != std::errc() || stop != end || value < 1 || value > most)
        return std::nullopt;
    return value;
}
