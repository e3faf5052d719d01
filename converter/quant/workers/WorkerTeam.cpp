// Shares numbered jobs among a fixed set of threads and the caller.
#include "workers/WorkerTeam.h"

#include <algorithm>
#include <system_error>

namespace nconv::quant {

namespace {
// More threads than this gains nothing on the quantiser's passes, which are memory-bound.
constexpr unsigned kMaxThreads = 16;
} // namespace

// A request of 0 takes std::thread::hardware_concurrency(), which may itself return 0; the clamp
// lifts that to 1 and caps any count at 16, so a request of 64 gives 16.
unsigned resolveThreadCount(unsigned requested) {
    unsigned count = requested == 0 ? std::thread::hardware_concurrency() : requested;
    return std::clamp(count, 1u, kMaxThreads);
}

WorkerTeam::WorkerTeam(unsigned threads) {
    // The calling thread is worker 0 and drains jobs itself, so only count minus one threads are
    // started.
    const unsigned extra = resolveThreadCount(threads) - 1;
    m_threads.reserve(extra);
    for (unsigned i = 0; i < extra; ++i) {
        try {
            // Started threads take indices from 1 because the caller is 0. The lambda captures
            // this, so the destructor must join them before the members go.
            m_threads.emplace_back([this, i] { workerLoop(i + 1); });
        } catch (const std::system_error&) {
            // Fewer threads only costs time: the caller runs whatever the others do not take.
            break;
        }
    }
}

WorkerTeam::~WorkerTeam() {
    {
        // Setting the flag under the mutex means a worker cannot check the predicate, miss the
        // flag and then sleep forever.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void WorkerTeam::run(std::size_t jobCount, const Job& job) {
    if (jobCount == 0) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // m_job points at the caller's job object, which stays alive because run does not return
        // until every job is done.
        m_job = &job;
        m_jobCount = jobCount;
        m_nextJob = 0;
        m_doneJobs = 0;
        // Each worker remembers the last generation it drained, so the bump is what tells it a new
        // batch exists.
        ++m_generation;
    }
    // A single job is left to the caller, without waking anyone.
    if (!m_threads.empty() && jobCount > 1) {
        m_wake.notify_all();
    }
    drain(0);
    std::unique_lock lock(m_mutex);
    // The wait is for the finished count rather than an empty queue, because other workers may
    // still be running jobs they claimed.
    m_finished.wait(lock, [this] { return m_doneJobs == m_jobCount; });
    // With both counts zero, a worker that wakes late finds nothing to claim.
    m_job = nullptr;
    m_jobCount = 0;
    m_nextJob = 0;
    m_doneJobs = 0;
}

void WorkerTeam::drain(unsigned workerIndex) {
    std::unique_lock lock(m_mutex);
    while (m_nextJob < m_jobCount) {
        // The index is claimed under the lock and the job runs unlocked, so jobs run in parallel
        // and each index runs once.
        const std::size_t index = m_nextJob++;
        const Job* job = m_job;
        lock.unlock();
        (*job)(index, workerIndex);
        lock.lock();
        if (++m_doneJobs == m_jobCount) {
            m_finished.notify_all();
        }
    }
}

void WorkerTeam::workerLoop(unsigned workerIndex) {
    // Starting at 0 matches the team's initial generation, so no worker drains before the first
    // run.
    std::size_t seenGeneration = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seenGeneration; });
            if (m_stopping) {
                return;
            }
            seenGeneration = m_generation;
        }
        drain(workerIndex);
    }
}

} // namespace nconv::quant
