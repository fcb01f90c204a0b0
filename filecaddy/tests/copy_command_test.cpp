// copy_command_test.cpp -- the C command through the real program: drives
// mapped to temporary directories, keys on standard input, the screen and the
// files on disk checked afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

class CopyCommand : public ::testing::Test {
  protected:
    // Runs FILECADDY in C:\ with `keys` (X is added to leave); drive C is
    // c_, drive B is b_ unless `drives` says otherwise.
    std::string run(const std::string& keys, std::map<std::string, std::string> drives = {}) {
        drives.insert({{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}});
        return run_to_exit(keys, drives);
    }

    TempDir c_;
    TempDir b_;
};

TEST_F(CopyCommand, SingleFileDestinations) {
    struct Case {
        const char* typed;
        const char* made;  // the file made on drive B
    };
    const Case cases[] = {
        {"B:", "A.TXT"},             // the root of B
        {"B:\\", "A.TXT"},           // the same
        {"B:\\NEW.TXT", "NEW.TXT"},  // a new name
        {"b:\\sub", "SUB"},          // a file named SUB, not a directory
        {"B:\\DIR\\", "DIR/A.TXT"},  // into a directory of B
        {"B:\\DIR\\X.DAT", "DIR/X.DAT"},
    };
    for (const Case& c : cases) {
        TempDir b;
        mkdir((b / "DIR").c_str(), 0755);
        write_file(c_ / "A.TXT", "alpha\n");
        const std::string shown =
            run(std::string("C") + c.typed + "\r", {{"DOSDRIVE_B", b.path()}});
        EXPECT_NE(shown.find("Copy To What DRIVE\\DIR\\Filename? "), std::string::npos);
        EXPECT_EQ(read_file(b / c.made), "alpha\n") << c.typed;
        EXPECT_NE(shown.find("\nCopying A.TXT           -->   "), std::string::npos) << shown;
        // Another drive: no new list header after the copy.
        EXPECT_EQ(count_of(shown, "Current Dir:"), 1) << c.typed;
    }
}

TEST_F(CopyCommand, AnEmptyDestinationDoesNothing) {
    write_file(c_ / "A.TXT", "alpha\n");
    const std::string shown = run("C\r");
    EXPECT_EQ(shown.find("Copying"), std::string::npos);
    EXPECT_EQ(count_of(shown, "Current Dir:"), 1);
}

TEST_F(CopyCommand, RefusesToCopyAFileOverItself) {
    // Each destination reaches C:\A.TXT: by the same text, another spelling,
    // another path, a second drive on the same directory, a host link.
    mkdir((c_ / "SUB").c_str(), 0755);
    ASSERT_EQ(symlink("../A.TXT", (c_ / "SUB/LINK.TXT").c_str()), 0);
    const char* destinations[] = {
        "A.TXT",          "C:\\A.TXT",     "C:\\",      "C:", ".\\A.TXT",
        "SUB\\..\\A.TXT", "C:\\SUB\\..\\", "D:\\A.TXT", "D:", "C:\\SUB\\LINK.TXT",
    };
    for (const char* typed : destinations) {
        write_file(c_ / "A.TXT", "the only copy\n");
        const std::string shown = run(std::string("C") + typed + "\r", {{"DOSDRIVE_D", c_.path()}});
        EXPECT_NE(shown.find("\n\nCannot Copy File Over Itself.\a\n\n"), std::string::npos)
            << typed << "\n"
            << shown;
        EXPECT_EQ(shown.find("Copying"), std::string::npos) << typed;
        EXPECT_EQ(read_file(c_ / "A.TXT"), "the only copy\n") << typed;
    }
}

TEST_F(CopyCommand, RefusesToCopyFilesIntoTheLoggedDirectory) {
    mkdir((c_ / "SUB").c_str(), 0755);
    ASSERT_EQ(symlink(c_.path().c_str(), (b_ / "LINKDIR").c_str()), 0);
    const char* destinations[] = {"C:", "C:\\", ".", "\\", "SUB\\..", "D:\\", "B:\\LINKDIR\\"};
    for (const char* typed : destinations) {
        write_file(c_ / "A.TXT", "the only copy\n");
        // M, tag every file, copy to the logged directory.
        const std::string shown =
            run(std::string("MT*.*\rC") + typed + "\r", {{"DOSDRIVE_D", c_.path()}});
        EXPECT_NE(shown.find("\n\nCannot Copy Files To Same Directory.\a\n\n"), std::string::npos)
            << typed << "\n"
            << shown;
        // The command ends at once: no question follows.
        EXPECT_EQ(shown.find("Copy Tagged Or Untagged"), std::string::npos) << typed;
        EXPECT_EQ(read_file(c_ / "A.TXT"), "the only copy\n") << typed;
    }
}

