// The seed of a randomised test: a fresh one each run, printed as the test
// starts; SUITE_TEST_SEED=<n> in the environment replays the run of seed n.
// Put SeedNote(seed) in a SCOPED_TRACE so a failure names it too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace suite {

inline std::string SeedNote(unsigned seed)
{
    return "seed " + std::to_string(seed) + " (SUITE_TEST_SEED=" + std::to_string(seed) + " replays it)";
}

inline unsigned TestSeed()
{
    const char *given = std::getenv("SUITE_TEST_SEED");
    const unsigned seed = given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("%s\n", SeedNote(seed).c_str());
    std::fflush(stdout);
    return seed;
}

} // namespace suite
