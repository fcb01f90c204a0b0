// process.cpp -- running the built programs for end-to-end tests.
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Later assignments to the map replace earlier ones, so the caller's variables win: a TERM in
// options.environment takes the place of "dumb". The program sees nothing else of the test's own
// environment, and the entries come out sorted by name.
std::vector<std::string> make_environment(const RunOptions& options) {
    std::map<std::string, std::string> vars;
    for (const auto& [name, value] : clock_environment())
        vars[name] = value;
    for (const char* name : {"PATH", "HOME"}) {
        if (const char* value = getenv(name)) vars[name] = value;
    }
    vars["TERM"] = "dumb";
    for (const auto& [name, value] : options.environment)
        vars[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : vars)
        result.push_back(name + "=" + value);
    return result;
}

// In the child: replaces the process image; never returns.
[[noreturn]] void exec_child(const std::string& program, const RunOptions& options,
                             const std::vector<std::string>& environment) {
    // Status 126 tells a bad working directory from 127, a program that could not be started.
    // _exit rather than exit keeps the forked copy from flushing the test's stdio buffers a second
    // time or running its exit handlers.
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
        _exit(126);
    }
    // The arrays only borrow the strings' storage, which has to last until execve has copied it.
    // Both lists must end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // An ignored signal stays ignored across execve, and run_piped ignores SIGPIPE in the test
    // process. The program has to start with the default action, as it would from a shell.
    signal(SIGPIPE, SIG_DFL);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

// Follows the shell's convention: an exit with 3 gives 3, an end by SIGTERM (15) gives 143. A
// status that is neither gives -1.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Clamped at 0 because poll takes a negative timeout as waiting without end.
int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reads what `fd` has into `out`; false at end of file or error.
bool drain(int fd, std::string& out) {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        out.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // Nothing to read just now is not the end: the terminal's master is non-blocking, so EAGAIN
    // leaves the stream open. Reading a terminal whose other side has closed fails with EIO on
    // Linux and so counts as the end.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
}

double seconds_of(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Waits for `pid` until the deadline; kills it when the time is up.  The
// processor time it used goes to `cpu_seconds`.
int reap(int pid, Clock::time_point deadline, bool& timed_out, double& cpu_seconds) {
    // The wait is done by polling every 2 ms, since wait4 has no time limit of its own. wait4 is
    // used rather than waitpid because it also gives the processor time of this one child.
    int status = 0;
    rusage usage{};
    while (true) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done < 0) return -1;
        // A program already found ended by this call is not marked as late, even past the
        // deadline. After the kill the blocking wait collects it, and the branch below reports 137
        // (128 + SIGKILL).
        if (done != pid && Clock::now() >= deadline) {
            timed_out = true;
            kill(pid, SIGKILL);
            done = wait4(pid, &status, 0, &usage);
        }
        if (done == pid) {
            cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
            return decode_status(status);
        }
        usleep(2000);
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> clock_environment() {
    std::vector<std::pair<std::string, std::string>> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Only the first equals sign separates name from value, so A=b=c is kept as the value
        // "b=c".
        const size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = text.substr(0, equals);
        if (name == "LD_PRELOAD" || name.starts_with("FAKETIME"))
            kept.emplace_back(name, text.substr(equals + 1));
    }
    return kept;
}

std::string program_path(const std::string& name) {
    return std::string(PROGRAMS_DIR) + "/" + name;
}

