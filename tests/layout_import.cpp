// Scripts laid out as editions of plays print them, imported end to end (text layer, and the
// same pages scanned through OCR): the show holds every heading and every speech of the play,
// and none of what the page prints around it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "layout_fixtures.hpp"
#include "shell/import.hpp"
#include "test_names.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// OCR imports write PDFium into a fresh folder of this process.
class PdfiumCacheInTempFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kivo-layout-import-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv("KIVO_PDFIUM_DIR", folder_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

private:
    fs::path folder_;
};
const auto* const cache_environment = ::testing::AddGlobalTestEnvironment(new PdfiumCacheInTempFolder);

struct Run {
    const fixtures::LayoutCase* layout;
    bool scanned;
    std::string name;
};

std::vector<Run> runs() {
    std::vector<Run> out;
    for (const auto& c : fixtures::layout_cases()) {
        if (c.reading != fixtures::Reading::Scan) out.push_back({&c, false, c.name});
        if (c.reading != fixtures::Reading::TextLayer) out.push_back({&c, true, "scan_" + c.name});
    }
    return out;
}

class LayoutImport : public ::testing::TestWithParam<Run> {};

TEST_P(LayoutImport, GivesTheExactShow) {
    const auto& run = GetParam();
    const auto& pages = run.layout->pages;
    const auto bytes = run.scanned ? fixtures::drawn_scanned_pdf(pages) : fixtures::drawn_text_pdf(pages);
    std::vector<std::string> events;
    auto show =
        pdf_import_worker(bytes, run.name, TextParseConfig{}, [&](std::string_view event, std::string_view payload) {
            events.push_back(std::string(event) + " " + std::string(payload));
        });
    ASSERT_TRUE(show) << show.error();
    ASSERT_GE(events.size(), 2u);
    // The text layer is read where there is one.
    EXPECT_NE(events[1].find(run.scanned ? "\"render\"" : "\"extract\""), std::string::npos) << events[1];
    const auto sections = fixtures::without_ids(std::move(show->sections));
    EXPECT_EQ(sections, run.layout->sections) << "got:\n"
                                              << fixtures::outline(sections) << "expected:\n"
                                              << fixtures::outline(run.layout->sections);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutImport, ::testing::ValuesIn(runs()),
                         [](const auto& info) { return testing_support::test_name(info.param.name); });

}  // namespace
}  // namespace kivo
