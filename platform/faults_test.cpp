// faults_test.cpp -- a disk that fails part-way: reads that come back short
// or with an I/O error (planned through DOSFAULT), the file-size limit, and
// outputs marked unfinished, which never outlive the program that was
// writing them when it ended abnormally.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/testing/fs_test_drives.h"
#include "tests/support/child.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

// Makes chosen host reads and writes fail and checks what a DOS program sees of it: the bytes or
// error code returned, the file position, the critical error raised, and whether an unfinished
// file stays on disk. A test lays a plan first, then sets the handler and the globals it answers
// from, and only then makes the calls, since steps count host calls from 1. Endings that would
// take the test program with them run in a child. The 25000 bytes need calls of 10000, 10000 and
// 5000, so faults can fall in the middle of the file.
std::string numbered_bytes() {
    return fs_test::numbered_bytes(25000);
}

class FaultsTest : public fs_test::PlannedFaultsTest {
  protected:
    void SetUp() override {
        PlannedFaultsTest::SetUp();
        put("SOURCE.DAT", numbered_bytes());
    }
    // The source read to its end in calls of 10000 bytes; "" when a call failed.
    static std::string read_source() {
        int handle = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
        std::string bytes;
        char block[10000];
        // Only 0 ends the loop, so a call that brought less than a block would simply be followed
        // by another.
        for (int32_t got; (got = dos::read(handle, block, sizeof block)) != 0;) {
            if (got < 0) {
                dos::close(handle);
                // An empty string never equals the numbered bytes, so a failed call shows up as a
                // mismatch in the caller.
                return "";
            }
            bytes.append(block, got);
        }
        dos::close(handle);
        return bytes;
    }
};

TEST_F(FaultsTest, AShortHostReadIsNeverTheEndOfTheFile) {
    // In the second plan, host read 2 brings 5000 of 10000 bytes and read 3 brings 2500 of the
    // 5000 still wanted; the rest must follow with no byte lost or doubled.
    for (const char* faults : {"read:1:short", "read:2:short,read:3:short", "read:4:short"}) {
        plan(faults);
        EXPECT_EQ(read_source(), numbered_bytes()) << faults;
    }
}

// What `record` replies to every critical error; it keeps its value between tests, so each test
// sets it before the call that may fail.
dos::CriticalAction answer = dos::CriticalAction::kFail;
// The code of the last critical error, -1 while none has been recorded.
int raised_code = -1;
dos::CriticalAction record(const dos::CriticalError& error) {
    raised_code = error.code;
    return answer;
}

TEST_F(FaultsTest, AnIoErrorAfterAShortReadIsAReadFault) {
    // Retry reads on from where the short read stopped: nothing is lost.
    plan("read:2:short,read:3:eio");
    dos::set_critical_handler(record);
    // Read 2 brings 5000 bytes and read 3 fails; after Retry the next host read has no step in the
    // plan and can fetch the rest.
    answer = dos::CriticalAction::kRetry;
    EXPECT_EQ(read_source(), numbered_bytes());
    // 11 is DOS's critical error code for a read fault; 10 is the one for a write fault.
    EXPECT_EQ(raised_code, 11);

    // Fail fails the call, and the file stands where the call found it.
    plan("read:2:short,read:3:eio");
    dos::set_critical_handler(record);
    answer = dos::CriticalAction::kFail;
    int handle = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
    char block[10000];
    EXPECT_EQ(dos::read(handle, block, sizeof block), 10000);
    EXPECT_EQ(dos::read(handle, block, sizeof block), -dos::kFailedCriticalError);
    // A seek by 0 tells the position: 10000, not the 15000 that the half already read would have
    // left.
    EXPECT_EQ(dos::seek(handle, 0, dos::kFromCurrent), 10000);
    EXPECT_EQ(dos::read(handle, block, sizeof block), 10000);
    EXPECT_EQ(std::string(block, 10000), numbered_bytes().substr(10000, 10000));
    dos::close(handle);
}

// Answers given in turn, one to each critical error raised.
const dos::CriticalAction* answers_in_turn = nullptr;
// Nothing checks for the end of the list, so a case must supply as many answers as its plan raises
// errors.
dos::CriticalAction next_answer(const dos::CriticalError&) {
    return *answers_in_turn++;
}

TEST_F(FaultsTest, FailPutsTheFileBackWhereTheCallFoundItAfterAnyPieces) {
    using dos::CriticalAction;
    static constexpr CriticalAction kFailAtOnce[] = {CriticalAction::kFail};
    static constexpr CriticalAction kRetryThenFail[] = {CriticalAction::kRetry,
                                                        CriticalAction::kFail};
    struct Case {
        const char* faults;  // the second call's reads are host reads 2 on
        const CriticalAction* answers;
    } cases[] = {
        {"read:2:eio", kFailAtOnce},
        {"read:2:short,read:3:eio,read:4:short,read:5:eio", kRetryThenFail},
        {"read:2:eio,read:3:short,read:4:eio", kRetryThenFail},
    };
    // The second case traced: read 2 brings 5000 bytes, read 3 fails and is retried, read 4 brings
    // 2500 of the remaining 5000, read 5 fails and the answer is Fail. The 7500 bytes already
    // taken must not move the file from 10000.
    for (const Case& c : cases) {
        plan(c.faults);
        answers_in_turn = c.answers;
        dos::set_critical_handler(next_answer);
        int handle = dos::open("A:SOURCE.DAT", dos::kReadOnlyAccess);
        char block[10000];
        EXPECT_EQ(dos::read(handle, block, sizeof block), 10000) << c.faults;
        EXPECT_EQ(dos::read(handle, block, sizeof block), -dos::kFailedCriticalError) << c.faults;
        EXPECT_EQ(dos::seek(handle, 0, dos::kFromCurrent), 10000) << c.faults;
        EXPECT_EQ(dos::read(handle, block, sizeof block), 10000) << c.faults;
        EXPECT_EQ(std::string(block, 10000), numbered_bytes().substr(10000, 10000)) << c.faults;
        dos::close(handle);
    }
}

