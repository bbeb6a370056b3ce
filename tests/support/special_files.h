// What a reader of files finds in place of a file and must refuse before reading: a FIFO (which
// nobody ever writes) and a directory.
#pragma once

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace special_files {

enum Kind { Fifo, Directory };

inline const char* NameOf(Kind kind) { return kind == Fifo ? "FIFO" : "directory"; }

// Makes one at path; false when it cannot.
inline bool Make(Kind kind, const std::string& path)
{
    return kind == Fifo ? mkfifo(path.c_str(), 0600) == 0 : mkdir(path.c_str(), 0700) == 0;
}

// While one lives, a call that waits for ever on a FIFO ends the test program (SIGALRM) after
// the given time instead of holding it until the test's time-out.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20) { alarm(seconds); }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

} // namespace special_files
