#pragma once

// The system calls through which writeWholeFile and readWholeFile reach the
// disk where a failure or a change of the file system between two of them
// decides what becomes of the file or what is read, and how long either waits
// for another program's save. Both call them through this table; a test may
// change an entry to make a flush or a rename fail, to put something else at
// the path between the check and the open, to take a file system without
// locks, or to read in small pieces. Internal to io/ and its tests.

#include <chrono>

#include <sys/stat.h>
#include <sys/types.h>

namespace sorrelby {

struct WholeFileSystemCalls {
    int (*stat)(const char *path, struct stat *info);
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void *buffer, size_t size, off_t offset);
    int (*fsync)(int fd);
    int (*rename)(const char *from, const char *to);
    // The lock that keeps a save in place and the reads of that file apart
    // (flock(2), non-blocking requests only).
    int (*flock)(int fd, int operation);
    // How long a save in place or a read waits for another program that holds
    // the file before it reports the file as busy.
    std::chrono::milliseconds lockWait;
};

// The table in use; the system's own calls unless a test changed it.
WholeFileSystemCalls &wholeFileSystemCalls();

} // namespace sorrelby
