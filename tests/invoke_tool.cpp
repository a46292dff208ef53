/*
 * Runs the kivo-invoke tool as a child process through run_invoke and checks what it leaves
 * behind. That is the exit status, the command's answer on standard output and, on standard error,
 * one line per dialog shown: "dialog", its kind and its arguments as compact JSON. Flags after the
 * arguments script the dialogs: --yes and --no answer a question, --open and --save answer a file
 * dialog with the path after them, and --cancel closes a file dialog. Status 0 carries an answer,
 * 1 a failure as a JSON string, 2 a refused invocation or argument text, and 3 a dialog left
 * without an answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invoke_support.hpp"

namespace {

using kivo::testing_support::exists;
using kivo::testing_support::read_file;
using kivo::testing_support::run_invoke;
using kivo::testing_support::ScratchFolder;

const std::string FIXTURES = std::string(KIVO_TEST_FIXTURES) + "/show";

// Tests compare the whole standard-error text, so the dialog's wording and key order must match
// this line exactly, newline included.
const std::string DISCARD_LINE =
    "dialog ask_yes_no {\"title\":\"Unsaved changes\",\"message\":\"The current show has unsaved changes that will be "
    "lost.\",\"kind\":\"info\"}\n";
const std::string PICK_LINE = "dialog pick_file {\"filters\":[{\"name\":\"kivo show\",\"extensions\":[\"kivo\"]}]}\n";

TEST(KivoInvoke, AnswersAValueWithTheDialogOnStandardError) {
    const auto run = run_invoke({"confirm_discard_changes", R"({"isDirty":true})", "--yes"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "true");
    EXPECT_EQ(run.err, DISCARD_LINE);
}

TEST(KivoInvoke, ExitsWithThreeWhenADialogHasNoAnswerLeft) {
    // The question is written before the tool stops, so only the start of standard error is
    // compared.
    const auto run = run_invoke({"confirm_discard_changes", R"({"isDirty":true})"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(DISCARD_LINE)) << run.err;
}

TEST(KivoInvoke, AnswersAFailureAsAJsonString) {
    // With no argument text at all, the missing key is a command failure and no dialog is shown.
    const auto run = run_invoke({"save_show"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, R"("invalid args `show` for command `save_show`: command save_show missing required key show")");
    EXPECT_EQ(run.err, "");
}

TEST(KivoInvoke, RefusesAnUnknownCommandAsTheShellDoes) {
    // Names are matched exactly: one capital letter makes the command unknown.
    const auto run = run_invoke({"Load_show"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, R"("Command Load_show not found")");
}

TEST(KivoInvoke, LoadsAFixtureThroughTheOpenDialog) {
    // Without argument text the open dialog picks the file. The answer holds the path and the
    // show, with non-ASCII letters written as they are and the tab as \t.
    const auto run = run_invoke({"load_show", "--open", FIXTURES + "/hamlet.kivo"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, PICK_LINE);
    EXPECT_EQ(
        run.out,
        R"({"path":")" + FIXTURES +
            R"(/hamlet.kivo","showFile":{"format":"kivo","version":0,"show":{"title":"Hamlet","description":"Elsinore, été","sections":[{"id":"act-1","title":"Act 1","sections":[{"id":"scene-1","title":"Scene 1","sections":[],"cues":[{"id":"c1","text":"Who's there?"},{"id":"c2","text":"Nay, answer me: stand,\tand unfold yourself."}]}],"cues":[]},{"id":"act-2","title":"Act 2","sections":[],"cues":[]}]}}})");
}

TEST(KivoInvoke, ReportsTheValidatorsFindings) {
    // A null path leaves the choice to the open dialog, and the validator's finding names the JSON
    // path at fault.
    const auto run = run_invoke({"load_show", R"({"path":null})", "--open", FIXTURES + "/version-1.kivo"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, R"("Show file is invalid:\n$.version: expected constant 0, found 1")");
}

TEST(KivoInvoke, AnswersNullWhenTheDialogIsCancelled) {
    const auto run = run_invoke({"save_show_as", R"({"show":{"title":"My Show","description":""}})", "--cancel"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "null");
    EXPECT_EQ(run.err,
              "dialog save_file {\"filters\":[{\"name\":\"kivo show\",\"extensions\":[\"kivo\"]}],\"defaultName\":\"My "
              "Show.kivo\"}\n");
}

TEST(KivoInvoke, SavesAsTheChosenPathWithTheExtension) {
    ScratchFolder folder;
    // A show given as a list of title and description is accepted. The .txt ending is replaced,
    // and the written file gains an empty section list.
    const auto run = run_invoke({"save_show_as", R"({"show":["T",""]})", "--save", folder.file("Hamlet.txt")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\"" + folder.file("Hamlet.kivo") + "\"");
    EXPECT_EQ(read_file(folder.file("Hamlet.kivo")),
              R"({"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[]}})");
}

TEST(KivoInvoke, AsksBeforeTheExtensionRuleReplacesAnotherFileAndNoLeavesIt) {
    ScratchFolder folder;
    const std::string old_show =
        R"({"format":"kivo","version":0,"show":{"title":"Hamlet","description":"","sections":[]}})";
    kivo::testing_support::write_file(folder.file("Hamlet.kivo"), old_show);
    // Adding the extension to the chosen name hits an existing file, so a replace question follows
    // the save dialog. --no then answers null and leaves the old bytes and no other file.
    const auto run = run_invoke({"save_show_as", R"({"show":["T",""]})", "--save", folder.file("Hamlet"), "--no"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "null");
    EXPECT_EQ(run.err,
              "dialog save_file {\"filters\":[{\"name\":\"kivo show\",\"extensions\":[\"kivo\"]}],\"defaultName\":"
              "\"T.kivo\"}\n"
              "dialog ask_yes_no {\"title\":\"File already exists\",\"message\":\"A file named \\\"Hamlet.kivo\\\" "
              "already exists. Do you want to replace it?\",\"kind\":\"warning\"}\n");
    EXPECT_EQ(read_file(folder.file("Hamlet.kivo")), old_show);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Hamlet.kivo"});
}

// A show nested 63 deep is readable as arguments and refused by the writer's own read-back.
TEST(KivoInvoke, CarriesADeepShowToTheWriter) {
    ScratchFolder folder;
    std::string sections = "[]";
    // Each pass adds a list and a section, so the arguments open 129 containers, well under the
    // argument bound. The writer's text, read back, goes past its bound of 127.
    for (int k = 0; k < 63; ++k) sections = R"([{"id":"s","title":"t","sections":)" + sections + "}]";
    const std::string args = R"({"path":")" + folder.file("deep.kivo") +
                             R"(","show":{"title":"T","description":"","sections":)" + sections + "}}";
    const auto run = run_invoke({"save_show", args});
    // In the writer's text the first section's object opens at column 79, and each level adds the
    // 34 bytes of [{"id":"s","title":"t","sections":, so the 63rd opens at 79 + 62 × 34.
    EXPECT_EQ(run.status, 1);
    // The writer's text opens the 63rd section's object, the 128th container, at column 2187.
    EXPECT_EQ(run.out, R"("Failed to parse serialized show file: recursion limit exceeded at line 1 column 2187")");
    EXPECT_FALSE(exists(folder.file("deep.kivo")));
}

TEST(KivoInvoke, RefusesArgumentsDeeperThanItsBoundWithoutCrashing) {
    // 5000 open lists pass the argument bound of 4096, so the text is refused with status 2 at the
    // position of the 4097th bracket.
    const auto run = run_invoke({"save_show", std::string(5000, '[') + std::string(5000, ']')});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("recursion limit exceeded at line 1 column 4097"), std::string::npos) << run.err;
}

// Started under a file-size limit, as a shell may start it, a save too big for the limit fails
// with the writer's message and keeps the old file instead of the signal ending the tool.
TEST(KivoInvoke, ASaveOverTheFileSizeLimitFailsWithTheWritersMessage) {
    ScratchFolder folder;
    const auto path = folder.file("show.kivo");
    kivo::testing_support::write_file(path, "old show");
    std::string cues;
    for (int i = 0; i < 100; ++i)
        cues += (i ? "," : "") + std::string(R"({"id":"c)") + std::to_string(i) + R"(","text":")" +
                std::string(100, 'w') + "\"}";
    const std::string args = R"({"show":{"title":"Big","description":"","sections":[{"id":"s","title":"S","cues":[)" +
                             cues + R"(]}]},"path":")" + path + "\"}";
    const auto run = run_invoke({"save_show", args}, {}, 4096);
    // No signal ended the child, so SIGXFSZ at its default did not stop the tool. The failure
    // comes back as the writer's message with the system's error number.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\"Failed to write " + path + ": File too large (os error 27)\"");
    EXPECT_EQ(read_file(path), "old show");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"show.kivo"});
}

TEST(KivoInvoke, RefusesAWrongInvocation) {
    // Status 2 for each of these: no words, --open with no path, argument text that is not JSON,
    // and an unknown flag.
    EXPECT_EQ(run_invoke({}).status, 2);
    EXPECT_EQ(run_invoke({"load_show", "--open"}).status, 2);
    EXPECT_EQ(run_invoke({"load_show", "{", "--cancel"}).status, 2);
    EXPECT_EQ(run_invoke({"load_show", "--maybe"}).status, 2);
}

}  // namespace
