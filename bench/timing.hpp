#pragma once
// What the benchmarks that run their steps in turns share: one timed run of a step (wall clock
// and this thread's CPU), the median of the runs, and the load average printed beside them.

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace kivo::bench {

struct Took {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this thread
};

inline double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline Took time_once(const std::function<void()>& body) {
    const double cpu_start = thread_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {wall.count(), thread_cpu_seconds() - cpu_start};
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median wall-clock and CPU times of a step's runs, each taken on its own.
inline Took median_of(const std::vector<Took>& runs) {
    std::vector<double> wall, cpu;
    for (const auto& r : runs) {
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
    }
    return {median(std::move(wall)), median(std::move(cpu))};
}

// The three load averages as "1.00 2.00 3.00", or "?" where the system gives none.
inline std::string load_average() {
    double load[3] = {};
    if (::getloadavg(load, 3) != 3) return "?";
    return fmt::format("{:.2f} {:.2f} {:.2f}", load[0], load[1], load[2]);
}

// One measured step: its times in every run, and its ratio to the reference of the same run.
struct Step {
    const char* name;
    std::function<void()> body;
    std::vector<Took> runs{};
    std::vector<double> wall_ratio{}, cpu_ratio{};
};

}  // namespace kivo::bench
