/*
 * Runs a test body on a pthread of the given stack size and waits for it to end.
 */
#include "tests/support/SmallStack.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace kb::test {

void onSmallStack(std::size_t bytes, const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // The thread gets only the address of `body`; the join below keeps the caller's object alive
    // until it finishes.
    const int made = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attr);
    ASSERT_EQ(made, 0) << "no thread with a " << bytes << "-byte stack";
    pthread_join(thread, nullptr);
}

}  // namespace kb::test
