// main() of the file tests: gtest's own, with a time bound on every test.
// `--test-bound=N` sets the bound to N seconds for this run instead of the
// build's (the bound's own test uses it).

#include "support/TestBound.h"
#include "support/TiedChild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include <pthread.h>
#include <unistd.h>

namespace {

// Every test runs under a bound: a test still running `bound` seconds after
// its start (a lock wait without a deadline, a read that never ends) ends the
// run with a line that names it and a failing status, instead of holding the
// run until ctest's limit with only the last "[ RUN      ]" line to tell
// which test it was. The processes the test started end with the run (see
// support/TiedChild.h).
class EachTestBounded : public ::testing::EmptyTestEventListener {
public:
    explicit EachTestBounded(unsigned seconds)
        : bound(seconds)
    {
        boundedProcess = ::getpid();
        struct sigaction onAlarm {};
        onAlarm.sa_handler = &reportAndEnd;
        ::sigaction(SIGALRM, &onAlarm, nullptr);
    }

    void OnTestStart(const ::testing::TestInfo &test) override
    {
        report = std::string(test.test_suite_name()) + '.' + test.name() + " still ran after "
                 + std::to_string(bound) + " s: the run is ended\n";
        ::alarm(bound);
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

    unsigned bound;
    // Both written while no alarm is due, and only read in the handler.
    static inline pid_t boundedProcess = 0;
    static inline std::string report;
};

// Every process a test forks ends with the process that forked it, also one
// forked with a plain fork(): so no test leaves a process behind, however this
// binary ends. A child that changes its user must tie itself again
// (becomeUser).
void tieEveryForkedChild()
{
    static pid_t forking = 0;  // set in the forking process, just before the fork
    ::pthread_atfork([] { forking = ::getpid(); }, nullptr, [] { sorrelby::testing::endWithParent(forking); });
}

// The bound given on the command line, or the build's.
unsigned boundOf(int argc, char **argv)
{
    constexpr std::string_view flag = "--test-bound=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(flag)) {
            const auto seconds = unsigned(std::strtoul(argument.substr(flag.size()).data(), nullptr, 10));
            if (seconds > 0)
                return seconds;
        }
    }
    return sorrelby::testing::TestBound;
}

} // namespace

int main(int argc, char **argv)
{
    tieEveryForkedChild();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestBounded(boundOf(argc, argv)));
    return RUN_ALL_TESTS();
}
