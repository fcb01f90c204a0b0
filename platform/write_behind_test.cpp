// write_behind_test.cpp -- the layer's gathering of small writes: a file
// written in small blocks arrives whole and in order wherever it is looked
// at, a full disk and the file-size limit are still told by the write that
// meets them, a fault found when the bytes go out is a write fault, and the
// bytes waiting when the program ends (also by a signal) reach the host.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/fs_test_drives.h"
#include "tests/support/child.h"

namespace {

using fs_test::numbered_bytes;
using test_support::read_file;

constexpr uint32_t kBlock = 10000;
// Far more than the layer writes through before it starts gathering, and
// more than its buffer holds.
constexpr size_t kLarge = 900000;

// Writes `bytes` to `handle` in blocks of kBlock; the first result that is
// not a whole block, or the whole size.
int64_t write_blocks(int handle, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(kBlock, bytes.size() - at));
        const int32_t written = dos::write(handle, bytes.data() + at, count);
        if (written != static_cast<int32_t>(count)) return written < 0 ? written : at + written;
    }
    return static_cast<int64_t>(bytes.size());
}

using GatheredWrites = fs_test::PlannedFaultsTest;

dos::CriticalAction answer = dos::CriticalAction::kFail;
int raised_code = -1;
dos::CriticalAction record(const dos::CriticalError& error) {
    raised_code = error.code;
    return answer;
}

TEST_F(GatheredWrites, ArriveWholeAndInOrderWhereverTheFileIsLookedAt) {
    // Also when the host will not set room aside for them (the rest of the
    // write goes through at once) and when it writes them out in pieces.
    for (const char* faults :
         {"", "reserve:1:enospc,reserve:2:enospc,reserve:3:eio", "flush:1:short,flush:3:short"}) {
        plan(faults);
        const std::string bytes = numbered_bytes(kLarge);
        const std::string first = bytes.substr(0, 600000);
        int handle = dos::create("A:BIG.DAT", 0);
        int reader = dos::open("A:BIG.DAT", dos::kReadOnlyAccess);
        ASSERT_EQ(write_blocks(handle, first), 600000) << faults;

        // Another handle, open since before the writes, reads what they
        // wrote, and a search and a seek from the end find its size.
        std::string seen(first.size(), '\0');
        EXPECT_EQ(dos::read(reader, seen.data(), static_cast<uint32_t>(seen.size())), 600000)
            << faults;
        EXPECT_EQ(seen, first) << faults;
        dos::close(reader);
        ASSERT_EQ(write_blocks(handle, bytes.substr(600000, 100000)), 100000) << faults;
        const std::vector<fs_test::Entry> found = fs_test::search("A:BIG.DAT", 0);
        ASSERT_EQ(found.size(), 1u) << faults;
        EXPECT_EQ(found[0].size, 700000u) << faults;
        EXPECT_EQ(dos::seek(handle, 0, dos::kFromEnd), 700000) << faults;
        ASSERT_EQ(write_blocks(handle, bytes.substr(700000)), static_cast<int64_t>(kLarge - 700000))
            << faults;

        // Written over in the middle, then on at the end.
        EXPECT_EQ(dos::seek(handle, 5, dos::kFromStart), 5) << faults;
        EXPECT_EQ(dos::write(handle, "#####", 5), 5) << faults;
        EXPECT_EQ(dos::seek(handle, 0, dos::kFromEnd), static_cast<int64_t>(kLarge)) << faults;
        EXPECT_EQ(dos::close(handle), 0) << faults;

        std::string expected = bytes;
        expected.replace(5, 5, "#####");
        EXPECT_EQ(read_file(disk / "BIG.DAT"), expected) << faults;
        // The room set aside ahead of the bytes is given back.
        struct stat st;
        ASSERT_EQ(stat((disk / "BIG.DAT").c_str(), &st), 0);
        EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, kLarge + 64 * 1024) << faults;
    }
}

TEST_F(GatheredWrites, AFaultFoundWhenTheyGoOutIsAWriteFault) {
    // Retry writes them again: nothing is lost.
    plan("flush:1:eio");
    dos::set_critical_handler(record);
    answer = dos::CriticalAction::kRetry;
    raised_code = -1;
    const std::string bytes = numbered_bytes(kLarge);
    int handle = dos::create("A:BIG.DAT", 0);
    EXPECT_EQ(write_blocks(handle, bytes), static_cast<int64_t>(kLarge));
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(raised_code, 10);
    EXPECT_EQ(read_file(disk / "BIG.DAT"), bytes);

    // Fail gives them up, and a call tells it: the write that found the
    // buffer full, or the close.
    plan("flush:1:eio");
    dos::set_critical_handler(record);
    answer = dos::CriticalAction::kFail;
    handle = dos::create("A:BIG.DAT", 0);
    const int64_t written = write_blocks(handle, bytes);
    const int closed = dos::close(handle);
    EXPECT_TRUE(written == -dos::kFailedCriticalError || closed == -dos::kFailedCriticalError)
        << written << " " << closed;
    EXPECT_LT(read_file(disk / "BIG.DAT").size(), kLarge);
}

TEST_F(GatheredWrites, TheFileSizeLimitIsStillToldByTheWriteThatMeetsIt) {
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("", [] {
        rlimit limit{505000, 505000};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        const std::string bytes = numbered_bytes(kLarge);
        int handle = dos::create("A:BIG.DAT", 0);
        int64_t whole = 0;
        int32_t last = 0;
        for (size_t at = 0; at < bytes.size(); at += kBlock) {
            last = dos::write(handle, bytes.data() + at, kBlock);
            if (last != static_cast<int32_t>(kBlock)) break;
            whole += kBlock;
        }
        int32_t after = dos::write(handle, bytes.data(), kBlock);
        dos::close(handle);
        dos::terminate(whole == 500000 && last == 5000 && after == 0 ? 0 : 1);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(disk / "BIG.DAT"), numbered_bytes(505000));
}

TEST_F(GatheredWrites, ReachTheHostWhenTheProgramEnds) {
    struct Case {
        const char* name;
        void (*ending)();
        int exit_status;
    } cases[] = {
        {"end of the program", [] { dos::terminate(0); }, 0},
        {"return from main", [] { std::exit(0); }, 0},
        {"end of the keys", [] { dos::read_key_raw(); }, 3},
        {"a signal", [] { raise(SIGTERM); }, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        start();
        test_support::ChildRun run = test_support::run_in_child_keeping_environment("", [&] {
            int handle = dos::create("A:KEPT.DAT", 0);
            write_blocks(handle, numbered_bytes(kLarge));
            c.ending();
        });
        EXPECT_EQ(run.exit_code, c.exit_status) << c.name;
        EXPECT_EQ(read_file(disk / "KEPT.DAT"), numbered_bytes(kLarge)) << c.name;
    }
}

}  // namespace
