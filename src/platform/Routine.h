/*
 * Wraps a coroutine in a move-only owner that destroys its frame. A routine starts suspended; each
 * co_await of WaitSeconds or WaitFrame records the wait in the promise and suspends again, leaving
 * the timing to whatever resumes it. An exception escaping the body is stored in the promise
 * instead of leaving the resume call.
 */
#pragma once
// Resumable routines as C++20 coroutines. A routine waits in game time:
//     kb::Routine Loader::load(float wait) { co_await kb::WaitSeconds{wait}; ...; co_await kb::WaitFrame{}; }
#include <coroutine>
#include <exception>
#include <utility>

namespace kb {

struct WaitSeconds {
    float seconds;
};
struct WaitFrame {};

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Seconds, Frame };
        Wait wait = Wait::None;
        float seconds = 0.0f;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so error can still be read and the owner's
        // destroy() stays valid.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(WaitSeconds w) {
            wait = Wait::Seconds;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitFrame) {
            wait = Wait::Frame;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Gives up ownership: the caller must destroy the returned handle, and this Routine becomes
    // empty.
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

}  // namespace kb
