// A full disk without filling one: while a FullDisk lives, this process may write no byte
// into any file (RLIMIT_FSIZE 0, with SIGXFSZ ignored, so a write fails with EFBIG as it
// would with ENOSPC). The soft limit is put back afterwards.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testing_support {

// A file size limit for this process while it lives (SIGXFSZ ignored): writes past it fail
// with EFBIG, and a write that crosses it is cut short there.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        struct rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    struct rlimit old_limit_ {};
    void (*old_handler_)(int) = nullptr;
};

class FullDisk : public FileSizeLimit {
  public:
    FullDisk() : FileSizeLimit(0) {}
};

}  // namespace testing_support
