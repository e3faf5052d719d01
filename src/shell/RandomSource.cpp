// The time-of-day seeded generator behind scratch names and the home-page lottery.
#include "shell/RandomSource.h"

#include <QTime>

namespace {
std::uint64_t splitMix(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

double TimeOfDayRandom::draw() {
    // Mixing the clock into the running state (rather than restarting from it) keeps two draws
    // within the same millisecond apart.
    m_state ^= static_cast<std::uint64_t>(QTime::currentTime().msecsSinceStartOfDay());
    return static_cast<double>(splitMix(m_state) >> 11) * 0x1.0p-53;
}
