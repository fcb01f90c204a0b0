// tree_walk_test.cpp -- removing a directory with its contents on a real
// drive: what goes, what stays (links, their targets, paths too long for
// DOS), what the user is asked, and the search record left current.
#include "filecaddy/commands/tree_walk.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "tests/support/child.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace filecaddy {
namespace {

using test_support::ChildRun;
using test_support::file_exists;
using test_support::read_file;
using test_support::run_in_child;
using test_support::TempDir;
using test_support::write_file;

// A failed ASSERT returns from this helper only; the calling test records the failure and carries
// on.
void make_dir(const std::string& path) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// What the child showed, without the carriage return after each line feed.
ChildRun without_returns(ChildRun run) {
    // Expected texts can then be written with plain line feeds.
    std::erase(run.output, '\r');
    return run;
}

// Lists C:\, removes the entry named `name` and prints "result N".
ChildRun remove_entry(const std::string& keys, const std::string& c_drive, const char* name) {
    // The listing and the removal both run in the child, with `keys` as the typed answers. The
    // index is looked up by name, so tests need not know the list order. A name that is not listed
    // prints no result line, and the test's search for one fails.
    return without_returns(run_in_child(keys, {{"DOSDRIVE_C", c_drive}}, [name] {
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        for (int i = 0; i < file_table.count; ++i) {
            if (std::strcmp(file_table.entries[i].name, name) == 0) {
                put_format("\nresult %d\n", remove_directory(i));
            }
        }
    }));
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty C: drive.
class RemoveDirectory : public ::testing::Test {
  protected:
    TempDir c_;
};

TEST_F(RemoveDirectory, AnEmptyDirectoryGoesWithoutAQuestion) {
    make_dir(c_ / "EMPTY");
    // No keys are supplied because the first dos::remove_directory succeeds, and the question
    // comes only after that call fails.
    const ChildRun run = remove_entry("", c_.path(), "EMPTY");
    EXPECT_NE(run.output.find("\nRemoving --> C:\\EMPTY\nresult 1\n"), std::string::npos)
        << run.output;
    EXPECT_FALSE(file_exists(c_ / "EMPTY"));
}

TEST_F(RemoveDirectory, OneYesRemovesEveryFileAndDirectoryBelow) {
    make_dir(c_ / "TREE");
    make_dir(c_ / "TREE/SUB");
    make_dir(c_ / "TREE/SUB/DEEPER");
    // The walk skips found names that begin with a dot, so this directory and .dotfile can go only
    // if the search reports them under other names.
    make_dir(c_ / "TREE/.hidden dir");
    write_file(c_ / "TREE/PLAIN.TXT", "1");
    write_file(c_ / "TREE/SUB/READONLY.TXT", "2");
    write_file(c_ / "TREE/SUB/DEEPER/SYSTEM.SYS", "3");
    write_file(c_ / "TREE/.hidden dir/a long name.text", "4");
    write_file(c_ / "TREE/.dotfile", "5");
    // The attribute and the read-only mode below exercise the removal of protected files: when a
    // first delete fails, remove_file resets the attributes and tries once more. The length 4
    // covers the text without its NUL.
    setxattr((c_ / "TREE/SUB/DEEPER/SYSTEM.SYS").c_str(), "user.DOSATTRIB", "0x27", 4, 0);
    chmod((c_ / "TREE/SUB/READONLY.TXT").c_str(), 0444);
    // A neighbour of TREE, to show that the walk stays below the directory it was given.
    write_file(c_ / "KEEP.TXT", "kept");

    // A single y must do for the whole tree, since the walk asks nothing when it deletes. The
    // screen shows it as a capital Y.
    const ChildRun run = remove_entry("y", c_.path(), "TREE");
    EXPECT_NE(run.output.find("\nRemoving --> C:\\TREE\nTREE Has Files In It. Do You Wish For Me "
                              "To Delete Them (Y/N)? Y\nresult 1\n"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(file_exists(c_ / "TREE"));
    EXPECT_EQ(read_file(c_ / "KEEP.TXT"), "kept");
}

TEST_F(RemoveDirectory, AnyAnswerButYesLeavesEverything) {
    // The carriage return stands for Enter without a letter, which must count as a refusal too.
    // Each answer gets a drive of its own, so no round depends on what the one before left.
    for (const char* answer : {"n", "x", "\r"}) {
        TempDir c;
        make_dir(c / "TREE");
        write_file(c / "TREE/A.TXT", "1");
        const ChildRun run = remove_entry(answer, c.path(), "TREE");
        EXPECT_NE(run.output.find("(Y/N)? "), std::string::npos) << answer;
        EXPECT_NE(run.output.find("\nresult 0\n"), std::string::npos) << run.output;
        EXPECT_EQ(read_file(c / "TREE/A.TXT"), "1") << answer;
    }
}

TEST_F(RemoveDirectory, LinksGoThemselvesAndWhatTheyPointToStays) {
    TempDir outside;
    make_dir(outside / "DIR");
    write_file(outside / "DIR/INSIDE.TXT", "outside file");
    write_file(outside / "LOCKED.TXT", "read-only outside");
    // Mode and attribute are set so that any change made through the link would show. remove_file
    // leaves a link alone after a failed delete, because resetting its attributes would alter this
    // file instead.
    chmod((outside / "LOCKED.TXT").c_str(), 0444);
    setxattr((outside / "LOCKED.TXT").c_str(), "user.DOSATTRIB", "0x7", 3, 0);
    make_dir(c_ / "TREE");
    make_dir(c_ / "TREE/SUB");
    // For a link to a directory the walk removes the link without entering it, so INSIDE.TXT must
    // survive.
    ASSERT_EQ(symlink((outside / "DIR").c_str(), (c_ / "TREE/DIRLINK").c_str()), 0);
    ASSERT_EQ(symlink((outside / "LOCKED.TXT").c_str(), (c_ / "TREE/SUB/FILELINK").c_str()), 0);
    // A cycle: a link back to the directory that holds it.
    ASSERT_EQ(symlink("..", (c_ / "TREE/SUB/UP").c_str()), 0);

    const ChildRun run = remove_entry("y", c_.path(), "TREE");
    EXPECT_NE(run.output.find("\nresult 1\n"), std::string::npos) << run.output;
    EXPECT_FALSE(file_exists(c_ / "TREE"));
    EXPECT_EQ(read_file(outside / "DIR/INSIDE.TXT"), "outside file");
    EXPECT_EQ(read_file(outside / "LOCKED.TXT"), "read-only outside");
    struct stat st;
    ASSERT_EQ(stat((outside / "LOCKED.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    char attribute[8] = {};
    // getxattr adds no NUL; reading one byte less than the zeroed buffer holds keeps the text
    // terminated.
    getxattr((outside / "LOCKED.TXT").c_str(), "user.DOSATTRIB", attribute, sizeof attribute - 1);
    EXPECT_STREQ(attribute, "0x7");
}

TEST_F(RemoveDirectory, ALinkInTheListGoesAsALink) {
    TempDir outside;
    write_file(outside / "A.TXT", "outside file");
    ASSERT_EQ(symlink(outside.path().c_str(), (c_ / "DIRLINK").c_str()), 0);
    // The y is never needed: dos::remove_directory takes the link away at the first try, so the
    // result follows the path with no question between them.
    const ChildRun run = remove_entry("y", c_.path(), "DIRLINK");
    EXPECT_NE(run.output.find("\nRemoving --> C:\\DIRLINK\nresult 1\n"), std::string::npos)
        << run.output;
    EXPECT_FALSE(file_exists(c_ / "DIRLINK"));
    EXPECT_EQ(read_file(outside / "A.TXT"), "outside file");
}

TEST_F(RemoveDirectory, WhatAPathTooLongForDosHoldsStaysWithItsDirectory) {
    // C:\TREE and eight levels of six-character names: the deepest path is
    // 63 characters with its drive, too long to search in (its pattern
    // would pass 64 after the drive); its parent's is 56, and a file of a
    // full 8.3 name in that one reaches 69.
    std::string host = c_ / "TREE";
    std::string dos = "C:\\TREE";
    make_dir(host);
    // Each level adds seven characters, so C:\TREE grows from 7 to 7 + 8 * 7 = 63. The limits are
    // 62 for a directory to be searched and 66 for an entry to be removed. The host and DOS
    // spellings grow together so that both name the same directory.
    for (int level = 0; level < 8; ++level) {
        host += "/LEVEL" + std::to_string(level);
        dos += "\\LEVEL" + std::to_string(level);
        make_dir(host);
    }
    const std::string parent = host.substr(0, host.rfind('/'));
    write_file(parent + "/LONGNAME.TXT", "far down");
    // At 63 characters the deepest directory is not entered, but its removal is still tried; this
    // file makes that attempt fail, which brings up the message.
    write_file(host + "/DEEPEST.TXT", "deepest");
    write_file(c_ / "TREE/NEAR.TXT", "near");

    const ChildRun run = remove_entry("y", c_.path(), "TREE");
    const std::string parent_dos = dos.substr(0, dos.rfind('\\'));
    // The file's path has 56 + 1 + 12 = 69 characters, over the limit of 66, so it is reported and
    // kept.
    EXPECT_NE(run.output.find("\nPath Too Long For DOS, Passed Over --> " + parent_dos +
                              "\\LONGNAME.TXT"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nPath Too Long For DOS, Passed Over --> " + dos), std::string::npos)
        << run.output;
    // The two kept files hold every directory above them in place, so TREE itself cannot go.
    EXPECT_NE(run.output.find("\nresult 0\n"), std::string::npos);
    EXPECT_EQ(read_file(parent + "/LONGNAME.TXT"), "far down");
    EXPECT_EQ(read_file(host + "/DEEPEST.TXT"), "deepest");
    // What the walk could reach is gone.
    EXPECT_FALSE(file_exists(c_ / "TREE/NEAR.TXT"));
}

TEST_F(RemoveDirectory, ABindMountOfTheTreeInsideItselfEndsTheWalkThere) {
    make_dir(c_ / "TREE");
    make_dir(c_ / "TREE/A");
    make_dir(c_ / "TREE/A/LOOP");
    write_file(c_ / "TREE/A/FILE.TXT", "1");
    const std::string tree = c_ / "TREE";
    const std::string loop = c_ / "TREE/A/LOOP";
    // The order of the three calls matters: a namespace of its own first, then private propagation
    // so that no mount reaches the host, and only then the bind mount. Where the system refuses
    // one of them, the child says so and the test is skipped.
    const ChildRun run = without_returns(run_in_child("y", {{"DOSDRIVE_C", c_.path()}}, [&] {
        // The mount lives in the child's own namespace and ends with it.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(tree.c_str(), loop.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            put_text("\nno mounts here\n");
            return;
        }
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        // TREE is the only entry on the drive, so its index is 0.
        put_format("\nresult %d\n", remove_directory(0));
        // What the walk could remove is gone: everything but the mount.
        put_format("file %d\n", dos::get_attributes("C:\\TREE\\A\\FILE.TXT"));
    }));
    if (run.output.find("no mounts here") != std::string::npos) GTEST_SKIP() << "no mounts here";
    // LOOP has the device and inode of TREE, which level 0 of the walk already holds, so it is
    // neither entered nor removed. As a mount it keeps A and TREE in place, hence result 0, while
    // -2 shows that FILE.TXT is gone.
    EXPECT_NE(run.output.find("\nresult 0\nfile -2\n"), std::string::npos) << run.output;
    // A directory the walk is already inside is left without a message, unlike a path that is too
    // long.
    EXPECT_EQ(run.output.find("Passed Over"), std::string::npos) << run.output;
}

TEST_F(RemoveDirectory, TheProgramsSearchRecordIsCurrentAfterwards) {
    make_dir(c_ / "TREE");
    make_dir(c_ / "TREE/SUB");
    write_file(c_ / "TREE/SUB/A.TXT", "1");
    write_file(c_ / "ONLY.TXT", "1");
    const ChildRun run = without_returns(run_in_child("y", {{"DOSDRIVE_C", c_.path()}}, [] {
        std::strcpy(directory.file_spec, "*.*");
        log_current_directory();
        // Index 1 is TREE, as ONLY.TXT comes before it in the list; the last check confirms this.
        remove_directory(1);
        // find_first fills whichever record is current. Had the walk left one of its own level
        // records selected, the name would land there and directory.search_record would not show
        // ONLY.TXT.
        dos::find_first("C:\\ONLY.TXT", 0x3F);
        put_format("\nprogram record: %s\n", directory.search_record.name);
    }));
    EXPECT_NE(run.output.find("\nprogram record: ONLY.TXT\n"), std::string::npos) << run.output;
    EXPECT_FALSE(file_exists(c_ / "TREE"));
}

}  // namespace
}  // namespace filecaddy
