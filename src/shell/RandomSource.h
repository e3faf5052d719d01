// Draws in [0, 1) for the scratch names and the home-page lottery; injectable so tests can fix
// them.
#pragma once

#include <cstdint>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// Mixes the time of day into the generator, then returns its next number in [0, 1).
    virtual double draw() = 0;
};

/// The production source: a 64-bit generator that takes in the time of day at every draw.
class TimeOfDayRandom final : public RandomSource {
public:
    double draw() override;

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
};