TEST_F(FaultsTest, WriteFaultsAreAWriteFaultOrAFullDisk) {
    // A full disk and the size limit give a count of 0 and no critical error. A short host write
    // takes 5 of the 10 bytes and the rest follows, so the call still reports 10. Only the I/O
    // error reaches the handler.
    struct Case {
        const char* faults;
        int32_t result;
        int critical_code;
    } cases[] = {
        {"write:1:enospc", 0, -1},
        {"write:1:efbig", 0, -1},
        {"write:1:short", 10, -1},
        {"write:1:eio", -dos::kFailedCriticalError, 10},
    };
    for (const Case& c : cases) {
        plan(c.faults);
        dos::set_critical_handler(record);
        answer = dos::CriticalAction::kFail;
        // Cleared for each case, or a code left by an earlier error would pass for one raised
        // here.
        raised_code = -1;
        int handle = dos::create("A:OUT.DAT", 0);
        EXPECT_EQ(dos::write(handle, "0123456789", 10), c.result) << c.faults;
        EXPECT_EQ(raised_code, c.critical_code) << c.faults;
        dos::close(handle);
    }
}

// Leaves the handle open on purpose: `ending` has to meet a file that is marked, partly written
// and not yet closed.
void write_unfinished_then(const std::function<void()>& ending) {
    int handle = dos::create("A:PART.DAT", 0);
    dos::mark_unfinished(handle);
    dos::write(handle, "half", 4);
    ending();
}

TEST_F(FaultsTest, TheFileSizeLimitIsAFullDiskAndEndsNothing) {
    test_support::ChildRun run = test_support::run_in_child_keeping_environment("", [] {
        // The hard limit is lowered too, which an ordinary process cannot undo; this is why it is
        // set in a child.
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        int handle = dos::create("A:BIG.DAT", 0);
        std::string block(4000, 'b');
        // The host takes the 1000 bytes that fit. Going past the limit raises SIGXFSZ, which by
        // default ends a process, so reaching terminate with status 0 also shows that the signal
        // did no harm.
        int32_t first = dos::write(handle, block.data(), 4000);
        int32_t second = dos::write(handle, block.data(), 4000);
        dos::close(handle);
        // The child's findings reach the parent as its exit code: 0 when both counts are right,
        // else 1.
        dos::terminate(first == 1000 && second == 0 ? 0 : 1);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(disk / "BIG.DAT").size(), 1000u);
}

TEST_F(FaultsTest, AnUnfinishedFileIsKeptWhenClosedAndGoesWhenAbandoned) {
    start();
    int handle = dos::create("A:KEPT.DAT", 0);
    ASSERT_EQ(dos::mark_unfinished(handle), 0);
    dos::write(handle, "whole", 5);
    dos::close(handle);
    EXPECT_EQ(read_file(disk / "KEPT.DAT"), "whole");

    handle = dos::create("A:GONE.DAT", 0);
    dos::mark_unfinished(handle);
    dos::write(handle, "half", 4);
    EXPECT_EQ(dos::abandon(handle), 0);
    EXPECT_FALSE(file_exists(disk / "GONE.DAT"));
    EXPECT_TRUE(fs_test::search_names("A:GONE.DAT", 0).empty()) << "the listing knows it went";

    // Abandoning a file that was never marked only closes it.
    handle = dos::open("A:KEPT.DAT", dos::kReadWriteAccess);
    EXPECT_EQ(dos::abandon(handle), 0);
    EXPECT_EQ(read_file(disk / "KEPT.DAT"), "whole");
    // The first abandon closed the handle, so a second one finds nothing open under that number.
    EXPECT_EQ(dos::abandon(handle), -dos::kInvalidHandle);
}

TEST_F(FaultsTest, AnUnfinishedFileGoesWhenTheProgramEndsWhileItIsOpen) {
    // The expected statuses differ by ending: 3 when the keys run out, 4 after Abort, and 128 plus
    // the signal number for a signal, such as 142 for SIGALRM (14).
    struct Case {
        const char* name;
        std::string keys;
        std::function<void()> ending;
        int exit_status;
    } cases[] = {
        {"end of the program", "", [] { dos::terminate(0); }, 0},
        {"end of the keys", "", [] { dos::read_key_raw(); }, 3},
        {"Abort at a read fault", "A",
         [] {
             char block[100];
             dos::read(dos::open("A:SOURCE.DAT", 0), block, sizeof block);
         },
         4},
        {"an alarm", "", [] { raise(SIGALRM); }, 128 + SIGALRM},
        {"user signal", "", [] { raise(SIGUSR1); }, 128 + SIGUSR1},
    };
    for (const Case& c : cases) {
        // The plan goes through the environment because the child reads DOSFAULT at its own start;
        // it is there for the Abort case, whose first file read must fail.
        setenv("DOSFAULT", "read:1:eio", 1);
        test_support::ChildRun run = test_support::run_in_child_keeping_environment(
            c.keys, [&] { write_unfinished_then(c.ending); });
        EXPECT_EQ(run.exit_code, c.exit_status) << c.name;
        EXPECT_FALSE(file_exists(disk / "PART.DAT")) << c.name;
    }
}

}  // namespace
