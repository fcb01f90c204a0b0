// layers_test.cpp -- FILECADDY's folders include one way, down this list:
// the shell (start-up, the command loop, library mode's key loop), the
// command-line front, the commands, the text services they share, the
// library format and its operations, the codecs, the core.  A folder
// includes only itself and the folders below it, so that each can be used
// without the ones above: the library operations know no keys and no
// screen, the text services no command.  Inside the codecs the one expand
// entry knows every format and a format's folder knows only itself and the
// codecs' shared pieces, never the entry or another format.  Test-only code
// (filecaddy/testing/) is included by tests, benchmarks and fuzz targets,
// never by program code, and nothing of FILECADDY includes another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// Top to bottom.
const std::vector<std::string> kLayers = {"shell",   "front",  "commands", "text",
                                          "library", "codecs", "core"};
// Folders of no layer: the end-to-end tests and the test-only code.
const std::vector<std::string> kApart = {"tests", "testing"};

bool is_test_code(const fs::path& file) {
    const std::string stem = file.stem().string();
    for (const std::string suffix : {"_test", "_bench", "_fuzz"}) {
        if (stem.size() > suffix.size() &&
            stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

int layer_of(const std::string& folder) {
    for (size_t i = 0; i < kLayers.size(); ++i) {
        if (kLayers[i] == folder) return static_cast<int>(i);
    }
    return -1;
}

// Why the file at `from` (a path below filecaddy/) may not include `to`
// (the same), or "" when it may.
std::string refusal(const fs::path& from, const fs::path& to, bool test_code) {
    const std::string from_folder = from.begin()->string();
    const std::string to_folder = to.begin()->string();
    if (to_folder == "testing") return test_code ? "" : "program code includes test-only code";
    if (to_folder == "tests") return "the end-to-end tests are included by nothing";
    if (from.has_parent_path() == false) return "";  // main.cpp, above every folder
    const int from_layer = layer_of(from_folder);
    const int to_layer = layer_of(to_folder);
    if (to_layer < 0) return "filecaddy/" + to_folder + " is no folder of the layers";
    if (to_layer < from_layer) return "a folder above it";
    if (to_folder != "codecs" || from_folder != "codecs") return "";
    // Within the codecs: a format's folder (codecs/NAME/) includes its own
    // files and the shared files at the top of codecs/ but expand.h.
    const bool from_format = std::distance(from.begin(), from.end()) > 2;
    if (!from_format) return "";
    const bool to_format = std::distance(to.begin(), to.end()) > 2;
    if (to_format) {
        return *std::next(to.begin()) == *std::next(from.begin()) ? "" : "another format";
    }
    return to.filename() == "expand.h" ? "the expand entry, which is above the formats" : "";
}

TEST(FilecaddyLayers, NoFolderIncludesOneAboveIt) {
    const std::regex include(R"re(#include "((filecaddy|konva|blanker)/[^"]+)")re");
    const fs::path filecaddy = fs::path(SOURCE_DIR) / "filecaddy";
    std::map<std::string, int> files;
    for (const auto& entry : fs::recursive_directory_iterator(filecaddy)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        const fs::path from = fs::relative(entry.path(), filecaddy);
        const std::string folder = from.has_parent_path() ? from.begin()->string() : "";
        if (std::find(kApart.begin(), kApart.end(), folder) != kApart.end()) continue;
        // A new folder gets its place in kLayers, so that its includes are
        // checked.
        ASSERT_TRUE(folder.empty() || layer_of(folder) >= 0)
            << "filecaddy/" << folder << " has no layer in this test";
        ++files[folder];
        const bool test_code = is_test_code(entry.path());
        const std::string text = test_support::read_file(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it) {
            const fs::path target = (*it)[1].str();
            std::string why;
            if (*target.begin() != "filecaddy") {
                why = "another program";
            } else {
                why = refusal(from, fs::relative(target, "filecaddy"), test_code);
            }
            EXPECT_EQ(why, "") << "filecaddy/" << from.string() << " includes " << target.string();
        }
    }
    // Each layer holds code the test has read.
    for (const std::string& layer : kLayers) {
        EXPECT_GT(files[layer], 0) << layer;
    }
    EXPECT_GT(files[""], 0) << "main.cpp";
}

}  // namespace
