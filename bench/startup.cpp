// Start-up benchmark: time from exec to the main page's first load event, for kivo and for
// a minimal WebKitGTK program on a blank page, run alternately under one Xvfb.
//
// usage: bench-startup KIVO_PROBE REFERENCE_PROBE [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn_program(const std::string& path, int out_fd, const std::vector<std::string>& env_extra) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    std::vector<std::string> env_text(env_extra);
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 8) != "DISPLAY=") env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Milliseconds from the spawn until the program prints its line, or a negative number.
double time_to_load(const std::string& program, const std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    auto start = Clock::now();
    pid_t pid = spawn_program(program, fds[1], {"DISPLAY=" + display});
    close(fds[1]);
    char buffer[64];
    ssize_t n = pid > 0 ? read(fds[0], buffer, sizeof buffer) : -1;
    auto end = Clock::now();
    close(fds[0]);
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (n <= 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KIVO_PROBE REFERENCE_PROBE [RUNS]\n", argv[0]);
        return 2;
    }
    std::string kivo = argv[1], reference = argv[2];
    int runs = argc > 3 ? std::atoi(argv[3]) : 15;

    std::string display;
    pid_t xvfb = -1;
    for (int n = 150 + getpid() % 50; n < 400 && xvfb < 0; ++n) {
        if (std::filesystem::exists(fmt::format("/tmp/.X{}-lock", n))) continue;
        display = fmt::format(":{}", n);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string a0 = "Xvfb", a2 = "-screen", a3 = "0", a4 = "1280x800x24", a5 = "-nolisten", a6 = "tcp";
        char* xargv[] = {a0.data(), display.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
        if (posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, xargv, environ) != 0) xvfb = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 100 && !std::filesystem::exists(fmt::format("/tmp/.X11-unix/X{}", n)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (xvfb < 0) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }

    // One warm-up each, so both start from the same disk cache.
    time_to_load(reference, display);
    time_to_load(kivo, display);
    std::vector<double> kivo_ms, reference_ms;
    for (int i = 0; i < runs; ++i) {
        double r = time_to_load(reference, display);
        double k = time_to_load(kivo, display);
        if (r < 0 || k < 0) {
            std::fprintf(stderr, "a probe did not report its load\n");
            kill(xvfb, SIGTERM);
            return 1;
        }
        reference_ms.push_back(r);
        kivo_ms.push_back(k);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);

    double k = median(kivo_ms), r = median(reference_ms);
    std::printf("startup: exec to first load event, median of %d runs each\n", runs);
    std::printf("  blank WebKitGTK page  %8.1f ms  (min %.1f, max %.1f)\n", r,
                *std::min_element(reference_ms.begin(), reference_ms.end()),
                *std::max_element(reference_ms.begin(), reference_ms.end()));
    std::printf("  kivo main page        %8.1f ms  (min %.1f, max %.1f)\n", k,
                *std::min_element(kivo_ms.begin(), kivo_ms.end()), *std::max_element(kivo_ms.begin(), kivo_ms.end()));
    std::printf("  ratio kivo / blank    %8.2f  (aim: within 1.2)\n", k / r);
    return 0;
}
