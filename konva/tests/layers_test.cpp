// layers_test.cpp -- KONVA's folders include one way: the menus and the
// command-line front use the converters and the byte operations (the menus
// the screen as well, the front the document readers and writers, which use
// the formats' code tables); none of those includes a front or another of
// them, so each can be used without the others.  Inside the converters each
// format's folder includes the engine and the formats below it, and the
// engine includes none of them.  Test-only helpers (konva/testing/) are
// included by tests, benchmarks and fuzz targets, never by program code.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

bool is_test_code(const fs::path& file) {
    const std::string stem = file.stem().string();
    for (const char* suffix : {"_test", "_bench", "_fuzz"}) {
        const std::string s = suffix;
        if (stem.size() > s.size() && stem.compare(stem.size() - s.size(), s.size(), s) == 0) {
            return true;
        }
    }
    return false;
}

TEST(KonvaLayers, NoFolderIncludesOneAboveIt) {
    // Each folder of konva/ (the converters' folders by their path below
    // konva/) with the parts of konva/ its program code may include.
    const std::map<std::string, std::set<std::string>> folders = {
        {"menus", {"menus", "convert/engine", "bytes", "screen", "line_record.h"}},
        {"front", {"front", "document", "convert/engine", "bytes"}},
        // The document events: readers and writers over the formats' codes.
        {"document",
         {"document", "convert/engine", "convert/wordstar", "convert/ascii", "convert/sidekick",
          "convert/xywrite", "convert/multimate", "convert/ws2000"}},
        {"convert/engine", {"convert/engine"}},
        {"convert/wordstar", {"convert/wordstar", "convert/engine"}},
        {"convert/ascii", {"convert/ascii", "convert/engine"}},
        {"convert/sidekick", {"convert/sidekick", "convert/wordstar", "convert/engine"}},
        {"convert/xywrite", {"convert/xywrite", "convert/wordstar", "convert/engine"}},
        {"convert/multimate", {"convert/multimate", "convert/wordstar", "convert/engine"}},
        {"convert/ws2000",
         {"convert/ws2000", "convert/multimate", "convert/xywrite", "convert/wordstar",
          "convert/engine"}},
        {"bytes", {"bytes", "line_record.h"}},
        {"screen", {"screen", "line_record.h"}},
    };
    // Folders of no layer: the end-to-end tests and the test-only helpers.
    const std::set<std::string> apart = {"tests", "testing"};
    const std::regex include(R"(#include "konva/((convert/)?[a-z0-9_]+(\.h)?))");
    const fs::path konva = fs::path(SOURCE_DIR) / "konva";
    std::map<std::string, int> files;
    for (const auto& entry : fs::recursive_directory_iterator(konva)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        const fs::path relative = fs::relative(entry.path().parent_path(), konva);
        std::string folder = relative.string();
        if (folder == "." || apart.count(*relative.begin()) == 1) continue;
        const auto layer = folders.find(folder);
        // A new folder gets its row above, so that its includes are checked.
        ASSERT_NE(layer, folders.end()) << "konva/" << folder << " has no layer in this test";
        ++files[folder];
        const bool test_code = is_test_code(entry.path());
        const std::string text = test_support::read_file(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
            const std::string target = (*it)[1].str();
            if (test_code && (target == "testing" || target.rfind("convert/", 0) == 0)) continue;
            EXPECT_TRUE(layer->second.count(target) == 1)
                << "konva/" << folder << "/" << entry.path().filename().string()
                << " includes konva/" << target;
        }
    }
    // Each folder of the table that is there holds code the test has read.
    for (const auto& [folder, may_include] : folders) {
        if (fs::exists(konva / folder)) {
            EXPECT_GT(files[folder], 0) << folder;
        }
    }
}

}  // namespace
