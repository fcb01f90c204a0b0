// terminal.cpp -- raw mode for the terminal, and giving it back on every way
// out: the normal end, a child program, a signal from outside, a crash.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/console_state.h"
#include "platform/internal.h"

namespace dos::detail {
namespace {

struct TerminalState {
    bool input_terminal = false;
    bool output_terminal = false;
    bool utf8 = false;
    bool saved = false;             // `original` holds the modes found at the start
    volatile sig_atomic_t raw = 0;  // the terminal is in raw mode now
    termios original{};
};
TerminalState terminal;

void (*volatile stop_hook)() = nullptr;

void on_ending_signal(int signal_number) {
    write_out_at_end();
    remove_unfinished_files(signal_number);
    restore_console();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
}

// The terminal's own modes back, touching nothing else (the output buffer
// may be in the middle of a change when a signal comes).
void restore_modes() {
    if (terminal.raw != 0) {
        terminal.raw = 0;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.original);
    }
}

void enter_raw_mode() {
    termios raw = terminal.original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) terminal.raw = 1;
}

// Set when a program that draws no screen of its own (no stop hook) has gone
// on after a stop: the key wait then shows its last line again.
volatile sig_atomic_t line_to_show_again = 0;

void on_stop_signal(int) {
    // Ctrl-Z from outside (the key itself is an ordinary key in raw mode
    // unless the program lets it stop it): give the terminal back while
    // stopped, take it again on continuing.
    console::stop_program();
}

bool locale_is_utf8() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        value = std::getenv(name);
        if (value != nullptr && *value != '\0') break;
    }
    if (value == nullptr) return false;
    char folded[64] = {};
    for (size_t i = 0; i + 1 < sizeof folded && value[i] != '\0'; ++i) {
        folded[i] = ascii_lower(value[i]);
    }
    return std::strstr(folded, "utf-8") != nullptr || std::strstr(folded, "utf8") != nullptr;
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    // Numbers the C library keeps for itself refuse the handler.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (ends_program(signal_number)) sigaction(signal_number, &action, nullptr);
    }
    // A printer command or a reader that has gone must never end the program,
    // nor a file that reaches the size limit: the write that meets it fails
    // instead (a file too large is a full disk).
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    if (terminal.input_terminal) {
        struct sigaction stop {};
        stop.sa_handler = on_stop_signal;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, nullptr);
    }
}

}  // namespace

namespace console {

void stop_program() {
    // SIGTSTP is blocked here (in its handler, or in a key wait); it is let
    // through for the stop itself, or it would stay pending and bring the
    // program back here at once.
    int saved_errno = errno;
    bool was_raw = terminal.raw != 0;
    void (*hook)() = stop_hook;
    if (hook != nullptr) hook();
    restore_modes();
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t only_stop, before;
    sigemptyset(&only_stop);
    sigaddset(&only_stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only_stop, &before);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    // A continue that the caller holds back (a key wait does) has nothing
    // left to tell: the hook has already asked for the screen to be drawn
    // again, and taken now it does not have it drawn twice.
    if (sigismember(&before, SIGCONT) == 1) {
        sigset_t only_continue;
        sigemptyset(&only_continue);
        sigaddset(&only_continue, SIGCONT);
        const timespec no_wait{0, 0};
        sigtimedwait(&only_continue, nullptr, &no_wait);
    }
    if (was_raw) enter_raw_mode();
    if (hook == nullptr) line_to_show_again = 1;
    errno = saved_errno;
}

bool take_line_to_show_again() {
    bool take = line_to_show_again != 0;
    line_to_show_again = 0;
    return take;
}

bool input_is_terminal() {
    return terminal.input_terminal;
}
bool output_is_terminal() {
    return terminal.output_terminal;
}
bool output_is_utf8() {
    return terminal.utf8;
}
}  // namespace console

void init_console() {
    terminal.input_terminal = isatty(STDIN_FILENO) == 1;
    terminal.output_terminal = isatty(STDOUT_FILENO) == 1;
    terminal.utf8 = locale_is_utf8();
    // Called again (by tests) while already raw: the modes of the start stay
    // the ones given back at the end.
    if (terminal.input_terminal && !terminal.saved) {
        terminal.saved = tcgetattr(STDIN_FILENO, &terminal.original) == 0;
    }
    install_handlers();
    // A program that returns from main instead of calling terminate() still
    // gets its output and its terminal back.
    static bool exit_handler_installed = false;
    if (!exit_handler_installed) exit_handler_installed = std::atexit(restore_console) == 0;
    if (terminal.saved && terminal.raw == 0) enter_raw_mode();
    console::init_keyboard();
    console::init_printer();
}

void set_stop_hook(void (*hook)()) {
    stop_hook = hook;
}

void init_command_line_console() {
    // The front reads no keys: standard input is data, never the keyboard.
    terminal.input_terminal = false;
    terminal.output_terminal = isatty(STDOUT_FILENO) == 1;
    terminal.utf8 = locale_is_utf8();
    install_handlers();
    static bool exit_handler_installed = false;
    if (!exit_handler_installed) exit_handler_installed = std::atexit(restore_console) == 0;
}

void restore_console() {
    console::flush_output();
    restore_modes();
}

void suspend_console() {
    restore_console();
}

void resume_console() {
    if (terminal.saved && terminal.raw == 0) enter_raw_mode();
}

}  // namespace dos::detail
