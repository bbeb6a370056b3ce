// Worker threads of the pipeline: runs jobs 0 .. count-1 over the calling thread and the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {

class Workers {
public:
    explicit Workers(int threads);   // threads in all, the caller included
    ~Workers();
    int Count() const { return int(threads_.size()) + 1; }
    // Runs job(index, worker) for every index; returns when all are done. worker is 0 for the caller.
    void Run(int count, const std::function<void(int, int)>& job);

private:
    void Loop(int worker);
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    int busy_ = 0;
    uint64_t generation_ = 0;
    std::atomic<uint64_t> generation_seen_{0};   // generation_, readable without the lock
    bool quit_ = false;
};

} // namespace raster
