// The import end to end through the command table: real PDFs drawn with cairo, the real
// PDFium and Tesseract, the exact events and the show that comes out. Each document is drawn
// when its test runs, so listing the tests, or running one, draws no other. What needs no
// document is in import_rules.cpp.

#include <gtest/gtest.h>

#include <regex>

#include <fmt/format.h>

#include "import_fixtures.hpp"
#include "import_run.hpp"
#include "shell/import.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Every OCR import of this process writes PDFium into a fresh folder of its own.
class PdfiumCacheInTempFolder : public ::testing::Environment {
public:
    // Runs once before the first test and overwrites any KIVO_PDFIUM_DIR inherited from the
    // caller's environment, because the third argument to setenv is 1.
    void SetUp() override {
        folder_ = make_temp_folder("import-cache");
        ::setenv("KIVO_PDFIUM_DIR", folder_.c_str(), 1);
    }
    // Runs once after the last test, so every import of the process shares the one folder until
    // then.
    void TearDown() override { fs::remove_all(folder_); }

private:
    fs::path folder_;
};
// The pointer is kept only so that the registration runs during static initialisation; Google Test
// owns and deletes the environment.
const auto* const cache_environment = ::testing::AddGlobalTestEnvironment(new PdfiumCacheInTempFolder);

// The show without its ids, which are checked to be fresh version-4 UUIDs.
nlohmann::json without_ids(nlohmann::json value) {
    // Same layout as the ids test: the version nibble is 4 and the variant digit is one of 8, 9, a
    // or b. It is static, so the pattern is compiled once.
    static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    if (value.is_object()) {
        // Every "id", at any depth, must match and is then erased. A non-string id makes
        // get<std::string> throw.
        if (auto id = value.find("id"); id != value.end()) {
            EXPECT_TRUE(std::regex_match(id->get<std::string>(), uuid)) << *id;
            value.erase("id");
        }
        // Recurses after the erase, so the removed id is not visited. The argument is taken by
        // value, so the caller's JSON keeps its ids.
        for (auto& [key, child] : value.items()) child = without_ids(child);
    } else if (value.is_array()) {
        for (auto& child : value) child = without_ids(child);
    }
    return value;
}

// Builds the expected node for an act or scene. Each cue string becomes an object {"text": cue},
// and an empty `cues` gives an empty array, as the acts below have.
nlohmann::json section(const std::string& title, nlohmann::json sections, std::vector<std::string> cues) {
    nlohmann::json cue_list = nlohmann::json::array();
    for (auto& cue : cues) cue_list.push_back({{"text", cue}});
    return {{"title", title}, {"sections", std::move(sections)}, {"cues", std::move(cue_list)}};
}

// A scene is a section whose "sections" array is empty.
nlohmann::json scene(const std::string& title, std::vector<std::string> cues) {
    return section(title, nlohmann::json::array(), std::move(cues));
}

// Two pages. The title and subtitle lines before the first heading appear nowhere in
// PLAY_SECTIONS. The speaker prefixes, including "GUARD (aside):", are stripped from the cues.
const std::vector<fixtures::PageLines> PLAY = {
    {
        "THE TEMPEST IN A TEACUP",
        "A comedy in two acts",
        "ACT I",
        "SCENE 1",
        "NURSE: Good morning, my lady, the tea is ready.",
        "SCENE 2",
        "GUARD (aside): Who goes there at this hour?",
    },
    {
        "ACT II",
        "SCENE 1",
        "NURSE: Farewell, and mind the cups.",
    },
};

// Acts hold only scenes and no cues of their own. Each speech is one cue in the scene whose
// heading precedes it. ACT II restarts at SCENE 1.
const nlohmann::json PLAY_SECTIONS = nlohmann::json::array({
    section("ACT I",
            {scene("SCENE 1", {"Good morning, my lady, the tea is ready."}),
             scene("SCENE 2", {"Who goes there at this hour?"})},
            {}),
    section("ACT II", {scene("SCENE 1", {"Farewell, and mind the cups."})}, {}),
});

