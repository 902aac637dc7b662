// Tests that never end on their own, for the bound's own test
// (TestBoundTest.cpp) to run, and run by nothing else. Each starts two
// children that wait for ever: one with a plain fork(), and one that (as
// root) becomes another user, as the file tests' savers do. It says their
// process numbers on standard output once they run, and then waits for ever
// or aborts.

#include "support/TiedChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

void startWaitingChild(bool asAnotherUser)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (asAnotherUser && ::geteuid() == 0 && !sorrelby::testing::becomeUser(sorrelby::testing::Nobody))
            ::_exit(3);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "a child did not start";
    ::close(ready[0]);
    const std::string line = "[ child    ] " + std::to_string(child) + "\n";
    ASSERT_EQ(::write(STDOUT_FILENO, line.data(), line.size()), ssize_t(line.size()));
}

void startChildren()
{
    ASSERT_NO_FATAL_FAILURE(startWaitingChild(false));
    ASSERT_NO_FATAL_FAILURE(startWaitingChild(true));
}

TEST(Hanging, WaitsForEverWithChildren)
{
    ASSERT_NO_FATAL_FAILURE(startChildren());
    for (;;)
        ::pause();
}

TEST(Hanging, AbortsWithChildren)
{
    ASSERT_NO_FATAL_FAILURE(startChildren());
    std::abort();
}

} // namespace
