// kivo-invoke runs the real import and prints every progress event on standard error.

#include <gtest/gtest.h>

#include "import_fixtures.hpp"
#include "import_support.hpp"
#include "invoke_support.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The PDFium cache goes into the test's own folder.
InvokeOutcome invoke(const fs::path& folder, const std::vector<std::string>& words) {
    // TearDown removes the whole folder, so whatever the import caches there goes with each test
    // and no test finds another's cache.
    return run_invoke(words, {{"KIVO_PDFIUM_DIR", (folder / "cache").string()}});
}

// Builds the exact line the program writes on standard error for one event, JSON keys in the order
// phase, current, total. For example event_line("detect", 1, 1) gives event ocr-import-progress
// {"phase":"detect","current":1,"total":1} and a newline. The tests compare the whole of standard
// error by equality, so spacing and key order must match.
std::string event_line(const std::string& phase, int current, int total) {
    return "event ocr-import-progress {\"phase\":\"" + phase + "\",\"current\":" + std::to_string(current) +
           ",\"total\":" + std::to_string(total) + "}\n";
}

class KivoInvokeImport : public ::testing::Test {
protected:
    void SetUp() override { folder_ = make_temp_folder("invoke-import"); }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// One page of three lines; the third is the dialogue line each test looks for in the printed show.
const std::vector<fixtures::PageLines> PLAY = {
    {"ACT I", "SCENE 1", "NURSE: Good morning, my lady, the tea is ready and warm."}};

TEST_F(KivoInvokeImport, TextLayerByPathPrintsTheShowAndEveryEvent) {
    const auto path = folder_ / "Tea.pdf";
    write_file(path, fixtures::text_layer_pdf(PLAY));
    const auto run = invoke(folder_, {"import_pdf_show", nlohmann::json{{"path", path.string()}}.dump()});
    EXPECT_EQ(run.status, 0) << run.out;
    // The title and description come from the file stem, Tea.
    EXPECT_TRUE(run.out.starts_with(
        R"({"format":"kivo","version":0,"show":{"title":"Tea","description":"Imported via OCR from Tea")"))
        << run.out;
    EXPECT_NE(run.out.find(R"("text":"Good morning, my lady, the tea is ready and warm.")"), std::string::npos)
        << run.out;
    // A page with a text layer goes detect, extract, classify, with no render or ocr phase.
    EXPECT_EQ(run.err, event_line("detect", 1, 1) + event_line("extract", 1, 1) + event_line("classify", 1, 1));
}

TEST_F(KivoInvokeImport, ScanThroughTheOpenDialogPrintsRenderAndOcrEvents) {
    const auto path = folder_ / "Tea.pdf";
    write_file(path, fixtures::scanned_pdf(PLAY));
    // The empty argument object plus --open makes the import ask the scripted dialog, which
    // answers with this path.
    const auto run = invoke(folder_, {"import_pdf_show", "{}", "--open", path.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(R"("text":"Good morning, my lady, the tea is ready and warm.")"), std::string::npos)
        << run.out;
    // The dialog request is logged ahead of the events, filtered to PDF files; a scanned page
    // renders and is recognised instead of extracted.
    EXPECT_EQ(run.err, "dialog pick_file {\"filters\":[{\"name\":\"PDF document\",\"extensions\":[\"pdf\"]}]}\n" +
                           event_line("detect", 1, 1) + event_line("render", 1, 1) + event_line("ocr", 1, 1) +
                           event_line("classify", 1, 1));
}

TEST_F(KivoInvokeImport, FailureIsAJsonStringAfterTheEventsSoFar) {
    const auto path = folder_ / "broken.pdf";
    write_file(path, "%PDF-1.7 and nothing else");
    const auto run = invoke(folder_, {"import_pdf_show", nlohmann::json{{"path", path.string()}}.dump()});
    // Opening fails after detect: the status is 1, standard output holds the message as one JSON
    // string with no newline, and no later phase is reported.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, R"("Failed to open PDF: file not in PDF format or corrupted")");
    EXPECT_EQ(run.err, event_line("detect", 1, 1));
}

}  // namespace
}  // namespace kivo
