/*
 * Exercises the show-file commands (confirming a discard, loading, naming and saving a show)
 * against ScriptedDialogs. ScriptedDialogs hands out queued answers in order and records every
 * dialog shown as a line of its kind followed by its JSON options, so each test checks both the
 * result and exactly which dialogs were asked. Loading and saving work on real files in a
 * ScratchFolder. A command's result is an expected value whose error is a message and whose value
 * is an optional, empty when a dialog was cancelled. Parameter tables set out the message for each
 * failing load step, the file-name and extension rules, and when an existing file is asked about
 * before it is replaced.
 */
#include <gtest/gtest.h>

#include "test_names.hpp"

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs/scripted.hpp"
#include "show/commands.hpp"
#include "show/show_json.hpp"
#include "show_test_support.hpp"

namespace {

using kivo::testing_support::test_name;

using kivo::Section;
using kivo::Show;
using kivo::dialogs::ScriptedAnswer;
using kivo::dialogs::ScriptedDialogs;
using kivo::testing_support::exists;
using kivo::testing_support::read_file;
using kivo::testing_support::ScratchFolder;
using kivo::testing_support::write_file;

// The recorded line for the open dialog, filtered to .kivo files, and for the unsaved-changes
// question.
const std::string PICK_LINE = R"(pick_file {"filters":[{"name":"kivo show","extensions":["kivo"]}]})";
const std::string DISCARD_LINE =
    R"(ask_yes_no {"title":"Unsaved changes","message":"The current show has unsaved changes that will be lost.","kind":"info"})";

// The recorded line for the save dialog, with the suggested file name spliced in as defaultName.
std::string save_line(const std::string& name) {
    return R"(save_file {"filters":[{"name":"kivo show","extensions":["kivo"]}],"defaultName":")" + name + "\"}";
}

// Text form of a loaded show as the page receives it: the path and then the show file.
std::string serialized(const kivo::LoadedShow& loaded) {
    std::string out;
    kivo::serialize_loaded_show(loaded, out);
    return out;
}

// With no unsaved changes the discard is confirmed at once, and the empty record shows no dialog
// was asked.
TEST(ConfirmDiscardChanges, AnswersTrueWithoutADialogWhenClean) {
    ScriptedDialogs dialogs;
    EXPECT_TRUE(kivo::confirm_discard_changes(dialogs, false));
    EXPECT_TRUE(dialogs.shown().empty());
}

// Each dirty call consumes the next queued answer, yes then no, and asks the same question each
// time.
TEST(ConfirmDiscardChanges, AsksWhenDirtyAndAnswersTheChoice) {
    ScriptedDialogs dialogs({ScriptedAnswer::yes(), ScriptedAnswer::no()});
    EXPECT_TRUE(kivo::confirm_discard_changes(dialogs, true));
    EXPECT_FALSE(kivo::confirm_discard_changes(dialogs, true));
    EXPECT_EQ(dialogs.shown(), (std::vector<std::string>{DISCARD_LINE, DISCARD_LINE}));
}

class LoadShowTest : public testing::Test {
protected:
    // Writes the bytes to a file of that name in the scratch folder and returns its full path.
    std::string put(const std::string& name, const std::string& bytes) {
        const auto path = folder.file(name);
        write_file(path, bytes);
        return path;
    }
    ScratchFolder folder;
    // Holds no answers; it serves loads that are given a path directly.
    ScriptedDialogs no_dialogs;
};

// Written back, the section gains an empty "sections" list, so the output is not byte-identical to
// the file it read.
const std::string VALID =
    R"({"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[{"id":"s","title":"S","cues":[{"id":"c","text":"x"}]}]}})";
const std::string VALID_WRITTEN_BACK =
    R"({"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[{"id":"s","title":"S","sections":[],"cues":[{"id":"c","text":"x"}]}]}})";

