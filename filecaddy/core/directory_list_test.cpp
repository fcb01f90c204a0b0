// The directory list on a real drive: reading it again keeps the pattern and
// the sort settings, and the "Directory Of" listing puts the list back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "tests/support/child.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

using test_support::ChildRun;
using test_support::run_in_child;
using test_support::TempDir;
using test_support::write_file;

// Prints the names of the list in order, and its pointer and total.
void print_list() {
    // The tag is printed raw right behind the name, so an untagged SMALL.TXT shows as "SMALL.TXT
    // ," with a blank and a tagged one as "SMALL.TXTT,".
    for (int i = 0; i < file_table.count; ++i)
        put_format("%s%c,", file_table.entries[i].name, file_table.entries[i].tag);
    put_format("|%d|%ld", file_table.pointer, static_cast<long>(file_table.tag_total));
}

// The text a child printed after its last marker.
std::string after(const std::string& output, const std::string& marker) {
    // The column headings of the list header start with a # as well, so the search runs from the
    // end: the marker a test prints comes after every header.
    size_t at = output.rfind(marker);
    return at == std::string::npos ? "" : output.substr(at + marker.size());
}

class DirectoryListTest : public ::testing::Test {
  protected:
    // The four files of the first drive have different sizes (1, 300, 20 and 2 bytes), so a tag
    // total names the one file that was tagged, and an order by size cannot be mistaken for an
    // order by name.
    DirectoryListTest() {
        write_file(disk / "SMALL.TXT", "1");
        write_file(disk / "LARGE.TXT", std::string(300, 'x'));
        write_file(disk / "MIDDLE.TXT", std::string(20, 'x'));
        write_file(disk / "OTHER.DOC", "22");
        mkdir((other / "SUB").c_str(), 0755);
        write_file(other / "SUB/ONE", "1");
        write_file(other / "SUB/TWO", "2");
    }
    // The child sees the first directory as drive A:, the one it starts on, and the second as B:.
    std::map<std::string, std::string> drives() const {
        return {{"DOSDRIVE_A", disk.path()}, {"DOSDRIVE_B", other.path()}};
    }
    TempDir disk;
    TempDir other;
};

TEST_F(DirectoryListTest, ReadingAgainKeepsPatternAndSortSettings) {
    ChildRun run = run_in_child("", drives(), [] {
        // The pattern is 12 characters, which with its NUL fills file_spec exactly; OTHER.DOC does
        // not match it.
        std::strcpy(directory.file_spec, "????????.TXT");
        settings.sort_key = 'S';
        settings.sort_descending = true;
        log_current_directory();
        // The mark and the pointer are set only so that the second read has something to clear.
        // The order 300, 20, 1 then shows that the sort settings outlived it.
        tag_entry('T', false);
        file_table.pointer = 2;
        reread_directory();
        put_text("#");
        print_list();
    });
    EXPECT_EQ(after(run.output, "#"), "LARGE.TXT ,MIDDLE.TXT ,SMALL.TXT ,|0|0");
}

TEST_F(DirectoryListTest, DirectoryOfListingPutsTheListBack) {
    ChildRun run = run_in_child("", drives(), [] {
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        // By name the list is LARGE, MIDDLE, OTHER, SMALL, so pointer 1 tags MIDDLE.TXT and the
        // total becomes 20. The pointer then moves to 3, so that a restored pointer differs from
        // the 0 every read leaves.
        file_table.pointer = 1;
        tag_entry('T', false);
        file_table.pointer = 3;
        // The path has no closing backslash; the listing adds it in this buffer, which is why the
        // text after the marker begins with "B:\SUB\".
        char path[80] = "B:\\SUB";
        list_directory_names(path);
        put_format("#%s|", path);
        print_list();
    });
    EXPECT_NE(
        run.output.find("\n\rPress ESC Anytime To Abort List. .\n\r\n\rDirectory Of B:\\SUB\n\r"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\n\r.            ..           ONE          TWO          "),
              std::string::npos)
        << run.output;
    EXPECT_EQ(after(run.output, "#"),
              "B:\\SUB\\|LARGE.TXT ,MIDDLE.TXTT,OTHER.DOC ,SMALL.TXT ,|3|20");
}

TEST_F(DirectoryListTest, EscapeStopsTheDirectoryOfListing) {
    // ESC is already waiting when the child starts, so the first poll finds it. The directory is
    // still read and sorted, but no name is printed.
    ChildRun run = run_in_child("\x1b", drives(), [] {
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        char path[80] = "B:\\SUB\\";
        list_directory_names(path);
        put_text("#");
    });
    EXPECT_EQ(run.output.find("ONE"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Sorting Files. . .\n\r#"), std::string::npos) << run.output;
}

// A drive that is not ready cuts the listing off; the list must still be the
// logged directory's, not the half-read other one.
TEST_F(DirectoryListTest, CriticalErrorDuringDirectoryOfKeepsTheList) {
    std::map<std::string, std::string> environment = drives();
    // Drive C: is mapped to a directory that does not exist, which makes the search on it raise
    // the critical error.
    environment["DOSDRIVE_C"] = other / "gone";
    ChildRun run = run_in_child("", environment, [] {
        dos::set_critical_handler(critical_error_restart);
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        file_table.pointer = 2;
        tag_entry('T', false);
        char path[80] = "C:\\";
        // The handler leaves the listing by an exception, so the list can only come back through a
        // destructor run while the stack unwinds. The marker is printed in the catch block alone:
        // if nothing were thrown, the comparison below would fail.
        try {
            list_directory_names(path);
        } catch (const CriticalErrorRestart& restart) {
            put_format("#%d|", restart.code);
        }
        print_list();
    });
    EXPECT_EQ(after(run.output, "#"), "2|LARGE.TXT ,MIDDLE.TXT ,OTHER.DOCT,SMALL.TXT ,|2|2");
}

TEST_F(DirectoryListTest, DisketteChangedReadsTheLoggedDirectoryAgain) {
    ChildRun run = run_in_child("", drives(), [&] {
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        tag_entry('T', false);
        // The file is created after the first read, so NEW.TXT can appear only if the directory is
        // really read again. That read also drops the mark, which gives the closing 0|0.
        write_file(disk / "NEW.TXT", "n");
        diskette_changed();
        put_text("#");
        print_list();
    });
    EXPECT_NE(
        run.output.find("\n\r\n\rYou Have Changed Diskettes.. Re-Reading Directory..\a\n\r\n\r"
                        "\n\rPlease WAIT"),
        std::string::npos);
    EXPECT_EQ(after(run.output, "#"), "LARGE.TXT ,MIDDLE.TXT ,NEW.TXT ,OTHER.DOC ,SMALL.TXT ,|0|0");
}

}  // namespace
}  // namespace filecaddy
