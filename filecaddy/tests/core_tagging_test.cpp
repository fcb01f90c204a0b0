// Tagging, the mode and sorting as a user meets them: +, -, T, U, \, M
// and / on a small drive, with the marks, running totals and texts shown.
#include <gtest/gtest.h>

#include <cstdio>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

// A.TXT 100 bytes, B.TXT 200, C.DOC 300 and the directory SUB, all of
// 1 May 1990 10:30.
struct TagDisk {
    TempDir dir;
    TagDisk() {
        make_file(dir, "A.TXT", 100, {1990, 5, 1, 10, 30});
        make_file(dir, "B.TXT", 200, {1990, 5, 1, 10, 30});
        make_file(dir, "C.DOC", 300, {1990, 5, 1, 10, 30});
        make_dir(dir, "SUB", {1990, 5, 1, 10, 30});
    }
    std::map<std::string, std::string> drives() const { return {{"DOSDRIVE_A", dir.path()}}; }
};

// The pointer line of entry `number` of TagDisk, with its leading line feed.
std::string line(int number, char mode = 'S', char tag_column = ' ') {
    static const char* names[] = {"A.TXT", "B.TXT", "C.DOC", "SUB"};
    static const int sizes[] = {100, 200, 300, 0};
    char text[128];
    std::snprintf(text, sizeof text, "\n%-4d A:%-12s May  1,1990 10:30a [%s] (%6d) %c %c: ", number,
                  names[number - 1], number == 4 ? "DIR" : "ARC", sizes[number - 1], mode,
                  tag_column);
    return text;
}

// The screen from the first pointer line on, without carriage returns.
std::string session(const std::string& keys, const TagDisk& disk) {
    std::string output = lines(run(keys, disk.drives()).output);
    size_t first = output.find(line(1));
    return first == std::string::npos ? output : output.substr(first);
}

TEST(Tagging, PlusAndMinusAtThePointerWithRunningTotal) {
    TagDisk disk;
    EXPECT_EQ(session("++++-+X", disk),
              line(1) + "+ (Tag file=    100)" + line(2) + "+ (Tag file=    300)" + line(3) +
                  "+ (Tag file=    600)" + line(4) + "+" +  // a directory takes no mark
                  line(1, 'S', '*') + "- (Tag file=    500)" + line(2, 'S', '*') +
                  "+" +  // already tagged: nothing
                  line(3, 'S', '*'));
}

TEST(Tagging, TagByWildcardShowsEachNewlyTaggedFile) {
    TagDisk disk;
    EXPECT_EQ(session("+T*.*\rX", disk), line(1) + "+ (Tag file=    100)" + line(2) +
                                             "T\n\nTag What Files: *.*" + line(2) +
                                             " (Tag file=    300)" + line(3) +
                                             " (Tag file=    600)" + "\n" + line(2, 'S', '*'));
}

TEST(Tagging, UntagByWildcard) {
    TagDisk disk;
    EXPECT_EQ(session("t*.*\ru*.txt\rX", disk),
              line(1) + "T\n\nTag What Files: *.*" + line(1) + " (Tag file=    100)" + line(2) +
                  " (Tag file=    300)" + line(3) + " (Tag file=    600)" + "\n" +
                  line(1, 'S', '*') + "U\n\nUntag What Files: *.TXT" + line(1, 'S', '*') +
                  " (Tag file=    500)" + line(2, 'S', '*') + " (Tag file=    300)" + "\n" +
                  line(1));
}

TEST(Tagging, EmptyOrAbandonedAnswerTagsNothing) {
    TagDisk disk;
    EXPECT_EQ(session("T\rTa\x1bX", disk),
              line(1) + "T\n\nTag What Files: \n" + line(1) + "T\n\nTag What Files: A\n" + line(1));
}

TEST(Tagging, PointerComesBackAfterTaggingBeyondEntry256) {
    TempDir dir;
    make_numbered_files(dir, "F%03d.DAT", 300, 1);
    std::string output = lines(run("BT*.*\rX", {{"DOSDRIVE_A", dir.path()}}).output);
    EXPECT_NE(output.find("(Tag file=    300)\n\n300  A:F299.DAT"), std::string::npos);
}

TEST(Mode, MSwitchesAndTheLineShowsIt) {
    TagDisk disk;
    EXPECT_EQ(session("MMX", disk),
              line(1) + "M MODE = MULTI-FILE" + line(1, 'M') + "M MODE = SINGLE-FILE" + line(1));
}

struct ListCase {
    const char* keys;
    const char* shown;  // after the first pointer line and the echo of backslash
};

