// What the process-wide cells remember between imports. A cell once filled stays filled for
// the process, so each scenario runs in a program of its own: this file is built once, and
// each program's main (import_process_state_main.cpp) runs the one scenario it names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "import_fixtures.hpp"
#include "import_support.hpp"
#include "ocr/engine.hpp"
#include "ocr/pdfium.hpp"
#include "platform/dialogs/scripted.hpp"
#include "shell/commands.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::vector<fixtures::PageLines> PLAY = {{
    "ACT I",
    "SCENE 1",
    "NURSE: Good morning, my lady, the tea is ready and the cups are warm.",
}};

struct ImportRun {
    CommandAnswer answer;
    std::vector<std::string> events;
};

class ProcessState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = make_temp_folder("state");
        write_file(root_ / "play.pdf", fixtures::text_layer_pdf(PLAY));
        write_file(root_ / "scan.pdf", fixtures::scanned_pdf(PLAY));
        write_file(root_ / "scan3.pdf", fixtures::scanned_pdf({PLAY[0], PLAY[0], PLAY[0]}));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    static ImportRun import(const std::string& name) {
        dialogs::ScriptedDialogs dialogs;
        EventLog log;
        CommandContext ctx{dialogs, log.sink()};
        auto answer = run_command("import_pdf_show", {{"path", (root_ / name).string()}}, ctx);
        return {std::move(*answer), log.events};
    }

    static fs::path root_;
};
fs::path ProcessState::root_;

const std::vector<std::string> DETECT_ONLY = {"ocr-import-progress detect 1/1"};

TEST_F(ProcessState, UnwritableCacheFailsEveryOcrImportWithTheStoredMessage) {
    // A regular file where a folder should be: even root cannot create folders under it.
    write_file(root_ / "not-a-folder", "x");
    const auto cache = root_ / "not-a-folder" / "cache";
    ::setenv("KIVO_PDFIUM_DIR", cache.c_str(), 1);
    const std::string message =
        fmt::format("Failed to initialize PDFium: cannot create folder {}/pdfium-{}: Not a directory", cache.string(),
                    ocr::pdfium_build_label());

    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto run = import("scan.pdf");
        ASSERT_FALSE(run.answer) << "attempt " << attempt;
        EXPECT_EQ(run.answer.error(), message) << "attempt " << attempt;
        EXPECT_EQ(run.events, DETECT_ONLY) << "attempt " << attempt;
    }
    // The cause is gone, but the stored message stays for the run.
    fs::remove(root_ / "not-a-folder");
    EXPECT_EQ(import("scan.pdf").answer.error(), message);

    const auto text = import("play.pdf");
    ASSERT_TRUE(text.answer) << text.answer.error();
    EXPECT_EQ(text.events.back(), "ocr-import-progress classify 1/1");
}

// What stands at the library path and is not the library is replaced; when it cannot be
// (a folder stands there), the failure is stored and every later OCR import of the run fails
// with the same message.
TEST_F(ProcessState, LibraryThatCannotBeReplacedFailsEveryOcrImportWithTheStoredMessage) {
    const auto cache = root_ / "cache";
    ::setenv("KIVO_PDFIUM_DIR", cache.c_str(), 1);
    const auto file = cache / fmt::format("pdfium-{}", ocr::pdfium_build_label()) / "libpdfium.so";
    fs::create_directories(file / "in-the-way");
    const std::string message =
        fmt::format("Failed to initialize PDFium: cannot write {}: Is a directory", file.string());

    const auto first = import("scan.pdf");
    ASSERT_FALSE(first.answer);
    EXPECT_EQ(first.answer.error(), message);
    EXPECT_EQ(first.events, DETECT_ONLY);

    const auto second = import("scan.pdf");
    ASSERT_FALSE(second.answer);
    EXPECT_EQ(second.answer.error(), message);
    EXPECT_TRUE(fs::is_directory(file));
}

// Run in the program that carries a model Tesseract cannot read.
TEST_F(ProcessState, BrokenModelFailsEveryOcrImportWithTheSameMessage) {
    ::setenv("KIVO_PDFIUM_DIR", (root_ / "cache").c_str(), 1);
    const std::string message = fmt::format(
        "Failed to load text recognition model: Tesseract cannot read the carried English LSTM model ({} bytes)",
        embedded::eng_traineddata().size());
    const std::vector<std::string> events = {"ocr-import-progress detect 1/1", "ocr-import-progress render 1/1"};

    const auto first = import("scan.pdf");
    ASSERT_FALSE(first.answer);
    EXPECT_EQ(first.answer.error(), message);
    EXPECT_EQ(first.events, events);
    const auto* stored = ocr::OCR_ENGINE.get();
    ASSERT_NE(stored, nullptr);

    const auto second = import("scan.pdf");
    ASSERT_FALSE(second.answer);
    EXPECT_EQ(second.answer.error(), message);
    EXPECT_EQ(second.events, events);
    EXPECT_EQ(ocr::OCR_ENGINE.get(), stored);

    // Every page fails at once: one message, and no "ocr" event, never a show with pages missing.
    const auto three = import("scan3.pdf");
    ASSERT_FALSE(three.answer);
    EXPECT_EQ(three.answer.error(), message);
    EXPECT_EQ(three.events, concat({{"ocr-import-progress detect 1/1"}, phase_run("render", 3)}));
}

TEST_F(ProcessState, TextLayerImportsTouchNeitherPdfiumNorTheEngine) {
    const auto cache = root_ / "cache";
    ::setenv("KIVO_PDFIUM_DIR", cache.c_str(), 1);
    for (int i = 0; i < 2; ++i) {
        const auto run = import("play.pdf");
        ASSERT_TRUE(run.answer) << run.answer.error();
    }
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_EQ(ocr::PDFIUM_READY.get(), nullptr);
    EXPECT_EQ(ocr::OCR_ENGINE.get(), nullptr);
}

// A library file that anyone may rewrite is never loaded: the loader puts its own copy in
// its place and loads that.
TEST_F(ProcessState, LibraryThatOthersCanChangeIsReplacedBeforeLoading) {
    const auto cache = root_ / "cache";
    ::setenv("KIVO_PDFIUM_DIR", cache.c_str(), 1);
    const auto file = cache / fmt::format("pdfium-{}", ocr::pdfium_build_label()) / "libpdfium.so";
    fs::create_directories(file.parent_path());
    write_file(file, read_file(KIVO_TEST_PDFIUM_LIBRARY));
    fs::permissions(file, fs::perms::all);  // 0777: anyone may rewrite it
    struct stat open_to_all {};
    ASSERT_EQ(::stat(file.c_str(), &open_to_all), 0);

    const auto run = import("scan.pdf");
    ASSERT_TRUE(run.answer) << run.answer.error();
    struct stat loaded {};
    ASSERT_EQ(::stat(file.c_str(), &loaded), 0);
    EXPECT_NE(loaded.st_ino, open_to_all.st_ino);
    EXPECT_EQ(loaded.st_mode & S_IWOTH, 0u);
    EXPECT_EQ(read_file(file), read_file(KIVO_TEST_PDFIUM_LIBRARY));
}

}  // namespace
}  // namespace kivo
