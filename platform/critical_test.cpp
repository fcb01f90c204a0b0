// critical_test.cpp -- critical errors: a write-protected drive (0), a
// drive whose host directory is gone (2), the installed handler (also one
// that throws, which must leave nothing open), and DOS's own question.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "platform/testing/fs_test_drives.h"
#include "platform/internal.h"
#include "tests/support/child.h"

namespace {

struct Raised {
    std::vector<dos::CriticalError> errors;
    dos::CriticalAction answer = dos::CriticalAction::kFail;
    std::function<void()> before_answer;
};
Raised raised;

dos::CriticalAction record_error(const dos::CriticalError& error) {
    raised.errors.push_back(error);
    if (raised.before_answer) raised.before_answer();
    return raised.answer;
}

struct Restart {};

dos::CriticalAction throw_restart(const dos::CriticalError& error) {
    raised.errors.push_back(error);
    throw Restart{};
}

int open_descriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* d = readdir(dir))
        count += d->d_name[0] != '.';
    closedir(dir);
    return count;
}

struct Operation {
    const char* name;
    std::function<int()> call;
};

// Every write-type operation on A:, each expected to meet the drive's state.
std::vector<Operation> write_operations() {
    return {
        {"create", [] { return dos::create("A:\\NEW.TXT", 0); }},
        {"delete", [] { return dos::delete_file("A:\\FILE.TXT"); }},
        {"rename", [] { return dos::rename("A:\\FILE.TXT", "A:\\NAME.TXT"); }},
        {"mkdir", [] { return dos::make_directory("A:\\NEWDIR"); }},
        {"rmdir", [] { return dos::remove_directory("A:\\DIR"); }},
        {"attributes", [] { return dos::set_attributes("A:\\FILE.TXT", dos::kHidden); }},
        {"write",
         [] {
             int handle = dos::open("A:\\FILE.TXT", dos::kWriteOnlyAccess);
             if (handle < 0) return handle;
             int result = dos::write(handle, "x", 1);
             dos::close(handle);
             return result;
         }},
    };
}

class CriticalTest : public fs_test::TwoDriveTest {
  protected:
    void SetUp() override {
        TwoDriveTest::SetUp();
        raised = Raised{};
        put("file.txt", "data");
        make_dir("dir");
    }
};

TEST_F(CriticalTest, WriteProtectedDriveRaisesErrorZeroForEveryWrite) {
    mount('A', disk.path() + ",ro");
    start();
    dos::set_critical_handler(record_error);
    for (const Operation& op : write_operations()) {
        raised.errors.clear();
        EXPECT_EQ(op.call(), -dos::kFailedCriticalError) << op.name;
        EXPECT_EQ(dos::last_error(), dos::kFailedCriticalError) << op.name;
        ASSERT_EQ(raised.errors.size(), 1u) << op.name;
        EXPECT_EQ(raised.errors[0].code, 0) << op.name;
        EXPECT_EQ(raised.errors[0].drive, 0) << op.name;
        EXPECT_TRUE(raised.errors[0].writing) << op.name;
    }
    EXPECT_EQ(test_support::read_file(disk / "file.txt"), "data");
    EXPECT_TRUE(test_support::file_exists(disk / "dir"));
    // Reading is fine.
    raised.errors.clear();
    int handle = dos::open("A:\\FILE.TXT", 0);
    EXPECT_GE(handle, 5);
    dos::close(handle);
    EXPECT_EQ(fs_test::search_names("A:*.*", 0x10).size(), 2u);
    EXPECT_TRUE(raised.errors.empty());
}