// The title is the file name without its last extension, as the tests show: "Teacup.pdf" gives
// "Teacup" and "Teacup.scan.pdf" gives "Teacup.scan". The description repeats that title after a
// fixed prefix.
nlohmann::json show_file(const std::string& title, nlohmann::json sections) {
    return {{"format", "kivo"},
            {"version", 0},
            {"show", {{"title", title}, {"description", "Imported via OCR from " + title}, {"sections", sections}}}};
}

// A text-layer document takes the extract phase and never render or ocr. It opens no dialog, since
// the path is given.
TEST_F(ImportFile, TextLayerPlayBecomesActsScenesAndCues) {
    const auto run = import("Teacup.pdf", fixtures::text_layer_pdf(PLAY));
    ASSERT_TRUE(run.answer) << run.answer.error();
    EXPECT_EQ(without_ids(nlohmann::json::parse(*run.answer)), show_file("Teacup", PLAY_SECTIONS));
    EXPECT_EQ(run.events,
              concat(
                  {{"ocr-import-progress detect 1/1"}, phase_run("extract", 2), {"ocr-import-progress classify 1/1"}}));
    EXPECT_TRUE(run.dialogs.empty());
}

TEST_F(ImportFile, AnswerIsACompactShowFileWithKeysInOrder) {
    const auto run = import("Teacup.pdf", fixtures::text_layer_pdf(PLAY));
    ASSERT_TRUE(run.answer) << run.answer.error();
    // rfind at position 0 tests for a prefix. This fixes the key order format, version, show, then
    // title and description inside show.
    EXPECT_EQ(run.answer->rfind(R"({"format":"kivo","version":0,"show":{"title":"Teacup","description":)", 0), 0u)
        << *run.answer;
    // The first space or newline in the answer must be the one inside the description text. This
    // proves there is no whitespace between tokens before that point.
    EXPECT_EQ(run.answer->find_first_of(" \n"), run.answer->find(' ', run.answer->find("\"description\"")));
}

TEST_F(ImportFile, ScannedPlayIsRecognisedPageByPage) {
    // The same pages as images. The events switch to render and then ocr for both pages, and the
    // expected sections are identical to the text-layer result.
    const auto run = import("Teacup.scan.pdf", fixtures::scanned_pdf(PLAY));
    ASSERT_TRUE(run.answer) << run.answer.error();
    // Printed in a clear serif face at 200 dpi, every line reads back exactly.
    EXPECT_EQ(without_ids(nlohmann::json::parse(*run.answer)), show_file("Teacup.scan", PLAY_SECTIONS));
    EXPECT_EQ(run.events, concat({{"ocr-import-progress detect 1/1"},
                                  phase_run("render", 2),
                                  phase_run("ocr", 2),
                                  {"ocr-import-progress classify 1/1"}}));
}

