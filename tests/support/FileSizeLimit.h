// A disk that fills up, for the tests of writes that fail part-way: while a
// FileSizeLimit lives, no file this process writes grows past the limit (the
// write that would pass it fails with EFBIG instead of raising SIGXFSZ). The
// old limit and signal handling come back when it goes, however the test ends.
#pragma once

#ifndef _WIN32
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace quorvane::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("cannot read the file size limit");
        rlimit small = old_;
        small.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("cannot set the file size limit");
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int);
};

}  // namespace quorvane::testing
#endif
