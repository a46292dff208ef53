// An import whose memory runs out fails with a message and leaves the program running.
// The program's own operator new refuses, on request, every block from a given size
// on, the way a full machine would; a program of its own, since the engine it builds
// (or fails to build) stays with the process.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

#include "import_fixtures.hpp"
#include "import_support.hpp"
#include "platform/dialogs/scripted.hpp"
#include "shell/commands.hpp"

namespace {

std::atomic<std::size_t> refused_from = std::numeric_limits<std::size_t>::max();

}  // namespace

void* operator new(std::size_t size) {
    if (size >= refused_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// Blocks come from malloc above, so free is their match; GCC cannot see that through
// the replaced operator new and warns at every inlined delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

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

// A 1650 x 2135 grey page image takes 3,522,750 bytes; the engine's model, as it is
// loaded, takes blocks of about 4 MB.
constexpr std::size_t NO_PAGE_IMAGE = 3'000'000;
constexpr std::size_t NO_ENGINE = 3'600'000;

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_temp_folder("out-of-memory");
        ::setenv("KIVO_PDFIUM_DIR", (root_ / "cache").c_str(), 1);
        write_file(root_ / "scan.pdf", fixtures::scanned_pdf(PLAY));
    }
    void TearDown() override { fs::remove_all(root_); }

    ImportRun import(std::size_t refuse_from) {
        dialogs::ScriptedDialogs dialogs;
        EventLog log;
        CommandContext ctx{dialogs, log.sink()};
        refused_from = refuse_from;
        auto answer = run_command("import_pdf_show", {{"path", (root_ / "scan.pdf").string()}}, ctx);
        refused_from = std::numeric_limits<std::size_t>::max();
        return {std::move(*answer), log.events};
    }

    fs::path root_;
};

TEST_F(OutOfMemory, FailsTheImportWithAMessageAndTheNextImportWorks) {
    const auto no_engine = import(NO_ENGINE);
    ASSERT_FALSE(no_engine.answer) << *no_engine.answer;
    EXPECT_EQ(no_engine.answer.error(), "OCR failed: not enough memory to recognise a page of 1650x2135 pixels");
    EXPECT_EQ(no_engine.events,
              (std::vector<std::string>{"ocr-import-progress detect 1/1", "ocr-import-progress render 1/1"}));

    const auto no_image = import(NO_PAGE_IMAGE);
    ASSERT_FALSE(no_image.answer) << *no_image.answer;
    EXPECT_EQ(no_image.answer.error(), "Failed to render page 1: not enough memory for an image of 1650x2135 pixels");
    EXPECT_EQ(no_image.events, std::vector<std::string>{"ocr-import-progress detect 1/1"});

    const auto enough = import(std::numeric_limits<std::size_t>::max());
    ASSERT_TRUE(enough.answer) << enough.answer.error();
    EXPECT_NE(enough.answer->find("Good morning, my lady, the tea is ready and the cups are warm."), std::string::npos)
        << *enough.answer;
    EXPECT_EQ(enough.events,
              (std::vector<std::string>{"ocr-import-progress detect 1/1", "ocr-import-progress render 1/1",
                                        "ocr-import-progress ocr 1/1", "ocr-import-progress classify 1/1"}));
}

}  // namespace
}  // namespace kivo
