// child.h -- runs a piece of a program in a child process on the real DOS
// services layer: keys on standard input (a pipe), the screen text captured.
// For routines that read keys, ask questions or end the program.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ChildRun {
    std::string output;  // standard output
    int exit_code = -1;  // exit status, or 128 + signal number
};

// Environment variables in the order they are to be set (DOS programs see
// the environment in its stored order).
using EnvironmentList = std::vector<std::pair<std::string, std::string>>;

// `body` runs after dos::startup in a child whose standard input holds
// `keys` (in the pipe before the child starts, so that a check for a key
// without waiting finds them however the processes are scheduled).  The
// child then ends through DOS's end-program call with code 0, so that the
// screen text is flushed; a body ends it with another code by calling
// dos::terminate itself.  A body that reads more keys than given ends the
// child with code 3.  The child keeps the test's environment.
ChildRun run_in_child_keeping_environment(const std::string& keys,
                                          const std::function<void()>& body);

// The same in an environment that holds only `environment`, in its order,
// then the clock_environment of process.h and TZ=UTC.
ChildRun run_in_child_in_order(const std::string& keys, const EnvironmentList& environment,
                               const std::function<void()>& body);

// The same with the variables set in the order of their names.
ChildRun run_in_child(const std::string& keys,
                      const std::map<std::string, std::string>& environment,
                      const std::function<void()>& body);

}  // namespace test_support
