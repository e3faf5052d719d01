// Picks each row's palette indices for the least squared error plus a price per run, so that
// run-length encoding gets long runs where the colours barely differ.
#pragma once

#include "nconv/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nconv::quant {

/// What a run costs in error units: startPrice for its first pixel, secondPrice more once it
/// has a second one, nothing after. (A lone palette index is one byte; a run of two or more is
/// a count byte and the index.)
struct RunPrice {
    std::int64_t startPrice = 0;
    std::int64_t secondPrice = 0;
};

/// Plans one row at a time; keeps its scratch memory between rows. One planner per thread.
class RunPlanner {
public:
    RunPlanner(const std::vector<Rgb>& palette, RunPrice price);

    /// pixels holds width RGB triples; indices holds each pixel's nearest palette index on entry
    /// and the planned indices on return. The plan never costs more (error plus run prices)
    /// than the nearest mapping.
    void planRow(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width);

private:
    enum class From : std::uint8_t { Cheapest, Short, Long };
    struct State {
        std::int64_t cost;
        std::uint8_t index;
        bool isLong; // the run has two pixels or more
        From from;
    };
    struct Choice {
        std::uint8_t index;
        bool isLong;
        From from;
    };

    [[nodiscard]] std::int64_t errorOf(std::uint8_t index, const std::uint8_t* pixel) const;
    void advance(const std::uint8_t* pixel, std::uint8_t nearest, std::uint8_t nextNearest);

    const std::vector<Rgb>& m_palette;
    RunPrice m_price;
    std::vector<State> m_states;
    std::vector<State> m_nextStates;
    std::vector<std::uint8_t> m_candidates;
    // The open states by palette index, valid when stamped with the current round; rounds
    // save clearing the tables for every pixel.
    struct Open {
        std::int64_t shortCost = 0;
        std::int64_t longCost = 0;
        std::uint64_t shortRound = 0;
        std::uint64_t longRound = 0;
    };
    std::array<Open, 256> m_open{};
    std::uint64_t m_openRound = 0;
    std::array<std::uint64_t, 256> m_candidateMark{};
    std::uint64_t m_candidateRound = 0;
    State m_cheapest{};
    // Per pixel: the states still open there, and which of them was cheapest.
    std::vector<Choice> m_choices;
    std::vector<std::size_t> m_choiceStart;
    std::vector<Choice> m_cheapestAt;
};

} // namespace nconv::quant
