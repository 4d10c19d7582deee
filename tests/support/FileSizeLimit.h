#pragma once
// A disk that fills up, for as long as the object lives: no file of the
// process may grow beyond the given number of bytes. Writes past the limit
// fail as they would on a full disk (EFBIG instead of ENOSPC), because the
// process ignores the signal the system sends with it, as the program does
// (ProcessSignals, called by the tests' shared main). Files written before
// stay as they are.
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(long long bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
};
