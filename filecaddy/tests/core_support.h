// core_support.h -- helpers for the end-to-end tests of FILECADDY (the core
// and the commands): files with fixed sizes and times on a temporary drive,
// runs of the real program with keys on standard input, and what the
// screen of such a run shows.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy_test {

using test_support::RunOptions;
using test_support::RunResult;
using test_support::TempDir;

struct Stamp {
    int year = 1990, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Sets the modification time of a host file; the runs use TZ=UTC, so the
// stamp is what the list shows.
inline void stamp(const std::string& path, const Stamp& when) {
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    time_t t = timegm(&tm);
    struct timeval times[2] = {{t, 0}, {t, 0}};
    utimes(path.c_str(), times);
}

// A file of `size` bytes.
inline std::string make_file(const TempDir& drive, const std::string& name, size_t size,
                             const Stamp& when = {}) {
    std::string path = drive / name;
    test_support::write_file(path, std::string(size, 'x'));
    stamp(path, when);
    return path;
}

// `count` files of `size` bytes, named by the printf pattern `pattern` with
// the file's number (from 0).
inline void make_numbered_files(const TempDir& drive, const char* pattern, int count, size_t size) {
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, pattern, i);
        make_file(drive, name, size);
    }
}

inline std::string make_dir(const TempDir& drive, const std::string& name, const Stamp& when = {}) {
    std::string path = drive / name;
    mkdir(path.c_str(), 0755);
    stamp(path, when);
    return path;
}

// Runs filecaddy with `keys` on standard input and the drives given.
inline RunResult run(const std::string& keys, const std::map<std::string, std::string>& drives,
                     const std::vector<std::string>& arguments = {}) {
    RunOptions options;
    options.arguments = arguments;
    options.environment = drives;
    options.environment["TZ"] = "UTC";
    options.working_directory = "/";
    return test_support::run_piped(test_support::program_path("filecaddy"), keys, options);
}

// The screen as the command tests read it: every carriage return taken out
// (the console follows each line feed with one, and the dialogues end
// typed lines with one).
inline std::string screen_of(const RunResult& result) {
    std::string text;
    for (char c : result.output) {
        if (c != '\r') text += c;
    }
    return text;
}

// Runs filecaddy started in `start` with `environment`, `keys` and then X to
// leave; checks that X ended it (exit code 1) and returns its screen_of.
inline std::string run_to_exit(const std::string& keys,
                               const std::map<std::string, std::string>& environment,
                               const std::string& start = "C:\\") {
    const RunResult result = run(keys + "X", environment, {start});
    const std::string screen = screen_of(result);
    EXPECT_EQ(result.exit_code, 1) << screen;
    return screen;
}

// An alert as the screen shows it (show_alert: a blank line, the message,
// the bell, a blank line), carriage returns taken out.
inline std::string alert(const std::string& message) {
    return "\n\n" + message + "\a\n\n";
}

// The screen text with the carriage returns after line feeds taken out, for
// tests that look at lines rather than bytes.
inline std::string lines(const std::string& output) {
    std::string text;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\r' && i > 0 && output[i - 1] == '\n') continue;
        text += output[i];
    }
    return text;
}

// How often `part` occurs in `text`.
inline int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// FILECADDY run with command-line arguments and no keys (its batch front).
inline RunResult filecaddy_with(std::vector<std::string> arguments,
                                std::map<std::string, std::string> environment = {}) {
    RunOptions options;
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    return test_support::run_piped(test_support::program_path("filecaddy"), "", options);
}

// The host names in `dir`, sorted.
inline std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace filecaddy_test
