// Splits [0, count) into contiguous ranges and runs `work(begin, end, part)`
// for each on its own thread (the calling thread takes the first range).
// Small jobs stay on the calling thread. The first exception thrown by any
// range is rethrown after all have finished.
#pragma once

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {

// Tests set how many ranges work is cut into (0: one per core).
inline int& ParallelPartsOverride() {
    static int parts = 0;
    return parts;
}

// How many ranges ParallelFor uses at most on this machine.
inline int ParallelParts() {
    if (ParallelPartsOverride() > 0) return ParallelPartsOverride();
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

template <class Work>
void ParallelFor(long count, long minimumPerPart, Work&& work) {
    const int parts = static_cast<int>(std::clamp<long>(count / std::max(minimumPerPart, 1L), 1, ParallelParts()));
    if (parts == 1) {
        work(0L, count, 0);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&](int part) {
        try {
            work(count * part / parts, count * (part + 1) / parts, part);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (int part = 1; part < parts; ++part) threads.emplace_back(run, part);
    run(0);
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvane
