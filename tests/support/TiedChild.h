#pragma once

// Child processes that end with the test program that started them, however
// that program ends: a normal exit, its time bound, a crash, an abort or a
// kill from outside. The system kills such a child (SIGKILL) as soon as the
// thread that started it is gone, so that no child of a test ever outlives
// its binary, or holds the output of the run that started it open.
//
// The tie is to the thread that forked: a test that forks from a thread of
// its own waits for the child in that thread. In a binary built on
// BoundedTestsMain.cpp every fork() is tied; elsewhere, forkTiedChild() or a
// QProcess child modifier that calls endWithParent() ties one.

#include <csignal>

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace sorrelby::testing {

// In a child just started by `parent`: asks to be killed when the parent
// ends, and ends at once if it already has (it may end before the request).
inline void endWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(127);
}

// fork() for tests: the child (where it returns 0) ends with this program.
inline pid_t forkTiedChild()
{
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        endWithParent(parent);
    return child;
}

// The user without rights that children become, as root, to be refused what
// the tests' folders and files refuse other users.
inline constexpr uid_t Nobody = 65534;

// In a tied child run as root: gives up root for `user` (group, then user).
// A change of user or group undoes the tie, so it is made again, whether or
// not the change went through. False when the system refuses it.
inline bool becomeUser(uid_t user)
{
    const pid_t parent = ::getppid();  // still tied here: a parent gone has ended this child
    const bool became = ::setgid(user) == 0 && ::setuid(user) == 0;
    endWithParent(parent);
    return became;
}

} // namespace sorrelby::testing
