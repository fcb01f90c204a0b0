// fs_test_drives.h -- what the file-system tests share: temporary host
// directories mapped as drives, the layer started afresh for each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace fs_test {

inline void clear_settings() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        unsetenv(("DOSDRIVE_" + std::string(1, letter)).c_str());
    }
    unsetenv("DOSVER");
    unsetenv("DOSCLOCK");
}

// Each test maps its own drives (mount, then start) and leaves the layer
// with no drive of its own behind.
class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override { clear_settings(); }
    void TearDown() override {
        dos::set_critical_handler(nullptr);
        clear_settings();
        dos::startup();
    }
    static void mount(char letter, const std::string& setting) {
        setenv(("DOSDRIVE_" + std::string(1, letter)).c_str(), setting.c_str(), 1);
    }
    static void start() { dos::startup(); }

    void put(const std::string& relative, const std::string& bytes = "x") {
        test_support::write_file(disk / relative, bytes);
    }
    void make_dir(const std::string& relative) { ::mkdir((disk / relative).c_str(), 0755); }

    test_support::TempDir disk;
};

// Drive A on `disk` and drive B on a second temporary directory.
class TwoDriveTest : public DriveTest {
  protected:
    void start_on_two_drives() {
        mount('A', disk.path());
        mount('B', other.path());
        start();
    }

    test_support::TempDir other;
};

struct Entry {
    std::string name;
    uint8_t attribute;
    uint32_t size;
};

// Every entry a search gives, in its order.
inline std::vector<Entry> search(const char* pattern, uint16_t mask) {
    std::vector<Entry> entries;
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    for (int result = dos::find_first(pattern, mask); result == 0; result = dos::find_next()) {
        entries.push_back({record.name, record.attribute, record.size});
    }
    dos::set_search_record(nullptr);
    return entries;
}

inline std::vector<std::string> names(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries)
        out.push_back(e.name);
    return out;
}

inline std::vector<std::string> search_names(const char* pattern, uint16_t mask) {
    return names(search(pattern, mask));
}

// What a child process that started the layer with `keys` as its keyboard
// showed, and its exit status: `call`'s error code, or what it ended with.
struct Run {
    std::string screen;
    int exit_status;
};

inline Run run_with_keys(const std::string& keys, const std::function<int()>& call) {
    int in[2];
    int out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    // The keys are in the pipe before the child starts, so that a check for
    // a key without waiting finds them however the processes are scheduled.
    ssize_t ignored = ::write(in[1], keys.data(), keys.size());
    (void)ignored;
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        ::close(in[1]);
        ::close(out[0]);
        dos::startup();
        int result = call();
        dos::terminate(result < 0 ? -result : 0);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(in[1]);
    Run run;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.screen.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace fs_test
