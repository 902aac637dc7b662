#pragma once

// How long one test of a binary built on BoundedTestsMain.cpp may run before
// the run is ended with a line that names it. The build sets the figure: a
// few times what the slowest such test needs on a busy machine in that build
// (the sanitizers slow every test several times), and well below ctest's
// limit for the whole binary, so that a test that hangs is named before ctest
// ends the binary without a word.

namespace sorrelby::testing {

inline constexpr unsigned TestBound = SORRELBY_TEST_BOUND_SECONDS;  // seconds

// How long a child process that a test starts may run before its own alarm
// ends it: a child that waits for ever fails its test, well before the test's
// bound would end the whole run.
inline constexpr unsigned ChildTimeLimit = TestBound / 2;  // seconds

} // namespace sorrelby::testing
