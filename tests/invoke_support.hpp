#pragma once
// Runs the kivo-invoke tool (KIVO_INVOKE_PATH, defined by the test's build) as a child process.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "show_test_support.hpp"

namespace kivo::testing_support {

struct InvokeOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs kivo-invoke with the words given, no shell in between, and `environment` set for the
// child alone; answers its exit status and everything it wrote on standard output and error.
inline InvokeOutcome run_invoke(const std::vector<std::string>& words,
                                const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    ScratchFolder folder;
    const auto out_path = folder.file("out");
    const auto err_path = folder.file("err");
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(KIVO_INVOKE_PATH)};
        for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execv(KIVO_INVOKE_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out_path), read_file(err_path)};
}

}  // namespace kivo::testing_support
