#pragma once
// A limit on one of the program's waits, or on the size of a piece of its work, chosen from outside
// through an environment variable: the tests lengthen a wait that a loaded machine must not cut
// short, shorten the one whose giving up they check, or make a piece of work small, so that a few
// pieces of a small text show what pieces of a large one do.

#include <cstdint>
#include <optional>

// The whole number from 1 to `most` the environment variable `name` holds; nothing where it is
// unset or holds anything else.
std::optional<std::uint32_t> ChosenLimit(const char* name, std::uint32_t most);
// The milliseconds the environment variable `name` holds, a whole number from 1 to 600000.
inline std::optional<std::uint32_t> ChosenWaitMs(const char* name) { return ChosenLimit(name, 600'000); }
