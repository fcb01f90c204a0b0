// names_test.cpp -- DOS names of host entries (aliases, code page 437,
// hidden dot names), device names and parse name (29h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "platform/fs_state.h"
#include "platform/fs_test_drives.h"

namespace {

using fs_test::DriveTest;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST(ComponentToDos, UpperCasesCutsAndRefuses) {
    struct Case {
        const char* component;
        bool wildcards;
        const char* dos;  // nullptr: refused
    } cases[] = {
        {"readme.txt", false, "README.TXT"},
        {"LongFileName.Text", false, "LONGFILE.TEX"},
        {"a", false, "A"},
        {"name.", false, "NAME"},
        {"caf\x82.doc", false, "CAF\x82.DOC"},
        {"*.lbr", true, "*.LBR"},
        {"*.lbr", false, nullptr},
        {"a b", false, nullptr},
        {"a+b", false, nullptr},
        {"a.b.c", false, nullptr},
        {".txt", false, nullptr},
        {"x[1]", false, nullptr},
        {"semi;", false, nullptr},
        {"ctl\x01", false, nullptr},
    };
    for (const Case& c : cases) {
        dos::detail::fs::DosName out;
        bool ok = dos::detail::fs::component_to_dos(c.component, out, c.wildcards);
        EXPECT_EQ(ok, c.dos != nullptr) << c.component;
        if (ok && c.dos != nullptr) {
            EXPECT_STREQ(out, c.dos) << c.component;
        }
    }
}

TEST(ParseName, FillsTheNameBlock) {
    struct Case {
        const char* text;
        uint8_t drive;
        const char* name;  // 8 + 3
        int consumed;
    } cases[] = {
        {"report.txt", 0, "REPORT  TXT", 10}, {"b:*.lbr", 2, "????????LBR", 7},
        {"  x*.c rest", 0, "X???????C  ", 6}, {"verylongname.text", 0, "VERYLONGTEX", 17},
        {"a:", 1, "           ", 2},          {"*.*", 0, "???????????", 3},
        {"name/other", 0, "NAME       ", 4},
    };
    for (const Case& c : cases) {
        dos::ParsedName parsed;
        int consumed = dos::parse_name(c.text, &parsed);
        EXPECT_EQ(parsed.drive, c.drive) << c.text;
        EXPECT_EQ(std::string(parsed.name, 8) + std::string(parsed.extension, 3), c.name) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(DeviceNames, AnyDirectoryAnyCaseWithOrWithoutColon) {
    struct Case {
        const char* name;
        bool device;
    } cases[] = {
        {"PRN", true},   {"prn:", true},     {"C:\\WORK\\NUL", true}, {"lpt1", true},
        {"A:CON", true}, {"CON.TXT", false}, {"PRINTER", false},      {"LPT2", false},
        {"NULL", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::is_device_name(c.name), c.device) << c.name;
}

class NamesTest : public DriveTest {};

// A directory with every kind of name: valid 8.3 names, lower case, long
// names, names that fold to one DOS name, a dot name, a name CP437 lacks.
TEST_F(NamesTest, EveryHostNameGetsOneStableUsableDosName) {
    const char* host_names[] = {
        "README.TXT",
        "notes.txt",
        "Very Long Name.text",
        "Very Long Name.text2",
        "verylongname.md",
        "FOLD.TXT",
        "fold.txt",
        "Fold.Txt",
        ".profile",
        "caf\xC3\xA9.doc",
        "\xE6\x97\xA5.txt",
        "a.b.c",
    };
    for (const char* name : host_names)
        put(name, name);
    mount('A', disk.path());
    start();

    std::vector<fs_test::Entry> first = fs_test::search("A:\\*.*", 0x3F);
    std::vector<std::string> listed = fs_test::names(first);
    EXPECT_EQ(listed.size(), std::size(host_names));
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
        << "names are unique";
    EXPECT_THAT(listed,
                ::testing::IsSupersetOf({"README.TXT", "NOTES.TXT", "FOLD.TXT", "CAF\x82.DOC"}));
    // Aliases have the usual shape: six characters of the base, ~N, the
    // last extension.
    EXPECT_THAT(listed, ::testing::IsSupersetOf({"VERYLO~1.TEX", "VERYLO~1.MD", "FOLD~1.TXT",
                                                 "FOLD~2.TXT", "PROFIL~1", "~1.TXT", "AB~1.C"}));
    EXPECT_EQ(listed, fs_test::search_names("A:\\*.*", 0x3F)) << "same on every read";

    // Every DOS name opens the host file it stands for.
    for (const fs_test::Entry& entry : first) {
        int handle = dos::open(("A:\\" + entry.name).c_str(), dos::kReadOnlyAccess);
        ASSERT_GE(handle, 5) << entry.name;
        char bytes[64] = {};
        int32_t count = dos::read(handle, bytes, sizeof bytes);
        dos::close(handle);
        std::string content(bytes, count > 0 ? count : 0);
        EXPECT_EQ(entry.size, content.size()) << entry.name;
        EXPECT_TRUE(test_support::file_exists(disk / content)) << entry.name << " -> " << content;
    }
    // The upper-case host name keeps the plain name; the others are aliased.
    int handle = dos::open("a:\\fold.txt", dos::kReadOnlyAccess);
    char bytes[16] = {};
    dos::read(handle, bytes, sizeof bytes);
    dos::close(handle);
    EXPECT_STREQ(bytes, "FOLD.TXT");
}

TEST_F(NamesTest, DotNamesAreHiddenAndOthersAreNot) {
    put(".secret");
    put("plain");
    mount('A', disk.path());
    start();
    EXPECT_THAT(fs_test::search_names("A:*.*", 0), ElementsAre("PLAIN"));
    std::vector<fs_test::Entry> all = fs_test::search("A:*.*", dos::kHidden);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "PLAIN");
    EXPECT_EQ(all[1].name, "SECRET~1");
    EXPECT_EQ(all[1].attribute & dos::kHidden, dos::kHidden);
}

TEST_F(NamesTest, SocketsFifosAndDanglingLinksAreNotListedButLinksShowTheirTarget) {
    put("target.txt", "12345");
    make_dir("subdir");
    ASSERT_EQ(mkfifo((disk / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("target.txt", (disk / "link.txt").c_str()), 0);
    ASSERT_EQ(symlink("subdir", (disk / "dirlink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (disk / "dangling").c_str()), 0);
    mount('A', disk.path());
    start();
    std::vector<fs_test::Entry> all = fs_test::search("A:\\*.*", 0x3F);
    EXPECT_THAT(fs_test::names(all), ElementsAre("DIRLINK", "LINK.TXT", "SUBDIR", "TARGET.TXT"));
    EXPECT_EQ(all[0].attribute & dos::kDirectory, dos::kDirectory);
    EXPECT_EQ(all[1].size, 5u);
    EXPECT_TRUE(dos::is_link("A:\\LINK.TXT"));
    EXPECT_TRUE(dos::is_link("A:\\DIRLINK"));
    EXPECT_FALSE(dos::is_link("A:\\TARGET.TXT"));
    EXPECT_FALSE(dos::is_link("A:\\NOWHERE"));
    EXPECT_TRUE(dos::same_file("A:\\link.txt", "a:/TARGET.TXT"));
    EXPECT_FALSE(dos::same_file("A:\\link.txt", "A:\\SUBDIR"));

    // Deleting or removing a link leaves what it points to.
    EXPECT_EQ(dos::delete_file("A:\\LINK.TXT"), 0);
    EXPECT_EQ(dos::remove_directory("A:\\DIRLINK"), 0);
    EXPECT_TRUE(test_support::file_exists(disk / "target.txt"));
    EXPECT_TRUE(test_support::file_exists(disk / "subdir"));
    EXPECT_FALSE(test_support::file_exists(disk / "link.txt"));
}

TEST_F(NamesTest, CreatedNamesAreUpperCaseCutAndInCodePage437) {
    mount('A', disk.path());
    start();
    struct Case {
        const char* dos_path;
        const char* host_name;  // nullptr: refused
    } cases[] = {
        {"A:\\report.txt", "REPORT.TXT"},
        {"A:\\LongFileName.Text", "LONGFILE.TEX"},
        {"A:\\caf\x82.doc", "CAF\xC3\xA9.DOC"},
        {"A:\\bad name", nullptr},
        {"A:\\wild*.txt", nullptr},
        {"A:\\a=b", nullptr},
    };
    for (const Case& c : cases) {
        int handle = dos::create(c.dos_path, 0);
        if (c.host_name == nullptr) {
            EXPECT_LT(handle, 0) << c.dos_path;
            continue;
        }
        ASSERT_GE(handle, 5) << c.dos_path;
        dos::close(handle);
        EXPECT_TRUE(test_support::file_exists(disk / c.host_name)) << c.dos_path;
    }
    EXPECT_EQ(dos::make_directory("A:\\newdirectory"), 0);
    EXPECT_TRUE(test_support::file_exists(disk / "NEWDIREC"));
}

TEST_F(NamesTest, AliasesStayPutUntilTheDirectoryChangesAndFollowTheHostAfterwards) {
    put("long name one.txt", "1");
    mount('A', disk.path());
    start();
    EXPECT_THAT(fs_test::search_names("A:*.*", 0), ElementsAre("LONGNA~1.TXT"));
    // A change made behind the layer's back (another program) is seen.
    put("LONGNA~1.TXT", "2");
    EXPECT_THAT(fs_test::search_names("A:*.*", 0),
                UnorderedElementsAre("LONGNA~1.TXT", "LONGNA~2.TXT"));
    int handle = dos::open("A:LONGNA~1.TXT", 0);
    char byte = 0;
    dos::read(handle, &byte, 1);
    dos::close(handle);
    EXPECT_EQ(byte, '2');
}

}  // namespace
