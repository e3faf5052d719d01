// Dynamic programming over a few open runs per pixel: each run either goes on (its error, and
// the second-pixel price once) or a new one starts from the cheapest plan so far.
#include "RunPlanner.h"

#include <algorithm>

namespace nconv::quant {

namespace {
// A bound on the states followed at once; more rarely pays and would cost time on busy rows.
constexpr std::size_t kMaxOpenStates = 24;

bool cheaper(std::int64_t cost, std::uint8_t index, bool isLong, std::int64_t otherCost,
             std::uint8_t otherIndex, bool otherLong) {
    if (cost != otherCost) {
        return cost < otherCost;
    }
    if (index != otherIndex) {
        return index < otherIndex;
    }
    return isLong && !otherLong;
}
} // namespace

RunPlanner::RunPlanner(const std::vector<Rgb>& palette, RunPrice price)
    : m_palette(palette), m_price(price) {}

std::int64_t RunPlanner::errorOf(std::uint8_t index, const std::uint8_t* pixel) const {
    const Rgb& entry = m_palette[index];
    const std::int64_t dr = std::int64_t{entry.r} - pixel[0];
    const std::int64_t dg = std::int64_t{entry.g} - pixel[1];
    const std::int64_t db = std::int64_t{entry.b} - pixel[2];
    return dr * dr + dg * dg + db * db;
}

void RunPlanner::advance(const std::uint8_t* pixel, std::uint8_t nearest,
                         std::uint8_t nextNearest) {
    const std::int64_t startCost = m_cheapest.cost + m_price.startPrice;
    m_candidates.clear();
    m_candidates.push_back(nearest);
    // The next pixel's nearest colour may start its run one pixel early.
    if (nextNearest != nearest) {
        m_candidates.push_back(nextNearest);
    }
    for (const State& state : m_states) {
        if (std::find(m_candidates.begin(), m_candidates.end(), state.index) ==
            m_candidates.end()) {
            m_candidates.push_back(state.index);
        }
    }
    m_nextStates.clear();
    for (const std::uint8_t index : m_candidates) {
        const std::int64_t error = errorOf(index, pixel);
        m_nextStates.push_back(State{startCost + error, index, false, From::Cheapest});
        bool canGoOn = false;
        State goingOn{0, index, true, From::Long};
        for (const State& state : m_states) {
            if (state.index != index) {
                continue;
            }
            const std::int64_t cost = state.cost + (state.isLong ? 0 : m_price.secondPrice);
            if (!canGoOn || cost < goingOn.cost || (cost == goingOn.cost && state.isLong)) {
                goingOn.cost = cost;
                goingOn.from = state.isLong ? From::Long : From::Short;
                canGoOn = true;
            }
        }
        if (canGoOn) {
            goingOn.cost += error;
            m_nextStates.push_back(goingOn);
        }
    }
    State best = m_nextStates.front();
    for (const State& state : m_nextStates) {
        if (cheaper(state.cost, state.index, state.isLong, best.cost, best.index, best.isLong)) {
            best = state;
        }
    }
    // A state that already costs a whole run's price more than the best plan can never beat
    // starting that run afresh later, so it is dropped.
    const std::int64_t limit = best.cost + m_price.startPrice + m_price.secondPrice;
    m_states.clear();
    for (const State& state : m_nextStates) {
        if (state.cost < limit || (state.index == nearest && !state.isLong)) {
            m_states.push_back(state);
        }
    }
    if (m_states.size() > kMaxOpenStates) {
        // Cheapest first; the fresh start on the nearest colour stays so the plan can always
        // fall back to the nearest mapping.
        std::stable_sort(m_states.begin(), m_states.end(), [&](const State& a, const State& b) {
            const bool aFallback = a.index == nearest && !a.isLong;
            const bool bFallback = b.index == nearest && !b.isLong;
            if (aFallback != bFallback) {
                return aFallback;
            }
            return cheaper(a.cost, a.index, a.isLong, b.cost, b.index, b.isLong);
        });
        m_states.resize(kMaxOpenStates);
        best = m_states.front();
        for (const State& state : m_states) {
            if (cheaper(state.cost, state.index, state.isLong, best.cost, best.index,
                        best.isLong)) {
                best = state;
            }
        }
    }
    m_cheapest = best;
}

void RunPlanner::planRow(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width) {
    if (width < 2 || m_price.startPrice + m_price.secondPrice <= 0) {
        return;
    }
    m_choices.clear();
    m_choiceStart.assign(1, 0);
    m_cheapestAt.clear();
    m_states.clear();
    m_cheapest = State{0, indices[0], false, From::Cheapest};
    for (std::size_t x = 0; x < width; ++x) {
        if (x == 0) {
            m_cheapest.cost = -m_price.startPrice; // the first run's price is paid either way
        }
        advance(pixels + x * 3, indices[x], indices[x + 1 < width ? x + 1 : x]);
        for (const State& state : m_states) {
            m_choices.push_back(Choice{state.index, state.isLong, state.from});
        }
        m_choiceStart.push_back(m_choices.size());
        m_cheapestAt.push_back(Choice{m_cheapest.index, m_cheapest.isLong, m_cheapest.from});
    }

    // Walk back from the cheapest end, following where each state came from.
    Choice at = m_cheapestAt.back();
    for (std::size_t x = width; x-- > 0;) {
        indices[x] = at.index;
        if (x == 0) {
            break;
        }
        From from = From::Cheapest;
        for (std::size_t k = m_choiceStart[x]; k < m_choiceStart[x + 1]; ++k) {
            if (m_choices[k].index == at.index && m_choices[k].isLong == at.isLong) {
                from = m_choices[k].from;
                break;
            }
        }
        if (from == From::Cheapest) {
            at = m_cheapestAt[x - 1];
        } else {
            at = Choice{at.index, from == From::Long, From::Cheapest};
        }
    }
}

} // namespace nconv::quant
