// replace_test.cpp -- replacing the whole text of a file: the new file
// beside it, put in its place or given up, and the checks made first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "platform/testing/fs_test_drives.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

class Replace : public fs_test::DriveTest {
  protected:
    void start_on(const std::string& options = "") {
        mount('C', disk.path() + options);
        start();
    }
    int write_text(int handle, const std::string& text) {
        return dos::write(handle, text.data(), static_cast<uint32_t>(text.size()));
    }
};

TEST_F(Replace, TheNewTextTakesThePlaceOfTheOldOnlyWhenCommitted) {
    put("A.BAT", "old");
    start_on();
    int handle = dos::begin_replace("a.bat", "NEW.$$$");
    ASSERT_GE(handle, 5);
    EXPECT_EQ(write_text(handle, "new text"), 8);
    EXPECT_EQ(read_file(disk / "A.BAT"), "old");
    EXPECT_TRUE(file_exists(disk / "NEW.$$$"));
    EXPECT_EQ(dos::commit_replace(handle), 0);
    EXPECT_EQ(read_file(disk / "A.BAT"), "new text");
    EXPECT_FALSE(file_exists(disk / "NEW.$$$"));
    EXPECT_EQ(dos::close(handle), -dos::kInvalidHandle);
    // The directory as DOS sees it follows at once.
    EXPECT_EQ(fs_test::search("*.*", 0).size(), 1u);

    handle = dos::begin_replace("a.bat", "NEW.$$$");
    ASSERT_GE(handle, 5);
    EXPECT_EQ(write_text(handle, "lost"), 4);
    EXPECT_EQ(dos::abandon_replace(handle), 0);
    EXPECT_EQ(read_file(disk / "A.BAT"), "new text");
    EXPECT_FALSE(file_exists(disk / "NEW.$$$"));
}

TEST_F(Replace, RefusedBeforeAnythingIsWritten) {
    put("A.BAT", "old");
    put("RO.BAT", "old");
    put("TAKEN.$$$", "mine");
    chmod((disk / "RO.BAT").c_str(), 0444);
    make_dir("SUB");
    start_on();
    struct Case {
        const char* path;
        const char* temporary;
        int error;
    };
    const Case cases[] = {
        {"a.bat", "taken.$$$", dos::kFileExists},      {"a.bat", "A.BAT", dos::kFileExists},
        {"ro.bat", "NEW.$$$", dos::kAccessDenied},     {"sub", "NEW.$$$", dos::kAccessDenied},
        {"none.bat", "NEW.$$$", dos::kFileNotFound},   {"prn", "NEW.$$$", dos::kAccessDenied},
        {"a.bat", "SUB\\NEW.$$$", dos::kPathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::begin_replace(c.path, c.temporary), -c.error)
            << c.path << " " << c.temporary;
    }
    EXPECT_EQ(read_file(disk / "TAKEN.$$$"), "mine");
    EXPECT_FALSE(file_exists(disk / "NEW.$$$"));
    EXPECT_FALSE(file_exists(disk / "SUB/NEW.$$$"));
}

TEST_F(Replace, AWriteProtectedDriveIsACriticalErrorAtTheStart) {
    put("A.BAT", "old");
    start_on(",ro");
    static int raised;
    raised = 0;
    dos::set_critical_handler([](const dos::CriticalError& error) {
        EXPECT_EQ(error.code, 0);
        ++raised;
        return dos::CriticalAction::kFail;
    });
    EXPECT_EQ(dos::begin_replace("a.bat", "NEW.$$$"), -dos::kFailedCriticalError);
    EXPECT_EQ(raised, 1);
}

// Old and new text lie on the disk together until the commit, as they would
// on a diskette: a new text that does not fit beside the old one is short.
TEST_F(Replace, BothTextsCountOnADriveWithACapacity) {
    put("A.BAT", std::string(600, 'a'));
    start_on(",size=1000");
    int handle = dos::begin_replace("a.bat", "NEW.$$$");
    ASSERT_GE(handle, 5);
    EXPECT_EQ(write_text(handle, std::string(600, 'b')), 400);
    EXPECT_EQ(dos::abandon_replace(handle), 0);
    EXPECT_EQ(read_file(disk / "A.BAT"), std::string(600, 'a'));
}

// A handle that is no replacement, or no longer one, cannot be committed.
TEST_F(Replace, OnlyAReplacementHandleCommits) {
    put("A.BAT", "old");
    start_on();
    int plain = dos::open("a.bat", dos::kReadWriteAccess);
    ASSERT_GE(plain, 5);
    EXPECT_EQ(dos::commit_replace(plain), -dos::kInvalidHandle);
    EXPECT_EQ(dos::close(plain), 0);
    int handle = dos::begin_replace("a.bat", "NEW.$$$");
    ASSERT_GE(handle, 5);
    EXPECT_EQ(dos::close(handle), 0);
    int reused = dos::open("a.bat", dos::kReadOnlyAccess);
    EXPECT_EQ(reused, handle);
    EXPECT_EQ(dos::commit_replace(reused), -dos::kInvalidHandle);
    EXPECT_EQ(read_file(disk / "A.BAT"), "old");
    dos::close(reused);
}

}  // namespace
