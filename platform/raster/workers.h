// Worker threads of the pipeline: runs jobs 0 .. count-1 over the calling thread and the workers.
// A run ends when its jobs are done, whether or not every worker woke up for it, so a worker that
// the system schedules late costs nothing. Workers that are awake take a run's jobs without a lock;
// only falling asleep and being woken go through one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <type_traits>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {

class Workers {
public:
    explicit Workers(int threads); // threads in all, the caller included
    ~Workers();
    int Count() const { return int(threads_.size()) + 1; }
    // Runs job(index, worker) for every index; returns when all are done. worker is 0 for the caller.
    // The job is called through a plain function pointer: a run allocates nothing.
    template <class F>
    void Run(int count, F&& job)
    {
        using J = std::remove_reference_t<F>;
        RunJobs(
            count, [](void* ctx, int i, int w) { (*static_cast<J*>(ctx))(i, w); },
            const_cast<void*>(static_cast<const void*>(&job)));
    }

private:
    using JobFn = void (*)(void* ctx, int index, int worker);
    void RunJobs(int count, JobFn fn, void* ctx);
    void Loop(int worker);
    // Claims the next job of run `gen`; false when it has none left (or another run has begun).
    bool Claim(uint32_t gen, int* index, int* count);
    void Finish(int count);

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::atomic<JobFn> fn_{nullptr};
    std::atomic<void*> ctx_{nullptr};
    uint32_t generation_ = 0; // the caller's count of runs
    // The current run and its jobs in one word: generation, job count, next job to claim.
    std::atomic<uint64_t> claims_{0};
    std::atomic<uint32_t> published_{0}; // the latest run's generation
    std::atomic<int> sleepers_{0};       // workers waiting on wake_
    std::atomic<int> finished_{0};
    std::atomic<bool> quit_{false};
};

} // namespace raster
