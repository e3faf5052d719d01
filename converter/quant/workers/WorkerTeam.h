// A small team of threads that shares out numbered jobs, kept alive across the quantiser's passes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nconv::quant {

/// Resolves a requested thread count: 0 means the hardware count; never below 1.
[[nodiscard]] unsigned resolveThreadCount(unsigned requested);

class WorkerTeam {
public:
    /// Job(jobIndex, workerIndex); workerIndex is below size() and lets a job use per-worker
    /// scratch space. Callers split work into jobs that do not depend on the team's size, so
    /// results stay the same for any thread count.
    using Job = std::function<void(std::size_t, unsigned)>;

    explicit WorkerTeam(unsigned threads);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    /// Workers that may run jobs at once, the calling thread included.
    [[nodiscard]] unsigned size() const { return static_cast<unsigned>(m_threads.size()) + 1; }

    /// Runs job for every index below jobCount and returns when all have finished.
    void run(std::size_t jobCount, const Job& job);

private:
    void workerLoop(unsigned workerIndex);
    void drain(unsigned workerIndex);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const Job* m_job = nullptr;
    std::size_t m_jobCount = 0;
    std::size_t m_nextJob = 0;
    std::size_t m_doneJobs = 0;
    std::size_t m_generation = 0;
    bool m_stopping = false;
};

} // namespace nconv::quant
