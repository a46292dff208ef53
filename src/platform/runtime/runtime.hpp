#pragma once
// The asynchronous runtime that command bodies run on: a fixed set of worker threads for
// tasks, and a growing pool for work that blocks (file reads, the import worker).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

namespace kivo::runtime {

class Pool {
public:
    // max_threads == 0 means one per hardware thread. Threads start lazily, as work arrives.
    explicit Pool(std::size_t max_threads);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Throws std::system_error when a needed thread cannot start; the job is then dropped
    // unrun and the pool is as it was.
    void post(std::function<void()> job);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The process-wide runtime, made on first use and never torn down: tasks may still be
// running while the process ends.
Pool& tasks();
Pool& blocking();

inline void spawn(std::function<void()> task) { tasks().post(std::move(task)); }

// A fresh number for a task, counted from 1 for the process.
std::uint64_t next_task_number();
// How the runtime names a task that ended by an exception instead of finishing:
// "task {} panicked with message {}" with the message quoted (quotes, backslashes and control
// characters escaped), or "task {} panicked" when the exception carries no text.
std::string panic_text(std::uint64_t task, std::exception_ptr error);

template <class F>
auto spawn_blocking(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    auto result = job->get_future();
    blocking().post([job] { (*job)(); });
    return result;
}

}  // namespace kivo::runtime
