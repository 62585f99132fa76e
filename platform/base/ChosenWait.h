#pragma once
// A limit on one of the program's waits, chosen from outside through an environment variable: the
// tests lengthen a wait that a loaded machine must not cut short, or shorten the one whose giving
// up they check.

#include <cstdint>
#include <optional>

// The milliseconds the environment variable `name` holds, a whole number from 1 to 600000;
// nothing where it is unset or holds anything else.
std::optional<std::uint32_t> ChosenWaitMs(const char* name);