TEST_F(CopyCommand, MultiFileRefusesAFileWhoseDestinationIsItself) {
    // B:\A.TXT is a host link to C:\A.TXT: that file is refused (and stays
    // tagged), the walk goes on with B.TXT.
    write_file(c_ / "A.TXT", "the only copy\n");
    write_file(c_ / "B.TXT", "bravo\n");
    ASSERT_EQ(symlink((c_ / "A.TXT").c_str(), (b_ / "A.TXT").c_str()), 0);
    const std::string shown = run("MT*.*\rCB:\rTNA");
    EXPECT_EQ(count_of(shown, "\n\nCannot Copy File Over Itself.\a\n\n"), 1) << shown;
    EXPECT_EQ(read_file(c_ / "A.TXT"), "the only copy\n");
    EXPECT_EQ(read_file(b_ / "B.TXT"), "bravo\n");
    EXPECT_EQ(count_of(shown, "Retagging!!"), 1) << shown;
}

TEST_F(CopyCommand, MultiFileCopiesTaggedFilesAndMarksThemProcessed) {
    write_file(c_ / "A.TXT", "alpha\n");
    write_file(c_ / "B.TXT", "bravo\n");
    write_file(c_ / "C.DOC", "charlie\n");
    mkdir((b_ / "SUB").c_str(), 0755);
    // M, tag *.TXT, copy the tagged files to B:\SUB (no trailing backslash),
    // no verification, then A (retag) to see which were processed.
    const std::string shown = run("MT*.TXT\rCB:\\SUB\rTNA");
    EXPECT_NE(shown.find("Copy Tagged Or Untagged Files (T/U)? T\n"
                         "Copy With Overwrite Verification (Y/N)? N"),
              std::string::npos)
        << shown;
    EXPECT_EQ(read_file(b_ / "SUB/A.TXT"), "alpha\n");
    EXPECT_EQ(read_file(b_ / "SUB/B.TXT"), "bravo\n");
    EXPECT_FALSE(file_exists(b_ / "SUB/C.DOC"));
    EXPECT_NE(shown.find("-->   B:\\SUB\\A.TXT"), std::string::npos);
    EXPECT_EQ(count_of(shown, "Retagging!!"), 2) << shown;
}

TEST_F(CopyCommand, OverwriteVerification) {
    struct Case {
        const char* name;
        const char* keys;
        bool asked;
        const char* old_file_after;  // B:\A.TXT after the copy
        int processed;               // entries retagged by A afterwards
    };
    const Case cases[] = {
        // The answer N skips A.TXT, B.TXT is still copied, both are processed.
        {"verify, keep", "MT*.*\rCB:\rTYNA", true, "old\n", 2},
        {"verify, replace", "MT*.*\rCB:\rTYYA", true, "alpha\n", 2},
        {"verify, any other key keeps", "MT*.*\rCB:\rTYQA", true, "old\n", 2},
        {"no verification replaces", "MT*.*\rCB:\rTNA", false, "alpha\n", 2},
    };
    for (const Case& c : cases) {
        TempDir b;
        write_file(c_ / "A.TXT", "alpha\n");
        write_file(c_ / "B.TXT", "bravo\n");
        write_file(b / "A.TXT", "old\n");
        const std::string shown = run(c.keys, {{"DOSDRIVE_B", b.path()}});
        const bool asked =
            shown.find("\nB:\\A.TXT Already Exists. Copy OVER It (Y/N)? ") != std::string::npos;
        EXPECT_EQ(asked, c.asked) << c.name << "\n" << shown;
        EXPECT_EQ(read_file(b / "A.TXT"), c.old_file_after) << c.name;
        EXPECT_EQ(read_file(b / "B.TXT"), "bravo\n") << c.name;
        EXPECT_EQ(count_of(shown, "Retagging!!"), c.processed) << c.name;
    }
}

// Copying over an existing file writes the host file that is there, under
// its own host name, whatever DOS name reached it.
TEST_F(CopyCommand, CopyOverAFileKeepsItsHostName) {
    struct Case {
        const char* host_name;  // on drive B before the copy
        const char* keys;
    };
    const Case cases[] = {
        {"my notes.txt", "CB:\\MYNOTE~1.TXT\rY"},
        {"a.txt", "CB:\rY"},
        {".a.txt", "CB:\\A~1.TXT\rY"},
    };
    for (const Case& c : cases) {
        TempDir b;
        write_file(c_ / "A.TXT", "alpha\n");
        write_file(b / c.host_name, "old\n");
        const std::string shown = run(c.keys, {{"DOSDRIVE_B", b.path()}});
        EXPECT_NE(shown.find("Already Exists. Copy OVER It (Y/N)? "), std::string::npos)
            << c.host_name << "\n"
            << shown;
        EXPECT_EQ(read_file(b / c.host_name), "alpha\n") << c.host_name;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(b.path())) {
            names.push_back(entry.path().filename());
        }
        EXPECT_EQ(names, std::vector<std::string>{c.host_name});
    }
}