// A listing polls the keyboard before each name, and in pipe mode the keys
// are always there: each listing is the last thing its run does.
TEST(ListTagged, ListsTaggedOrUntaggedNames) {
    const std::string question = "\\\n\nList Tagged Or Untagged Files (T/U)? ";
    const std::string header = "\nPress ESC Anytime To Abort List. .\n\n";
    const ListCase cases[] = {
        {"+\\T", "T\n\nPress ESC Anytime To Abort List. .\n\n\nA.TXT        "},
        {"\\U",
         "U\n\nPress ESC Anytime To Abort List. .\n\n\nA.TXT        B.TXT        "
         "C.DOC        SUB          "},
        {"\\T", "T\n"},  // nothing tagged: only the question
        {"\\Q", "Q\n"},
    };
    for (const ListCase& c : cases) {
        TagDisk disk;
        RunResult result = run(c.keys, disk.drives());
        std::string output = lines(result.output);
        EXPECT_EQ(result.exit_code, 3);
        size_t at = output.find(question);
        ASSERT_NE(at, std::string::npos) << c.keys;
        std::string shown = output.substr(at + question.size());
        std::string expected = c.shown;
        EXPECT_EQ(shown.substr(0, expected.size()), expected) << c.keys;
        // Then the pointer line, and nothing else.
        EXPECT_EQ(shown.find("\n", expected.size() + 1), std::string::npos) << c.keys << shown;
    }
}

TEST(ListTagged, EscapeStopsBeforeTheNextName) {
    TagDisk disk;
    std::string output = lines(run("T*.*\r\\T\x1b", disk.drives()).output);
    EXPECT_NE(output.find("(T/U)? T\n\n\n" + line(1, 'S', '*')), std::string::npos) << output;
    EXPECT_EQ(output.find("Press ESC"), std::string::npos);
}

// 139 tagged names: one page pause after the 138th, in a real terminal where
// no key waits while the names go by.
TEST(ListTagged, PausesOnceAfter138Names) {
    TempDir dir;
    make_numbered_files(dir, "N%03d", 139, 1);
    test_support::PtyOptions options;
    options.environment = {{"DOSDRIVE_A", dir.path()}, {"TZ", "UTC"}};
    options.working_directory = "/";
    test_support::PtySession pty =
        test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    std::string screen;
    // Types `keys` once the screen shows `text` (looked for in what came
    // since the last step).
    auto step = [&](const std::string& text, const std::string& keys) {
        EXPECT_TRUE(pty.wait_for(text)) << text;
        screen += pty.output;
        pty.output.clear();
        pty.type(keys);
    };
    step("S  : ", "T*.*\r");
    step("(Tag file=    139)", "\\T");
    step("Press Any Key To Continue List.", " ");
    step("N138", "\\T");
    step("Press Any Key To Continue List.", "\x1b");
    step("S *: ", "X");
    RunResult result;
    result.exit_code = pty.wait_exit();
    result.output = screen + pty.output;
    EXPECT_EQ(result.exit_code, 1);
    std::string output = lines(result.output);
    size_t pause = output.find("N137         \nPress Any Key To Continue List.\n");
    ASSERT_NE(pause, std::string::npos) << output;
    EXPECT_NE(output.find("\nN138         "), std::string::npos);
    EXPECT_EQ(count_of(output, "\nN138 "), 1);  // ESC at the second pause ended that list
    EXPECT_EQ(count_of(output, "Press Any Key To Continue List."), 2);
}

// A subdirectory with "." and "..": ZED (no extension, 50 bytes, 1 January
// 1990 9:00), ALPHA.TXT (300, the same day 17:00), BETA.C (10, 5 May 1989),
// GAMMA.TXT (20, 1 January 1991).
struct SortDisk {
    TempDir dir;
    SortDisk() {
        make_dir(dir, "WORK", {1988, 1, 1});
        make_file(dir, "WORK/ZED", 50, {1990, 1, 1, 9, 0});
        make_file(dir, "WORK/ALPHA.TXT", 300, {1990, 1, 1, 17, 0});
        make_file(dir, "WORK/BETA.C", 10, {1989, 5, 5, 12, 0});
        make_file(dir, "WORK/GAMMA.TXT", 20, {1991, 1, 1, 12, 0});
    }
};

// The names of the pointer lines after the sort, in order.
std::vector<std::string> names_after_sort(const std::string& output) {
    std::vector<std::string> names;
    size_t at = output.find("Sorting Files.\n");
    while ((at = output.find("B:", at)) != std::string::npos) {
        at += 2;
        names.push_back(output.substr(at, output.find(' ', at) - at));
    }
    return names;
}

