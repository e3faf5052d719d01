// Dynamic programming over a few open runs per pixel: each run either goes on (its error, and
// the second-pixel price once) or a new one starts from the cheapest plan so far.
#include "runs/RunPlanner.h"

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
    // Inside a long run that the pixel and the next one both favour, nothing else can open:
    // a fresh start would cost a run price more.
    if (m_states.size() == 1 && m_states.front().isLong && m_states.front().index == nearest &&
        nextNearest == nearest) {
        State& run = m_states.front();
        run.cost += errorOf(nearest, pixel);
        run.from = From::Long;
        m_cheapest = run;
        ++m_openRound;
        m_open[nearest].longCost = run.cost;
        m_open[nearest].longRound = m_openRound;
        return;
    }
    const std::int64_t startCost = m_cheapest.cost + m_price.startPrice;
    ++m_candidateRound;
    m_candidates.clear();
    const auto addCandidate = [&](std::uint8_t index) {
        if (m_candidateMark[index] != m_candidateRound) {
            m_candidateMark[index] = m_candidateRound;
            m_candidates.push_back(index);
        }
    };
    addCandidate(nearest);
    // The next pixel's nearest colour may start its run one pixel early.
    addCandidate(nextNearest);
    for (const State& state : m_states) {
        addCandidate(state.index);
    }
    m_nextStates.clear();
    for (const std::uint8_t index : m_candidates) {
        const std::int64_t error = errorOf(index, pixel);
        m_nextStates.push_back(State{startCost + error, index, false, From::Cheapest});
        const Open& open = m_open[index];
        const bool hasShort = open.shortRound == m_openRound;
        const bool hasLong = open.longRound == m_openRound;
        if (hasShort || hasLong) {
            const std::int64_t fromShort = open.shortCost + m_price.secondPrice;
            // Ties go on with the long run.
            const bool viaLong = hasLong && (!hasShort || open.longCost <= fromShort);
            m_nextStates.push_back(State{(viaLong ? open.longCost : fromShort) + error, index, true,
                                         viaLong ? From::Long : From::Short});
        }
    }
    State best = m_nextStates.front();
    for (const State& state : m_nextStates) {
        if (cheaper(state.cost, state.index, state.isLong, best.cost, best.index, best.isLong)) {
            best = state;
        }
    }
    // A state that costs what starting its run afresh would cost by the time it reaches the
    // same length can never beat that fresh start, so it is dropped. The nearest colour can
    // always start afresh, so the plan never costs more than the nearest mapping.
    const std::int64_t shortLimit = best.cost + m_price.startPrice;
    const std::int64_t longLimit = shortLimit + m_price.secondPrice;
    m_states.clear();
    for (const State& state : m_nextStates) {
        if (state.cost < (state.isLong ? longLimit : shortLimit) ||
            (state.index == best.index && state.isLong == best.isLong)) {
            m_states.push_back(state);
        }
    }
    if (m_states.size() > kMaxOpenStates) {
        std::stable_sort(m_states.begin(), m_states.end(), [](const State& a, const State& b) {
            return cheaper(a.cost, a.index, a.isLong, b.cost, b.index, b.isLong);
        });
        m_states.resize(kMaxOpenStates);
    }
    m_cheapest = best;
    ++m_openRound;
    for (const State& state : m_states) {
        Open& open = m_open[state.index];
        if (state.isLong) {
            open.longCost = state.cost;
            open.longRound = m_openRound;
        } else {
            open.shortCost = state.cost;
            open.shortRound = m_openRound;
        }
    }
}

void RunPlanner::planRow(const std::uint8_t* pixels, std::uint8_t* indices, std::size_t width) {
    if (width < 2 || m_price.startPrice + m_price.secondPrice <= 0) {
        return;
    }
    m_choices.clear();
    m_choiceStart.assign(1, 0);
    m_cheapestAt.clear();
    m_states.clear();
    ++m_openRound;
    // The first run's price is paid whatever the plan, so the row starts that much below zero.
    m_cheapest = State{-m_price.startPrice, indices[0], false, From::Cheapest};
    for (std::size_t x = 0; x < width; ++x) {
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
