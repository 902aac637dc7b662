#pragma once

// The table of the file reader's and writer's system calls as it was, put
// back when the object goes, for tests that change an entry of it.

#include "io/WholeFileSystemCalls.h"

namespace sorrelby::testing {

class SystemCallsKept {
public:
    SystemCallsKept() = default;
    ~SystemCallsKept() { wholeFileSystemCalls() = kept; }
    SystemCallsKept(const SystemCallsKept &) = delete;
    SystemCallsKept &operator=(const SystemCallsKept &) = delete;

private:
    WholeFileSystemCalls kept = wholeFileSystemCalls();
};

} // namespace sorrelby::testing
