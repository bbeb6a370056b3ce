#include "raster/workers.h"

#include <chrono>

namespace raster {

Workers::Workers(int threads)
{
    for (int i = 1; i < threads; ++i)
        threads_.emplace_back([this, i] { Loop(i); });
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

bool Workers::Claim(uint32_t gen, int count, int* index)
{
    uint64_t s = claims_.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(s >> 32) != gen || int(uint32_t(s)) >= count)
            return false;
        if (claims_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel)) {
            *index = int(uint32_t(s));
            return true;
        }
    }
}

void Workers::Finish(int count)
{
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> g(lock_);
        done_.notify_all();
    }
}

void Workers::RunJobs(int count, JobFn fn, void* ctx)
{
    if (count <= 0)
        return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            fn(ctx, i, 0);
        return;
    }
    uint32_t gen;
    {
        std::lock_guard<std::mutex> g(lock_);
        gen = ++generation_;
        fn_ = fn;
        ctx_ = ctx;
        count_ = count;
        finished_.store(0, std::memory_order_relaxed);
        claims_.store(uint64_t(gen) << 32, std::memory_order_release);
        published_.store(gen, std::memory_order_release);
    }
    wake_.notify_all();
    int index;
    while (Claim(gen, count, &index)) {
        fn(ctx, index, 0);
        Finish(count);
    }
    // Jobs other threads claimed may still run.
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    for (int i = 1; finished_.load(std::memory_order_acquire) < count; ++i) {
        __builtin_ia32_pause();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() >= until)
            break;
    }
    std::unique_lock<std::mutex> g(lock_);
    done_.wait(g, [&] { return finished_.load(std::memory_order_acquire) >= count; });
}

void Workers::Loop(int worker)
{
    uint32_t seen = 0;
    for (;;) {
        // Draws come in quick succession: after a job, look for the next one for a few tens of
        // microseconds before sleeping.
        if (seen != 0) {
            // The clock is read every 64 pauses, not on every one.
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            for (int i = 1; published_.load(std::memory_order_acquire) == seen; ++i) {
                __builtin_ia32_pause();
                if ((i & 63) == 0 && std::chrono::steady_clock::now() >= until)
                    break;
            }
        }
        JobFn fn;
        void* ctx;
        int count;
        uint32_t gen;
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [&] { return quit_ || generation_ != seen; });
            if (quit_)
                return;
            gen = seen = generation_;
            fn = fn_;
            ctx = ctx_;
            count = count_;
        }
        // A claim succeeds only while this generation has jobs left, so the job is still alive.
        int index;
        while (Claim(gen, count, &index)) {
            fn(ctx, index, worker);
            Finish(count);
        }
    }
}

} // namespace raster
