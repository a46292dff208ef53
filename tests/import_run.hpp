#pragma once
// The import command run as the page runs it, with scripted dialogs, for the import
// command's tests: its answer, the events it sent and the dialogs it showed.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "import_support.hpp"
#include "platform/dialogs/scripted.hpp"
#include "shell/commands.hpp"

namespace kivo::testing_support {

struct ImportRun {
    CommandAnswer answer;
    std::vector<std::string> events;
    std::vector<std::string> dialogs;
};

inline ImportRun run_import(const nlohmann::json& args, std::vector<dialogs::ScriptedAnswer> answers = {}) {
    dialogs::ScriptedDialogs dialogs(std::move(answers));
    EventLog log;
    CommandContext ctx{dialogs, log.sink()};
    auto answer = run_command("import_pdf_show", args, ctx);
    if (!answer) throw std::logic_error("import_pdf_show is not in the command table");
    return {std::move(*answer), log.events, dialogs.shown()};
}

// A scratch folder for the files a test imports.
class ImportFile : public ::testing::Test {
protected:
    void SetUp() override { folder_ = make_temp_folder("import"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string save(const std::string& name, const std::string& bytes) {
        const auto path = folder_ / name;
        write_file(path, bytes);
        return path.string();
    }
    ImportRun import(const std::string& name, const std::string& bytes) {
        return run_import({{"path", save(name, bytes)}});
    }

    std::filesystem::path folder_;
};

// "ABC…" of `n` letters, none of them white space.
inline std::string letters(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('A' + i % 26));
    return out;
}

}  // namespace kivo::testing_support
