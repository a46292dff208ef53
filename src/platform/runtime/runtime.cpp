#include "platform/runtime/runtime.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kivo::runtime {

struct Pool::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    std::size_t max_threads = 1;
    std::size_t threads = 0;
    std::size_t idle = 0;
    bool stopping = false;
};

namespace {

void work_loop(std::shared_ptr<Pool::State> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
        --state->idle;
        if (state->queue.empty()) return;  // stopping and drained
        auto job = std::move(state->queue.front());
        state->queue.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace

Pool::Pool(std::size_t max_threads) : state_(std::make_shared<State>()) {
    if (max_threads == 0) max_threads = std::max(2u, std::thread::hardware_concurrency());
    state_->max_threads = max_threads;
}

Pool::~Pool() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // Threads hold the state themselves; they drain the queue and end on their own.
}

void Pool::post(std::function<void()> job) {
    bool start_thread = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(job));
        if (state_->idle < state_->queue.size() && state_->threads < state_->max_threads) {
            ++state_->threads;
            start_thread = true;
        }
    }
    if (start_thread) std::thread(work_loop, state_).detach();
    state_->wake.notify_one();
}

std::size_t Pool::thread_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->threads;
}

Pool& tasks() {
    static Pool* pool = new Pool(0);
    return *pool;
}

Pool& blocking() {
    // Blocking work may wait on dialogs or disks; a generous bound keeps it from starving.
    static Pool* pool = new Pool(64);
    return *pool;
}

}  // namespace kivo::runtime