TEST(Sort, EachKeyAscendingAndDescending) {
    using Names = std::vector<std::string>;
    const struct {
        const char* keys;
        Names order;
    } cases[] = {
        {"NA", {".", "..", "ALPHA.TXT", "BETA.C", "GAMMA.TXT", "ZED"}},
        {"ND", {"ZED", "GAMMA.TXT", "BETA.C", "ALPHA.TXT", "..", "."}},
        {"EA", {".", "..", "ZED", "BETA.C", "ALPHA.TXT", "GAMMA.TXT"}},
        {"ED", {"GAMMA.TXT", "ALPHA.TXT", "BETA.C", "ZED", "..", "."}},
        {"DA", {".", "..", "BETA.C", "ZED", "ALPHA.TXT", "GAMMA.TXT"}},
        {"DD", {"GAMMA.TXT", "ALPHA.TXT", "ZED", "BETA.C", "..", "."}},
        {"SA", {".", "..", "BETA.C", "GAMMA.TXT", "ZED", "ALPHA.TXT"}},
        {"SD", {"ALPHA.TXT", "ZED", "GAMMA.TXT", "BETA.C", "..", "."}},
    };
    SortDisk disk;
    for (const auto& c : cases) {
        // Start on the third entry: the sort puts the pointer back on the first.
        std::string keys = std::string("  /") + c.keys + "     X";
        RunResult result = run(keys, {{"DOSDRIVE_B", disk.dir.path()}}, {"b:\\work"});
        std::string output = lines(result.output);
        std::string dialogue = std::string("/\n\nSort By Name,Ext,Date,or Size (N/E/D/S)? ") +
                               c.keys[0] + "\nAscending or Descending (A/D)? " + c.keys[1] +
                               "\nSorting Files.\n\n1    B:";
        EXPECT_NE(output.find(dialogue), std::string::npos) << c.keys << output;
        EXPECT_EQ(names_after_sort(output), c.order) << c.keys;
    }
}

TEST(Sort, OtherKeysEndTheQuestionsSilently) {
    SortDisk disk;
    // Q at the first question; then N and Q (the settings stay); then size
    // descending, which must act on the original settings.
    std::string output =
        lines(run("/Q/NQ/SD     X", {{"DOSDRIVE_B", disk.dir.path()}}, {"b:\\work"}).output);
    EXPECT_NE(output.find("/\n\nSort By Name,Ext,Date,or Size (N/E/D/S)? \n1    B:.  "),
              std::string::npos);
    EXPECT_NE(output.find("? N\nAscending or Descending (A/D)? \n1    B:.  "), std::string::npos);
    EXPECT_EQ(names_after_sort(output),
              (std::vector<std::string>{"ALPHA.TXT", "ZED", "GAMMA.TXT", "BETA.C", "..", "."}));
}

}  // namespace
}  // namespace filecaddy_test

namespace filecaddy_test {
namespace {

// A file past 2 GiB (sparse on the host): its size and the running total
// are shown as the byte counts they are.
TEST(Tagging, TotalsPastTwoGibibytes) {
    TempDir dir;
    std::string big = make_file(dir, "BIG.DAT", 0, {1990, 5, 1, 10, 30});
    ASSERT_EQ(truncate(big.c_str(), 3221225472LL), 0);
    std::string output = lines(run("+X", {{"DOSDRIVE_A", dir.path()}}).output);
    EXPECT_NE(output.find("[ARC] (3221225472) S  : + (Tag file=3221225472)"), std::string::npos)
        << output;
}

}  // namespace
}  // namespace filecaddy_test

namespace filecaddy_test {
namespace {

// Three files tagged and copied in MULTI-FILE mode become processed ('#',
// out of the total); - leaves a processed file alone; A tags them again
// with their sizes back in the total.
TEST(Tagging, CopiedFilesAreProcessedAndRetagBringsThemBack) {
    TagDisk disk;
    TempDir target;
    RunResult result = run("MT*.TXT\rCB:\rTN-BA-X",
                           {{"DOSDRIVE_A", disk.dir.path()}, {"DOSDRIVE_B", target.path()}});
    EXPECT_EQ(result.exit_code, 1);
    std::string output = lines(result.output);
    EXPECT_NE(output.find(line(1, 'M', '#') + "-" + line(2, 'M', '#') + "B" + line(1, 'M', '#') +
                          "A" + line(1, 'M', '*') + "  Retagging!!" + line(2, 'M', '*') +
                          "  Retagging!!" + line(1, 'M', '*') + "- (Tag file=    200)"),
              std::string::npos)
        << output;
    EXPECT_TRUE(test_support::file_exists(target / "A.TXT"));
    EXPECT_TRUE(test_support::file_exists(target / "B.TXT"));
}

}  // namespace
}  // namespace filecaddy_test
