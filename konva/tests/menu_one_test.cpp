// menu_one_test.cpp -- KONVA as a user meets it: the real program with keys
// on standard input, drives in temporary directories, the fast clock; the
// screen read from the frames it writes at every wait.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>

#include "konva/tests/konva_session.h"

namespace konva::testing {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Kept as a std::string because its first byte is NUL: a plain char array would end there when
// joined to other keys, and the scan code would be lost.
const std::string kEndKey = end_key();
const char kNotValid[] = "Not a valid choice. Try again or End to exit.";

// The first frame written is the banner and the second is Menu One. The keys then close the run in
// the shortest way: End at the source question brings up the closing question, and n answers it.
TEST(KonvaStart, ShowsTheBannerThenMenuOne) {
    TempDir drive;
    Session s = run_konva(kEndKey + "n", drive);
    ASSERT_GE(s.frames.size(), 2u);
    const Frame& banner = s.frames[0];
    EXPECT_TRUE(banner.shows(1, 37, "KONVA"));
    EXPECT_TRUE(banner.shows(2, 35, "Version 2.12"));
    // The whole row is compared, not just a part of it. Since Frame cuts trailing blanks, equality
    // means the bar covers columns 25 to 54 and nothing stands on either side of it.
    EXPECT_EQ(banner.rows[6], std::string(25, ' ') + std::string(30, '\xCD'));
    for (int row : {0, 3, 4, 5, 7, 12, 24})
        EXPECT_TRUE(banner.row_blank(row)) << row;

    const Frame& menu = s.frames[1];
    struct Line {
        int row, column;
        const char* text;
    };
    const Line kMenu[] = {
        {1, 37, "KONVA"},
        {2, 36, "Menu One"},
        {4, 30, "Format Converters"},
        {6, 22, "[W]ordstar           [S]idekick"},
        {8, 22, "[A]scii              wordstar[2]000"},
        {10, 22, "reduce s[P]aces      [M]ultimate"},
        {12, 22, "[X]ywrite            [?]=Help and Info"},
        {14, 18, "Press Space Bar To Change Menus or End to Exit"},
        {16, 0, "Source file format (or option): "},
    };
    for (const Line& line : kMenu) {
        EXPECT_TRUE(menu.shows(line.row, line.column, line.text)) << line.text;
        // Rows come with trailing blanks cut, so the expected length leaves out the blanks at the
        // end of the text too. For row 16 the last character that is not blank is the colon at
        // index 30, so the row must be 0 + 30 + 1 = 31 characters long; anything printed further
        // right makes it longer.
        EXPECT_EQ(menu.rows[static_cast<size_t>(line.row)].size(),
                  line.column + std::string(line.text).find_last_not_of(' ') + 1)
            << "nothing else on row " << line.row;
    }
}

TEST(KonvaStart, EndAtTheSourceQuestionAsksAnotherAndNEnds) {
    TempDir drive;
    // The q is no answer to the closing question, which goes on waiting. The last frame must have
    // n directly after the question, so the q may leave no echo in front of it.
    Session s = run_konva(kEndKey + "qn", drive);
    EXPECT_EQ(s.run.exit_code, 0);
    EXPECT_TRUE(s.last().shows(23, 30, std::string(kAnother) + "n"));
}

TEST(KonvaStart, YAtAnotherGoesBackToMenuOne) {
    TempDir drive;
    Session s = run_konva(kEndKey + "y" + kEndKey + "n", drive);
    int asked = s.find(23, 30, kAnother);
    ASSERT_GE(asked, 0);
    // The search starts after the closing question, because Menu One was already on the screen
    // before it and that earlier frame would match as well.
    int menu = s.find(2, 36, "Menu One", asked + 1);
    ASSERT_GT(menu, asked);
    EXPECT_TRUE(s.frames[static_cast<size_t>(menu)].row_blank(23));
    EXPECT_EQ(s.run.exit_code, 0);
}

TEST(KonvaStart, AnOldDosIsRefused) {
    TempDir drive;
    // The output is compared whole: the refusal is plain text without the form feed that ends a
    // frame, which is why the session holds no frames at all.
    Session s = run_konva("", drive, {{"DOSVER", "1.10"}});
    EXPECT_EQ(s.run.output, "KONVA aborted. Requires DOS 2.x or greater.\r\n");
    EXPECT_TRUE(s.frames.empty());
    EXPECT_EQ(s.run.exit_code, 1) << "a refusal is no success";
}

// A drive setting that cannot be read is refused before the screen is drawn.
TEST(KonvaStart, ABadDriveSettingIsRefused) {
    TempDir drive;
    const std::string setting = drive.path() + ",sise=20K";
    // run_konva fills in its own DOSDRIVE_C with emplace, which leaves an existing key alone, so
    // the setting given here is the one the program gets. The complaint goes to standard error,
    // and exit code 5 tells it apart from the 1 of a refused DOS version.
    Session s = run_konva("", drive, {{"DOSDRIVE_C", setting}});
    EXPECT_EQ(s.run.output, "");
    EXPECT_EQ(s.run.errors,
              "konva: DOSDRIVE_C=" + setting +
                  ": sise=20K is not a drive option (ro, size=N|NK|NM, label=NAME)\n");
    EXPECT_EQ(s.run.exit_code, 5);
}

TEST(KonvaStart, MonochromeShowsTheSameScreen) {
    TempDir drive;
    Session s = run_konva(kEndKey + "n", drive, {{"DOSVIDEO", "mono"}});
    ASSERT_GE(s.frames.size(), 2u);
    EXPECT_TRUE(s.frames[1].shows(2, 36, "Menu One"));
    EXPECT_TRUE(s.last().shows(23, 30, kAnother));
}

// ---- the format questions

// Each key typed at the source question, then End at the target question.
struct FormatKey {
    const char* keys;
    bool asks_target;
};

// Letters are taken in either case, but the digit must not go through the same folding. Clearing
// the case bit 0x20 turns '2' (0x32) into 0x12, so the key \x12 is in the table to show that it is
// not taken for a 2.
TEST(FormatQuestions, LettersFoldAndTwoIsItself) {
    const FormatKey kKeys[] = {
        {"w", true}, {"W", true}, {"a", true}, {"A", true},     {"s", true},
        {"2", true}, {"m", true}, {"x", true}, {"\x12", false}, {"q", false},
    };
    for (const FormatKey& key : kKeys) {
        TempDir drive;
        // The first End is used at the target question, or at the source question when the key was
        // refused. Either way the second meets the closing question, which passes over it and
        // takes the n.
        Session s = run_konva(std::string(key.keys) + kEndKey + kEndKey + "n", drive);
        EXPECT_EQ(s.any_contains("Target file format:"), key.asks_target) << key.keys;
        if (key.asks_target) {
            // The echo is looked for as typed, so a lower-case w must stay lower-case on the
            // screen although it is accepted as W.
            EXPECT_GE(s.find(16, 0, std::string("Source file format (or option): ") + key.keys), 0);
        } else {
            EXPECT_GE(s.find(21, 19, kNotValid), 0) << key.keys;
        }
    }
}

TEST(FormatQuestions, AnInvalidSourceKeyIsReportedAndCleared) {
    TempDir drive;
    Session s = run_konva("#" + kEndKey + "n", drive);
    int shown = s.find(21, 19, kNotValid);
    ASSERT_GE(shown, 0);
    // A frame is written at every wait, and End and n are still unread when the message shows. So
    // a frame follows the one with the message, and indexing one past it is in range.
    const Frame& next = s.frames[static_cast<size_t>(shown) + 1];
    EXPECT_TRUE(next.row_blank(21));
    EXPECT_TRUE(next.shows(16, 0, "Source file format (or option): "));
    EXPECT_TRUE(next.shows(2, 36, "Menu One")) << "the menu is not redrawn, it stays";
}

// A bad target key costs only the target answer: the next frame still has the W at the source
// question. A pair of valid keys that cannot be converted is treated differently and sends the
// user back to the source question.
TEST(FormatQuestions, AnInvalidTargetKeyIsEchoedReportedAndCleared) {
    TempDir drive;
    Session s = run_konva("Wz" + kEndKey + "n", drive);
    int shown = s.find(21, 19, kNotValid);
    ASSERT_GE(shown, 0);
    EXPECT_TRUE(s.frames[static_cast<size_t>(shown)].shows(17, 0, "Target file format: z"));
    const Frame& next = s.frames[static_cast<size_t>(shown) + 1];
    EXPECT_TRUE(next.row_blank(21));
    EXPECT_TRUE(next.shows(17, 0, "Target file format: "));
    EXPECT_TRUE(next.shows(16, 0, "Source file format (or option): W"));
}

struct Pair {
    const char* keys;
    int row, column;
    const char* message;
};

// Two equal letters normally get the message about different formats, in either case of the
// letters. MM is the exception here: it is answered as not yet available, like the pairs of
// different formats below it.
TEST(FormatQuestions, PairsThatDoNotConvertAreRefused) {
    const char kSame[] = "Source and Target formats must be different. Try again.";
    const char kNotYet[] = "This option not yet available. Sorry.";
    const Pair kPairs[] = {
        {"WW", 21, 10, kSame},   {"aa", 21, 10, kSame},   {"SS", 21, 10, kSame},
        {"22", 21, 10, kSame},   {"XX", 21, 10, kSame},   {"MM", 21, 19, kNotYet},
        {"MW", 21, 19, kNotYet}, {"SW", 21, 19, kNotYet}, {"AS", 21, 19, kNotYet},
        {"2S", 21, 19, kNotYet}, {"XM", 21, 19, kNotYet}, {"X2", 21, 19, kNotYet},
    };
    for (const Pair& pair : kPairs) {
        TempDir drive;
        Session s = run_konva(std::string(pair.keys) + kEndKey + "n", drive);
        int shown = s.find(pair.row, pair.column, pair.message);
        ASSERT_GE(shown, 0) << pair.keys;
        const Frame& next = s.frames[static_cast<size_t>(shown) + 1];
        EXPECT_TRUE(next.row_blank(21)) << pair.keys;
        EXPECT_TRUE(next.row_blank(17)) << pair.keys << ": the source question is asked anew";
        // Comparing the full row shows that the old source key is gone: with the trailing blank
        // cut, the row has to end at the colon.
        EXPECT_EQ(next.rows[16], "Source file format (or option):") << pair.keys;
        EXPECT_FALSE(s.any_contains("Name of Source file")) << pair.keys;
    }
}

TEST(FormatQuestions, EndAtTheTargetQuestionAsksAnother) {
    TempDir drive;
    Session s = run_konva("W" + kEndKey + "n", drive);
    EXPECT_TRUE(s.last().shows(23, 30, kAnother));
    EXPECT_EQ(s.run.exit_code, 0);
}

TEST(FormatQuestions, SpaceAtEitherQuestionOpensMenuTwo) {
    // The second script answers the source question first, so its space is read at the target
    // question.
    for (const char* keys : {" ", "W "}) {
        TempDir drive;
        Session s = run_konva(std::string(keys) + kEndKey + "n", drive);
        int menu_two = s.find(2, 36, "Menu Two");
        EXPECT_GE(menu_two, 0) << '"' << keys << '"';
        // The search begins at the Menu Two frame itself, and the strict comparison requires the
        // closing question to come in a later one.
        EXPECT_GT(s.find(23, 30, kAnother, menu_two), menu_two) << "End there asks another";
        EXPECT_EQ(s.run.exit_code, 0);
    }
}

// ---- the options and the file names

TEST(Options, OnlyWordstarToAsciiAsksAboutDotCommands) {
    TempDir drive;
    // The x is refused and the question stays open, so the d after it is the answer that leads on
    // to the source name.
    Session s = run_konva("WAx" + std::string("d") + kEndKey + "n", drive);
    EXPECT_GE(s.find(20, 0, "[D]elete or [P]reserve dot commands: x"), 0);
    int refused = s.find(21, 16, "Not a valid choice: D or P only.");
    ASSERT_GE(refused, 0);
    EXPECT_TRUE(s.frames[static_cast<size_t>(refused) + 1].row_blank(21));
    EXPECT_GE(s.find(18, 0, "Name of Source file (drive optional): "), 0);

    for (const char* keys : {"WS", "W2", "AW", "2A", "XW", "P"}) {
        TempDir other;
        // Enter gives an empty source name, which brings the closing question for n, so no files
        // are needed. XW is listed because the tab width belongs to WX only in that direction.
        Session t = run_konva(std::string(keys) + "\r" + "n", other);
        EXPECT_FALSE(t.any_contains("dot commands")) << keys;
        EXPECT_FALSE(t.any_contains("tab width")) << keys;
        EXPECT_GE(t.find(18, 0, "Name of Source file (drive optional): "), 0) << keys;
    }
}

TEST(Options, TheTabWidthTakesEnterOrADigitButNotZero) {
    // Zero is asked again: the extended key after it is then an answer to
    // the same question, which goes back to the menu; no name is asked.
    TempDir drive;
    // The q has to be refused just as 0 is: had either been taken as a width, the source name
    // would have been asked, and the check below would find it.
    Session s = run_konva("WX0q" + std::string("\0\x48", 2) + kEndKey + "n", drive);
    EXPECT_GE(s.find(20, 0, "What is the tab width (return=default of 5)? "), 0);
    EXPECT_FALSE(s.any_contains("Name of Source file"));

    // The width reaches the converter: five blanks at a line start.
    struct Width {
        const char* key;
        const char* target;
    };
    // Enter stands for width 5, so the five blanks become exactly one tab. With width 3 they
    // become two, the two blanks left after the first three taking a tab of their own.
    for (const Width& w : {Width{"\r", "\tx\x1A"}, Width{"3", "\t\tx\x1A"}}) {
        TempDir other;
        write_file(other / "IN.WS", "     x");
        Session t = run_konva(std::string("WX") + w.key + "IN.WS\rOUT.XY\rn", other);
        int names = t.find(18, 0, "Name of Source file (drive optional): ");
        ASSERT_GE(names, 0) << w.key;
        EXPECT_TRUE(t.frames[static_cast<size_t>(names)].row_blank(20));
        EXPECT_EQ(read_file(other / "OUT.XY"), w.target) << w.key;
    }
}

TEST(Options, AnExtendedKeyAtTheTabWidthGoesBackToTheMenu) {
    TempDir drive;
    Session s = run_konva("WX" + std::string("\0\x48", 2) + kEndKey + "n", drive);
    int asked = s.find(20, 0, "What is the tab width");
    ASSERT_GE(asked, 0);
    // The source prompt was also shown before the tab question, so only frames after that question
    // count as a return to the menu.
    int menu = s.find(16, 0, "Source file format (or option): ", asked + 1);
    ASSERT_GT(menu, asked);
    EXPECT_TRUE(s.frames[static_cast<size_t>(menu)].row_blank(20));
    EXPECT_FALSE(s.any_contains("Name of Source file"));
}

TEST(FileNames, ReduceSpacesAsksNoTargetFormat) {
    TempDir drive;
    write_file(drive / "IN.TXT", "a  b   c");
    Session s = run_konva("pIN.TXT\rOUT.TXT\rn", drive);
    EXPECT_FALSE(s.any_contains("Target file format"));
    EXPECT_GE(s.find(18, 0, "Name of Source file (drive optional): IN.TXT"), 0);
    EXPECT_GE(s.find(19, 0, "Name of target file:OUT.TXT"), 0);
    EXPECT_GE(s.find(22, 0, "Converting . . . IN.TXT . . . to . . . OUT.TXT"), 0);
    // Unlike the format conversions tested below, reducing spaces adds no \x1A at the end of the
    // target.
    EXPECT_EQ(read_file(drive / "OUT.TXT"), "a b c");
}

TEST(FileNames, AnEmptyNameAsksAnother) {
    // The first script leaves the source name empty. The second names an existing source and
    // leaves the target name empty, so both name questions are covered.
    for (const char* names : {"\r", "IN.TXT\r\r"}) {
        TempDir drive;
        write_file(drive / "IN.TXT", "x");
        Session s = run_konva(std::string("WA") + "p" + names + "n", drive);
        EXPECT_TRUE(s.last().shows(23, 30, kAnother)) << names;
        EXPECT_EQ(s.run.exit_code, 0);
    }
}

TEST(FileNames, BackspaceAndEscEditTheTypedName) {
    TempDir drive;
    write_file(drive / "IN.TXT", "a  b");
    // Backspace removes the Q, so IN.TQ and XT give IN.TXT. Esc drops all of WRONG, then \x7F
    // removes the X of OUX, leaving OU and T.TXT for OUT.TXT. The hex escapes stop where they
    // should because O and T are not hex digits.
    Session s = run_konva("pIN.TQ\bXT\rWRONG\x1BOUX\x7FT.TXT\rn", drive);
    EXPECT_EQ(read_file(drive / "OUT.TXT"), "a b");
    EXPECT_GE(s.find(19, 0, "Name of target file:OUT.TXT"), 0);
}

TEST(FileNames, ANameHoldsAtMostSixtyTwoCharacters) {
    TempDir drive;
    // The echo runs on from row 18 into row 19: 42 characters there, 20 here.
    Session s = run_konva("p" + std::string(70, 'N') + "\r\rn", drive);
    const std::string prompt = "Name of Source file (drive optional): ";
    EXPECT_GE(s.find(18, 0, prompt + std::string(42, 'N')), 0);
    EXPECT_GE(s.find(19, 0, std::string(20, 'N')), 0);
    // A negative result means that no frame ever held a 21st N on row 19.
    EXPECT_LT(s.find(19, 0, std::string(21, 'N')), 0);
}

struct FileCheck {
    const char* what;
    const char* source_name;
    const char* target_name;
    const char* message;
};

// Each row must stop before the converting line appears and leave the files as they were. The
// lower-case in.txt names the source itself, because names match without regard to case, and it is
// refused as an existing target before it could be overwritten. The wildcard matches IN.TXT but is
// refused at opening, not as a missing file.
TEST(FileNames, TheFourChecksAbortBeforeConverting) {
    const FileCheck kChecks[] = {
        {"missing source", "NONE.TXT", "OUT.TXT", "KONVA aborted. Cannot find source file. "},
        {"existing target", "IN.TXT", "KEEP.TXT", "KONVA aborted. Target file already exists."},
        {"target is the source", "IN.TXT", "in.txt", "KONVA aborted. Target file already exists."},
        {"wildcard source", "*.TXT", "OUT.TXT",
         "KONVA aborted. Cannot open source file for reading."},
        {"target in a missing directory", "IN.TXT", "NODIR\\OUT.TXT",
         "KONVA aborted. Cannot create target file."},
    };
    for (const FileCheck& check : kChecks) {
        TempDir drive;
        write_file(drive / "IN.TXT", "text");
        write_file(drive / "KEEP.TXT", std::string(5000, 'k'));
        Session s = run_konva(
            std::string("WA") + "p" + check.source_name + "\r" + check.target_name + "\r" + "n",
            drive);
        EXPECT_GE(s.find(20, 19, check.message), 0) << check.what;
        EXPECT_FALSE(s.any_contains("Converting")) << check.what;
        EXPECT_TRUE(s.last().shows(23, 30, kAnother)) << check.what;
        EXPECT_EQ(read_file(drive / "KEEP.TXT"), std::string(5000, 'k')) << check.what;
        EXPECT_EQ(read_file(drive / "IN.TXT"), "text") << check.what;
        EXPECT_FALSE(file_exists(drive / "OUT.TXT")) << check.what;
    }
}

TEST(FileNames, AHiddenTargetIsNeverReplaced) {
    TempDir drive;
    write_file(drive / "IN.TXT", "text");
    write_file(drive / "SECRET.TXT", "hidden data");
    // The length 4 stores the text without its closing NUL. Where the file system takes no such
    // attribute, the file cannot be marked and the test is skipped rather than failed.
    if (setxattr((drive / "SECRET.TXT").c_str(), "user.DOSATTRIB", "0x22", 4, 0) != 0) {
        GTEST_SKIP() << "no extended attributes on this file system";
    }
    Session s = run_konva("WApIN.TXT\rSECRET.TXT\rn", drive);
    EXPECT_GE(s.find(20, 19, "KONVA aborted. Target file already exists."), 0);
    EXPECT_EQ(read_file(drive / "SECRET.TXT"), "hidden data");
}

// ---- conversions through the program

TEST(Conversions, RunTheConverterOfThePairAndAskAnother) {
    struct Case {
        const char* keys;
        std::string source;
        std::string target;
    };
    // In the first row the .op line is deleted, \x1F becomes a hyphen, and \x8D\x8A lose their
    // high bit to become \r\n. The tab after cd fills columns 2 to 7 with six blanks. AW goes the
    // other way and sets the high bit: \r becomes \x8D and leading blanks \xA0. Some literals are
    // split because a following a to f would be read as part of the hex escape.
    const Case kCases[] = {
        {"WAd",
         ".op\r\nab\x1F\x8D\x8A"
         "cd\te\r\n",
         "ab-\r\ncd      e\r\n\x1A"},
        {"wap", ".op\r\nx\r\n", ".op\r\nx\r\n\x1A"},
        {"WS", "\tX\r\n", "       X\r\n\x1A"},
        {"AW", "a\r\n  b\r\n",
         "a\x8D\n\xA0\xA0"
         "b\x8D\n\x1A"},
        {"P", "a  b", "a b"},
    };
    for (const Case& c : kCases) {
        TempDir drive;
        write_file(drive / "SOURCE.DOC", c.source);
        // The source is typed in lower case and must still find SOURCE.DOC, while C: leads to the
        // same directory as no drive at all. The converting line repeats both names as typed.
        Session s = run_konva(std::string(c.keys) + "source.doc\rC:TARGET.DOC\rn", drive);
        EXPECT_EQ(read_file(drive / "TARGET.DOC"), c.target) << c.keys;
        int converting = s.find(22, 0, "Converting . . . source.doc . . . to . . . C:TARGET.DOC");
        EXPECT_GE(converting, 0) << c.keys;
        EXPECT_TRUE(s.last().shows(23, 30, std::string(kAnother) + "n")) << c.keys;
        EXPECT_EQ(s.run.exit_code, 0) << c.keys;
    }
}

// The target drive holds 16K and the source has 60000 bytes, so the disk fills during the
// conversion. Unlike the refusals before converting, this ends the program with code 1: the y is
// never asked for, and no closing question appears.
TEST(Conversions, AFullDiskDeletesTheTargetAndEndsTheProgram) {
    TempDir drive;
    TempDir floppy;
    write_file(drive / "BIG.WS", std::string(60000, 'w'));
    Session s =
        run_konva("WAdBIG.WS\rD:OUT.TXT\ry", drive, {{"DOSDRIVE_D", floppy.path() + ",size=16K"}});
    EXPECT_TRUE(
        s.last().shows(21, 0, "KONVA aborted. Cannot write to target file. Disk possibly full."));
    EXPECT_TRUE(s.last().row_blank(22)) << "the converting line is cleared";
    EXPECT_FALSE(s.last().contains(kAnother));
    EXPECT_FALSE(file_exists(floppy / "OUT.TXT"));
    EXPECT_EQ(read_file(drive / "BIG.WS"), std::string(60000, 'w'));
    EXPECT_EQ(s.run.exit_code, 1);
}

TEST(Conversions, TheDotOptionIsAskedAgainForEveryConversion) {
    TempDir drive;
    write_file(drive / "A.WS", ".pa\r\nx");
    // Both conversions happen in one run, joined by the y. The first answer d drops the .pa line
    // and the second answer p keeps it, which would fail if the first answer were remembered.
    Session s = run_konva("WAdA.WS\rB.TXT\ryWApA.WS\rC.TXT\rn", drive);
    EXPECT_EQ(read_file(drive / "B.TXT"), "x\x1A");
    EXPECT_EQ(read_file(drive / "C.TXT"), ".pa\r\nx\x1A");
}

// ---- help

TEST(Help, PagesByDigitAndBackToTheMenu) {
    TempDir drive;
    // The ? opens the contents, 1, 2 and 3 turn to their pages, and 7, which is no page, shows the
    // contents again. The first End leaves the help and the second is read at the source question.
    Session s = run_konva("?1237" + kEndKey + kEndKey + "n", drive);
    int contents = s.find(0, 27, "TABLE OF CONTENTS");
    ASSERT_GE(contents, 0);
    const Frame& page0 = s.frames[static_cast<size_t>(contents)];
    EXPECT_TRUE(page0.shows(24, 11, "Press 0-3 for pages or END to return to the menu."));
    const char* kTopics[] = {"Reduce Spaces", "WordStar",  "WordStar 2000",
                             "Sidekick",      "Multimate", "AND, OR, XOR, NOT, ROL and ROR",
                             "Replace"};
    // One page digit for each topic, by the same index: Multimate at index 4 is on page 1, Replace
    // at index 6 on page 2. Topics stand on every other row, from row 2 to row 14.
    const char kPages[] = "1111122";
    for (int i = 0; i < 7; ++i) {
        int row = 2 + 2 * i;
        EXPECT_TRUE(page0.shows(row, 6, kTopics[i])) << kTopics[i];
        // The three characters are a dot, a blank and the digit, which puts the digit in column
        // 63. The row length of 64 checked below then means that nothing follows it.
        EXPECT_EQ(page0.at(row, 61, 3), std::string(". ") + kPages[i]) << kTopics[i];
        EXPECT_EQ(page0.at(row, 63, 1), std::string(1, kPages[i])) << kTopics[i];
        EXPECT_EQ(page0.rows[static_cast<size_t>(row)].size(), 64u) << kTopics[i];
    }
    // Every search starts from the frame found before it, so the pages must appear in the order of
    // the keys and not merely somewhere in the run.
    int page1 = s.find(0, 30, "REDUCING SPACES", contents);
    ASSERT_GT(page1, contents);
    EXPECT_TRUE(s.frames[static_cast<size_t>(page1)].shows(0, 73, "Page 1"));
    EXPECT_TRUE(s.frames[static_cast<size_t>(page1)].contains(
        "Press 0-3 for Pages or End to Return to Menu"));
    int page2 = s.find(0, 30, "LOGICAL OPTIONS", page1);
    ASSERT_GT(page2, page1);
    EXPECT_TRUE(s.frames[static_cast<size_t>(page2)].shows(0, 73, "Page 2"));
    int page3 = s.find(0, 73, "Page 3", page2);
    ASSERT_GT(page3, page2);
    EXPECT_TRUE(s.frames[static_cast<size_t>(page3)].contains("KONVA.DOC"));
    for (int page : {page2, page3}) {
        EXPECT_TRUE(s.frames[static_cast<size_t>(page)].contains(
            "Press 0-3 for pages, or END to return to the menu."));
    }
    int again = s.find(0, 27, "TABLE OF CONTENTS", page3);
    EXPECT_GT(again, page3) << "7 shows the contents";
    int menu = s.find(2, 36, "Menu One", again);
    EXPECT_GT(menu, again) << "End leaves the help for the menu";
}

TEST(Help, AnyOtherKeyLeavesTheHelp) {
    TempDir drive;
    // The x is used up in leaving the help. It does not reach the source question, so End and n
    // close the run as usual.
    Session s = run_konva("?x" + kEndKey + "n", drive);
    int contents = s.find(0, 27, "TABLE OF CONTENTS");
    ASSERT_GE(contents, 0);
    EXPECT_GT(s.find(2, 36, "Menu One", contents), contents);
}

}  // namespace
}  // namespace konva::testing