// Feeds the keys and collects both output streams in one poll loop, so that neither side can block
// the other on a full pipe, then reaps the program. One deadline covers both parts.
RunResult run_piped(const std::string& program, const std::string& keys,
                    const RunOptions& options) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
    auto environment = make_environment(options);
    // The keys go into the pipe before the program starts, as much as the
    // pipe holds: a program that checks for a key without waiting must find
    // the keys already typed, however slowly this process gets to run.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    // A program may end without reading all its keys. Writing to it must then fail with EPIPE
    // instead of ending the test process.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < keys.size()) {
        ssize_t w = ::write(in_pipe[1], keys.data() + written, keys.size() - written);
        // A full pipe ends this loop with EAGAIN; the poll loop below sends the rest from
        // `written` on.
        if (w <= 0) break;
        written += static_cast<size_t>(w);
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child must not keep its own copy of the input pipe's write end, or the program would
        // never see the end of its keys.
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            ::close(fd);
        }
        exec_child(program, options, environment);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    RunResult result;
    auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
    int in_fd = in_pipe[1];
    // Closing the write end is what gives the program end of file after its last key.
    if (written == keys.size()) {
        ::close(in_fd);
        in_fd = -1;
    }
    bool out_open = true, err_open = true;
    while ((out_open || err_open) && Clock::now() < deadline) {
        pollfd fds[3];
        int n = 0;
        int out_index = -1, err_index = -1, in_index = -1;
        // Only open streams are polled, so the positions shift: with standard output closed, the
        // error stream takes slot 0. An index of -1 means the stream is not polled in this turn.
        if (out_open) fds[out_index = n++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[err_index = n++] = {err_pipe[0], POLLIN, 0};
        if (in_fd >= 0) fds[in_index = n++] = {in_fd, POLLOUT, 0};
        if (poll(fds, n, remaining_ms(deadline)) <= 0) continue;
        // Any event leads to a read, a hang-up too: the read then returns what is left or 0, and
        // drain reports the end.
        if (out_index >= 0 && fds[out_index].revents) out_open = drain(out_pipe[0], result.output);
        if (err_index >= 0 && fds[err_index].revents) err_open = drain(err_pipe[0], result.errors);
        if (in_index >= 0 && fds[in_index].revents) {
            ssize_t w = ::write(in_fd, keys.data() + written, keys.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            // The program has closed its input. Counting all keys as written closes the pipe here
            // and takes it out of the poll, which would otherwise report the error over and over.
            if (w < 0 && errno != EAGAIN) written = keys.size();
            if (written == keys.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
    }
    if (in_fd >= 0) ::close(in_fd);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    result.exit_code = reap(pid, deadline, result.timed_out, result.cpu_seconds);
    // The loop leaves a stream open only when the time ran out. This also catches a program that
    // has ended while a process it started still holds its output.
    if (out_open || err_open) result.timed_out = true;
    return result;
}

PtySession start_in_pty(const std::string& program, const PtyOptions& options) {
    PtySession session;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    RunOptions run = options;
    // options.term replaces any TERM in the caller's environment, while LANG is only a default.
    run.environment["TERM"] = options.term;
    if (!run.environment.count("LANG")) run.environment["LANG"] = "C.UTF-8";
    auto environment = make_environment(run);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) exec_child(program, run, environment);
    // Needed by drain and by type, which must return to their callers when the terminal has
    // nothing to give or no room to take.
    fcntl(master, F_SETFL, O_NONBLOCK);
    session.master_fd = master;
    session.pid = pid;
    return session;
}

// Looks through all output from `from` on, including what came before the call. An empty text
// means only "collect output for wait_ms"; that returns true whether the time runs out or the
// terminal closes.
bool PtySession::wait_for(const std::string& text, int wait_ms, size_t from) {
    auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    auto holds = [&] {
        return from <= output.size() && output.find(text, from) != std::string::npos;
    };
    while (true) {
        if (!text.empty() && holds()) return true;
        pollfd fd{master_fd, POLLIN, 0};
        int left = remaining_ms(deadline);
        if (left == 0) return text.empty();
        if (poll(&fd, 1, left) > 0) {
            if (!drain(master_fd, output)) return text.empty() || holds();
        }
    }
}

void PtySession::type(const std::string& keys) {
    size_t written = 0;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (written < keys.size() && Clock::now() < deadline) {
        ssize_t w = ::write(master_fd, keys.data() + written, keys.size() - written);
        if (w > 0) {
            written += static_cast<size_t>(w);
        } else {
            // The terminal's input is full. The program may itself be stuck writing output nobody
            // reads, so output is taken in before the next try.
            std::string ignored;
            wait_for("", 5);
        }
    }
}

bool PtySession::wait_until_hung(int wait_ms) {
#ifdef SYS_pause
    const long pause_call = SYS_pause;
#else
    const long pause_call = SYS_rt_sigsuspend;  // the C library's pause() where the kernel has none
#endif
    const std::string calls = "/proc/" + std::to_string(pid) + "/syscall";
    auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    while (Clock::now() < deadline) {
        // The number of the call the process is blocked in, or "running".
        std::ifstream in(calls);
        long call = -1;
        // The extraction has to be tested first: on the word "running" it fails and stores 0,
        // which is a call number too.
        if (in >> call && call == pause_call) return true;
        wait_for("", 10);
    }
    return false;
}

int PtySession::wait_exit(int wait_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    int status = 0;
    while (true) {
        // Keep reading so that the program never blocks on a full terminal.
        pollfd fd{master_fd, POLLIN, 0};
        if (poll(&fd, 1, 5) > 0) drain(master_fd, output);
        rusage usage{};
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
            // Output can still lie in the terminal after the program has ended. It is read until
            // the terminal closes or stays quiet for 20 ms.
            while (drain(master_fd, output) && !output.empty()) {
                pollfd more{master_fd, POLLIN, 0};
                if (poll(&more, 1, 20) <= 0) break;
            }
            // The process is reaped and its number may be used again, so the destructor must not
            // signal it.
            pid = -1;
            return decode_status(status);
        }
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = -1;
            return -1;
        }
    }
}