TEST_F(CopyCommand, SingleFileModeAlwaysVerifies) {
    write_file(c_ / "A.TXT", "alpha\n");
    mkdir((b_ / "A.TXT").c_str(), 0755);  // a directory of that name counts too
    const std::string shown = run("CB:\rN");
    EXPECT_NE(shown.find("\nB:\\A.TXT Already Exists. Copy OVER It (Y/N)? N\n"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Copying"), std::string::npos);
}

TEST_F(CopyCommand, UntaggedCopyPassesOverDirectories) {
    mkdir((c_ / "SUBDIR").c_str(), 0755);
    write_file(c_ / "A.TXT", "alpha\n");
    const std::string shown = run("MCB:\rUN");
    EXPECT_EQ(read_file(b_ / "A.TXT"), "alpha\n");
    EXPECT_FALSE(file_exists(b_ / "SUBDIR"));
    EXPECT_EQ(shown.find("Cannot Create"), std::string::npos) << shown;
}

TEST_F(CopyCommand, AFullDiskDeletesThePartialFileAndStopsTheWalk) {
    write_file(c_ / "A.DAT", std::string(50000, 'a'));
    write_file(c_ / "B.DAT", std::string(100, 'b'));
    // Drive B holds 32 KiB: A.DAT fills it in its second block.
    const std::string shown = run("MT*.*\rCB:\rTNA", {{"DOSDRIVE_B", b_.path() + ",size=32K"}});
    EXPECT_EQ(count_of(shown, "\n\nDisk Is Full...\a\n\n"), 1) << shown;
    EXPECT_FALSE(file_exists(b_ / "A.DAT"));
    EXPECT_FALSE(file_exists(b_ / "B.DAT"));
    EXPECT_EQ(shown.find("Copying B.DAT"), std::string::npos);
    // Neither file counts as processed.
    EXPECT_EQ(count_of(shown, "Retagging!!"), 0);
}

TEST_F(CopyCommand, CannotCreateTheDestination) {
    write_file(c_ / "A.TXT", "alpha\n");
    write_file(c_ / "B.TXT", "bravo\n");
    // B:\NONE does not exist: the first create fails and the walk stops.
    const std::string shown = run("MT*.*\rCB:\\NONE\rTN");
    EXPECT_EQ(count_of(shown, "\n\nCannot Create Destination File.\a\n\n"), 1) << shown;
    EXPECT_EQ(shown.find("Copying"), std::string::npos);
}

TEST_F(CopyCommand, AFileThatVanishedRereadsTheDirectory) {
    // The list is read at start; the file at the pointer goes away while the
    // program waits for the destination.
    write_file(c_ / "A.TXT", "alpha\n");
    write_file(c_ / "B.TXT", "bravo\n");
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c_.path()}, {"DOSDRIVE_B", b_.path()}};
    auto session = test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(session.wait_for("C:A.TXT"));
    session.type("C");
    ASSERT_TRUE(session.wait_for("Filename? "));
    unlink((c_ / "A.TXT").c_str());
    session.type("B:\r");
    EXPECT_TRUE(session.wait_for("You Have Changed Diskettes.. Re-Reading Directory.."))
        << session.output;
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1);
    EXPECT_FALSE(file_exists(b_ / "A.TXT"));
}

TEST_F(CopyCommand, ANotReadyDriveAbandonsTheCopyAndALaterCopyWorks) {
    write_file(c_ / "A.TXT", "alpha\n");
    const std::string shown = run("CN:\rCB:\r", {{"DOSDRIVE_N", c_ / "missing"}});
    EXPECT_NE(shown.find("Drive Has No DISKETTE or Drive Close Is Not Closed."), std::string::npos)
        << shown;
    EXPECT_EQ(read_file(b_ / "A.TXT"), "alpha\n");
}

TEST_F(CopyCommand, ACopyToTheLoggedDriveShowsItsNewFreeSpace) {
    write_file(c_ / "A.TXT", "alpha\n");
    mkdir((c_ / "SUB").c_str(), 0755);
    struct Case {
        const char* keys;
        const char* made;
    };
    const Case cases[] = {
        {"CC:\\SUB\\\r", "SUB/A.TXT"},
        {"CSUB\\COPY.TXT\r", "SUB/COPY.TXT"},  // typed without the drive
        {"MC\\SUB\rUN", "SUB/A.TXT"},
    };
    for (const Case& c : cases) {
        const std::string shown = run(c.keys);
        EXPECT_EQ(read_file(c_ / c.made), "alpha\n") << c.keys;
        EXPECT_EQ(count_of(shown, "Current Dir: C:\\\n"), 2) << c.keys << "\n" << shown;
        unlink((c_ / c.made).c_str());
    }
}

}  // namespace
}  // namespace filecaddy_test