// A given path is read without a dialog even with a .txt extension, and the path is echoed beside
// the show file.
TEST_F(LoadShowTest, ReadsAGivenPathWithoutADialogWhateverItsExtension) {
    const auto path = put("script.txt", VALID);
    const auto loaded = kivo::load_show(no_dialogs, path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(serialized(**loaded), R"({"path":")" + path + R"(","showFile":)" + VALID_WRITTEN_BACK + "}");
    EXPECT_TRUE(no_dialogs.shown().empty());
}

// A show file that leaves out "sections" is answered with an empty list in its place.
TEST_F(LoadShowTest, AnswersEveryListAlsoWhereTheFileLeftItOut) {
    const auto path = put("lean.kivo", R"({"format":"kivo","version":0,"show":{"title":"T","description":""}})");
    const auto loaded = kivo::load_show(no_dialogs, path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(serialized(**loaded),
              R"({"path":")" + path +
                  R"(","showFile":{"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[]}}})");
}

// With no path, the open dialog is asked and its chosen file becomes the loaded path.
TEST_F(LoadShowTest, ReadsThroughTheOpenDialog) {
    const auto path = put("a.kivo", VALID);
    ScriptedDialogs dialogs({ScriptedAnswer::file(path)});
    const auto loaded = kivo::load_show(dialogs, std::nullopt);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->path, path);
    EXPECT_EQ(dialogs.shown(), std::vector<std::string>{PICK_LINE});
}

// The dialog answers a file URL. "%20" must be decoded to a space for the path to match the file
// actually written.
TEST_F(LoadShowTest, TurnsAFileUrlIntoItsPath) {
    const auto path = put("with space.kivo", VALID);
    ScriptedDialogs dialogs({ScriptedAnswer::file("file://" + folder.path() + "/with%20space.kivo")});
    const auto loaded = kivo::load_show(dialogs, std::nullopt);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ((*loaded)->path, path);
}

// Cancelling is a success holding no show, which keeps it apart from a failure.
TEST_F(LoadShowTest, AnswersNothingWhenTheDialogIsCancelled) {
    ScriptedDialogs dialogs({ScriptedAnswer::cancel()});
    const auto loaded = kivo::load_show(dialogs, std::nullopt);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->has_value());
}

// A URL with a non-file scheme fails at path resolution, and the message names the URL.
TEST_F(LoadShowTest, FailsOnAUrlThatIsNoLocalFile) {
    ScriptedDialogs dialogs({ScriptedAnswer::file("https://example.invalid/a.kivo")});
    const auto loaded = kivo::load_show(dialogs, std::nullopt);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(),
              "Failed to resolve chosen path: the URL https://example.invalid/a.kivo does not name a local file");
}

// The file name holds a byte that is not valid UTF-8. The path comes back with that byte replaced,
// so it no longer names the file on disk.
TEST_F(LoadShowTest, HandsADialogPathBackAsLossyText) {
    const auto path = put("caf\xe9.kivo", VALID);
    ScriptedDialogs dialogs({ScriptedAnswer::file(path)});
    const auto loaded = kivo::load_show(dialogs, std::nullopt);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ((*loaded)->path, folder.file("caf\xef\xbf\xbd.kivo"));
}

// One failing load: name becomes the test's name.
struct LoadFailure {
    std::string name;
    std::string bytes;               // the file's content; "<missing>" for no file, "<fifo>" for a named pipe
    std::string message_after_path;  // appended to "Failed to read {path}: " when it starts with ':'
};

class LoadShowFails : public LoadShowTest, public testing::WithParamInterface<LoadFailure> {};

// Builds the failing input: no file, a named pipe, or a file with the case's bytes. Messages
// starting with ':' get the "Failed to read" prefix and path; parse and validation messages are
// compared whole, since they carry no path.
TEST_P(LoadShowFails, WithTheStepsMessage) {
    std::string path;
    if (GetParam().bytes == "<missing>") {
        path = folder.file("missing.kivo");
    } else if (GetParam().bytes == "<fifo>") {
        path = folder.file("pipe.kivo");
        // No writer ever opens this pipe, so the load has to refuse it before blocking on a read.
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else {
        path = put("f.kivo", GetParam().bytes);
    }
    const auto loaded = kivo::load_show(no_dialogs, path);
    ASSERT_FALSE(loaded.has_value());
    std::string expected = GetParam().message_after_path;
    if (expected.starts_with(":")) expected = "Failed to read " + path + expected;
    EXPECT_EQ(loaded.error(), expected);
}

// The cases follow the load's steps in order: reading the file, checking UTF-8, parsing JSON,
// validating against the schema, then building the show. A duplicate title gets past the schema
// and is caught only when the show is built.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadShowFails,
    testing::Values(LoadFailure{"Missing", "<missing>", ": No such file or directory (os error 2)"},
                    // A pipe that nobody writes to fails at once instead of waiting for good.
                    LoadFailure{"NamedPipe", "<fifo>", ": not a regular file (a named pipe)"},
                    LoadFailure{"NotUtf8", "{\"format\":\"k\xff\"}", ": stream did not contain valid UTF-8"},
                    LoadFailure{"Empty", "", "Failed to parse show file: EOF while parsing a value at line 1 column 1"},
                    LoadFailure{"NotJson", "<show title=\"Hamlet\"/>\n",
                                "Failed to parse show file: expected value at line 1 column 1"},
                    LoadFailure{"VersionOne", R"({"format":"kivo","version":1,"show":{"title":"T","description":""}})",
                                "Show file is invalid:\n$.version: expected constant 0, found 1"},
                    LoadFailure{"DuplicateTitleAfterTheSchemaPassed",
                                R"({"format":"kivo","version":0,"show":{"title":"A","title":"B","description":""}})",
                                "Failed to parse show file: duplicate field `title` at line 1 column 50"}),
    [](const testing::TestParamInfo<LoadFailure>& info) { return info.param.name; });

