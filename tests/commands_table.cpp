#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs/scripted.hpp"
#include "platform/json/json.hpp"
#include "shell/commands.hpp"
#include "show_test_support.hpp"

namespace {

using kivo::dialogs::ScriptedAnswer;
using kivo::dialogs::ScriptedDialogs;
using kivo::testing_support::read_file;
using kivo::testing_support::ScratchFolder;

struct Runner {
    explicit Runner(std::vector<ScriptedAnswer> answers = {}) : dialogs(std::move(answers)) {}

    std::optional<kivo::CommandAnswer> operator()(std::string_view name, const nlohmann::json& args) {
        return kivo::run_command(name, args, context);
    }
    std::optional<kivo::CommandAnswer> operator()(std::string_view name, const std::string& args_text) {
        auto args = kivo::json::parse(args_text, kivo::json::ARGUMENT_MAX_OPEN_CONTAINERS);
        if (!args) throw std::runtime_error(args.error());
        return (*this)(name, *args);
    }

    ScriptedDialogs dialogs;
    kivo::CommandContext context{dialogs, {}};
};

TEST(CommandTable, MatchesNamesExactly) {
    for (const char* name : {"Load_show", "load_show ", "load_sho", "", "open_display_windows"}) {
        Runner run;
        EXPECT_FALSE(run(name, std::string("{}")).has_value()) << name;
        EXPECT_FALSE(kivo::is_known_command(name));
    }
    for (const char* name : {"load_show", "save_show", "save_show_as", "confirm_discard_changes"})
        EXPECT_TRUE(kivo::is_known_command(name)) << name;
}

struct ArgumentCase {
    std::string name;
    std::string command;
    std::string args;
    std::string failure;
};

class CommandArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandArguments, AreRefusedBeforeAnyDialog) {
    Runner run;
    const auto answer = run(GetParam().command, GetParam().args);
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->has_value()) << **answer;
    EXPECT_EQ(answer->error(), GetParam().failure);
    EXPECT_TRUE(run.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandArguments,
    testing::Values(
        ArgumentCase{"SaveShowWithNeitherKeyNamesShow", "save_show", "{}",
                     "invalid args `show` for command `save_show`: command save_show missing required key show"},
        ArgumentCase{"SaveShowWithoutPath", "save_show", R"({"show":{"title":"T","description":""}})",
                     "invalid args `path` for command `save_show`: command save_show missing required key path"},
        ArgumentCase{"BadShowStopsBeforeThePath", "save_show", R"({"show":{"description":""}})",
                     "invalid args `show` for command `save_show`: missing field `title`"},
        ArgumentCase{"ShowIsNull", "save_show_as", R"({"show":null})",
                     "invalid args `show` for command `save_show_as`: invalid type: null, expected struct Show"},
        ArgumentCase{"PathNotAString", "save_show", R"({"show":["T",""],"path":5})",
                     "invalid args `path` for command `save_show`: invalid type: integer `5`, expected a string"},
        ArgumentCase{"IsDirtyAString", "confirm_discard_changes", R"({"isDirty":"yes"})",
                     "invalid args `isDirty` for command `confirm_discard_changes`: invalid type: string \"yes\", "
                     "expected a boolean"},
        ArgumentCase{
            "IsDirtyNull", "confirm_discard_changes", R"({"isDirty":null})",
            "invalid args `isDirty` for command `confirm_discard_changes`: invalid type: null, expected a boolean"},
        ArgumentCase{"KeysAreCaseSensitive", "confirm_discard_changes", R"({"isdirty":true})",
                     "invalid args `isDirty` for command `confirm_discard_changes`: command confirm_discard_changes "
                     "missing required key isDirty"},
        ArgumentCase{"ArgumentsThatAreNoObjectHaveNoKeys", "confirm_discard_changes", "[true]",
                     "invalid args `isDirty` for command `confirm_discard_changes`: command confirm_discard_changes "
                     "missing required key isDirty"},
        ArgumentCase{"OptionalPathOfWrongType", "load_show", R"({"path":["a"]})",
                     "invalid args `path` for command `load_show`: invalid type: sequence, expected a string"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

TEST(CommandArgumentsBytes, AreRefusedAtTheFirstArgument) {
    const auto bytes = nlohmann::json::binary({1, 2, 3});
    Runner run;
    EXPECT_EQ(run("save_show", bytes)->error(),
              "invalid args `show` for command `save_show`: command save_show expected a value for key show but the "
              "IPC call used a bytes payload");
    EXPECT_EQ(run("load_show", bytes)->error(),
              "invalid args `path` for command `load_show`: command load_show expected a value for key path but the "
              "IPC call used a bytes payload");
}

TEST(CommandAnswers, AreCompactJson) {
    ScratchFolder folder;
    const auto path = folder.file("a");
    Runner run({ScriptedAnswer::no(), ScriptedAnswer::file(folder.file("b")), ScriptedAnswer::cancel(),
                ScriptedAnswer::cancel()});
    EXPECT_EQ(**run("confirm_discard_changes", std::string(R"({"isDirty":false,"other":1})")), "true");
    EXPECT_EQ(**run("confirm_discard_changes", std::string(R"({"isDirty":true})")), "false");
    EXPECT_EQ(**run("save_show", R"({"path":")" + path + R"(","show":{"title":"T","description":""}})"), "null");
    EXPECT_EQ(read_file(path), R"({"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[]}})");
    EXPECT_EQ(**run("save_show_as", std::string(R"({"show":["T",""]})")), "\"" + folder.file("b.kivo") + "\"");
    EXPECT_EQ(**run("save_show_as", std::string(R"({"show":["T",""]})")), "null");
    EXPECT_EQ(**run("load_show", std::string(R"({"path":null})")), "null");
    EXPECT_EQ(run.dialogs.shown().size(), 4u);
    EXPECT_EQ(**run("load_show", R"({"path":")" + path + R"("})"),
              R"({"path":")" + path +
                  R"(","showFile":{"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[]}}})");
}

TEST(CommandAnswers, CarryTheWritersMessageUnchanged) {
    ScratchFolder folder;
    Runner run;
    const auto path = folder.file("none/x.kivo");
    EXPECT_EQ(run("save_show", R"({"path":")" + path + R"(","show":["T","",[["","S"]]]})")->error(),
              "Show file is invalid:\n$.show.sections[0].id: must be at least 1 characters");
    EXPECT_EQ(run("save_show", R"({"path":")" + path + R"(","show":["T",""]})")->error(),
              "Failed to write " + path + ": No such file or directory (os error 2)");
}

}  // namespace