PtySession::~PtySession() {
    // The test for a positive number matters: kill with -1 would signal every process this user
    // may signal.
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
    }
    if (master_fd >= 0) ::close(master_fd);
}

RunResult run_in_pty(const std::string& program, const std::vector<PtyStep>& steps,
                     const PtyOptions& options, bool hang_up) {
    PtySession session = start_in_pty(program, options);
    RunResult result;
    size_t typed_at = 0;  // how much output there was when the last keys were typed
    for (const auto& step : steps) {
        if (!step.wait_for.empty() &&
            !session.wait_for(step.wait_for, options.timeout_ms, step.after_keys ? typed_at : 0)) {
            result.timed_out = true;
            break;
        }
        // Taken before the keys are typed, so that a step with after_keys finds only output that
        // came after this point, not the same text from an earlier screen.
        typed_at = session.output.size();
        session.type(step.keys);
    }
    if (hang_up) {
        ::close(session.master_fd);
        session.master_fd = -1;
        int status = 0;
        waitpid(session.pid, &status, 0);
        result.exit_code = decode_status(status);
        session.pid = -1;
    } else {
        result.exit_code = session.wait_exit(options.timeout_ms);
        if (result.exit_code == -1) result.timed_out = true;
    }
    result.output = session.output;
    return result;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file and an empty one both give an empty string; file_exists tells them apart.
    if (!in) return "";
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    {
        // The inner block closes the file before its time is set; bytes flushed later would stamp
        // it again.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // The file gets the time of the clock this test runs under, as a file
    // made on a machine at that date would.  The kernel stamps files with
    // the real time whatever a faked clock says, so without this a run of
    // the suite at another date would never show a test that lists a file
    // it made without giving it a fixed time.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, now};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

bool file_exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Finds the signals by trial: a forked child raises each one under its default action, and those
// that kill it are listed. The caller's own handlers stay as they are.
std::vector<int> signals_that_end_a_process() {
    std::vector<int> ending;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction current {};
        // SIGKILL is left out of the trial, as are numbers that sigaction refuses, such as those
        // the C library keeps for itself.
        if (signal_number == SIGKILL || sigaction(signal_number, nullptr, &current) != 0) continue;
        pid_t child = fork();
        if (child == 0) {
            signal(signal_number, SIG_DFL);
            sigset_t all;
            sigfillset(&all);
            // A blocked signal would only stay pending, and the child would reach _exit(0) as if
            // the signal were harmless.
            sigprocmask(SIG_UNBLOCK, &all, nullptr);
            raise(signal_number);
            _exit(0);
        }
        int status = 0;
        // WUNTRACED makes the wait return for a child that was stopped, as by SIGSTOP; without it
        // the test would hang here. Such a child is killed and its signal is not listed.
        waitpid(child, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            continue;
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            ending.push_back(signal_number);
    }
    return ending;
}

}  // namespace test_support