// A show title and the file name the save dialog should suggest for it.
struct NameCase {
    std::string title;
    std::string name;
};

class DefaultShowFileName : public testing::TestWithParam<NameCase> {};

TEST_P(DefaultShowFileName, FromTheTitle) {
    EXPECT_EQ(kivo::default_show_file_name(GetParam().title), GetParam().name);
}

// Titles that are empty or whitespace fall back to "show.kivo". ':', '?', '.', '/' and '\\' each
// become '-', and the trailing multi-byte sequence in the last case also becomes a single '-'.
// Outer whitespace is trimmed, while inner tabs, doubled spaces and runs of '-' or '_' are kept.
// The accented letters and other characters in the eighth case pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Titles, DefaultShowFileName,
    testing::Values(NameCase{"My Show", "My Show.kivo"}, NameCase{"", "show.kivo"}, NameCase{"   ", "show.kivo"},
                    NameCase{"\xe3\x80\x80\t\n", "show.kivo"}, NameCase{"Act 1: Prologue?", "Act 1- Prologue-.kivo"},
                    NameCase{"Scene 1.2", "Scene 1-2.kivo"}, NameCase{"  a\tb  c--d__e  ", "a\tb  c--d__e.kivo"},
                    NameCase{"\xc3\x89t\xc3\xa9 \xe2\x85\xa7 \xc2\xbd", "\xc3\x89t\xc3\xa9 \xe2\x85\xa7 \xc2\xbd.kivo"},
                    NameCase{"a/b\\c\xf0\x9f\x8e\xad", "a-b-c-.kivo"}),
    [](const auto& info) { return test_name(info.param.title); });

// A chosen path and the path it is saved under.
struct ExtensionCase {
    std::string path;
    std::string final_path;
};

class EnsureShowExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(EnsureShowExtension, ReplacesOnlyTheLastExtension) {
    EXPECT_EQ(kivo::ensure_show_extension(GetParam().path), GetParam().final_path);
}

// Only the last extension is replaced, case-insensitively, and a trailing dot counts as an empty
// one. A dot in a directory name is ignored. A bare ".kivo" is treated as a name and gains the
// extension. "/", "/d/.." and "" come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Paths, EnsureShowExtension,
    testing::Values(ExtensionCase{"/d/Hamlet", "/d/Hamlet.kivo"}, ExtensionCase{"/d/Hamlet.txt", "/d/Hamlet.kivo"},
                    ExtensionCase{"/d/Hamlet.KIVO", "/d/Hamlet.kivo"},
                    ExtensionCase{"/d/Hamlet.kivo", "/d/Hamlet.kivo"}, ExtensionCase{"/d/.kivo", "/d/.kivo.kivo"},
                    ExtensionCase{"/d/Hamlet.", "/d/Hamlet.kivo"}, ExtensionCase{"/d/a.b.c", "/d/a.b.kivo"},
                    ExtensionCase{"/d.x/Hamlet", "/d.x/Hamlet.kivo"}, ExtensionCase{"Hamlet", "Hamlet.kivo"},
                    ExtensionCase{"/", "/"}, ExtensionCase{"/d/..", "/d/.."}, ExtensionCase{"", ""}),
    [](const auto& info) { return test_name(info.param.path); });

