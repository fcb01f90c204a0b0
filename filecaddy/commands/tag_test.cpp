// The mark transitions that only the file commands can start: processed
// entries, their retagging, and what + and - do to them.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstring>
#include <string>

#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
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

// Prints one mark for each entry and then the tagged byte total, as in "#AAT|300". The leading #
// gives the tests a place to cut the output.
void print_marks() {
    put_text("#");
    for (int i = 0; i < file_table.count; ++i)
        put_char(file_table.entries[i].tag);
    put_format("|%ld", static_cast<long>(file_table.tag_total));
}

// Searches from the end, so earlier screen output that holds the marker does no harm. Without the
// marker the result is empty and the comparison fails.
std::string after(const std::string& output, const std::string& marker) {
    size_t at = output.rfind(marker);
    return at == std::string::npos ? "" : output.substr(at + marker.size());
}

// Gives the child a drive A: with files of 100, 200 and 300 bytes. Sizes and times are fixed
// because the expected entry lines spell them out.
struct MarkDisk {
    TempDir dir;
    MarkDisk() {
        write_file(dir / "A.TXT", std::string(100, 'a'));
        write_file(dir / "B.TXT", std::string(200, 'b'));
        write_file(dir / "C.TXT", std::string(300, 'c'));
        // 1 May 1990 10:30 UTC, as the child runs with TZ=UTC.
        struct timeval when[2] = {{641557800, 0}, {641557800, 0}};
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
            utimes((dir / name).c_str(), when);
    }
    std::map<std::string, std::string> drives() const { return {{"DOSDRIVE_A", dir.path()}}; }
};

// Tags all three, then marks the first two processed as a command would.
void tag_all_and_process_two() {
    std::strcpy(directory.file_spec, "*.*");
    log_current_directory();
    // tag_entry marks the entry at the pointer, so the pointer visits each file in turn. The total
    // is then 100 + 200 + 300 = 600.
    for (int i = 0; i < 3; ++i) {
        file_table.pointer = static_cast<int16_t>(i);
        tag_entry('T', false);
    }
    mark_processed(file_table.entries[0]);
    mark_processed(file_table.entries[1]);
    mark_processed(file_table.entries[1]);  // a second time changes nothing
    // Callers start at A.TXT, which is now processed.
    file_table.pointer = 0;
}

TEST(Marks, ProcessedEntriesLeaveTheTotal) {
    MarkDisk disk;
    ChildRun run = run_in_child("", disk.drives(), [] {
        tag_all_and_process_two();
        print_marks();
    });
    // Processing took 100 and 200 off the 600, and the repeated call on B.TXT took nothing more.
    EXPECT_EQ(after(run.output, "#"), "AAT|300");
}

TEST(Marks, MinusAndUntagLeaveAProcessedEntry) {
    MarkDisk disk;
    ChildRun run = run_in_child("", disk.drives(), [] {
        tag_all_and_process_two();
        // Each 0 is tag_entry's refusal. Printed straight after the last total shown while
        // tagging, the two digits also prove that the refused calls wrote nothing.
        put_format("%d", tag_entry('-', true));
        put_format("%d", tag_entry(' ', true));
        print_marks();
    });
    // Both refused, with nothing shown.
    EXPECT_NE(run.output.find(" (Tag file=    600)00#AAT|300"), std::string::npos);
}

TEST(Marks, PlusTagsAProcessedEntryAgain) {
    MarkDisk disk;
    ChildRun run = run_in_child("", disk.drives(), [] {
        tag_all_and_process_two();
        // The pointer is at A.TXT, so its 100 bytes join the remaining 300 to make 400, and the
        // step forward leaves the pointer at 1.
        tag_by_wildcard('+');
        print_marks();
        put_format("|%d", file_table.pointer);
    });
    // The pointer moves on.
    EXPECT_NE(run.output.find(" (Tag file=    400)#TAT|400|1"), std::string::npos) << run.output;
}

TEST(Marks, RetagShowsEachProcessedEntry) {
    MarkDisk disk;
    ChildRun run = run_in_child("", disk.drives(), [] {
        tag_all_and_process_two();
        // Retagging moves the pointer to 0 and then 1; starting from 2 shows that it is put back.
        file_table.pointer = 2;
        put_text("@");
        retag_processed('A');
        print_marks();
        put_format("|%d", file_table.pointer);
        put_text("@");
        retag_processed('A');  // nothing processed: nothing shown
        put_text("!");
    });
    // Cutting at the last @ drops the second run, which leaves the first @ as the last one for
    // after() to find.
    std::string retag = after(run.output.substr(0, run.output.rfind("@")), "@");
    EXPECT_EQ(retag,
              "\n\r1    A:A.TXT        May  1,1990 10:30a [ARC] (   100) S *:   Retagging!!"
              "\n\r2    A:B.TXT        May  1,1990 10:30a [ARC] (   200) S *:   Retagging!!"
              "#TTT|600|2");
    EXPECT_EQ(after(run.output, "@"), "!");
}

}  // namespace
}  // namespace filecaddy
