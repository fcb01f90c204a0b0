// exec.cpp -- running child programs (4Bh) and their return code (4Dh).
//
// The DOS path names a host file that the host can run: a native program or
// a script.  DOS programs and batch files (.COM, .EXE, .BAT) that the host
// cannot run go through the command that DOSEXEC names, when it names one;
// it is told the DOS names of the program and of the current directory, so
// that it never has to make DOS names of host names itself.  The command
// tail is split into arguments at blanks and tabs; no shell ever sees it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

extern char** environ;

namespace dos {
namespace {

namespace fs = detail::fs;

constexpr int kInvalidFormat = 11;

struct ExecState {
    int return_code = 0;
};
ExecState exec_state;

void split_words(const char* text, std::vector<std::string>& words) {
    std::string word;
    for (const char* p = text; *p != '\0' && *p != '\r'; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
}

// Whether the host can start the file itself: an executable file that is an
// ELF program or a script with its interpreter line.
bool host_can_run(const std::string& path) {
    if (::access(path.c_str(), X_OK) != 0) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[4] = {};
    ssize_t n = ::read(fd, magic, sizeof magic);
    ::close(fd);
    return (n >= 2 && magic[0] == '#' && magic[1] == '!') ||
           (n == 4 && std::memcmp(magic, "\177ELF", 4) == 0);
}

bool is_dos_program(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = ascii_upper(c);
    return extension == "COM" || extension == "EXE" || extension == "BAT";
}

// The variables through which the DOSEXEC command learns the DOS names.
constexpr const char* kProgramVariable = "DOSEXEC_PROGRAM";
constexpr const char* kDirectoryVariable = "DOSEXEC_DIRECTORY";

bool names_variable(const char* entry, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// "X:\" and the DOS path below the drive of `parts` on `drive`; "" when a
// name on the way can no longer be found.
std::string full_dos_path(int drive, const std::vector<std::string>& parts) {
    const fs::Drive* mapped = fs::mapped_drive(drive);
    std::string below;
    if (mapped == nullptr || !fs::dos_path_of(*mapped, parts, false, below)) return "";
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + below;
}

// The DOSEXEC command's variables for the program at `program`: its DOS
// path and that of the current directory, each left out when it cannot be
// told.
void dos_name_variables(const char* program, std::vector<std::string>& out) {
    fs::Resolved resolved;
    if (fs::resolve(program, fs::Want::kExisting, false, resolved) == 0) {
        const std::string path = full_dos_path(resolved.drive, resolved.parts);
        if (!path.empty()) out.push_back(std::string(kProgramVariable) + "=" + path);
    }
    const int current = fs::state().current_drive;
    if (const fs::Drive* drive = fs::mapped_drive(current)) {
        const std::string path = full_dos_path(current, drive->current);
        if (!path.empty()) out.push_back(std::string(kDirectoryVariable) + "=" + path);
    }
}

// Runs argv in `directory` and waits for it, with our environment less any
// DOSEXEC_PROGRAM and DOSEXEC_DIRECTORY of its own, and then `variables`.
// The exit status, or -errno when the program could not be started.
int run_and_wait(const std::vector<std::string>& arguments, const std::string& directory,
                 const std::vector<std::string>& variables) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!names_variable(*entry, kProgramVariable) &&
            !names_variable(*entry, kDirectoryVariable)) {
            envp.push_back(*entry);
        }
    }
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    // The child tells why it could not start through a pipe that its exec
    // closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -errno;

    // While the child has the terminal, Ctrl-C and Ctrl-\ are its own.
    struct sigaction ignore {
    }, old_interrupt{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        for (int signal_number : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP})
            ::signal(signal_number, SIG_DFL);
        int error = 0;
        if (::chdir(directory.c_str()) != 0) {
            error = errno;
        } else {
            // A program named without a directory (the DOSEXEC command) is
            // looked for along PATH, never in the DOS directory.
            if (std::strchr(argv[0], '/') != nullptr) {
                ::execve(argv[0], argv.data(), envp.data());
            } else {
                ::execvpe(argv[0], argv.data(), envp.data());
            }
            error = errno;
        }
        ssize_t ignored = ::write(report[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int result = 0;
    if (pid < 0) {
        result = -errno;
    } else {
        int error = 0;
        ssize_t n;
        do {
            n = ::read(report[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof error)) {
            result = -(error != 0 ? error : ENOEXEC);
        } else if (WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        } else {
            // Ended by a signal: DOS's "ended by Ctrl-C" type, code 0.
            result = 0x100;
        }
    }
    ::close(report[0]);
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

}  // namespace

int exec(const char* program, const char* command_tail) {
    if (int result = detail::settle_pending_writes(); result < 0) return result;
    std::string host;
    int error = detail::host_path(program, host);
    if (error != 0) return detail::fail(error);
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) return detail::fail(kFileNotFound);
    if (!S_ISREG(info.st_mode)) return detail::fail(kAccessDenied);

    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    if (host_can_run(host)) {
        arguments.push_back(host);
    } else {
        const char* emulator = std::getenv("DOSEXEC");
        if (emulator == nullptr || *emulator == '\0' || !is_dos_program(host)) {
            return detail::fail(::access(host.c_str(), X_OK) == 0 ? kInvalidFormat : kAccessDenied);
        }
        split_words(emulator, arguments);
        if (arguments.empty()) return detail::fail(kInvalidFormat);
        arguments.push_back(host);
        dos_name_variables(program, variables);
    }
    split_words(command_tail != nullptr ? command_tail : "", arguments);

    detail::suspend_console();
    int result = run_and_wait(arguments, detail::current_host_directory(), variables);
    detail::resume_console();
    if (result < 0) return detail::fail(result == -ENOENT ? kFileNotFound : kInvalidFormat);
    exec_state.return_code = result;
    return 0;
}

bool is_host_program(const char* program) {
    std::string host;
    if (detail::host_path(program, host) != 0) return false;
    struct stat info {};
    return ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && host_can_run(host);
}

int get_return_code() {
    return exec_state.return_code;
}

}  // namespace dos
