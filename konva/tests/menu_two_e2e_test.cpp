// End-to-end tests of Menu Two: the real konva program with drive C mapped
// to a temporary directory, keys on standard input, the screen read from the
// text frames it writes whenever it waits, and the files on disk.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <string>
#include <vector>

#include "konva/tests/konva_session.h"
#include "tests/support/era_fixtures.h"

namespace konva::testing {
namespace {

using test_support::file_exists;
using test_support::program_path;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Plays scripted key strings against Menu Two and judges each run by its exit code, by text at
// fixed rows and columns of the frames, and by the bytes left on disk. A test first writes its
// input files into the fixture's drive, then hands over the whole key string at once, so the
// string must answer every question in the order the program asks it. Runs that are meant to
// finish normally close with End and N; those that fill the disk stop by themselves with exit code
// 1. Two tables, one of operations and one of refusals, each feed a single parameterized test, and
// the remaining tests cover cases that need their own files or drive.
const std::string kEnd = end_key();
// From Menu Two's top back out of the program: End, then N at "KONVA another?".
const std::string kLeave = kEnd + "N";
const std::string kNotValid = "Not a valid choice. Try again or End to exit.";

// GoogleTest builds a new fixture object for each test and each table row, so every one starts on
// its own drive_ and no OUT or .SEQ file is left over from another case.
class MenuTwo : public ::testing::Test {
  protected:
    // Starts konva and presses Space at the first question of Menu One.
    Session run(const std::string& keys, const std::string& drive_options = "") {
        // The drive options are glued to the path and so must bring their own comma: ",size=40000"
        // gives DOSDRIVE_C the directory followed by that size limit.
        return run_konva(" " + keys, drive_, {{"DOSDRIVE_C", drive_.path() + drive_options}});
    }
    std::string file(const std::string& name) { return read_file(drive_ / name); }

