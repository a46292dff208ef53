// Start-up benchmark: time from exec to the first frame that shows the page's content, for
// kivo (its main window's start dialog) and for the smallest WebKitGTK program on a page with
// one line of text, run in turns under one Xvfb that picked a free display itself
// (-displayfd). Both probes report the same way (startup_paint.hpp): the load event, then the
// frame two animation frames after the content is in the DOM, then the frame after the
// animations running by then have ended (kivo's start dialog opens with one; the reference has
// none), each with the CPU time of their process tree by then. The load event is printed beside
// the frames, as the figure this bench used to stop at. Aim: kivo's first frame within 1.2 times
// the reference's.
//
// usage: bench-startup KIVO_PROBE REFERENCE_PROBE [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn_program(const std::vector<std::string>& args, int out_fd, const std::vector<std::string>& env_extra) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env_text(env_extra);
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 8) != "DISPLAY=") env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text(args);
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arg_text[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Xvfb on a display it finds free itself; answers ":N" and its pid, or nothing.
std::optional<std::pair<std::string, pid_t>> start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = spawn_program({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten",
                               "tcp", "-noreset"},
                              -1, {});
    close(fds[1]);
    std::string number;
    char c = 0;
    pollfd wait_for{fds[0], POLLIN, 0};
    while (pid > 0 && poll(&wait_for, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid <= 0 || number.empty()) {
        if (pid > 0) kill(pid, SIGTERM);
        return std::nullopt;
    }
    return std::pair{":" + number, pid};
}

struct Start {
    double loaded_ms = -1;       // exec to the page's load event
    double painted_ms = -1;      // exec to the first frame showing the content
    double cpu_ms = -1;          // CPU time of the probe and its web processes by that frame
    double settled_ms = -1;      // exec to the frame after the opening animations
    double settled_cpu_ms = -1;  // CPU time by then
};

// The web processes of a probe outlive it for a moment; each run waits until they are gone
// (this process is their subreaper), so no run shares the machine with the last one's.
void reap_orphans(pid_t keep) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        bool any = false;
        if (DIR* proc = opendir("/proc")) {
            while (dirent* entry = readdir(proc)) {
                char path[300];
                std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
                FILE* f = std::fopen(path, "r");
                if (!f) continue;
                char line[1024] = {};
                const bool read_line = std::fgets(line, sizeof line, f) != nullptr;
                std::fclose(f);
                const char* close_paren = read_line ? std::strrchr(line, ')') : nullptr;
                if (!close_paren) continue;
                char state = 0;
                long parent = 0;
                std::sscanf(close_paren + 2, "%c %ld", &state, &parent);
                if (parent == getpid() && std::atol(entry->d_name) != keep) any = true;
            }
            closedir(proc);
        }
        if (!any || Clock::now() > until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Start start_once(const std::string& program, const std::string& display, pid_t xvfb) {
    Start result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const auto start = Clock::now();
    pid_t pid = spawn_program({program}, fds[1], {"DISPLAY=" + display});
    close(fds[1]);
    std::string pending;
    const auto deadline = start + std::chrono::seconds(60);
    while (pid > 0 && result.settled_ms < 0 && Clock::now() < deadline) {
        pollfd wait_for{fds[0], POLLIN, 0};
        if (poll(&wait_for, 1, 1000) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            double cpu = 0, page = 0;
            if (line == "loaded" && result.loaded_ms < 0) result.loaded_ms = at;
            if (std::sscanf(line.c_str(), "painted %lf %lf", &cpu, &page) == 2) {
                result.painted_ms = at;
                result.cpu_ms = cpu;
            }
            if (std::sscanf(line.c_str(), "settled %lf %lf", &cpu, &page) == 2) {
                result.settled_ms = at;
                result.settled_cpu_ms = cpu;
            }
        }
    }
    close(fds[0]);
    if (pid > 0) {
        if (result.settled_ms < 0) kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    reap_orphans(xvfb);
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string load_average() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return "?";
    return fmt::format("{:.2f} {:.2f} {:.2f}", load[0], load[1], load[2]);
}

struct Side {
    std::vector<Start> runs;
    std::vector<double> field(double Start::*member) const {
        std::vector<double> out;
        for (const auto& r : runs) out.push_back(r.*member);
        return out;
    }
};

void print_side(const char* name, const Side& side) {
    const auto painted = side.field(&Start::painted_ms);
    fmt::print(
        "  {:<20} first frame {:7.1f} ms (min {:.1f}, max {:.1f}), CPU {:6.1f} ms   after the opening "
        "animation {:7.1f} ms, CPU {:6.1f} ms   load event {:7.1f} ms\n",
        name, median(painted), *std::min_element(painted.begin(), painted.end()),
        *std::max_element(painted.begin(), painted.end()), median(side.field(&Start::cpu_ms)),
        median(side.field(&Start::settled_ms)), median(side.field(&Start::settled_cpu_ms)),
        median(side.field(&Start::loaded_ms)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KIVO_PROBE REFERENCE_PROBE [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string kivo = argv[1], reference = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    const auto xvfb = start_xvfb();
    if (!xvfb) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    const auto& [display, xvfb_pid] = *xvfb;
    auto stop_xvfb = [&] {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
    };

    // One warm-up each, so both start from the same disk cache.
    start_once(reference, display, xvfb_pid);
    start_once(kivo, display, xvfb_pid);
    const std::string load_before = load_average();
    Side kivo_side, reference_side;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        // Turn about which goes first, so neither always follows the other.
        Start r, k;
        if (i % 2 == 0) {
            r = start_once(reference, display, xvfb_pid);
            k = start_once(kivo, display, xvfb_pid);
        } else {
            k = start_once(kivo, display, xvfb_pid);
            r = start_once(reference, display, xvfb_pid);
        }
        if (r.settled_ms < 0 || k.settled_ms < 0) {
            std::fprintf(stderr, "the %s probe did not report its frames\n", r.settled_ms < 0 ? "reference" : "kivo");
            stop_xvfb();
            return 1;
        }
        reference_side.runs.push_back(r);
        kivo_side.runs.push_back(k);
        ratios.push_back(k.painted_ms / r.painted_ms);
    }
    stop_xvfb();

    fmt::print("startup: exec to the first frame showing the page's content, medians of {} runs each, in turns\n",
               runs);
    fmt::print("  (Xvfb on {}, load average {} before, {} after)\n", display, load_before, load_average());
    print_side("one line of text", reference_side);
    print_side("kivo start dialog", kivo_side);
    const double k = median(kivo_side.field(&Start::painted_ms)), r = median(reference_side.field(&Start::painted_ms));
    const auto over = [&](double Start::*member) {
        return median(kivo_side.field(member)) / median(reference_side.field(member));
    };
    fmt::print(
        "  ratio kivo / reference  first frame {:.2f} (median of the runs' ratios {:.2f}), CPU {:.2f}   after "
        "the opening animation {:.2f}, CPU {:.2f}   load event {:.2f}\n",
        k / r, median(ratios), over(&Start::cpu_ms), over(&Start::settled_ms), over(&Start::settled_cpu_ms),
        over(&Start::loaded_ms));
    fmt::print("  aim, first frame within 1.2 times: {}\n", k / r <= 1.2 ? "met" : "not met");
    return 0;
}
