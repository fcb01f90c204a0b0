// child.cpp -- pieces of a program run in a child process with keys piped in.
#include "tests/support/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos.h"
#include "tests/support/process.h"

namespace test_support {
namespace {

// Keys beyond what a pipe holds would block the test before the child runs.
constexpr size_t kMaxKeys = 60000;

ChildRun run(const std::string& keys, const EnvironmentList* environment,
             const std::function<void()>& body) {
    int input[2];
    int output[2];
    if (keys.size() > kMaxKeys || pipe(input) != 0 || pipe(output) != 0) std::abort();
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
        if (environment != nullptr) {
            // A faked clock reads its settings again from time to time: they
            // stay, or the child would go back to the real date.
            const auto clock = clock_environment();
            clearenv();
            for (const auto& [name, value] : *environment)
                setenv(name.c_str(), value.c_str(), 1);
            for (const auto& [name, value] : clock)
                setenv(name.c_str(), value.c_str(), 1);
            setenv("TZ", "UTC", 1);
        }
        dos::startup();
        body();
        dos::terminate(0);
    }
    close(input[0]);
    close(output[1]);
    close(input[1]);
    ChildRun result;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<size_t>(n));
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

ChildRun run_in_child_keeping_environment(const std::string& keys,
                                          const std::function<void()>& body) {
    return run(keys, nullptr, body);
}

ChildRun run_in_child_in_order(const std::string& keys, const EnvironmentList& environment,
                               const std::function<void()>& body) {
    return run(keys, &environment, body);
}

ChildRun run_in_child(const std::string& keys,
                      const std::map<std::string, std::string>& environment,
                      const std::function<void()>& body) {
    // A map iterates in the order of its keys, which gives the order by name.
    const EnvironmentList in_order(environment.begin(), environment.end());
    return run(keys, &in_order, body);
}

}  // namespace test_support
