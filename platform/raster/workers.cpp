#include "raster/workers.h"

#include <chrono>

namespace raster {
namespace {

// Workers::claims_: the run's generation (20 bits), its job count and its next job (22 bits each).
constexpr int kIndexBits = 22;
constexpr uint64_t kIndexMask = (uint64_t(1) << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (1u << 20) - 1;

uint64_t Pack(uint32_t gen, int count, int next)
{
    return uint64_t(gen & kGenerationMask) << (2 * kIndexBits) | uint64_t(count) << kIndexBits | uint64_t(next);
}

// Spins while waiting() holds, for `limit` at most (the clock read every 64 pauses). The wait yields
// the processor now and then, so that a thread waiting for it (another process's, or a worker the
// system took it from in the middle of a job) runs meanwhile.
template <class F>
void SpinWhile(F&& waiting, std::chrono::microseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (int i = 1; waiting(); ++i) {
        __builtin_ia32_pause();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() >= until)
            return;
        if ((i & 255) == 0)
            std::this_thread::yield();
    }
}

} // namespace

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

bool Workers::Claim(uint32_t gen, int* index, int* count)
{
    uint64_t s = claims_.load(std::memory_order_acquire);
    for (;;) {
        const int n = int((s >> kIndexBits) & kIndexMask), next = int(s & kIndexMask);
        if (uint32_t(s >> (2 * kIndexBits)) != (gen & kGenerationMask) || next >= n)
            return false;
        if (claims_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel)) {
            *index = next;
            *count = n;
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
    if (threads_.empty() || count == 1 || uint64_t(count) > kIndexMask) {
        for (int i = 0; i < count; ++i)
            fn(ctx, i, 0);
        return;
    }
    // The job and its context first: a worker reads them after claiming a job of this run, which
    // it cannot do before the claims below are published, and this run's values stay until its
    // jobs are done.
    const uint32_t gen = ++generation_;
    fn_.store(fn, std::memory_order_relaxed);
    ctx_.store(ctx, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    claims_.store(Pack(gen, count, 0), std::memory_order_release);
    published_.store(gen, std::memory_order_seq_cst);
    // Workers going to sleep count themselves first and then look at published_ again, so either
    // they see this run or this sees them.
    if (sleepers_.load(std::memory_order_seq_cst) > 0) {
        {
            std::lock_guard<std::mutex> g(lock_);
        }
        wake_.notify_all();
    }
    int index, n;
    while (Claim(gen, &index, &n)) {
        fn(ctx, index, 0);
        Finish(count);
    }
    // Jobs other threads claimed may still run.
    SpinWhile([&] { return finished_.load(std::memory_order_acquire) < count; }, std::chrono::microseconds(100));
    std::unique_lock<std::mutex> g(lock_);
    done_.wait(g, [&] { return finished_.load(std::memory_order_acquire) >= count; });
}

void Workers::Loop(int worker)
{
    uint32_t seen = 0;
    for (;;) {
        // Draws come in quick succession: after a run, look for the next one for 200 microseconds
        // before sleeping. A frame's runs are rarely further apart (its small draws, such as text,
        // run on the calling thread between them), and waking a sleeping worker took longer than
        // that gap on the machine this was measured on.
        SpinWhile([&] { return published_.load(std::memory_order_acquire) == seen; }, std::chrono::microseconds(200));
        if (published_.load(std::memory_order_acquire) == seen) {
            std::unique_lock<std::mutex> g(lock_);
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            wake_.wait(g, [&] { return quit_ || published_.load(std::memory_order_seq_cst) != seen; });
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
        }
        if (quit_)
            return;
        const uint32_t gen = seen = published_.load(std::memory_order_acquire);
        // A claim succeeds only while this run has jobs left, so its job and context are current.
        int index, count;
        while (Claim(gen, &index, &count)) {
            fn_.load(std::memory_order_relaxed)(ctx_.load(std::memory_order_relaxed), index, worker);
            Finish(count);
        }
    }
}

} // namespace raster
