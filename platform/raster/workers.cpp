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

void Workers::Run(int count, const std::function<void(int, int)>& job)
{
    if (count <= 0)
        return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            job(i, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> g(lock_);
        job_ = &job;
        count_ = count;
        next_ = 0;
        busy_ = int(threads_.size());
        ++generation_;
        generation_seen_.store(generation_, std::memory_order_release);
    }
    wake_.notify_all();
    for (int i; (i = next_.fetch_add(1)) < count;)
        job(i, 0);
    std::unique_lock<std::mutex> g(lock_);
    done_.wait(g, [this] { return busy_ == 0; });
    job_ = nullptr;
}

void Workers::Loop(int worker)
{
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int, int)>* job;
        int count;
        // Draws come in quick succession: after a job, look for the next one for a few tens of
        // microseconds before sleeping.
        if (seen != 0) {
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (generation_seen_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                __builtin_ia32_pause();
        }
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [&] { return quit_ || generation_ != seen; });
            if (quit_)
                return;
            seen = generation_;
            job = job_;
            count = count_;
        }
        for (int i; (i = next_.fetch_add(1)) < count;)
            (*job)(i, worker);
        {
            std::lock_guard<std::mutex> g(lock_);
            if (--busy_ == 0)
                done_.notify_one();
        }
    }
}

} // namespace raster