    TempDir drive_;
};

// ---------------------------------------------------------------- operations

struct OperationCase {
    // Becomes part of the GoogleTest name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char* name;
    std::string keys;  // from the option to the last answer before processing
    std::string source;
    std::string target;
};

// Results holding a zero byte are built with std::string(1, '\0'), because a plain literal would
// end there. Rotation carries bits round: 0x81 rolled left once is 0x03, and 0x12 rolled four
// times swaps its digits to 0x21. Replacement goes left to right without reusing a matched byte,
// so with "aa" to "b" the run "aaa" gives "ba" and "aaaa" gives "bb". After a typed sequence the N
// declines saving it; an empty new sequence gets no such question, so those rows have no final N.
const OperationCase kOperations[] = {
    {"and", "AIN\rOUT\r0D", "\xff\x0f\xf0", "\x0d\x0d" + std::string(1, '\0')},
    {"or_lower_case_key", "oIN\rOUT\r0d", "\xff\x0f\xf0", "\xff\x0f\xfd"},
    {"xor", "XIN\rOUT\r0D", "\xff\x0f\xf0", "\xf2\x02\xfd"},
    {"not", "NIN\rOUT\r", "\xff\x0f\xf0", std::string(1, '\0') + "\xf0\x0f"},
    {"rol_1", "LIN\rOUT\r1", "\x81\x81", "\x03\x03"},
    {"ror_1", "RIN\rOUT\r1", "\x81", "\xc0"},
    {"rol_4", "LIN\rOUT\r4", "\x12\xab", "\x21\xba"},
    {"not_empty_source", "NIN\rOUT\r", "", ""},
    {"value_restarted_with_backspace", "AIN\rOUT\r4\b0F", "\xff", "\x0f"},
    {"replace_hex_crlf_by_lf", "EIN\rOUT\rH0D0A\rNH0A\rN", "a\r\nb\rc\r\n", "a\nb\rc\n"},
    {"replace_ascii_no_overlap", "EIN\rOUT\rAaa\rNAb\rN", "aaa aaaa", "ba bb"},
    {"replace_empty_new_deletes", "EIN\rOUT\rA, \rNH\r", "a, b, c", "abc"},
    {"replace_empty_ascii_new_deletes", "EIN\rOUT\rAx\rNA\r", "xyxx", "y"},
    {"replace_empty_source", "EIN\rOUT\rAx\rNAy\rN", "", ""},
    // The thirtieth byte ends the entry; the save question follows at once.
    {"thirty_hex_bytes_end_the_entry", "EIN\rOUT\rH" + std::string(60, '5') + "NAb\rN",
     std::string(31, 'U'), "bU"},
    {"hex_entry_restarted_with_backspace", "EIN\rOUT\rH41\b42\rNH43\rN", "ABA", "ACA"},
    // Scan code 0x52 (Ins) is taken for the character 'R': ROR.
    {"extended_key_taken_as_its_scan_code", std::string("\0\x52", 2) + "IN\rOUT\r1", "\x81",
     "\xc0"},
};

// Joins the drive and run() of MenuTwo with a table row from GetParam(), so one test body serves
// all operations.
class MenuTwoOperation : public MenuTwo, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(MenuTwoOperation, WritesTheTargetAndReturnsToTheMenu) {
    const OperationCase& c = GetParam();
    write_file(drive_ / "IN", c.source);
    // c.keys stops once processing can start, so kLeave is read only by the menu that follows it.
    // If the operation asked one question more, End would answer that instead and the checks below
    // would fail.
    const Session result = run(c.keys + kLeave);
    EXPECT_EQ(result.run.exit_code, 0) << result.run.output;
    EXPECT_EQ(file("OUT"), c.target);
    EXPECT_EQ(file("IN"), c.source);
    // Done: the menu again, then End leads to the closing question.
    const std::vector<Frame>& frames = result.frames;
    // Must stop the test here: with fewer than two frames, size() - 2 would wrap round to a huge
    // index.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].at(2, 36, 8), "Menu Two");
    EXPECT_EQ(frames.back().at(23, 30, 19), kAnother);
}

// The generator uses the row's own name in place of a number, so a failing case can be told from
// the test name.
INSTANTIATE_TEST_SUITE_P(Operations, MenuTwoOperation, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses 40003 bytes, which is two full 19999-byte reads and a last one of 5, so both the full and
// the short read are processed.
TEST_F(MenuTwo, LogicalOperationKeepsLengthOverManyReadUnits) {
    std::string source;
    // The factor 31 is odd, so i * 31 runs through all 256 byte values before repeating; zero,
    // carriage return and 0x1A all occur and must be treated as ordinary data.
    for (int i = 0; i < 19999 * 2 + 5; ++i)
        source += static_cast<char>(i * 31);
    write_file(drive_ / "BIG", source);
    ASSERT_EQ(run("XBIG\rOUT\r5A" + kLeave).run.exit_code, 0);
    std::string expected = source;
    // XOR changes no lengths and needs no neighbouring bytes, so the expected file follows from
    // the source byte by byte.
    for (char& c : expected)
        c = static_cast<char>(c ^ 0x5A);
    EXPECT_EQ(file("OUT"), expected);
}

TEST_F(MenuTwo, ReplaceFindsPairSplitBetweenReadUnits) {
    // The carriage return ends the first 19999-byte read, its line feed
    // starts the second.
    std::string source(19998, 'x');
    source += "\r\nend\r\n";
    // 19998 letters and the carriage return fill bytes 1 to 19999; the line feed is byte 20000. A
    // search that forgot the end of one read would leave this pair unchanged while still replacing
    // the one after "end".
    write_file(drive_ / "TEXT", source);
    ASSERT_EQ(run("ETEXT\rOUT\rH0D0A\rNH0A\rN" + kLeave).run.exit_code, 0);
    EXPECT_EQ(file("OUT"), std::string(19998, 'x') + "\nend\n");
}

TEST_F(MenuTwo, MenuTextAndQuestions) {
    write_file(drive_ / "IN", "a");
    const Session result = run("XIN\rOUT\r" + kEnd.substr(0, 1) + "\r" + kLeave);
    const std::vector<Frame>& frames = result.frames;
    ASSERT_FALSE(frames.empty());
    struct Expect {
        int row, column;
        const char* text;
    };
    // Rows and columns count from 0. The headings fit centring on 80 columns: "Menu Two" has 8
    // characters, and (80 - 8) / 2 = 36.
    const Expect menu[] = {
        {1, 37, "KONVA"},
        {2, 36, "Menu Two"},
        {4, 28, "Logical and Bit Options"},
        {6, 22, "[A]ND                [O]R"},
        {8, 22, "[N]OT                [X]OR"},
        {10, 22, "RO[L]                RO[R]"},
        {12, 22, "r[E]place            [?]=Help and Info"},
        {15, 18, "Press Space Bar to Change Menus or End to Exit"},
        {17, 0, "What Option: "},
    };
    for (const Expect& e : menu) {
        EXPECT_TRUE(result.shows(e.row, e.column, e.text)) << e.text;
    }
    EXPECT_TRUE(result.shows(18, 0, "Name of Source file (drive optional): IN"));
    EXPECT_TRUE(result.shows(19, 0, "Name of target file: OUT"));
    EXPECT_TRUE(result.shows(21, 0, "XOR what value: "));
}

// Old and new values are asked at the same place, row 20 column 0, and both texts are expected
// from one run. The checks therefore rely on shows() finding text in earlier frames, not just in
// the last.
TEST_F(MenuTwo, QuestionsOfReplaceAndRotation) {
    write_file(drive_ / "IN", "a");
    // A sequence file is a count byte followed by that many bytes, so a single zero byte is a
    // valid, empty sequence.
    write_file(drive_ / "Z.SEQ", std::string(1, '\0'));
    struct Shown {
        int row, column;
        const char* text;
    };
    // In the second case Z.SEQ is followed directly by the A for the new values: a sequence read
    // from a file is not offered for saving, so no N is needed between them.
    const struct {
        std::string keys;
        std::vector<Shown> shown;
    } cases[] = {
        {"EIN\rOUT\rH41\rN" + kEnd + "N",
         {{20, 0, "Old Values: Hex, ASCII, or Disk File input (H/A/F)?"},
          {21, 0, "Enter old value(s):  41"},
          {22, 0, "Save byte sequence as a file?(Y/N)"},
          {20, 0, "New Values: Hex, ASCII, or Disk File input (H/A/F)?"}}},
        {"EIN\rOUT\rFZ.SEQ\rAb\r " + kEnd + "N",
         {{21, 0, "Enter file name: Z.SEQ"},
          {21, 0, "Enter new value(s) (return only=delete):  b"}}},
        {"RIN\rOUT\r" + kEnd + kEnd + "N", {{21, 0, "ROR how many times (1-7): "}}},
    };
    for (const auto& c : cases) {
        const Session result = run(c.keys);
        for (const Shown& s : c.shown)
            EXPECT_TRUE(result.shows(s.row, s.column, s.text)) << s.text;
    }
}

TEST_F(MenuTwo, AndWith7FStripsTheMarksOfAWordStarDocument) {
    // A WordStar document of the time, read from drive D (the fixtures,
    // write-protected): AND 7F turns its soft returns and soft spaces into
    // plain carriage returns and blanks.
    SKIP_WITHOUT_ERA_FIXTURE("MDMERR.WS");
    const std::string fixtures = test_support::era_fixtures_dir();
    const std::string source = read_file(fixtures + "/MDMERR.WS");
    // Calls run_konva directly because this test needs drive D set as well. The leading Space is
    // then written out here, and the target names C: to keep the output off the read-only drive.
    const Session result = run_konva(" AD:MDMERR.WS\rC:PLAIN.TXT\r7F" + kLeave, drive_,
                                     {{"DOSDRIVE_D", fixtures + ",ro"}});
    ASSERT_EQ(result.run.exit_code, 0) << result.run.output;
    const std::string target = file("PLAIN.TXT");
    ASSERT_EQ(target.size(), source.size());
    size_t soft_returns = 0, returns = 0;
    // The cast matters where char is signed: 0x8D would then be negative and never equal the int
    // constant.
    for (char c : source)
        soft_returns += static_cast<uint8_t>(c) == 0x8D;
    for (char c : source)
        returns += c == '\r';
    EXPECT_EQ(soft_returns, 52u);
    // A soft return is 0x8D, and 0x8D AND 0x7F is 0x0D, so each one adds a plain return to those
    // already in the source.
    EXPECT_EQ(static_cast<size_t>(std::count(target.begin(), target.end(), '\r')),
              returns + soft_returns);
    EXPECT_EQ(std::count_if(target.begin(), target.end(),
                            [](char c) { return static_cast<uint8_t>(c) >= 0x80; }),
              0);
}

// ---------------------------------------------------------------- refusals

struct RefusalCase {
    const char* name;
    std::string keys;
    // Where the message must begin, counted from 0; the text is expected at exactly this place,
    // not just somewhere on the screen.
    int row, column;
    std::string message;
};

// The keys after the refused answer are part of each case: they dismiss the message or answer the
// repeated question, so that kLeave still finds its way out and the exit code is 0.
const RefusalCase kRefusals[] = {
    {"invalid_option", "Z" + kLeave, 20, 16, kNotValid},
    {"source_missing", "XNONE\rOUT\r\r" + kLeave, 20, 19,
     "KONVA aborted. Cannot find source file. "},
    {"target_exists", "XIN\rOLD\r\r" + kLeave, 20, 19,
     "KONVA aborted. Target file already exists."},
    {"hex_digit_h", "XIN\rOUT\rH\r" + kLeave, 22, 25, "Not legal hex format"},
    {"rotation_8", "RIN\rOUT\r8\r" + kLeave, 23, 1,
     "Value out of range. 1-7 for ROR or ROL.CR for new option or END to leave menu."},
    {"sequence_file_missing", "EIN\rOUT\rFNONE\r\r\r" + kLeave, 22, 0, "Error reading disk file."},
    {"sequence_file_32_bytes", "EIN\rOUT\rFS32\r\r\r" + kLeave, 22, 0,
     "File size too large (max 31 bytes)."},
    {"sequence_file_count_31", "EIN\rOUT\rFC31\r\r\r" + kLeave, 22, 0,
     "Byte at offset 0 too large. File not usable."},
    {"save_into_missing_directory", "EIN\rOUT\rAx\rYNODIR\\X.SEQ\rN" + kLeave, 22, 0,
     "Error creating file. Try different path."},
};

// The files for all rows are written before every case, so a row may name IN, OLD, S32 or C31
// without preparing anything.
class MenuTwoRefusal : public MenuTwo, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MenuTwoRefusal, ShowsTheMessageWhereItBelongs) {
    const RefusalCase& c = GetParam();
    write_file(drive_ / "IN", "abc");
    write_file(drive_ / "OLD", "kept");
    // One count byte and 31 data bytes make 32, one over the limit. The count of 2 would be
    // acceptable, so only the file size can cause this refusal.
    write_file(drive_ / "S32", std::string(1, '\x02') + std::string(31, 'a'));
    // The count byte is 31, above the 30 bytes a sequence can hold, while the file itself is
    // small. The literal is split because 'a' and 'b' are hex digits and would otherwise be read
    // as part of the \x escape.
    write_file(drive_ / "C31",
               "\x1f"
               "ab");
    const Session result = run(c.keys);
    EXPECT_EQ(result.run.exit_code, 0) << result.run.output;
    EXPECT_TRUE(result.shows(c.row, c.column, c.message)) << result.run.output;
    EXPECT_EQ(file("OLD"), "kept");
    // Holds for every row: a refused answer must not leave even an empty target behind.
    EXPECT_FALSE(file_exists(drive_ / "OUT"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, MenuTwoRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A hidden file is a file all the same: Menu Two neither writes the
// target over it nor deletes it after a failed write.
TEST_F(MenuTwo, AHiddenTargetIsNeverReplaced) {
    write_file(drive_ / "IN", "abc");
    write_file(drive_ / "SECRET", "hidden data");
    // Sets the DOS attributes hidden (0x02) and archive (0x20) as the text "0x22"; the length 4
    // leaves out the terminating zero. Not every file system takes user attributes, hence the
    // skip.
    if (setxattr((drive_ / "SECRET").c_str(), "user.DOSATTRIB", "0x22", 4, 0) != 0) {
        GTEST_SKIP() << "no extended attributes on this file system";
    }
    // NOT asks for no value, so the second Enter after SECRET goes to the refusal, not to a
    // question about the operation.
    const Session result = run("NIN\rSECRET\r\r" + kLeave);
    EXPECT_EQ(result.run.exit_code, 0);
    EXPECT_TRUE(result.shows(20, 19, "KONVA aborted. Target file already exists."));
    EXPECT_EQ(file("SECRET"), "hidden data");
}

TEST_F(MenuTwo, HexValueRefusedThenTypedAgain) {
    write_file(drive_ / "IN", "\xff");
    // 'g' is refused; the byte then starts from its first digit.
    ASSERT_EQ(run("AIN\rOUT\rg0F" + kLeave).run.exit_code, 0);
    EXPECT_EQ(file("OUT"), "\x0f");
}

TEST_F(MenuTwo, RotationAskedAgainAfterRefusal) {
    write_file(drive_ / "IN", "\x01");
    // 0 and 9 are both outside 1-7 and are refused in turn; 3 is then taken without Enter, and
    // 0x01 rolled left three times is 0x08.
    ASSERT_EQ(run("LIN\rOUT\r093" + kLeave).run.exit_code, 0);
    EXPECT_EQ(file("OUT"), "\x08");
}

// ---------------------------------------------------------------- sequence files

TEST_F(MenuTwo, SavedSequenceIsCountAndBytes) {
    write_file(drive_ / "IN", "x\r\n");
    const Session result = run("EIN\rOUT\rH0D0A\rYCRLF.SEQ\rAy\rN" + kLeave);
    EXPECT_EQ(result.run.exit_code, 0);
    EXPECT_TRUE(result.shows(22, 0, "Save byte sequence as a file?(Y/N)"));
    EXPECT_TRUE(result.shows(22, 0, "As file: CRLF.SEQ"));
    // The first byte is the count, 2, and the two bytes typed as 0D0A follow as they are, with no
    // ending mark.
    EXPECT_EQ(file("CRLF.SEQ"), "\x02\r\n");
    EXPECT_EQ(file("OUT"), "xy");
}

TEST_F(MenuTwo, SequencesReadFromFiles) {
    write_file(drive_ / "IN", "one\r\ntwo\r\n");
    write_file(drive_ / "OLD.SEQ", "\x02\r\n");
    write_file(drive_ / "NEW.SEQ", "\x03<->");
    // A refused file first: the name is asked again.
    write_file(drive_ / "BAD.SEQ", "\x1f");
    // After BAD.SEQ is refused, OLD.SEQ is typed without another F, since only the name is asked
    // again and not the H/A/F choice. BAD.SEQ is refused for its count of 31.
    ASSERT_EQ(run("EIN\rOUT\rFBAD.SEQ\rOLD.SEQ\rFNEW.SEQ\r" + kLeave).run.exit_code, 0);
    EXPECT_EQ(file("OUT"), "one<->two<->");
}

// An empty old sequence from a file matches nowhere, so "zz" never appears in the target. This
// differs from an empty one typed at the question, which goes back to the top of the menu without
// writing a target.
TEST_F(MenuTwo, EmptySequenceFromFileCopiesTheSource) {
    write_file(drive_ / "IN", "unchanged\r\n");
    write_file(drive_ / "ZERO.SEQ", std::string(1, '\0'));
    ASSERT_EQ(run("EIN\rOUT\rFZERO.SEQ\rAzz\rN" + kLeave).run.exit_code, 0);
    EXPECT_EQ(file("OUT"), "unchanged\r\n");
}

TEST_F(MenuTwo, SaveNeverTakesTheSourceOrTheTarget) {
    write_file(drive_ / "IN", "abc");
    // Saving as the source is refused, and as the target (which processing
    // would then write over); the third name is taken.
    const Session result = run("EIN\rOUT\rAb\rYIN\rYout\rYB.SEQ\rAB\rN" + kLeave);
    ASSERT_EQ(result.run.exit_code, 0);
    // After each refusal the save question comes back, which is why every further attempt in the
    // keys starts with Y again. The lower-case "out" shows that names are compared without regard
    // to case.
    EXPECT_TRUE(result.shows(22, 0, "Error creating file. Try different path."));
    EXPECT_EQ(file("IN"), "abc");
    // Split so that 'b' is not taken as a second hex digit, which would make the single byte 0x1B.
    EXPECT_EQ(file("B.SEQ"),
              "\x01"
              "b");
    EXPECT_EQ(file("OUT"), "aBc");
}

// ---------------------------------------------------------------- ways out

TEST_F(MenuTwo, EnteredFromTheTargetQuestionToo) {
    // W at the source question, Space at the target question.
    const Session result = run_konva("W " + kLeave, drive_);
    EXPECT_EQ(result.run.exit_code, 0);
    const std::vector<Frame>& frames = result.frames;
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].at(2, 36, 8), "Menu Two");
    EXPECT_EQ(frames.back().at(23, 30, 19), kAnother);
}

// run() has already pressed Space once to reach Menu Two; this second Space switches back, and End
// and N then leave from Menu One.
TEST_F(MenuTwo, SpaceReturnsToMenuOne) {
    const Session result = run(" " + kEnd + "N");
    EXPECT_EQ(result.run.exit_code, 0);
    const std::vector<Frame>& frames = result.frames;
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].at(2, 36, 8), "Menu One");
}

TEST_F(MenuTwo, EmptyNamesAndQuestionsLeadOut) {
    struct WayOut {
        std::string keys;
        // With nullptr the way goes straight to the closing question, so the frame before the last
        // is a question still being answered and its heading is not checked.
        const char* menu;  // the menu shown before the last frame, or nullptr for End
    };
    write_file(drive_ / "IN", "abc");
    // Where a way leads to Menu One, its keys need one more End to leave that menu before the N.
    const WayOut ways[] = {
        {"X\r" + std::string("N"), nullptr},             // empty source name: End
        {"XIN\r\rN", nullptr},                           // empty target name: End
        {"RIN\rOUT\r" + kEnd + kEnd + "N", "Menu One"},  // End at the rotation count
        {"XIN\rOUT\r\r" + kLeave, "Menu Two"},           // Enter at the value: the top
        {"EIN\rOUT\rH\r" + kLeave, "Menu Two"},          // empty old sequence: the top
        {"EIN\rOUT\r " + kEnd + "N", "Menu One"},        // Space at the old values
        {"EIN\rOUT\rAq\r " + kEnd + "N", "Menu One"},    // Space at the save question
        {"?" + kEnd + kLeave, "Menu Two"},               // the help, left with End: the top
        {"EIN\rOUT\r?" + kEnd + kLeave, "Menu Two"},     // the help at the old values
    };
    for (const WayOut& way : ways) {
        const Session result = run(way.keys);
        EXPECT_EQ(result.run.exit_code, 0) << way.keys;
        const std::vector<Frame>& frames = result.frames;
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames.back().at(23, 30, 19), kAnother) << way.keys;
        if (way.menu != nullptr) {
            EXPECT_EQ(frames[frames.size() - 2].at(2, 36, 8), way.menu) << way.keys;
        }
        // Each way leaves before the answers are complete, so no target may have been created.
        EXPECT_FALSE(file_exists(drive_ / "OUT")) << way.keys;
    }
}

