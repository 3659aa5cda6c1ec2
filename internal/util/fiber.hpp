#pragma once
// Fibers: the stackful coroutines that request handlers run in on the I/O
// threads, and the hand-off of blocking or CPU-heavy work to a small pool.
//
// Code below the handlers keeps its synchronous shape: a database call
// suspends the calling fiber while PostgreSQL answers, and
//
//   auto hash = util::RunBlocking([&] { return expensive(password); });
//
// runs the function on the pool and resumes the fiber with its result. Outside
// a fiber (start-up, tests, pool threads) both simply run on the calling thread.

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace pos::util {

class Fiber {
public:
    struct Impl;
    explicit Fiber(Impl& impl) : impl_(impl) {}
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // The fiber running on this thread, or null.
    static Fiber* current();

    // Suspends this fiber. `arm` runs first and receives the function that
    // resumes it; that function must be called exactly once, from any thread.
    void suspend(const std::function<void(std::function<void()> resume)>& arm);

    Impl& impl() { return impl_; }

private:
    Impl& impl_;
};

// Runs job on the blocking pool (bcrypt, object-store calls, child processes)
// and waits for it: a fiber suspends meanwhile, any other caller runs it itself.
void RunOnPool(const std::function<void()>& job);

template <class F>
auto RunBlocking(F&& f) -> std::invoke_result_t<F&> {
    using T = std::invoke_result_t<F&>;
    if (Fiber::current() == nullptr) return f();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        RunOnPool([&] {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> out;
        RunOnPool([&] {
            try {
                out.emplace(f());
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure) std::rethrow_exception(failure);
        return std::move(*out);
    }
}

}  // namespace pos::util
