// fs_test_drives.h -- what the file-system tests share: temporary host
// directories mapped as drives, the layer started afresh for each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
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

// Bytes that differ from block to block, so that a lost, repeated or moved
// piece of a file shows.
inline std::string numbered_bytes(size_t size) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += std::to_string(i) + ",";
    bytes.resize(size);
    return bytes;
}

// Drive A on `disk`, the host's reads and writes of files failing as a test
// plans them (DOSFAULT).
class PlannedFaultsTest : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        mount('A', disk.path());
    }
    void TearDown() override {
        unsetenv("DOSFAULT");
        DriveTest::TearDown();
    }
    static void plan(const char* faults) {
        setenv("DOSFAULT", faults, 1);
        dos::startup();
    }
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

}  // namespace fs_test
