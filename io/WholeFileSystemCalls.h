#pragma once

// The system calls through which writeWholeFile reaches the disk where a
// failure or a change of the file system between two of them decides what
// becomes of the file, and how long it waits for another program's save. The
// writer calls them through this table; a test may change an entry to make a
// flush or a rename fail, or to put something else at the path between the
// check and the open. Internal to io/ and its tests.

#include <chrono>

#include <sys/stat.h>
#include <sys/types.h>

namespace sorrelby {

struct WholeFileSystemCalls {
    int (*stat)(const char *path, struct stat *info);
    int (*open)(const char *path, int flags, mode_t mode);
    int (*fsync)(int fd);
    int (*rename)(const char *from, const char *to);
    // How long a save in place waits for another program that is writing the
    // same file before it reports the file as busy.
    std::chrono::milliseconds lockWait;
};

// The table in use; the system's own calls unless a test changed it.
WholeFileSystemCalls &wholeFileSystemCalls();

} // namespace sorrelby
