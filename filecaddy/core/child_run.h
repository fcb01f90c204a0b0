// child_run.h -- runs a piece of the program in a child process, on the real
// DOS layer: drives from the environment given, keys on standard input,
// the screen text captured.  For routines that read keys or the disk.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"

namespace filecaddy {

struct ChildRun {
    std::string output;
    int exit_code = -1;
};

// Environment variables in the order they are to be set (DOS programs see
// the environment in its stored order).
using EnvironmentList = std::vector<std::pair<std::string, std::string>>;

// The child's environment holds only `environment`, in its order, and
// TZ=UTC.  `body` runs after dos::startup; the child then ends through DOS's
// end-program call with exit code 0 (so the screen text is flushed).  A
// body that reads more keys than given ends the child with code 3.
inline ChildRun run_in_child_in_order(const std::string& keys, const EnvironmentList& environment,
                                      const std::function<void()>& body) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) std::abort();
    // The keys are in the pipe before the child starts, so that a check for
    // a key without waiting finds them however the two processes are run.
    if (keys.size() > 60000) std::abort();
    if (!keys.empty() &&
        write(input[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        clearenv();
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        setenv("TZ", "UTC", 1);
        dos::startup();
        body();
        dos::terminate(0);
    }
    close(input[0]);
    close(output[1]);
    close(input[1]);
    ChildRun run;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The same with the variables set in the order of their names.
inline ChildRun run_in_child(const std::string& keys,
                             const std::map<std::string, std::string>& environment,
                             const std::function<void()>& body) {
    return run_in_child_in_order(keys, EnvironmentList(environment.begin(), environment.end()),
                                 body);
}

}  // namespace filecaddy
