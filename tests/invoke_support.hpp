#pragma once
// Runs the kivo-invoke tool (KIVO_INVOKE_PATH, defined by the test's build) as a child process.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "show_test_support.hpp"

namespace kivo::testing_support {

struct InvokeOutcome {
    int status = -1;
    std::string out;
    std::string err;
    int signal = 0;  // the signal that ended the child, or 0
};

// Runs kivo-invoke with the words given, no shell in between, and `environment` set for the
// child alone; answers its exit status and everything it wrote on standard output and error.
// With `file_size_limit`, the child runs under that limit of the size of a file it writes
// (RLIMIT_FSIZE), with SIGXFSZ at the system's default, as a process started from a shell.
inline InvokeOutcome run_invoke(const std::vector<std::string>& words,
                                const std::vector<std::pair<std::string, std::string>>& environment = {},
                                std::optional<rlim_t> file_size_limit = std::nullopt) {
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
        if (file_size_limit) {
            ::signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = *file_size_limit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(KIVO_INVOKE_PATH)};
        for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        ::execv(KIVO_INVOKE_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out_path), read_file(err_path),
            WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

}  // namespace kivo::testing_support
