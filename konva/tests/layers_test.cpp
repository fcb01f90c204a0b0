// layers_test.cpp -- KONVA's folders include one way: the menus and the
// command-line front use the converters and the byte operations (the menus
// the screen as well, the front the document readers and writers, which use
// the converters' code tables); none of those includes a front or another
// of them, so each can be used without the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/support/process.h"

namespace {

TEST(KonvaLayers, NoFolderIncludesOneAboveIt) {
    struct Folder {
        const char* name;
        std::set<std::string> may_include;  // the parts of konva/ it may include
    };
    const Folder folders[] = {
        {"menus", {"menus", "convert", "bytes", "screen", "line_record.h"}},
        {"front", {"front", "document", "convert", "bytes"}},
        {"document", {"document", "convert", "testing"}},  // testing: its tests only
        {"convert", {"convert"}},
        {"bytes", {"bytes", "line_record.h"}},
        {"screen", {"screen", "line_record.h"}},
    };
    const std::regex include(R"(#include "konva/([a-z_]+(\.h)?))");
    const std::filesystem::path konva = std::filesystem::path(SOURCE_DIR) / "konva";
    for (const Folder& folder : folders) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(konva / folder.name)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            const std::string text = test_support::read_file(entry.path().string());
            for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
                EXPECT_TRUE(folder.may_include.count((*it)[1].str()) == 1)
                    << entry.path().filename() << " includes konva/" << (*it)[1].str();
            }
            ++files;
        }
        EXPECT_GT(files, 0) << folder.name;
    }
}

}  // namespace
