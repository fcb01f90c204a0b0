// Tests of byte-sequence files, read and saved on a temporary drive C.
#include "konva/bytes/byte_sequence_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/dos.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva {
namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

class SequenceFile : public testing::Test {
  protected:
    void map_drive(const std::string& options = "") {
        setenv("DOSDRIVE_C", (drive_.path() + options).c_str(), 1);
        // The variable has to be set before this call for the startup to find the mapping.
        dos::startup();
    }
    void SetUp() override { map_drive(); }
    void TearDown() override { unsetenv("DOSDRIVE_C"); }

    std::string sequence(const SequenceRecord& record) {
        // Built from a pointer and a length, so zero bytes inside the sequence are kept instead of
        // ending the string.
        return std::string(record.text, record.length);
    }

    TempDir drive_;
};

// One file and what reading it must give. For a refused file the sequence is empty, as the record
// must be.
struct ReadCase {
    const char* name;
    std::string file;  // the file's bytes
    SequenceFileStatus status;
    std::string sequence;
};

// Some literals are split because a hex escape takes in all hex digits that follow: "\x05AB" would
// be read as one escape. In short_file_gives_zeros the count is 5 but two bytes follow, so three
// zeros fill the rest. The 32-byte file has an acceptable count of 2 and is refused for its size
// alone.
const ReadCase kReadCases[] = {
    {"crlf", "\x02\r\n", SequenceFileStatus::kOk, "\r\n"},
    {"length_zero", std::string(1, '\0'), SequenceFileStatus::kOk, ""},
    {"empty_file_is_length_zero", "", SequenceFileStatus::kOk, ""},
    {"thirty_bytes", "\x1e" + std::string(30, 'z'), SequenceFileStatus::kOk, std::string(30, 'z')},
    {"short_file_gives_zeros",
     "\x05"
     "AB",
     SequenceFileStatus::kOk, std::string("AB\0\0\0", 5)},
    {"extra_bytes_after_the_sequence", "\x01xyz", SequenceFileStatus::kOk, "x"},
    {"thirty_two_bytes", "\x02" + std::string(31, 'q'), SequenceFileStatus::kTooLarge, ""},
    {"count_31",
     "\x1f"
     "ab",
     SequenceFileStatus::kCountTooLarge, ""},
    {"count_255", "\xff", SequenceFileStatus::kCountTooLarge, ""},
};

// Takes the parameter interface alone, since SequenceFile already derives from testing::Test and a
// second such base would clash.
class SequenceFileRead : public SequenceFile, public testing::WithParamInterface<ReadCase> {};

TEST_P(SequenceFileRead, GivesTheSequenceOrRefuses) {
    const ReadCase& c = GetParam();
    write_file(drive_ / "SEQ.BIN", c.file);
    SequenceRecord record;
    // Without clearing, the empty file would read as a sequence of nine bytes instead of none.
    record.length = 9;  // left from an earlier entry
    EXPECT_EQ(read_sequence_file("C:\\SEQ.BIN", record), c.status);
    EXPECT_EQ(sequence(record), c.sequence);
    // The capacity must survive both the clearing and the bytes laid over the count and text.
    EXPECT_EQ(record.capacity, 30);
    // The file was closed again: it can be deleted.
    EXPECT_EQ(dos::delete_file("C:\\SEQ.BIN"), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, SequenceFileRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceFile, MissingFileCannotBeRead) {
    SequenceRecord record;
    EXPECT_EQ(read_sequence_file("C:\\NONE.BIN", record), SequenceFileStatus::kCannotRead);
    EXPECT_STREQ(sequence_file_message(SequenceFileStatus::kCannotRead),
                 "Error reading disk file.");
}

TEST_F(SequenceFile, SaveWritesCountAndBytesAndReadsBack) {
    SequenceRecord record;
    record.length = 2;
    record.text[0] = '\r';
    record.text[1] = '\n';
    record.text[2] = 'x';  // beyond the count: not saved
    ASSERT_EQ(save_sequence_file("C:\\CRLF.SEQ", record, "C:\\SOURCE.TXT", "C:\\TARGET.TXT"),
              SequenceFileStatus::kOk);
    EXPECT_EQ(read_file(drive_ / "CRLF.SEQ"), "\x02\r\n");
    SequenceRecord back;
    // Opened in lower case, as DOS names do not depend on case.
    ASSERT_EQ(read_sequence_file("C:\\crlf.seq", back), SequenceFileStatus::kOk);
    EXPECT_EQ(sequence(back), "\r\n");
}

TEST_F(SequenceFile, SaveNeverWritesOverTheSource) {
    write_file(drive_ / "SOURCE.TXT", "the text to convert");
    SequenceRecord record;
    record.length = 1;
    record.text[0] = 'a';
    // The two names differ in case, so a plain comparison of strings would miss the match. The
    // contents are checked afterwards because a refusal that came after the create would be too
    // late.
    EXPECT_EQ(save_sequence_file("C:\\source.txt", record, "C:\\SOURCE.TXT", "C:\\TARGET.TXT"),
              SequenceFileStatus::kCannotCreate);
    EXPECT_EQ(read_file(drive_ / "SOURCE.TXT"), "the text to convert");
}

TEST_F(SequenceFile, SaveNeverTakesTheNameOfTheTargetToBe) {
    SequenceRecord record;
    record.length = 1;
    record.text[0] = 'a';
    // The target does not exist here. The spellings are the same name, another case, and a path
    // with an extra current-directory step. Whichever check in the save catches them, no file may
    // remain.
    const char* const names[] = {"C:\\TARGET.TXT", "c:\\target.txt", "C:\\.\\TARGET.TXT"};
    for (const char* name : names) {
        EXPECT_EQ(save_sequence_file(name, record, "C:\\SOURCE.TXT", "C:\\TARGET.TXT"),
                  SequenceFileStatus::kCannotCreate)
            << name;
        EXPECT_FALSE(test_support::file_exists(drive_ / "TARGET.TXT")) << name;
    }
}

TEST_F(SequenceFile, SaveIntoMissingDirectoryCannotCreate) {
    SequenceRecord record;
    record.length = 1;
    EXPECT_EQ(save_sequence_file("C:\\NODIR\\A.SEQ", record, "C:\\SOURCE.TXT", "C:\\TARGET.TXT"),
              SequenceFileStatus::kCannotCreate);
}

TEST_F(SequenceFile, SaveOnFullDiskFailsAndLeavesNoShortFile) {
    // The filler uses up the 4096 bytes the drive is then limited to. The new file can still be
    // created, but its four bytes find no room, so the status is kWriteFailed and not
    // kCannotCreate.
    write_file(drive_ / "FILLER", std::string(4096, 'f'));
    map_drive(",size=4096");
    SequenceRecord record;
    record.length = 3;
    EXPECT_EQ(save_sequence_file("C:\\FULL.SEQ", record, "C:\\SOURCE.TXT", "C:\\TARGET.TXT"),
              SequenceFileStatus::kWriteFailed);
    EXPECT_FALSE(test_support::file_exists(drive_ / "FULL.SEQ"));
}

}  // namespace
}  // namespace konva
