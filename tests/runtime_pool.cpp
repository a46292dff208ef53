// The runtime's pool when the system refuses a new thread: pthread_create is replaced in
// this test program, and fails while `refuse_threads` is set.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.hpp"

namespace {
std::atomic<bool> refuse_threads{false};
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (refuse_threads) return EAGAIN;
    return real(thread, attributes, start, argument);
}

namespace kivo::runtime {
namespace {

TEST(PoolThreadStart, AFailedStartDropsTheJobAndLeavesThePoolAsItWas) {
    Pool pool(1);
    std::atomic<int> refused_ran{0};
    refuse_threads = true;
    EXPECT_THROW(pool.post([&] { ++refused_ran; }), std::system_error);
    refuse_threads = false;

    // The pool of one still works: the refused thread was not counted, so the next job
    // starts one. The refused job is not run before (or after) the next.
    std::promise<int> seen;
    pool.post([&] { seen.set_value(refused_ran.load()); });
    auto answer = seen.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the pool stopped working";
    EXPECT_EQ(answer.get(), 0);

    std::promise<void> later;
    pool.post([&] { later.set_value(); });
    later.get_future().wait();
    EXPECT_EQ(refused_ran.load(), 0);
}

TEST(PoolThreadStart, ABusyPoolThatCannotGrowDropsOnlyTheNewJob) {
    Pool pool(2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> first_started;
    pool.post([&, released] {
        first_started.set_value();
        released.wait();
    });
    first_started.get_future().wait();

    std::atomic<bool> refused_ran{false};
    refuse_threads = true;
    EXPECT_THROW(pool.post([&] { refused_ran = true; }), std::system_error);
    refuse_threads = false;

    // The refused thread was not counted: while the first job still holds its thread, the
    // pool grows to its second one for the next job.
    auto beside = std::make_shared<std::promise<void>>();
    pool.post([beside] { beside->set_value(); });
    EXPECT_EQ(beside->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the pool did not start its second thread";

    release.set_value();
    std::promise<void> done;
    pool.post([&] { done.set_value(); });
    done.get_future().wait();
    EXPECT_FALSE(refused_ran.load());
}

}  // namespace
}  // namespace kivo::runtime