TEST_F(MenuTwo, RotationEnterReturnsToTheOptionQuestion) {
    write_file(drive_ / "IN", "\x80");
    // The N after the lone Enter must be read as a new option. NOT turns 0x80 into 0x7F; a
    // rotation to the right would have given some other byte.
    ASSERT_EQ(run("RIN\rOUT\r\rNIN\rOUT\r" + kLeave).run.exit_code, 0);
    EXPECT_EQ(file("OUT"), "\x7f");
}

// The source takes 30000 of 40000 bytes. NOT needs another 30000 and the replacement 60000, so
// both run out of space partway through the target. The unfinished OUT must be deleted, also
// because the second case would otherwise be refused for an existing target.
TEST_F(MenuTwo, FullDiskEndsWithTheWriteFailure) {
    std::string source(30000, 'a');
    write_file(drive_ / "IN", source);
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {{"not", "NIN\rOUT\r"}, {"replace", "EIN\rOUT\rAa\rNAbb\rN"}};
    for (const auto& c : cases) {
        // No kLeave here: the write failure ends the program by itself.
        const Session result = run(c.keys, ",size=40000");
        EXPECT_EQ(result.run.exit_code, 1) << c.name;
        EXPECT_TRUE(
            result.shows(21, 0, "KONVA aborted. Cannot write to target file. Disk possibly full."))
            << c.name;
        EXPECT_FALSE(file_exists(drive_ / "OUT")) << c.name;
        EXPECT_EQ(file("IN"), source);
    }
}

