#pragma once
// The asynchronous runtime that command bodies run on: a fixed set of worker threads for
// tasks, and a growing pool for work that blocks (file reads, the import worker).

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace kivo::runtime {

class Pool {
public:
    // max_threads == 0 means one per hardware thread. Threads start lazily, as work arrives.
    explicit Pool(std::size_t max_threads);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void post(std::function<void()> job);
    std::size_t thread_count() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The process-wide runtime, made on first use and never torn down: tasks may still be
// running while the process ends.
Pool& tasks();
Pool& blocking();

inline void spawn(std::function<void()> task) { tasks().post(std::move(task)); }

template <class F>
auto spawn_blocking(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    auto result = job->get_future();
    blocking().post([job] { (*job)(); });
    return result;
}

}  // namespace kivo::runtime
