#pragma once
// The connection pool of one database handle (internal to the database layer):
// idle connections, the count of open ones, fibers and threads waiting for a
// connection, and the lease that hands a connection back.
//
// Pool rules: at most max_open connections exist, those of the I/O threads
// included (callers wait for one to come back when the limit is reached; the
// I/O threads take at most half of the limit, so units of work always find
// room); at most max_idle stay open while unused; a connection older than
// max_lifetime is closed instead of being reused; a connection whose link
// broke is never reused.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "internal/db/connection.hpp"
#include "internal/db/database.hpp"
#include "internal/util/fiber_asio.hpp"

namespace pos::db {

namespace detail {
inline std::atomic<std::uint64_t> next_core_id{1};
}  // namespace detail

struct Database::Core {
    std::uint64_t id = detail::next_core_id.fetch_add(1);
    std::string dsn;
    PoolOptions options;

    // A fiber waiting for a connection; whoever claims it first (a release, or
    // the fiber's own deadline) resumes it.
    struct Waiter {
        std::atomic<bool> claimed{false};
        std::function<void()> resume;
    };

    std::mutex mu;
    std::condition_variable freed;
    std::deque<std::unique_ptr<detail::Connection>> idle;   // most recently used at the back
    std::deque<std::shared_ptr<Waiter>> fiber_waiters;
    std::int64_t open = 0;                          // idle + leased + loop
    std::int64_t loop = 0;                          // the I/O threads' ones

    bool expired(const detail::Connection& c) const {
        if (options.max_lifetime_s <= 0) return false;
        return detail::Clock::now() - c.born >= std::chrono::seconds(options.max_lifetime_s);
    }
    bool limited() const { return options.max_open > 0; }
    detail::Clock::time_point deadline(bool long_running) const {
        return detail::Clock::now() + (long_running ? options.long_statement_timeout : options.statement_timeout);
    }

    // Called with mu held: wakes up to n waiters (after the caller unlocks).
    std::vector<std::function<void()>> take_waiters(std::size_t n) {
        std::vector<std::function<void()>> out;
        while (out.size() < n && !fiber_waiters.empty()) {
            auto w = std::move(fiber_waiters.front());
            fiber_waiters.pop_front();
            if (!w->claimed.exchange(true)) out.push_back(std::move(w->resume));
        }
        return out;
    }

    void wake(std::unique_lock<std::mutex>& lk, std::size_t n = 1) {
        auto ws = take_waiters(n);
        lk.unlock();
        if (n == 1) freed.notify_one();
        else freed.notify_all();
        for (auto& w : ws) w();
    }

    // Called with mu held: takes every idle connection whose link is gone out
    // of the pool (the caller closes them outside the lock).
    void sweep_locked(std::vector<std::unique_ptr<detail::Connection>>& dead) {
        for (auto it = idle.begin(); it != idle.end();) {
            if ((*it)->check_link()) {
                ++it;
                continue;
            }
            dead.push_back(std::move(*it));
            it = idle.erase(it);
            --open;
        }
    }

    // A link broke somewhere: the database may have gone away under every
    // idle connection.
    void link_broke() {
        std::vector<std::unique_ptr<detail::Connection>> dead;   // closed outside the lock
        std::unique_lock lk(mu);
        sweep_locked(dead);
        if (dead.empty()) return;
        wake(lk, dead.size());
    }

    Result<std::unique_ptr<detail::Connection>> acquire(detail::Clock::time_point deadline) {
        std::vector<std::unique_ptr<detail::Connection>> to_close;  // closed outside the lock
        std::unique_lock lk(mu);
        for (;;) {
            while (!idle.empty()) {
                auto c = std::move(idle.back());
                idle.pop_back();
                if (expired(*c)) {
                    --open;
                    to_close.push_back(std::move(c));
                    continue;
                }
                if (!c->check_link()) {
                    --open;
                    to_close.push_back(std::move(c));
                    sweep_locked(to_close);
                    continue;
                }
                lk.unlock();
                return c;
            }
            if (!limited() || open < options.max_open) {
                ++open;
                break;
            }
            if (detail::Clock::now() >= deadline) return fail(Error::internal(detail::timeout_failure().text));
            if (util::Fiber* f = util::Fiber::current()) {
                // Wait without holding up the thread's other fibers. The lock is
                // not held across the switch (each side takes its own), so what
                // was freed in between is looked at again before waiting.
                lk.unlock();
                auto w = std::make_shared<Waiter>();
                boost::asio::steady_timer timer(util::executor_of(*f));
                f->suspend([&](std::function<void()> resume) {
                    std::unique_lock wait_lk(mu);
                    if (!idle.empty() || open < options.max_open) {
                        wait_lk.unlock();
                        resume();
                        return;
                    }
                    w->resume = std::move(resume);
                    fiber_waiters.push_back(w);
                    wait_lk.unlock();
                    timer.expires_at(deadline);
                    timer.async_wait([w](boost::system::error_code) {
                        if (!w->claimed.exchange(true)) w->resume();
                    });
                });
                timer.cancel();
                lk.lock();
            } else {
                freed.wait_until(lk, deadline);
            }
        }
        lk.unlock();
        to_close.clear();
        auto c = detail::Connection::open(dsn, deadline);
        if (!c) {
            std::unique_lock relk(mu);
            --open;
            wake(relk);
            return fail(c.error());
        }
        return c;
    }

    void release(std::unique_ptr<detail::Connection> c) {
        if (!c) return;
        c->detach();
        const bool broke = c->bad();
        const bool keep = !broke && !c->in_flight() && !expired(*c);
        {
            std::unique_lock lk(mu);
            if (keep && options.max_idle > 0 && static_cast<std::int64_t>(idle.size()) < options.max_idle) {
                idle.push_back(std::move(c));
            } else {
                --open;
            }
            wake(lk);
        }
        c.reset();   // closed here (when not kept), outside the lock
        if (broke) link_broke();
    }

    // An I/O thread asks for a connection of its own.
    bool reserve_loop() {
        std::unique_ptr<detail::Connection> evicted;
        std::lock_guard lk(mu);
        if (limited()) {
            if (loop >= options.max_open / 2) return false;
            if (open >= options.max_open) {
                if (idle.empty()) return false;
                evicted = std::move(idle.front());   // the least recently used idle one makes room
                idle.pop_front();
                --open;
            }
        }
        ++open;
        ++loop;
        return true;
    }

    void loop_closed() {
        std::unique_lock lk(mu);
        --open;
        --loop;
        wake(lk);
    }
};

namespace detail {

// A leased connection that goes back to the pool when the lease ends.
class Lease {
public:
    Lease() = default;
    Lease(Database::Core* pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept : pool_(o.pool_), c_(std::move(o.c_)) {}
    Lease& operator=(Lease&& o) noexcept {
        reset();
        pool_ = o.pool_;
        c_ = std::move(o.c_);
        return *this;
    }
    ~Lease() { reset(); }
    void reset() {
        if (c_ && pool_) pool_->release(std::move(c_));
        c_.reset();
    }
    Connection& get() { return *c_; }
    explicit operator bool() const { return c_ != nullptr; }

private:
    Database::Core* pool_ = nullptr;
    std::unique_ptr<Connection> c_;
};

}  // namespace detail

}  // namespace pos::db
