// names_test.cpp -- DOS names of host entries (aliases, code page 437,
// hidden dot names), device names and parse name (29h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>

#include "platform/fs_state.h"
#include "platform/testing/fs_test_drives.h"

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
        "con",  // the names of devices, which no file can have in DOS
        "NUL",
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
    EXPECT_THAT(listed,
                ::testing::IsSupersetOf({"VERYLO~1.TEX", "VERYLO~1.MD", "FOLD~1.TXT", "FOLD~2.TXT",
                                         "PROFIL~1", "~1.TXT", "AB~1.C", "CON~1", "NUL~1"}));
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

TEST_F(NamesTest, AFileIsTheSameThroughEveryNameAndAnotherOnceReplaced) {
    put("Long Name.txt", "one");
    ASSERT_EQ(symlink("Long Name.txt", (disk / "link").c_str()), 0);
    mount('A', disk.path());
    start();
    dos::SearchRecord record{};
    dos::set_search_record(&record);
    ASSERT_EQ(dos::find_first("A:\\LONGNA~1.TXT", 0), 0);
    dos::set_search_record(nullptr);
    const dos::FileIdentity listed = dos::found_identity();
    for (const char* path : {"A:\\LONGNA~1.TXT", "a:longna~1.txt", "A:LINK"}) {
        dos::FileIdentity identity;
        ASSERT_TRUE(dos::file_identity(path, &identity)) << path;
        EXPECT_EQ(identity, listed) << path;
    }
    // Written, made read-only: still the same file.
    int handle = dos::open("A:LONGNA~1.TXT", dos::kWriteOnlyAccess);
    dos::write(handle, "two", 3);
    dos::close(handle);
    ASSERT_EQ(dos::set_attributes("A:LONGNA~1.TXT", dos::kReadOnly), 0);
    dos::FileIdentity identity;
    ASSERT_TRUE(dos::file_identity("A:LONGNA~1.TXT", &identity));
    EXPECT_EQ(identity, listed);
    // Removed and made again under its host name: another file, even where
    // the host gives it the same inode number.
    ::unlink((disk / "Long Name.txt").c_str());
    put("Long Name.txt", "three");
    ASSERT_TRUE(dos::file_identity("A:LONGNA~1.TXT", &identity));
    EXPECT_NE(identity, listed);
    EXPECT_FALSE(dos::file_identity("A:NOTHERE", &identity));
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

// What a DOS name opens: the first bytes of the file.
std::string content_of(const char* dos_path) {
    int handle = dos::open(dos_path, dos::kReadOnlyAccess);
    if (handle < 0) return "(" + std::to_string(handle) + ")";
    char bytes[64] = {};
    int32_t count = dos::read(handle, bytes, sizeof bytes);
    dos::close(handle);
    return std::string(bytes, count > 0 ? count : 0);
}

// A name once given stays with its host file for the whole run, whatever
// other programs do to the directory; newcomers get names nobody held.
TEST_F(NamesTest, NamesStayWithTheirHostFilesWhenTheDirectoryChanges) {
    struct Case {
        const char* why;
        std::vector<const char*> before;  // host names, listed first
        std::vector<const char*> added;   // made from outside afterwards
        std::vector<const char*> removed;
        // DOS name -> the host file (its content) it opens afterwards
        std::vector<std::pair<const char*, const char*>> names;
    } cases[] = {
        {"a newcomer sorting first does not take the number",
         {"longname b.txt"},
         {"longname a.txt"},
         {},
         {{"LONGNA~1.TXT", "longname b.txt"}, {"LONGNA~2.TXT", "longname a.txt"}}},
        {"a host name equal to an alias in use is aliased itself",
         {"long name one.txt"},
         {"LONGNA~1.TXT"},
         {},
         {{"LONGNA~1.TXT", "long name one.txt"}, {"LONGNA~2.TXT", "LONGNA~1.TXT"}}},
        {"a number freed by a removal is not given again",
         {"report a.txt", "report b.txt"},
         {"report c.txt"},
         {"report a.txt"},
         {{"REPORT~2.TXT", "report b.txt"}, {"REPORT~3.TXT", "report c.txt"}}},
        {"a freed alias is not a newcomer's own name either",
         {"report a.txt"},
         {"REPORT~1.TXT"},
         {"report a.txt"},
         {{"REPORT~2.TXT", "REPORT~1.TXT"}}},
        {"a plain name keeps its holder when a name folding to it comes",
         {"readme"},
         {"README"},
         {},
         {{"README", "readme"}, {"README~1", "README"}}},
    };
    for (const Case& c : cases) {
        test_support::TempDir dir;
        for (const char* name : c.before)
            test_support::write_file(dir / name, name);
        mount('A', dir.path());
        start();
        ASSERT_EQ(fs_test::search_names("A:*.*", 0).size(), c.before.size()) << c.why;
        for (const char* name : c.removed)
            ::unlink((dir / name).c_str());
        for (const char* name : c.added)
            test_support::write_file(dir / name, name);
        std::vector<std::string> listed = fs_test::search_names("A:*.*", 0);
        EXPECT_EQ(listed.size(), c.before.size() + c.added.size() - c.removed.size()) << c.why;
        for (const auto& [dos_name, host_file] : c.names) {
            EXPECT_THAT(listed, ::testing::Contains(dos_name)) << c.why;
            EXPECT_EQ(content_of((std::string("A:") + dos_name).c_str()), host_file) << c.why;
        }
    }
}

TEST_F(NamesTest, NamesStayThroughManyOtherDirectoriesAndTheLayersOwnChanges) {
    put("report b.txt", "b");
    for (int i = 0; i < 40; ++i)
        make_dir("d" + std::to_string(i));
    mount('A', disk.path());
    start();
    EXPECT_THAT(fs_test::search_names("A:*.TXT", 0), ElementsAre("REPORT~1.TXT"));
    for (int i = 0; i < 40; ++i)
        fs_test::search_names(("A:\\D" + std::to_string(i) + "\\*.*").c_str(), 0x10);
    put("report a.txt", "a");
    EXPECT_THAT(fs_test::search_names("A:*.TXT", 0), ElementsAre("REPORT~1.TXT", "REPORT~2.TXT"));
    EXPECT_EQ(content_of("A:REPORT~1.TXT"), "b");
    // The layer's own rename and delete free numbers that stay unused.
    EXPECT_EQ(dos::rename("A:REPORT~1.TXT", "A:B.TXT"), 0);
    EXPECT_EQ(dos::delete_file("A:REPORT~2.TXT"), 0);
    put("report c.txt", "c");
    EXPECT_THAT(fs_test::search_names("A:*.TXT", 0), ElementsAre("B.TXT", "REPORT~3.TXT"));
    EXPECT_EQ(content_of("A:B.TXT"), "b");
    EXPECT_EQ(content_of("A:REPORT~3.TXT"), "c");
}

// The layer's own deletes in a directory of many names: the names that went
// are gone from every search and lookup at once, and come back only as new
// files, while most of the directory's names stay (the listing is kept in
// step, not read again).
TEST_F(NamesTest, TheLayersOwnDeletesAmongManyNames) {
    for (int i = 0; i < 60; ++i) {
        std::string name = "report " + std::to_string(100 + i) + ".txt";
        put(name, name);
    }
    put("PLAIN.TXT", "plain");
    mount('A', disk.path());
    start();
    std::map<std::string, std::string> alias_of;  // host name -> DOS name
    for (const std::string& name : fs_test::search_names("A:*.*", 0))
        alias_of[content_of(("A:" + name).c_str())] = name;
    ASSERT_EQ(alias_of.size(), 61u);

    // A few deletes, then many: the second round tidies the listing.
    std::set<std::string> deleted;
    for (int round : {3, 20}) {
        for (int i = 0; i < round; ++i) {
            std::string host = "report " + std::to_string(100 + deleted.size()) + ".txt";
            ASSERT_EQ(dos::delete_file(("A:" + alias_of[host]).c_str()), 0) << host;
            deleted.insert(alias_of[host]);
        }
        std::vector<std::string> listed = fs_test::search_names("A:*.*", 0);
        EXPECT_EQ(listed.size(), 61u - deleted.size()) << round;
        for (const std::string& name : deleted) {
            EXPECT_THAT(listed, ::testing::Not(::testing::Contains(name))) << round;
            EXPECT_EQ(dos::open(("A:" + name).c_str(), 0), -dos::kFileNotFound) << name;
            EXPECT_TRUE(fs_test::search_names(("A:" + name).c_str(), 0).empty()) << name;
        }
        EXPECT_EQ(content_of(("A:" + alias_of["report 159.txt"]).c_str()), "report 159.txt");
    }

    // A name that went comes back as a new file: made by the layer under
    // its own name at once, or from outside under a number never given.
    ASSERT_EQ(dos::delete_file("A:PLAIN.TXT"), 0);
    EXPECT_THAT(fs_test::search_names("A:PLAIN.TXT", 0), ::testing::IsEmpty());
    int handle = dos::create("A:PLAIN.TXT", 0);
    ASSERT_GE(handle, 5);
    dos::write(handle, "new", 3);
    dos::close(handle);
    EXPECT_EQ(content_of("A:PLAIN.TXT"), "new");
    // The last report deleted, whose entry the listing still holds as gone.
    put("report 122.txt", "again");
    std::vector<std::string> listed = fs_test::search_names("A:*.*", 0);
    EXPECT_EQ(listed.size(), 61u - deleted.size() + 1);
    EXPECT_EQ(dos::open(("A:" + alias_of["report 122.txt"]).c_str(), 0), -dos::kFileNotFound);
    EXPECT_THAT(listed, ::testing::Contains("REPOR~61.TXT")) << ::testing::PrintToString(listed);
    EXPECT_EQ(content_of("A:REPOR~61.TXT"), "again");
}

// Every run names the same host names the same way, however the directory
// came to hold them.
TEST_F(NamesTest, TheSameHostNamesGetTheSameNamesOnEveryRun) {
    const std::vector<std::string> names = {"report b.txt", "Report A.txt", "report c.txt",
                                            "readme",       "README",       "x y"};
    test_support::TempDir other;
    for (const std::string& name : names)
        test_support::write_file(disk / name, name);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        test_support::write_file(other / *it, *it);
    auto listed = [](const std::string& root) {
        setenv("DOSDRIVE_A", root.c_str(), 1);
        dos::startup();
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const std::string& name : fs_test::search_names("A:*.*", 0))
            pairs.emplace_back(name, content_of(("A:" + name).c_str()));
        return pairs;
    };
    auto first = listed(disk.path());
    EXPECT_THAT(first,
                ElementsAre(std::pair<std::string, std::string>{"README", "README"},
                            std::pair<std::string, std::string>{"README~1", "readme"},
                            std::pair<std::string, std::string>{"REPORT~1.TXT", "Report A.txt"},
                            std::pair<std::string, std::string>{"REPORT~2.TXT", "report b.txt"},
                            std::pair<std::string, std::string>{"REPORT~3.TXT", "report c.txt"},
                            std::pair<std::string, std::string>{"XY~1", "x y"}));
    EXPECT_EQ(listed(disk.path()), first);
    EXPECT_EQ(listed(other.path()), first);
}

// The host's clock as the listings see it, moved on by `ahead_ns`, for
// as long as it lives.
struct MovedListingClock {
    static inline int64_t ahead_ns = 0;
    static int64_t now() {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec + ahead_ns;
    }
    MovedListingClock() {
        ahead_ns = 0;
        dos::detail::fs::set_listing_clock(now);
    }
    ~MovedListingClock() { dos::detail::fs::set_listing_clock(nullptr); }
};

// A change made behind the layer's back right after one of its own, within
// the same tick of the host's file clock, is still found once that clock
// has moved on (a tenth of a second here, on a clock the test moves).
TEST_F(NamesTest, AChangeFromOutsideRightAfterOneOfTheLayersOwnIsFound) {
    mount('A', disk.path());
    start();
    MovedListingClock clock;
    EXPECT_TRUE(fs_test::search_names("A:*.*", 0).empty());
    int handle = dos::create("A:MINE.TXT", 0);
    ASSERT_GE(handle, 5);
    dos::close(handle);
    put("theirs.txt");
    clock.ahead_ns = 100'000'000;
    EXPECT_THAT(fs_test::search_names("A:*.*", 0), ElementsAre("MINE.TXT", "THEIRS.TXT"));
}

}  // namespace