// The suggested name comes from the title, while the path typed in the dialog wins: "Hamlet.txt"
// is written as "Hamlet.kivo", and that is the only file left in the folder.
TEST(SaveShowAs, OffersTheDefaultNameAndWritesTheFinalPath) {
    ScratchFolder folder;
    ScriptedDialogs dialogs({ScriptedAnswer::file(folder.file("Hamlet.txt"))});
    const auto saved = kivo::save_show_as(dialogs, Show{"Act 1: Prologue?", "", {}});
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(**saved, folder.file("Hamlet.kivo"));
    EXPECT_EQ(dialogs.shown(), std::vector<std::string>{save_line("Act 1- Prologue-.kivo")});
    EXPECT_EQ(read_file(folder.file("Hamlet.kivo")),
              R"({"format":"kivo","version":0,"show":{"title":"Act 1: Prologue?","description":"","sections":[]}})");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Hamlet.kivo"});
}

// A cancelled save still succeeds, with no path. The empty title suggests "show.kivo".
TEST(SaveShowAs, WritesNothingWhenCancelled) {
    ScratchFolder folder;
    ScriptedDialogs dialogs({ScriptedAnswer::cancel()});
    const auto saved = kivo::save_show_as(dialogs, Show{"", "", {}});
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->has_value());
    EXPECT_EQ(dialogs.shown(), std::vector<std::string>{save_line("show.kivo")});
    EXPECT_TRUE(folder.names().empty());
}

// The save dialog is asked before validation. A section with an empty id then fails the schema,
// and no file is written.
TEST(SaveShowAs, AsksFirstThenRefusesAnInvalidShowWithoutWriting) {
    ScratchFolder folder;
    ScriptedDialogs dialogs({ScriptedAnswer::file(folder.file("bad"))});
    const auto saved = kivo::save_show_as(dialogs, Show{"T", "", {Section{"", "S", {}, {}}}});
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "Show file is invalid:\n$.show.sections[0].id: must be at least 1 characters");
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(exists(folder.file("bad.kivo")));
}

// The replace question names the final file, and the "kind" in the recorded line is warning.
// OLD_SHOW and NEW_SHOW tell a kept file from a replaced one.
const std::string REPLACE_LINE =
    R"(ask_yes_no {"title":"File already exists","message":"A file named \"Hamlet.kivo\" already exists. Do you want to replace it?","kind":"warning"})";
const std::string OLD_SHOW = R"({"format":"kivo","version":0,"show":{"title":"Old","description":"","sections":[]}})";
const std::string NEW_SHOW = R"({"format":"kivo","version":0,"show":{"title":"New","description":"","sections":[]}})";

// The save dialog has already asked about the name the operator typed; a different file that
// the extension rule then aims at is asked about before it is replaced.
struct ReplaceCase {
    std::string name;
    std::string chosen;                   // the name the save dialog answers
    std::vector<std::string> existing;    // files that hold OLD_SHOW beforehand
    std::vector<ScriptedAnswer> answers;  // after the save dialog's
    bool asked;
    bool saved;  // answered the final path (else null)
    std::map<std::string, std::string> after;
};

class SaveShowAsReplacing : public testing::TestWithParam<ReplaceCase> {};

// The save dialog's answer is queued first and the case's answers after it. The expected record is
// the save line, plus the replace line only when the case asks.
TEST_P(SaveShowAsReplacing, AsksBeforeReplacingAFileThatTheExtensionRuleChose) {
    const ReplaceCase& c = GetParam();
    ScratchFolder folder;
    for (const auto& name : c.existing) write_file(folder.file(name), OLD_SHOW);
    std::vector<ScriptedAnswer> answers{ScriptedAnswer::file(folder.file(c.chosen))};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    ScriptedDialogs dialogs(answers);

    const auto saved = kivo::save_show_as(dialogs, Show{"New", "", {}});

    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(saved->has_value(), c.saved);
    if (c.saved) {
        EXPECT_EQ(**saved, folder.file("Hamlet.kivo"));
    }
    std::vector<std::string> shown{save_line("New.kivo")};
    if (c.asked) shown.push_back(REPLACE_LINE);
    EXPECT_EQ(dialogs.shown(), shown);
    std::map<std::string, std::string> after;
    for (const auto& name : folder.names()) after[name] = read_file(folder.file(name));
    EXPECT_EQ(after, c.after);
}

