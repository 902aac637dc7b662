// The bound on every file test (support/BoundedTestsMain.cpp), on tests that
// never end (HangingTests.cpp), each run as a program of its own: however
// such a program ends (its bound, an abort, a kill from outside as ctest's
// limit gives it), it ends failing, and no process it started is left. So a
// bound that ends a hung run as passed, or says nothing, or never comes, or a
// child that outlives its test, fails here.
//
// This program takes in what the hanging program leaves behind (it is a
// "subreaper"), so that it can tell whether each child ended, and end any that
// did not.

#include "support/TestBound.h"
#include "support/TiedChild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelby::testing {
namespace {

using Clock = std::chrono::steady_clock;

enum class Ending { ItsBound, AnAbort, AKillFromOutside };

struct Case {
    const char *name;
    Ending ending;
    const char *test;  // in HangingTests.cpp
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// The status of `pid`, a child of this program, once it has ended; nothing if
// it still runs at the deadline.
std::optional<int> endOf(pid_t pid, Clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (ended < 0 || Clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Ends and reaps what the test could not see end, so that nothing it started
// outlives it.
void endNow(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The children the hanging program names on its output ("[ child    ] <pid>"),
// read until it has named `count`, its output ends or the deadline passes.
std::vector<pid_t> childrenNamed(int output, std::size_t count, Clock::time_point deadline)
{
    std::vector<pid_t> children;
    std::string text;
    const std::string mark = "[ child    ] ";
    while (children.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{output, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
        for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
            if (text.starts_with(mark))
                children.push_back(pid_t(std::stol(text.substr(mark.size(), end - mark.size()))));
        }
    }
    return children;
}

std::string everythingIn(int file)
{
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file, buffer, sizeof buffer, offset);
        if (got <= 0)
            return text;
        text.append(buffer, std::size_t(got));
        offset += got;
    }
}

class TestBoundTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
};

TEST_P(TestBoundTest, EndsTheRunFailingWithEveryProcessItStarted)
{
    const Case &c = GetParam();
    constexpr unsigned ShortBound = 1;  // seconds
    const auto deadline = Clock::now() + std::chrono::seconds(ChildTimeLimit);

    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const int errors = ::memfd_create("hanging tests' errors", MFD_CLOEXEC);
    ASSERT_GE(errors, 0);
    const std::string filter = std::string("--gtest_filter=") + c.test;
    const std::string bound =
        "--test-bound=" + std::to_string(c.ending == Ending::ItsBound ? ShortBound : TestBound);
    const pid_t program = forkTiedChild();
    if (program == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        ::execl(HANGING_TESTS, HANGING_TESTS, filter.c_str(), bound.c_str(), nullptr);
        ::_exit(126);
    }
    ASSERT_GT(program, 0);
    ::close(output[1]);

    const std::vector<pid_t> children = childrenNamed(output[0], 2, deadline);
    ::close(output[0]);
    EXPECT_EQ(children.size(), 2u) << "the hanging test did not start its children";
    if (c.ending == Ending::AKillFromOutside)
        ::kill(program, SIGKILL);

    const std::optional<int> status = endOf(program, deadline);
    const std::string said = everythingIn(errors);
    ::close(errors);
    if (!status) {
        endNow(program);
        ADD_FAILURE() << "the hanging program still ran after " << ChildTimeLimit << " s: its bound never came";
    } else if (c.ending == Ending::ItsBound) {
        const bool failing = WIFEXITED(*status) && WEXITSTATUS(*status) != 0;
        EXPECT_TRUE(failing) << "the run did not end failing: status " << *status;
        const std::string line = std::string(c.test) + " still ran after 1 s: the run is ended\n";
        EXPECT_TRUE(said.find(line) != std::string::npos) << "no line names the test; the program said:\n" << said;
    } else {
        const int signal = c.ending == Ending::AnAbort ? SIGABRT : SIGKILL;
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "status " << *status;
    }

    // Left without their parent, the children are this program's now.
    for (const pid_t child : children) {
        if (!endOf(child, deadline)) {
            endNow(child);
            ADD_FAILURE() << "child " << child << " of the hanging test outlived it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TestBoundTest,
    ::testing::Values(Case{"its bound", Ending::ItsBound, "Hanging.WaitsForEverWithChildren"},
                      Case{"an abort", Ending::AnAbort, "Hanging.AbortsWithChildren"},
                      Case{"a kill from outside", Ending::AKillFromOutside, "Hanging.WaitsForEverWithChildren"}),
    [](const ::testing::TestParamInfo<Case> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            ch = ch == ' ' ? '_' : ch;
        return name;
    });

} // namespace
} // namespace sorrelby::testing
