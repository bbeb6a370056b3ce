// The pipeline's worker threads: every job of a run runs exactly once and the run returns after
// the last, whether the workers are awake (runs back to back) or asleep (runs after a pause).
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "raster/workers.h"

namespace {

// Runs `runs` runs of 1 .. 300 jobs, each job counting its index; true when every index of every
// run counted once. pause: the time between runs.
bool EachJobOnce(raster::Workers& workers, int runs, std::chrono::microseconds pause)
{
    std::vector<std::atomic<int>> counts(300);
    bool ok = true;
    for (int r = 0; r < runs; ++r) {
        const int n = 1 + (r * 37) % 300;
        for (int i = 0; i < n; ++i)
            counts[size_t(i)] = 0;
        std::atomic<int> badWorker{0};
        workers.Run(n, [&](int i, int worker) {
            counts[size_t(i)].fetch_add(1, std::memory_order_relaxed);
            if (worker < 0 || worker >= workers.Count())
                badWorker = 1;
        });
        for (int i = 0; i < n; ++i)
            ok = ok && counts[size_t(i)].load() == 1;
        ok = ok && badWorker == 0;
        if (pause.count())
            std::this_thread::sleep_for(pause);
    }
    return ok;
}

TEST(Workers, EveryJobRunsOnceWhetherTheWorkersAreAwakeOrAsleep)
{
    for (int threads : {1, 2, 8}) {
        raster::Workers workers(threads);
        EXPECT_EQ(workers.Count(), threads);
        EXPECT_TRUE(EachJobOnce(workers, 2000, std::chrono::microseconds(0))) << threads << " threads, back to back";
        EXPECT_TRUE(EachJobOnce(workers, 40, std::chrono::microseconds(300))) << threads << " threads, after pauses";
    }
}

} // namespace
