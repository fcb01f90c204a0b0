// startup.cpp -- the start and end of every program on the layer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace detail {
namespace {
constexpr int kMaxExitHooks = 8;
void (*exit_hooks[kMaxExitHooks])() = {};
int exit_hook_count = 0;
}  // namespace

void add_exit_hook(void (*hook)()) {
    for (int i = 0; i < exit_hook_count; ++i) {
        if (exit_hooks[i] == hook) return;
    }
    if (exit_hook_count < kMaxExitHooks) exit_hooks[exit_hook_count++] = hook;
}

namespace {
void (*wait_hook)() = nullptr;
}  // namespace

void set_wait_hook(void (*hook)()) {
    wait_hook = hook;
}

void run_wait_hook() {
    if (wait_hook != nullptr) wait_hook();
}

void run_exit_hooks() {
    // Each hook runs once, even when a hook ends the program again.
    while (exit_hook_count > 0) {
        void (*hook)() = exit_hooks[--exit_hook_count];
        hook();
    }
}
}  // namespace detail

void startup() {
    detail::init_file_system();
    if (const std::string& bad = detail::bad_drive_setting(); !bad.empty()) {
        // Before the terminal is touched: the program never starts on a
        // drive other than the one the user asked for.
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, bad.c_str());
        std::fflush(stderr);
        std::_Exit(kBadSettingExitStatus);
    }
    detail::init_console();
}

void terminate(int code) {
    detail::run_exit_hooks();
    detail::close_all_files();
    detail::restore_console();
    std::_Exit(code);
}

}  // namespace dos
