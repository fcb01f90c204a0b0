// The seeds of the document readers' fuzz target and every input that once
// failed it (kept by scripts/fuzz in fuzz_regressions/) pass its
// checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "konva/testing/document_fuzz_check.h"
#include "tests/support/process.h"

namespace konva::fuzz {
namespace {

TEST(DocumentFuzzFiles, PassTheChecksOfTheirTarget) {
    const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / "konva/document";
    int files = 0;
    for (const char* kind : {"fuzz_corpus", "fuzz_regressions"}) {
        const std::filesystem::path dir = folder / kind / "document_reader";
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string input = test_support::read_file(entry.path().string());
            EXPECT_EQ(check_document_readers(reinterpret_cast<const uint8_t*>(input.data()),
                                             input.size()),
                      "")
                << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

// The checks find what they look for.
TEST(DocumentFuzzFiles, TheChecksCatchMarkupThatIsNotTheWriters) {
    EXPECT_NE(check_html("<body>\n<p><script></p>\n</body>\n</html>\n"), "");
    EXPECT_NE(check_html("<body>\n<p><b>x</p></b>\n</body>\n</html>\n"), "");
    EXPECT_NE(check_html("<body>\n<p>&quot;</p>\n</body>\n</html>\n"), "");
    EXPECT_NE(check_rtf("{\\rtf1 {\\object x}}"), "");
    EXPECT_NE(check_rtf("{\\rtf1 }}"), "");
    EXPECT_NE(check_utf8("\xC3"), "");
}

}  // namespace
}  // namespace konva::fuzz