// Ten names indexed 0 to 9, so act_page needs act below 10.
const std::vector<std::string> NUMBERS = {"ONE", "TWO",   "THREE", "FOUR", "FIVE",
                                          "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
const std::vector<std::string> SPEECHES = {
    "NURSE: Good morning, my lady, the tea is ready.",
    "GUARD: Who goes there at this hour of the night?",
    "NURSE: Farewell, and mind the cups on the table.",
};

// Act `act` on a page of its own; later acts have fewer lines, so later pages are read
// sooner than earlier ones.
fixtures::PageLines act_page(std::size_t act, std::size_t acts) {
    // Act `act` of `acts` gets 3 * (acts - act) speeches. With ten acts, act 0 has 30 and act 9
    // has 3. The speeches cycle through the three in SPEECHES.
    fixtures::PageLines lines = {"ACT " + NUMBERS[act], "SCENE 1"};
    for (std::size_t i = 0; i < 3 * (acts - act); ++i) lines.push_back(SPEECHES[i % SPEECHES.size()]);
    return lines;
}

// All render events are expected before all ocr events, each phase in page order. This holds even
// though the short later pages finish recognition first.
TEST_F(ImportFile, PagesReadWhileLaterPagesRenderKeepTheirOrderAndEvents) {
    constexpr std::size_t acts = 10;
    std::vector<fixtures::PageLines> pages;
    nlohmann::json sections = nlohmann::json::array();
    for (std::size_t act = 0; act < acts; ++act) {
        pages.push_back(act_page(act, acts));
        std::vector<std::string> cues;
        for (std::size_t i = 0; i < 3 * (acts - act); ++i) {
            const auto& speech = SPEECHES[i % SPEECHES.size()];
            // Cuts the speaker and the ": " that follows it, so "NURSE: Farewell, and mind the
            // cups on the table." gives "Farewell, and mind the cups on the table.".
            cues.push_back(speech.substr(speech.find(": ") + 2));
        }
        sections.push_back(section("ACT " + NUMBERS[act], {scene("SCENE 1", cues)}, {}));
    }
    const auto run = import("Acts.pdf", fixtures::scanned_pdf(pages));
    ASSERT_TRUE(run.answer) << run.answer.error();
    EXPECT_EQ(without_ids(nlohmann::json::parse(*run.answer)), show_file("Acts", sections));
    EXPECT_EQ(run.events, concat({{"ocr-import-progress detect 1/1"},
                                  phase_run("render", acts),
                                  phase_run("ocr", acts),
                                  {"ocr-import-progress classify 1/1"}}));
}

// A table's document is drawn by its row's `draw` when the row runs.
using Draw = std::string (*)();

// The name becomes the test's suffix. Captureless lambdas convert to the Draw pointer.
struct DrawnCase {
    const char* name;
    Draw draw;
};

class DrawnOverThePage : public ImportFile, public ::testing::WithParamInterface<DrawnCase> {};

// Form fields need the form-fill environment, other annotations the render flag that draws
// annotations: neither text is in the page's own content.
TEST_P(DrawnOverThePage, IsInTheRenderedImageBeforeRecognition) {
    // The page has no heading, so the single cue lands in a top-level section titled "Scene 1".
    // The render and ocr events for one page show that the text layer was not used.
    const auto run = import("drawn.pdf", GetParam().draw());
    ASSERT_TRUE(run.answer) << run.answer.error();
    EXPECT_EQ(without_ids(nlohmann::json::parse(*run.answer)),
              show_file("drawn", nlohmann::json::array({scene("Scene 1", {"Fill the kettle."})})));
    EXPECT_EQ(run.events, concat({{"ocr-import-progress detect 1/1"},
                                  phase_run("render", 1),
                                  phase_run("ocr", 1),
                                  {"ocr-import-progress classify 1/1"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DrawnOverThePage,
    ::testing::Values(DrawnCase{"form_field", [] { return fixtures::form_field_pdf("MARTHA: Fill the kettle."); }},
                      DrawnCase{"stamp_annotation",
                                [] { return fixtures::annotation_pdf("MARTHA: Fill the kettle."); }}),
    [](const auto& info) { return std::string(info.param.name); });

// `events` is the complete list emitted before the failure. `message` must equal the error text
// exactly.
struct FailureCase {
    const char* name;
    Draw draw;
    std::string message;
    std::vector<std::string> events;
};

class ImportFailure : public ImportFile, public ::testing::WithParamInterface<FailureCase> {};

// The ASSERT_FALSE failure message prints the show the import returned instead of failing.
TEST_P(ImportFailure, FailsWithTheMessageAfterTheEventsSoFar) {
    const auto& c = GetParam();
    const auto run = import("bad.pdf", c.draw());
    // Dereferencing is reached only when an answer exists, because the streamed message is
    // evaluated only on failure.
    ASSERT_FALSE(run.answer) << *run.answer;
    EXPECT_EQ(run.answer.error(), c.message);
    EXPECT_EQ(run.events, c.events);
}

// In every rendering case below the width is 1650 pixels, and the height is points × 1650 / width
// points, rounded to nearest. For example, 612 × 12154.5 gives 32769.49 and so 32769, one past the
// 32768 limit. 1 × 14400 gives 23760000. Opening failures stop right after the detect event.
INSTANTIATE_TEST_SUITE_P(
    Documents, ImportFailure,
    ::testing::Values(
        FailureCase{"corrupt_bytes",
                    [] { return std::string("this is no PDF at all\n\x01\x02\x03"); },
                    "Failed to open PDF: file not in PDF format or corrupted",
                    {"ocr-import-progress detect 1/1"}},
        FailureCase{"empty_file",
                    [] { return std::string(); },
                    "Failed to open PDF: file not in PDF format or corrupted",
                    {"ocr-import-progress detect 1/1"}},
        FailureCase{"password",
                    [] { return fixtures::password_pdf(); },
                    "Failed to open PDF: password required or incorrect password",
                    {"ocr-import-progress detect 1/1"}},
        // 1650 pixels wide keeps the aspect ratio: far more pixels than a bitmap may hold.
        FailureCase{"bitmap_too_large",
                    [] { return fixtures::sized_page_pdf("1", "14400"); },
                    "Failed to render page 1: a page of 1 x 14400 points renders to 1650x23760000 pixels, "
                    "more than the 32768 pixels a side that OCR reads",
                    {"ocr-import-progress detect 1/1"}},
        // Pages taller than the engine reads are refused from their size, before rendering.
        FailureCase{"tall_page",
                    [] { return fixtures::sized_page_pdf("612", "99208"); },
                    "Failed to render page 1: a page of 612 x 99208 points renders to 1650x267473 pixels, "
                    "more than the 32768 pixels a side that OCR reads",
                    {"ocr-import-progress detect 1/1"}},
        FailureCase{"one_pixel_over_the_limit",
                    [] { return fixtures::sized_page_pdf("612", "12154.5"); },
                    "Failed to render page 1: a page of 612 x 12154.5 points renders to 1650x32769 pixels, "
                    "more than the 32768 pixels a side that OCR reads",
                    {"ocr-import-progress detect 1/1"}},
        // Pages 1 and 2 are being read while page 3 fails: the answer is page 3's, as if
        // nothing had been read.
        FailureCase{"tall_page_3_of_10",
                    [] {
                        // Nine printed pages, each ACT ONE and SCENE 1 followed by nine speeches.
                        const std::vector<fixtures::PageLines> printed(9, act_page(0, 3));
                        // A blank page of 612 x 99208 points sits at page 3, which makes the ten
                        // pages the events count. Only the render events of pages 1 and 2 precede
                        // the failure.
                        return fixtures::scanned_pdf_with_blank_page(printed, 3, 612, 99208);
                    },
                    "Failed to render page 3: a page of 612 x 99208 points renders to 1650x267473 pixels, "
                    "more than the 32768 pixels a side that OCR reads",
                    {"ocr-import-progress detect 1/1", "ocr-import-progress render 1/10",
                     "ocr-import-progress render 2/10"}},
        FailureCase{"page_3_of_10_missing_after_printed_pages",
                    [] { return fixtures::missing_page_pdf(10, 3, act_page(0, 3)); },
                    "Failed to access page 3: the page could not be loaded",
                    {"ocr-import-progress detect 1/1", "ocr-import-progress render 1/10",
                     "ocr-import-progress render 2/10"}},
        FailureCase{"missing_page",
                    [] { return fixtures::missing_page_pdf(); },
                    "Failed to access page 2: the page could not be loaded",
                    {"ocr-import-progress detect 1/1", "ocr-import-progress render 1/3"}},
        FailureCase{"page_3_of_10_missing",
                    [] { return fixtures::missing_page_pdf(10, 3); },
                    "Failed to access page 3: the page could not be loaded",
                    {"ocr-import-progress detect 1/1", "ocr-import-progress render 1/10",
                     "ocr-import-progress render 2/10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Scripts as typesetters print them: what the page prints around the play stays out of the
// show, and the page's own lines and paragraph gaps reach the parser.
struct PrintedCase {
    // Each page is written as a running head, its lines, then a foot, as the rows below show. An
    // empty string means none.
    const char* name;
    // The pages in printed order. Their count is the N in the expected "1/N" event.
    std::vector<fixtures::PrintedPage> pages;
    // Chooses the image-only drawing over the text-layer one, which moves the second event from
    // extract to render.
    bool scanned;
    nlohmann::json sections;
};

class PrintedScript : public ImportFile, public ::testing::WithParamInterface<PrintedCase> {};

// Only the sections are compared, so the title and description drawn from "Printed.pdf" play no
// part.
TEST_P(PrintedScript, GivesTheShowOfThePlayAlone) {
    const auto& c = GetParam();
    const auto bytes = c.scanned ? fixtures::printed_scanned_pdf(c.pages) : fixtures::printed_text_pdf(c.pages);
    const auto run = import("Printed.pdf", bytes);
    ASSERT_TRUE(run.answer) << run.answer.error();
    EXPECT_EQ(without_ids(nlohmann::json::parse(*run.answer))["show"]["sections"], c.sections);
    ASSERT_GE(run.events.size(), 2u);
    // events[1] is the first event after detect. Its phase name shows which path read the pages.
    EXPECT_EQ(run.events[1],
              fmt::format("ocr-import-progress {} 1/{}", c.scanned ? "render" : "extract", c.pages.size()));
}

// A title line in capitals: dropped before the first heading, it gives the first page
// enough text for the text layer to be read.
const std::string TITLE = "THE TEMPEST IN A TEACUP FOR THREE VOICES";

// Three speeches shared by several layouts.
const std::string MORNING = "NURSE: Good morning, my lady, the tea is ready.";
const std::string WHO = "GUARD: Who goes there at this hour?";
const std::string FAREWELL = "NURSE: Farewell, and mind the cups.";

// The first speech keeps a cue of its own. The two later speeches, printed on separate pages, are
// joined with a space into one cue. The running heads and page numbers leave no trace.
const nlohmann::json THREE_SPEECHES_IN_ONE_SCENE =
    nlohmann::json::array({section("ACT I",
                                   {scene("SCENE 1", {"Good morning, my lady, the tea is ready.",
                                                      "Who goes there at this hour? Farewell, and mind the cups."})},
                                   {})});

// These layouts cover repeated running heads, page numbers in three forms, and an empty line that
// ends a cue. A line-end hyphen before a heading is kept, a dash before a speaker joins the
// speeches, and a word broken over two lines is joined without its hyphen. A contents page of bare
// act headings is dropped, and its acts get scenes numbered on through the play. On scans, "ACT |"
// reads as ACT I.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PrintedScript,
    ::testing::Values(
        PrintedCase{"running_head_over_three_pages",
                    {{"The Teacup      Rehearsal script", {"ACT I", "SCENE 1", MORNING}, ""},
                     {"The Teacup      Rehearsal script", {WHO}, ""},
                     {"The Teacup      Rehearsal script", {FAREWELL}, ""}},
                    false,
                    THREE_SPEECHES_IN_ONE_SCENE},
        PrintedCase{"page_numbers_in_the_usual_forms",
                    {{"", {TITLE, "ACT I", "SCENE 1", MORNING}, "1"},
                     {"", {WHO}, "\u2013 2 \u2013"},
                     {"", {FAREWELL}, "Page 3 of 3"}},
                    false,
                    THREE_SPEECHES_IN_ONE_SCENE},
        PrintedCase{"paragraph_gap_between_two_speeches",
                    {{"",
                      {"ACT I", "SCENE 1", "NURSE: Is the tea ready?", "",
                       "GUARD: It is, my lady, and the cups are laid out."},
                      ""}},
                    false,
                    nlohmann::json::array({section(
                        "ACT I",
                        {scene("SCENE 1", {"Is the tea ready?", "It is, my lady, and the cups are laid out."})}, {})})},
        PrintedCase{"word_ending_in_a_hyphen_before_a_heading",
                    {{"", {"ACT I", "SCENE 1", "NURSE: Well-", "SCENE 2", WHO}, ""}},
                    false,
                    nlohmann::json::array({section(
                        "ACT I", {scene("SCENE 1", {"Well-"}), scene("SCENE 2", {"Who goes there at this hour?"})},
                        {})})},
        PrintedCase{"dash_at_the_end_of_a_line_before_a_speaker",
                    {{"", {"ACT I", "SCENE 1", "NURSE: I would, but then -", "GUARD: Not now, my lady."}, ""}},
                    false,
                    nlohmann::json::array(
                        {section("ACT I", {scene("SCENE 1", {"I would, but then - Not now, my lady."})}, {})})},
        PrintedCase{"word_broken_over_two_lines_of_a_speech",
                    {{"", {TITLE, "ACT I", "SCENE 1", "NURSE: The cakes are won-", "derful, my lady."}, ""}},
                    false,
                    nlohmann::json::array({section("ACT I", {scene("SCENE 1", {"The cakes are wonderful, my lady."})},
                                                   {})})},
        PrintedCase{
            "contents_page_of_the_acts",
            {{"", {"CONTENTS OF THE PLAY IN THREE ACTS", "ACT I", "ACT II", "ACT III"}, ""},
             {"", {"ACT I", "NURSE: Good morning, my lady, the tea is ready and the cakes are warm."}, ""},
             {"", {"ACT II", "GUARD: Who goes there at this hour, with a lantern, a cat and a drum?"}, ""},
             {"", {"ACT III", FAREWELL}, ""}},
            false,
            nlohmann::json::array(
                {section("ACT I",
                         {scene("Scene 1", {"Good morning, my lady, the tea is ready and the cakes are warm."})}, {}),
                 section("ACT II",
                         {scene("Scene 2", {"Who goes there at this hour, with a lantern, a cat and a drum?"})}, {}),
                 section("ACT III", {scene("Scene 3", {"Farewell, and mind the cups."})}, {})})},
        PrintedCase{"scan_with_a_paragraph_gap_between_two_speeches",
                    {{"",
                      {"ACT I", "SCENE 1", "NURSE: Is the tea ready?", "",
                       "GUARD: It is, my lady, and the cups are laid out."},
                      ""}},
                    true,
                    nlohmann::json::array({section(
                        "ACT I",
                        {scene("SCENE 1", {"Is the tea ready?", "It is, my lady, and the cups are laid out."})}, {})})},
        // A bar standing alone is a capital I; dashes are read as dashes, so no word is
        // glued to the next; the head and the page numbers are left out as on a text layer.
        PrintedCase{
            "scan_with_dashes_a_bar_a_running_head_and_page_numbers",
            {{"A Doll's House      Rehearsal script",
              {"ACT |", "SCENE 1", "NORA: Ten shillings\u2014a pound\u2014two pounds!"},
              "\u2013 1 \u2013"},
             {"A Doll's House      Rehearsal script",
              {"HELMER: Indeed it must, my little squirrel."},
              "\u2013 2 \u2013"},
             {"A Doll's House      Rehearsal script",
              {"NORA: Yes, yes, it will, Torvald; you will see."},
              "\u2013 3 \u2013"}},
            true,
            nlohmann::json::array({section(
                "ACT I",
                {scene("SCENE 1", {"Ten shillings\u2014a pound\u2014two pounds! Indeed it must, my little squirrel. "
                                   "Yes, yes, it will, Torvald; you will see."})},
                {})})}),
    [](const auto& info) { return std::string(info.param.name); });

// With no pages, no extract or render phase runs. With no sections there are no ids, so the answer
// is compared without without_ids.
TEST_F(ImportFile, DocumentWithoutPagesGivesAShowWithoutSections) {
    const auto run = import("Empty.pdf", fixtures::zero_page_pdf());
    ASSERT_TRUE(run.answer) << run.answer.error();
    EXPECT_EQ(nlohmann::json::parse(*run.answer), show_file("Empty", nlohmann::json::array()));
    EXPECT_EQ(run.events,
              (std::vector<std::string>{"ocr-import-progress detect 1/1", "ocr-import-progress classify 1/1"}));
}

// Lines of at most 50 characters holding `n` characters that are not white space.
fixtures::PageLines page_with(std::size_t n) {
    // For n = 120 this gives lines of 50, 50 and 20 characters. For n = 0 it gives a page with no
    // lines.
    fixtures::PageLines lines;
    // The min keeps the last line from exceeding what is left, so the total is exactly n.
    for (std::size_t done = 0; done < n; done += 50) lines.push_back(letters(std::min<std::size_t>(50, n - done)));
    return lines;
}

// page_counts holds the non-space characters on each page. second_event is the event that follows
// detect.
struct PathCase {
    const char* name;
    std::vector<std::size_t> page_counts;
    std::string second_event;
};

class ImportPath : public ImportFile, public ::testing::WithParamInterface<PathCase> {};

// Each page is drawn as a text layer, so render appears only when the counted characters fall
// short.
TEST_P(ImportPath, TextLayerIsUsedOnlyWithEnoughCharactersOnTheFirstPages) {
    const auto& c = GetParam();
    std::vector<fixtures::PageLines> pages;
    for (auto n : c.page_counts) pages.push_back(page_with(n));
    const auto run = import("count.pdf", fixtures::text_layer_pdf(pages));
    ASSERT_TRUE(run.answer) << run.answer.error();
    ASSERT_GE(run.events.size(), 2u);
    EXPECT_EQ(run.events[1], c.second_event);
}

// The cases fit an average over at most the first three pages of at least 50. One page of 50
// averages 50 and is extracted, and 49 is rendered. For 0, 0, 150 the average is exactly 50; for
// 0, 0, 149 it falls short. The fourth page's 500 characters are not counted.
INSTANTIATE_TEST_SUITE_P(
    Averages, ImportPath,
    ::testing::Values(PathCase{"one_page_50", {50}, "ocr-import-progress extract 1/1"},
                      PathCase{"one_page_49", {49}, "ocr-import-progress render 1/1"},
                      PathCase{"zero_zero_150", {0, 0, 150, 0}, "ocr-import-progress extract 1/4"},
                      PathCase{"zero_zero_149_then_full", {0, 0, 149, 500}, "ocr-import-progress render 1/4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportFile, DialogAnswerIsImportedWithTheDefaultOptions) {
    // 166 characters: past the default 140 the sentence is cut at its comma, and both
    // pieces are longer than the default 40.
    const auto path = save("Dialog.pdf", fixtures::text_layer_pdf({{
                                             "ACT I",
                                             "SCENE 1",
                                             "NURSE: Alpha bravo charlie delta echo foxtrot golf",
                                             "hotel india juliet kilo lima, mike november oscar papa",
                                             "quebec romeo sierra tango uniform victor whiskey xray zulu.",
                                         }}));
    // No arguments at all, an empty object, and both keys null all mean the same.
    for (const auto& args :
         {nlohmann::json(), nlohmann::json::object(), nlohmann::json{{"path", nullptr}, {"config", nullptr}}}) {
        // With no usable path, one dialog is asked, and the scripted answer supplies the saved
        // file.
        const auto run = run_import(args, {dialogs::ScriptedAnswer::file(path)});
        ASSERT_TRUE(run.answer) << args << ": " << run.answer.error();
        // Each run_import gets its own list of dialogs, so every argument form asks exactly once.
        EXPECT_EQ(run.dialogs.size(), 1u) << args;
        const auto show = nlohmann::json::parse(*run.answer).at("show");
        EXPECT_EQ(show.at("title"), "Dialog");
        // The three printed lines join with spaces into one speech, which is then cut after
        // "lima," into two cues.
        EXPECT_EQ(without_ids(show.at("sections")),
                  nlohmann::json::array({section(
                      "ACT I",
                      {scene("SCENE 1",
                             {"Alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima,",
                              "mike november oscar papa quebec romeo sierra tango uniform victor whiskey xray zulu."})},
                      {})}))
            << args;
    }
}

TEST_F(ImportFile, ConfigNullIsTheDefaults) {
    const auto path = save("Null.pdf", fixtures::text_layer_pdf(PLAY));
    // A null config and a missing config must give the same show as the default expectation.
    const auto with_null = run_import({{"path", path}, {"config", nullptr}});
    const auto without = run_import({{"path", path}});
    ASSERT_TRUE(with_null.answer) << with_null.answer.error();
    ASSERT_TRUE(without.answer) << without.answer.error();
    EXPECT_EQ(without_ids(nlohmann::json::parse(*with_null.answer)), show_file("Null", PLAY_SECTIONS));
    EXPECT_EQ(without_ids(nlohmann::json::parse(*without.answer)), show_file("Null", PLAY_SECTIONS));
}

TEST(ImportWorker, FallbackTitleGivesTheUsualDescription) {
    // Calls the worker directly with the bytes, a title, default options and an empty event sink.
    // The description is built from the title handed in.
    auto show = pdf_import_worker(fixtures::text_layer_pdf(PLAY), "script", TextParseConfig{}, {});
    ASSERT_TRUE(show) << show.error();
    EXPECT_EQ(show->title, "script");
    EXPECT_EQ(show->description, "Imported via OCR from script");
}

TEST_F(ImportFile, ConfigIsHandedToTheCueCutter) {
    const auto path =
        save("Config.pdf",
             fixtures::text_layer_pdf(
                 {{"ACT I", "SCENE 1", "NURSE: One, two; three, four, five and six."}, {std::string(60, 'x')}}));
    const auto run = run_import(
        {{"path", path}, {"config", {{"maxCueLength", 10}, {"minCueLength", 0}, {"splitPunctuation", {";"}}}}});
    ASSERT_TRUE(run.answer) << run.answer.error();
    // The first act, whose first scene holds the cues.
    const auto act = without_ids(nlohmann::json::parse(*run.answer).at("show").at("sections").at(0));
    const auto cues = act.at("sections").at(0).at("cues");
    ASSERT_GE(cues.size(), 2u);
    EXPECT_EQ(cues.at(0).at("text"), "One, two;");
}

struct UndeliverableCase {
    const char* name;
    // A default-constructed sink is the case with no listener at all.
    EventSink sink;
};

class UndeliverableEvents : public ::testing::TestWithParam<UndeliverableCase> {};

TEST_P(UndeliverableEvents, AreLostWithoutEffectOnTheImport) {
    // Whether the sink is missing or throws, the worker still returns the show with both acts of
    // PLAY.
    auto show = pdf_import_worker(fixtures::text_layer_pdf(PLAY), "Teacup", TextParseConfig{}, GetParam().sink);
    ASSERT_TRUE(show) << show.error();
    EXPECT_EQ(show->title, "Teacup");
    EXPECT_EQ(show->sections.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sinks, UndeliverableEvents,
                         ::testing::Values(UndeliverableCase{"no_sink", {}},
                                           UndeliverableCase{"sink_throws_an_error",
                                                             [](std::string_view, std::string_view) {
                                                                 // A standard exception. The next row throws an int,
                                                                 // which derives from no std::exception.
                                                                 throw std::runtime_error("no window listens");
                                                             }},
                                           UndeliverableCase{"sink_throws_something_else",
                                                             [](std::string_view, std::string_view) { throw 7; }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivo
