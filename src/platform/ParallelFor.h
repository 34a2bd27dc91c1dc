// Splits [0, count) into contiguous ranges and runs `work(begin, end, part)`
// for each on its own thread (the calling thread takes the first range).
// Small jobs stay on the calling thread, and so do the ranges of threads the
// system cannot start. The first exception thrown by any range is rethrown
// after all have finished.
#pragma once

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvane {

// Tests set how many ranges work is cut into (0: one per core).
inline int& ParallelPartsOverride() {
    static int parts = 0;
    return parts;
}

// Tests make starting the thread of this part fail, as on a system that has
// no thread to spare (0: never).
inline int& ParallelThreadFailureOverride() {
    static int part = 0;
    return part;
}

// How many ranges ParallelFor uses at most on this machine.
inline int ParallelParts() {
    if (ParallelPartsOverride() > 0) return ParallelPartsOverride();
    // Asked once: the library reads the system's list of cores on every call.
    static const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    return cores;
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
    int started = 1;
    try {
        for (; started < parts; ++started) {
            if (started == ParallelThreadFailureOverride())
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            threads.emplace_back(run, started);
        }
    } catch (const std::system_error&) {
        // No thread to spare: the ranges not started run here, after the first.
    }
    run(0);
    for (int part = started; part < parts; ++part) run(part);
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvane
