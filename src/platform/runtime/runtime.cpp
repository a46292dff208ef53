#include "platform/runtime/runtime.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/hex.hpp"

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
        // A job that throws must not take the program down with it; its own caller answers.
        try {
            job();
        } catch (...) {
            std::fprintf(stderr, "%s\n", panic_text(next_task_number(), std::current_exception()).c_str());
        }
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
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(job));
        if (state_->idle < state_->queue.size() && state_->threads < state_->max_threads) {
            // Started under the lock (the new thread waits for it), so a thread that cannot
            // start takes its job back out before any worker could see it: the caller's
            // failure is the job's only outcome and the count stays true.
            try {
                std::thread(work_loop, state_).detach();
            } catch (...) {
                state_->queue.pop_back();
                throw;
            }
            ++state_->threads;
        }
    }
    state_->wake.notify_one();
}

std::uint64_t next_task_number() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

std::string panic_text(std::uint64_t task, std::exception_ptr error) {
    const std::string plain = "task " + std::to_string(task) + " panicked";
    std::string message;
    try {
        if (!error) return plain;
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        return plain;
    }
    std::string quoted = "\"";
    for (std::size_t i = 0; i < message.size(); ++i) {
        auto c = static_cast<unsigned char>(message[i]);
        unsigned control = 0x100;  // none
        if (c < 0x20 || c == 0x7f) control = c;
        // U+0080 to U+009F, encoded as C2 80 to C2 9F.
        if (c == 0xc2 && i + 1 < message.size() && (static_cast<unsigned char>(message[i + 1]) & 0xe0) == 0x80)
            control = static_cast<unsigned char>(message[++i]);
        switch (control) {
        case '\n': quoted += "\\n"; continue;
        case '\r': quoted += "\\r"; continue;
        case '\t': quoted += "\\t"; continue;
        case 0: quoted += "\\0"; continue;
        case 0x100: break;
        default:
            quoted += "\\u{";
            if (control >= 0x10) quoted += hex::DIGITS[control >> 4];
            quoted += hex::DIGITS[control & 0xf];
            quoted += '}';
            continue;
        }
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += static_cast<char>(c);
    }
    quoted += '"';
    return plain + " with message " + quoted;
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
