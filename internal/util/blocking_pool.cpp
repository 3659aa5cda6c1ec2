// The blocking pool behind RunOnPool and RunBlocking (declared in fiber.hpp).

#include "internal/util/fiber.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pos::util {

namespace {

// The blocking pool: a few plain threads taking jobs in order. It lives until
// the process ends (its threads are never joined: a job stuck in a network
// call must not hold up the exit).
class BlockingPool {
public:
    explicit BlockingPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) std::thread([this] { run(); }).detach();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard lk(mu_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lk(mu_);
                cv_.wait(lk, [&] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
};

BlockingPool& pool() {
    static BlockingPool* p = new BlockingPool(std::max(8u, 2 * std::max(1u, std::thread::hardware_concurrency())));
    return *p;
}

}  // namespace

void RunOnPool(const std::function<void()>& job) {
    Fiber* f = Fiber::current();
    if (f == nullptr) {
        job();
        return;
    }
    f->suspend([&job](std::function<void()> resume) {
        pool().post([&job, resume = std::move(resume)] {
            job();
            resume();
        });
    });
}

}  // namespace pos::util
