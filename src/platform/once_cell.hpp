#pragma once
// A process-wide cell filled once, on first use, and never reset. Callers that arrive
// while the first one fills it wait; later callers read the stored value at once.

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace kivo {

template <class T>
class OnceCell {
public:
    constexpr OnceCell() = default;
    OnceCell(const OnceCell&) = delete;
    OnceCell& operator=(const OnceCell&) = delete;

    template <class Init>
    const T& get_or_init(Init&& init) {
        std::call_once(once_, [&] {
            value_.emplace(std::forward<Init>(init)());
            filled_.store(true, std::memory_order_release);
        });
        return *value_;
    }

    // The stored value, or nullptr while the cell is still empty; never fills it.
    const T* get() const { return filled_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

private:
    std::once_flag once_;
    std::optional<T> value_;
    std::atomic<bool> filled_ = false;
};

}  // namespace kivo