// Choosing "Hamlet.kivo" itself brings no second question, since the save dialog already asked
// about it. A file named "Hamlet" with no extension is not the target, so it is left as it was and
// the new show is written beside it.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveShowAsReplacing,
    testing::Values(
        ReplaceCase{"NoKeepsTheShowFile",
                    "Hamlet",
                    {"Hamlet.kivo"},
                    {ScriptedAnswer::no()},
                    true,
                    false,
                    {{"Hamlet.kivo", OLD_SHOW}}},
        ReplaceCase{"YesReplacesIt",
                    "Hamlet",
                    {"Hamlet.kivo"},
                    {ScriptedAnswer::yes()},
                    true,
                    true,
                    {{"Hamlet.kivo", NEW_SHOW}}},
        ReplaceCase{"AnotherExtension",
                    "Hamlet.txt",
                    {"Hamlet.kivo", "Hamlet.txt"},
                    {ScriptedAnswer::no()},
                    true,
                    false,
                    {{"Hamlet.kivo", OLD_SHOW}, {"Hamlet.txt", OLD_SHOW}}},
        ReplaceCase{"TheExtensionInCapitals",
                    "Hamlet.KIVO",
                    {"Hamlet.kivo"},
                    {ScriptedAnswer::no()},
                    true,
                    false,
                    {{"Hamlet.kivo", OLD_SHOW}}},
        ReplaceCase{
            "TheNameTheDialogAskedAbout", "Hamlet.kivo", {"Hamlet.kivo"}, {}, false, true, {{"Hamlet.kivo", NEW_SHOW}}},
        ReplaceCase{"NothingThere", "Hamlet", {}, {}, false, true, {{"Hamlet.kivo", NEW_SHOW}}},
        ReplaceCase{"OnlyTheTypedNameTaken",
                    "Hamlet",
                    {"Hamlet"},
                    {},
                    false,
                    true,
                    {{"Hamlet", OLD_SHOW}, {"Hamlet.kivo", NEW_SHOW}}}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

// Unlike save_show_as, save_show writes the path as given and adds no extension.
TEST(SaveShow, WritesExactlyThePathItIsGiven) {
    ScratchFolder folder;
    ASSERT_TRUE(kivo::save_show(Show{"T", "", {}}, folder.file("plain")).has_value());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});
}

// A yes answer given to the open dialog does not fit, so on_unanswered receives the reason and the
// load throws logic_error.
TEST(ScriptedDialogs, RefusesAnAnswerThatDoesNotFit) {
    ScriptedDialogs dialogs({ScriptedAnswer::yes()});
    std::string problem;
    dialogs.on_unanswered = [&](const std::string& p) { problem = p; };
    EXPECT_THROW(kivo::load_show(dialogs, std::nullopt), std::logic_error);
    EXPECT_EQ(problem, "the answer yes does not fit the dialog " + PICK_LINE);
}

// kivo-e2e's runs script only the dialogs they look at: the rest are cancelled.
TEST(ScriptedDialogs, CancelsWhenOutOfAnswersIfAskedTo) {
    ScriptedDialogs dialogs;
    // With answers run out, both the open dialog and the discard question are cancelled, and a
    // cancelled discard answers false.
    dialogs.cancel_when_out = true;
    const auto loaded = kivo::load_show(dialogs, std::nullopt);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_FALSE(loaded->has_value());
    EXPECT_FALSE(kivo::confirm_discard_changes(dialogs, true));
    EXPECT_EQ(dialogs.shown(), (std::vector<std::string>{PICK_LINE, DISCARD_LINE}));
}

// A late answer holds back the dialogs asked after it: answers are given in order.
TEST(ScriptedDialogs, GivesALateAnswerAfterItsWaitAndBeforeTheNext) {
    auto late = ScriptedAnswer::yes();
    late.after = std::chrono::milliseconds(300);
    ScriptedDialogs dialogs({late, ScriptedAnswer::no()});
    std::promise<void> first_shown;
    // The callback is stored where a copyable callable is needed and once_flag cannot be copied,
    // so it is shared by pointer. Only the first shown dialog sets the promise, since a second
    // set_value would throw.
    dialogs.on_shown = [&, once = std::make_shared<std::once_flag>()](const std::string&) {
        std::call_once(*once, [&] { first_shown.set_value(); });
    };
    const auto start = std::chrono::steady_clock::now();
    // The first question runs on another thread and holds the late answer. The main thread waits
    // until that dialog is shown, then asks its own question.
    auto first = std::async(std::launch::async, [&] { return kivo::confirm_discard_changes(dialogs, true); });
    first_shown.get_future().wait();
    EXPECT_FALSE(kivo::confirm_discard_changes(dialogs, true));
    // The second call can return only after the first answer's 300 ms wait has passed, proving the
    // answers are given in order.
    EXPECT_GE(std::chrono::steady_clock::now() - start, late.after);
    EXPECT_TRUE(first.get());
}

}  // namespace
