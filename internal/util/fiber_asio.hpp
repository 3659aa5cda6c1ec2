#pragma once
// The Asio side of fibers, for the code that starts them (internal/web) and
// waits on sockets inside them (internal/db).

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/spawn.hpp>

#include "internal/util/fiber.hpp"

namespace pos::util {

struct Fiber::Impl {
    boost::asio::basic_yield_context<boost::asio::any_io_executor> yield;
};

// Marks the thread as running no fiber while this one waits in an Asio
// operation (another fiber may run meanwhile); restores it afterwards.
class FiberAway {
public:
    explicit FiberAway(Fiber* f);
    ~FiberAway();
    FiberAway(const FiberAway&) = delete;
    FiberAway& operator=(const FiberAway&) = delete;

private:
    Fiber* fiber_;
};

// The yield context of a fiber, for `op(..., yield_of(f)[ec])`.
inline boost::asio::basic_yield_context<boost::asio::any_io_executor>& yield_of(Fiber& f) { return f.impl().yield; }
inline boost::asio::any_io_executor executor_of(Fiber& f) { return f.impl().yield.get_executor(); }

// Starts body as a fiber on the executor (its thread runs it and every resumption).
// An exception leaving body ends the fiber and is dropped: body catches what it expects.
void SpawnFiber(const boost::asio::any_io_executor& ex, std::function<void()> body);

}  // namespace pos::util
