// The import command before it reads any document, and the import's rules that need none:
// arguments refused, dialog answers, files that cannot be read, the title, the judgement of
// the text layer, the size a page renders to, and a worker that throws. The documents
// themselves are imported in import_command.cpp.

#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include <sys/stat.h>

#include "import_run.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/import.hpp"

namespace kivo {
namespace {

using namespace testing_support;

// Text of each page in order, and whether the text layer should be judged usable.
struct JudgeCase {
    const char* name;
    std::vector<std::string> pages;
    bool usable;
};

class TextLayerJudgement : public ::testing::TestWithParam<JudgeCase> {};

// The cases below show the rule: the average count of non-white-space characters over the first
// three pages must reach 50.
TEST_P(TextLayerJudgement, CountsCharactersThatAreNotWhiteSpace) {
    EXPECT_EQ(text_layer_usable(GetParam().pages), GetParam().usable);
}

// One character short of the 50 a page needs on average.
const std::string FORTY_NINE = letters(49);

// Characters are counted per code point, not byte: 49 letters plus a two-byte UTF-8 character make
// 50. The average is rounded down, so pages of 50 and 49 give 99 / 2 = 49, refused. Only three
// pages count: 0 + 0 + 149 = 149, and 149 / 3 = 49, refused even though a fourth page holds 1000;
// 0 + 0 + 150 gives 50, accepted.
INSTANTIATE_TEST_SUITE_P(
    Pages, TextLayerJudgement,
    ::testing::Values(JudgeCase{"no_pages", {}, false}, JudgeCase{"exactly_50", {letters(50)}, true},
                      JudgeCase{"white_space_of_every_kind_ignored",
                                {FORTY_NINE +
                                 " \t\n\r\v\f\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000"},
                                false},
                      JudgeCase{"any_script_counts_per_character", {FORTY_NINE + "\u00e9"}, true},
                      JudgeCase{"cjk_counts_once", {letters(48) + "\u6f22\u5b57"}, true},
                      JudgeCase{"digits_and_punctuation_count", {letters(46) + "7\u0663!\u3002"}, true},
                      // Neither is White_Space, so each counts as one character.
                      JudgeCase{"zero_width_space_counts", {letters(48) + "\u200b\u180e"}, true},
                      JudgeCase{"information_separators_count", {letters(48) + "\x1c\x1f"}, true},
                      JudgeCase{"average_rounds_down", {letters(50), letters(49)}, false},
                      JudgeCase{"only_three_pages_sampled", {"", "", letters(149), letters(1000)}, false},
                      JudgeCase{"zero_zero_150", {"", "", letters(150)}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The page's width and height in points, and the pixel size expected, or none when the page has no
// positive size.
struct SizeCase {
    const char* name;
    float width;
    float height;
    std::optional<RenderSize> size;
};

class RenderGeometry : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RenderGeometry, PagesRenderAt1650PixelsWide) {
    EXPECT_EQ(ocr_render_size(GetParam().width, GetParam().height), GetParam().size);
}

// The width is always 1650 pixels and the height keeps the page's proportions: letter 612 x 792
// gives 1650 x 2135, and landscape 792 x 612 gives 1650 x 1275. A zero or negative side gives no
// size at all.
INSTANTIATE_TEST_SUITE_P(Pages, RenderGeometry,
                         ::testing::Values(SizeCase{"letter", 612.0f, 792.0f, RenderSize{1650, 2135}},
                                           SizeCase{"a4", 595.2756f, 841.8898f, RenderSize{1650, 2334}},
                                           SizeCase{"landscape", 792.0f, 612.0f, RenderSize{1650, 1275}},
                                           SizeCase{"zero_width", 0.0f, 792.0f, std::nullopt},
                                           SizeCase{"zero_height", 612.0f, 0.0f, std::nullopt},
                                           SizeCase{"negative", -612.0f, 792.0f, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine is told the resolution a page was rendered at: its pixels across over its inches.
TEST(RenderResolution, IsTheRenderWidthOverThePageWidth) {
    // The page width over 72 gives inches, rounded to the nearest whole resolution: letter is 612
    // / 72 = 8.5 inches and 1650 / 8.5 = 194.1, so 194; A4 is about 8.27 inches and 1650 / 8.27 is
    // about 199.6, so 200; landscape letter is 11 inches, exactly 150.
    EXPECT_EQ(ocr_render_resolution(612.0f, 1650), 194u);     // letter
    EXPECT_EQ(ocr_render_resolution(595.2756f, 1650), 200u);  // A4
    EXPECT_EQ(ocr_render_resolution(792.0f, 1650), 150u);     // letter, landscape
    EXPECT_EQ(ocr_render_resolution(0.0f, 1650), 0u);         // no size: the engine guesses
    // A render of zero pixels also gives 0 rather than a resolution.
    EXPECT_EQ(ocr_render_resolution(612.0f, 0), 0u);
}

// The file is read before detection starts, so a read failure leaves no event, and the message
// carries the OS error number.
TEST_F(ImportFile, MissingFileFailsBeforeAnyEvent) {
    const auto path = (folder_ / "absent.pdf").string();
    const auto run = run_import({{"path", path}});
    ASSERT_FALSE(run.answer);
    EXPECT_EQ(run.answer.error(), "Failed to read " + path + ": No such file or directory (os error 2)");
    EXPECT_TRUE(run.events.empty());
}

// A folder passes the existence check and fails only when read, with error 21.
TEST_F(ImportFile, FolderFailsInTheReadBeforeAnyEvent) {
    const auto path = folder_.string();
    const auto run = run_import({{"path", path}});
    ASSERT_FALSE(run.answer);
    EXPECT_EQ(run.answer.error(), "Failed to read " + path + ": Is a directory (os error 21)");
    EXPECT_TRUE(run.events.empty());
}

// Neither a pipe without a writer nor an endless device holds the import up.
TEST_F(ImportFile, ThingsThatAreNoFilesFailAtOnceBeforeAnyEvent) {
    const auto pipe = (folder_ / "script.pdf").string();
    // A pipe with no writer would block a read; the import must refuse it by its type, naming that
    // type in the message, and /dev/zero, which would never end, the same way.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const auto& [path, reason] : {std::pair<std::string, std::string>{pipe, "a named pipe"},
                                       std::pair<std::string, std::string>{"/dev/zero", "a character device"}}) {
        const auto run = run_import({{"path", path}});
        ASSERT_FALSE(run.answer);
        EXPECT_EQ(run.answer.error(), "Failed to read " + path + ": not a regular file (" + reason + ")");
        EXPECT_TRUE(run.events.empty());
    }
}

// An empty path is not taken as an absent one: no dialog opens, and the read fails with an empty
// name, hence "Failed to read : ".
TEST(ImportCommand, EmptyPathIsReadAsAPath) {
    const auto run = run_import({{"path", ""}});
    ASSERT_FALSE(run.answer);
    EXPECT_EQ(run.answer.error(), "Failed to read : No such file or directory (os error 2)");
    EXPECT_TRUE(run.events.empty());
    EXPECT_TRUE(run.dialogs.empty());
}

// The scripted dialog answers with a URL rather than a file path; only the message's prefix is
// fixed, and the import stops before any event.
TEST(ImportCommand, DialogAnswerThatIsNoLocalPathFails) {
    const auto run =
        run_import(nlohmann::json::object(), {dialogs::ScriptedAnswer::file("https://example.org/play.pdf")});
    ASSERT_FALSE(run.answer);
    EXPECT_EQ(run.answer.error().rfind("Failed to resolve chosen path: ", 0), 0u) << run.answer.error();
    EXPECT_TRUE(run.events.empty());
}

TEST(ImportCommand, CancelledDialogAnswersNullWithoutEvents) {
    // Both no keys and null path and config open the dialog; a cancelled pick answers the JSON
    // text null, not an error, after exactly one PDF-filtered pick_file request.
    for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"path", nullptr}, {"config", nullptr}}}) {
        const auto run = run_import(args, {dialogs::ScriptedAnswer::cancel()});
        ASSERT_TRUE(run.answer) << run.answer.error();
        EXPECT_EQ(*run.answer, "null");
        EXPECT_TRUE(run.events.empty());
        EXPECT_EQ(run.dialogs, std::vector<std::string>{dialogs::describe_pick_file({{"PDF document", {"pdf"}}})});
    }
}

struct ArgumentCase {
    const char* name;
    nlohmann::json args;
    std::string message;
};

class ImportArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Bad arguments fail before the dialog opens or any file is read.
TEST_P(ImportArguments, AreRefusedBeforeAnythingHappens) {
    const auto run = run_import(GetParam().args);
    ASSERT_FALSE(run.answer);
    EXPECT_EQ(run.answer.error(), GetParam().message);
    EXPECT_TRUE(run.events.empty());
    EXPECT_TRUE(run.dialogs.empty());
}

// path is checked before config, and a config with no path is still refused before the dialog.
// Each message names the argument and command ahead of the config reader's own text.
INSTANTIATE_TEST_SUITE_P(
    Keys, ImportArguments,
    ::testing::Values(
        ArgumentCase{"path_number",
                     {{"path", 5}},
                     "invalid args `path` for command `import_pdf_show`: invalid type: integer `5`, expected a string"},
        ArgumentCase{
            "path_checked_before_config",
            {{"path", true}, {"config", 3}},
            "invalid args `path` for command `import_pdf_show`: invalid type: boolean `true`, expected a string"},
        ArgumentCase{"config_missing_field",
                     {{"path", "/x.pdf"}, {"config", {{"maxCueLength", 100}, {"minCueLength", 20}}}},
                     "invalid args `config` for command `import_pdf_show`: missing field `splitPunctuation`"},
        ArgumentCase{"config_short_array",
                     {{"config", {100, 20}}},
                     "invalid args `config` for command `import_pdf_show`: invalid length 2, expected struct "
                     "TextParseConfig with 3 elements"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
    const char* name;
    std::string path;
    std::string title;
};

class ImportTitle : public ::testing::TestWithParam<TitleCase> {};

// import_title turns a path into the show's title, falling back to script.
TEST_P(ImportTitle, IsTheFileStemOrScript) { EXPECT_EQ(import_title(GetParam().path), GetParam().title); }

// Only the last extension goes, so Macbeth.final.pdf keeps .final, while .pdf alone has no stem to
// strip and stays whole. A trailing slash or a trailing . is ignored; empty, root and a path
// ending in .. give script; an invalid UTF-8 byte becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Paths, ImportTitle,
    ::testing::Values(TitleCase{"plain", "/plays/Hamlet.pdf", "Hamlet"},
                      TitleCase{"last_extension_only", "/shows/Macbeth.final.pdf", "Macbeth.final"},
                      TitleCase{"dots_inside", "act.one.pdf", "act.one"},
                      TitleCase{"leading_dot_only", "/x/.pdf", ".pdf"}, TitleCase{"no_extension", "notes", "notes"},
                      TitleCase{"trailing_slash", "/x/Lear.pdf/", "Lear"},
                      TitleCase{"trailing_dot_component", "/x/Lear.pdf/.", "Lear"}, TitleCase{"empty", "", "script"},
                      TitleCase{"root", "/", "script"}, TitleCase{"parent", "/plays/..", "script"},
                      TitleCase{"invalid_utf8", "/x/Ca\xff.pdf", "Ca\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exception's text is quoted with its quote, newline and backslash escaped; the task number is
// matched by any digits.
TEST(ImportTask, WorkerThatThrowsIsReportedAsAPanickedTask) {
    const auto result = run_import_task([]() -> std::expected<Show, std::string> {
        throw std::runtime_error("random source failed: \"getrandom\"\n\\ gone");
    });
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::regex_match(
        result.error(),
        std::regex(
            R"(PDF import task failed: task [0-9]+ panicked with message "random source failed: \\"getrandom\\"\\n\\\\ gone")")))
        << result.error();
}

// The worker's task takes its number from the runtime, so it is never the number of the
// command's own task or of any other task of the run.
TEST(ImportTask, IsNumberedByTheRuntime) {
    // next_task_number takes a number itself, so between before and after exactly one number is
    // taken, the worker's, before + 1, and after is before + 2.
    const auto before = runtime::next_task_number();
    const auto result = run_import_task([]() -> std::expected<Show, std::string> { throw std::runtime_error("gone"); });
    const auto after = runtime::next_task_number();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "PDF import task failed: task " + std::to_string(before + 1) + " panicked with message \"gone\"");
    EXPECT_EQ(after, before + 2);
}

TEST(ImportTask, ThrowingSomethingElseIsAPanicWithoutMessage) {
    // A thrown value that is no std::exception still fails the task, with no message after
    // panicked.
    const auto result = run_import_task([]() -> std::expected<Show, std::string> { throw 42; });
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::regex_match(result.error(), std::regex(R"(PDF import task failed: task [0-9]+ panicked)")))
        << result.error();
}

}  // namespace
}  // namespace kivo
