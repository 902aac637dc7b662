// main() of the file tests: gtest's own, with a time bound on every test.

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <unistd.h>

namespace {

// Every test runs under a bound: a test still running ChildTimeLimit seconds
// after its start (a lock wait without a deadline, a read that never ends)
// ends the run with a line that names it, instead of holding the run until
// its time limit with only the last "[ RUN      ]" line to tell which test it
// was.
class EachTestBounded : public ::testing::EmptyTestEventListener {
public:
    EachTestBounded()
    {
        boundedProcess = ::getpid();
        struct sigaction onAlarm {};
        onAlarm.sa_handler = &reportAndEnd;
        ::sigaction(SIGALRM, &onAlarm, nullptr);
    }

    void OnTestStart(const ::testing::TestInfo &test) override
    {
        report = std::string(test.test_suite_name()) + '.' + test.name() + " still ran after "
                 + std::to_string(sorrelby::testing::ChildTimeLimit) + " s: the run is ended\n";
        ::alarm(sorrelby::testing::ChildTimeLimit);
    }

    void OnTestEnd(const ::testing::TestInfo &) override { ::alarm(0); }

private:
    static void reportAndEnd(int signal)
    {
        // A child process that a test forked has this handler too, and may set
        // an alarm of its own: that alarm ends the child alone, by the signal,
        // as it would without the handler.
        if (::getpid() != boundedProcess) {
            ::signal(signal, SIG_DFL);
            ::raise(signal);
            return;
        }
        if (::write(STDERR_FILENO, report.data(), report.size()) < 0) {
            // Nothing more to say from inside a signal handler.
        }
        ::_exit(1);
    }

    // Both written while no alarm is due, and only read in the handler.
    static inline pid_t boundedProcess = 0;
    static inline std::string report;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestBounded);
    return RUN_ALL_TESTS();
}