TEST_F(CriticalTest, MissingDriveRaisesErrorTwoUntilTheDoorCloses) {
    mount('A', disk.path());
    start();
    std::string away = disk.path() + ".away";
    ASSERT_EQ(::rename(disk.path().c_str(), away.c_str()), 0);
    dos::set_critical_handler(record_error);
    std::vector<Operation> reads = {
        {"open", [] { return dos::open("A:\\FILE.TXT", 0); }},
        {"search", [] { return dos::find_first("A:\\*.*", 0); }},
        {"attributes", [] { return dos::get_attributes("A:FILE.TXT"); }},
        {"chdir", [] { return dos::change_directory("A:\\DIR"); }},
        {"create", [] { return dos::create("A:\\NEW.TXT", 0); }},
    };
    for (const Operation& op : reads) {
        raised.errors.clear();
        EXPECT_EQ(op.call(), -dos::kFailedCriticalError) << op.name;
        ASSERT_EQ(raised.errors.size(), 1u) << op.name;
        EXPECT_EQ(raised.errors[0].code, 2) << op.name;
        EXPECT_EQ(raised.errors[0].drive, 0) << op.name;
    }
    EXPECT_EQ(dos::get_free_space(1).sectors_per_cluster, 0xFFFF);

    // Retry once the medium is back: the call then succeeds.
    raised.errors.clear();
    raised.answer = dos::CriticalAction::kRetry;
    raised.before_answer = [&] { ::rename(away.c_str(), disk.path().c_str()); };
    int handle = dos::open("A:\\FILE.TXT", 0);
    EXPECT_GE(handle, 5);
    EXPECT_EQ(raised.errors.size(), 1u);
    dos::close(handle);
}

TEST_F(CriticalTest, AThrowingHandlerLeavesNoHostDescriptorBehind) {
    for (int i = 0; i < 50; ++i)
        put("many" + std::to_string(i) + ".txt");
    mount('A', disk.path() + ",ro");
    mount('B', other.path());
    start();
    std::string away = other.path() + ".away";
    ASSERT_EQ(::rename(other.path().c_str(), away.c_str()), 0);
    dos::set_critical_handler(throw_restart);
    int before = open_descriptors();
    std::vector<Operation> operations = write_operations();
    operations.push_back({"open B", [] { return dos::open("B:\\X", 0); }});
    operations.push_back({"search B", [] { return dos::find_first("B:\\*.*", 0); }});
    operations.push_back({"create B", [] { return dos::create("B:\\X", 0); }});
    for (const Operation& op : operations) {
        raised.errors.clear();
        EXPECT_THROW(op.call(), Restart) << op.name;
        EXPECT_EQ(raised.errors.size(), 1u) << op.name;
    }
    // The write test's handle is held by the caller, as a program's shared
    // file slots would hold it: closing all files gives everything back.
    dos::detail::close_all_files();
    EXPECT_EQ(open_descriptors(), before);
    ::rename(away.c_str(), other.path().c_str());
    // Searches still work afterwards.
    dos::set_critical_handler(nullptr);
    EXPECT_EQ(fs_test::search_names("A:*.TXT", 0).size(), 51u);
}

// Without a handler the layer asks the question itself and reads the answer
// from the keyboard (here a pipe, in a child process).
TEST_F(CriticalTest, WithoutAHandlerDosAsksAbortRetryFail) {
    mount('A', disk.path() + ",ro");
    // The child ends with the error code of the create.
    auto create = [] { dos::terminate(-std::min(dos::create("A:\\NEW.TXT", 0), 0)); };
    struct Case {
        const char* keys;
        int exit_status;
    } cases[] = {
        {"f", dos::kFailedCriticalError},    // the call fails with 83
        {"xF", dos::kFailedCriticalError},   // other keys are not answers
        {"rrf", dos::kFailedCriticalError},  // Retry asks again while it is still protected
        {"A", 4},                            // Abort ends the program
    };
    for (const Case& c : cases) {
        test_support::ChildRun prompted =
            test_support::run_in_child_keeping_environment(c.keys, create);
        EXPECT_EQ(prompted.exit_code, c.exit_status) << c.keys;
        EXPECT_THAT(
            prompted.output,
            ::testing::HasSubstr("Write protect error writing drive A\r\nAbort, Retry, Fail?"))
            << c.keys;
    }
    EXPECT_FALSE(test_support::file_exists(disk / "NEW.TXT"));
    test_support::ChildRun retried = test_support::run_in_child_keeping_environment("rrf", create);
    size_t first = retried.output.find("Abort, Retry, Fail?");
    EXPECT_NE(retried.output.find("Abort, Retry, Fail?", first + 1), std::string::npos);
}

}  // namespace
