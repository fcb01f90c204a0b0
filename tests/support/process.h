// process.h -- runs a built program as a user would: with an environment of
// our choosing, keys on standard input or typed into a pseudo-terminal.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RunResult {
    std::string output;  // standard output (and, in a pseudo-terminal, everything shown)
    std::string errors;  // standard error (pipe mode only)
    int exit_code = -1;  // exit status, or 128 + signal number
    bool timed_out = false;
    double cpu_seconds = 0;  // processor time the program used (pipe mode)
};

struct RunOptions {
    std::vector<std::string> arguments;
    // Added to (or replacing in) a clean environment that holds PATH, HOME,
    // TERM and the clock_environment only; DOSDRIVE_* and the rest come from
    // here.
    std::map<std::string, std::string> environment;
    std::string working_directory;  // empty: the test's own
    int timeout_ms = 20000;
};

// The variables of the test's own environment that every program a test
// starts keeps, whatever environment the test gives it: the ones that put a
// faked clock under a whole run of the suite (LD_PRELOAD and FAKETIME*), so
// that the programs see the faked date too.
std::vector<std::pair<std::string, std::string>> clock_environment();

// The path of a built program ("blanker", "filecaddy", "konva").
std::string program_path(const std::string& name);

// Runs `program` with `keys` as its standard input (a pipe that is closed
// after the keys) and captures standard output and standard error.
RunResult run_piped(const std::string& program, const std::string& keys,
                    const RunOptions& options = {});

// One step of a pseudo-terminal session: wait until the screen output holds
// `wait_for` (when not empty, up to the timeout), then type `keys`.  With
// `after_keys`, only what the program wrote after the previous step's keys
// counts: the step waits for the program's answer to them.
struct PtyStep {
    std::string wait_for;
    std::string keys;
    bool after_keys = false;
};

struct PtyOptions : RunOptions {
    int rows = 25;
    int columns = 80;
    std::string term = "xterm";
};

// Runs `program` in a new pseudo-terminal and plays `steps`; the result's
// output is everything the program wrote to the terminal.  After the steps,
// waits for the program to end (closing the terminal when `hang_up` is set).
RunResult run_in_pty(const std::string& program, const std::vector<PtyStep>& steps,
                     const PtyOptions& options = {}, bool hang_up = false);

// Starts `program` in a pseudo-terminal and gives the caller the master side:
// for tests that need to look at the terminal's modes or send signals.
struct PtySession {
    int master_fd = -1;
    int pid = -1;
    std::string output;
    // Reads what is available (up to `wait_ms`) into `output`; true when the
    // output from `from` on then holds `text`.
    bool wait_for(const std::string& text, int wait_ms = 10000, size_t from = 0);
    void type(const std::string& keys);
    // Reads the terminal until the program sits in pause(), where a planned
    // hang (DOSFAULT's `hang`) leaves it; false when it is not there in time.
    bool wait_until_hung(int wait_ms = 10000);
    // Waits for the program to end; returns the exit status (128 + signal).
    int wait_exit(int wait_ms = 10000);
    double cpu_seconds = 0;  // processor time the program used, once it has ended
    ~PtySession();
};
PtySession start_in_pty(const std::string& program, const PtyOptions& options = {});

// Reads a whole host file ("" when it cannot be read); writes one, with the
// time of the test's clock (which may be faked) as its modification time.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// Every signal whose default action ends a process, found by sending each
// to a child that keeps the defaults, less those no handler can see (SIGKILL)
// and those the C library keeps for itself (its sigaction refuses them).
std::vector<int> signals_that_end_a_process();

}  // namespace test_support