TEST_F(MenuTwo, SequenceSaveOnFullDiskEndsWithTheWriteFailure) {
    // The source alone fills the 8192-byte drive, so even the two bytes of A.SEQ find no room, and
    // the partly made file must not remain.
    write_file(drive_ / "IN", std::string(8192, 'a'));
    const Session result = run("EIN\rOUT\rAa\rYA.SEQ\r", ",size=8192");
    EXPECT_EQ(result.run.exit_code, 1);
    EXPECT_TRUE(result.shows(22, 0, "Error writing to disk."));
    EXPECT_TRUE(result.shows(21, 0, "KONVA aborted. Cannot write to target file."));
    EXPECT_FALSE(file_exists(drive_ / "A.SEQ"));
}

// ---------------------------------------------------------------- terminal

TEST_F(MenuTwo, XorInAPseudoTerminal) {
    write_file(drive_ / "IN", "AB");
    // Each pair is a text to wait for and the keys to send once it appears. XOR with 0x20 flips
    // the case bit of a letter, so "AB" (0x41 0x42) becomes "ab" (0x61 0x62).
    const test_support::RunResult result =
        test_support::run_in_pty(program_path("konva"),
                                 {{"Source file format", " "},
                                  {"What Option", "x"},
                                  {"Name of Source file", "IN\r"},
                                  {"Name of target file", "OUT\r"},
                                  // End, typed ahead: the next key read is the menu's.
                                  {"what value", "20\x1b[F"},
                                  {"another?(Y/N)", "n"}},
                                 pty_options(drive_, "", true));
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(file("OUT"), "ab");
}

}  // namespace
}  // namespace konva::testing
