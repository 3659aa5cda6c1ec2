#include "internal/util/fiber.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/context/stack_context.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <boost/context/detail/fcontext.hpp>
#endif

#include "internal/util/fiber_asio.hpp"

namespace pos::util {

namespace asio = boost::asio;

namespace {

thread_local Fiber* tl_current = nullptr;

// Fiber stacks: mapped with a guard page below them (an overflow faults
// instead of overwriting memory), and kept per thread for the next fiber, so
// that a request costs no mapping once the thread has served a few.
constexpr std::size_t kStackSize = 1024 * 1024;   // virtual; only the pages touched are backed
constexpr std::size_t kCachedStacks = 64;

std::size_t page_size() {
    static const std::size_t n = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return n;
}

struct StackCache {
    std::vector<void*> free;  // bases of kStackSize + guard mappings
    ~StackCache() {
        for (void* base : free) ::munmap(base, kStackSize + page_size());
    }
};
thread_local StackCache tl_stacks;

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer keeps a call stack per thread and cannot see Boost.Context's
// stack switches, so with many fibers on one thread its stack runs over. Each
// fiber stack gets a ThreadSanitizer fiber of its own, and every switch (all go
// through jump_fcontext or ontop_fcontext) first tells it which one it enters:
// the fiber whose stack holds the target context, or else the thread's own. A
// fiber may be made on one thread and run on another, so the table is shared.
struct TsanStack {
    char* lo;
    char* hi;
    void* fiber;
};
std::mutex g_tsan_mu;
std::vector<TsanStack> g_tsan_stacks;
thread_local void* tl_tsan_thread_fiber = nullptr;
thread_local bool tl_tsan_on_fiber = false;

void tsan_stack_allocated(char* lo, char* hi) {
    std::lock_guard lk(g_tsan_mu);
    g_tsan_stacks.push_back({lo, hi, __tsan_create_fiber(0)});
}

void tsan_stack_released(char* lo) {
    std::lock_guard lk(g_tsan_mu);
    for (auto it = g_tsan_stacks.begin(); it != g_tsan_stacks.end(); ++it) {
        if (it->lo != lo) continue;
        __tsan_destroy_fiber(it->fiber);
        g_tsan_stacks.erase(it);
        return;
    }
}

// Not instrumented itself: it returns on the fiber it switched to.
__attribute__((no_sanitize("thread"))) void tsan_enter(void* to) {
    if (!tl_tsan_on_fiber && tl_tsan_thread_fiber == nullptr) tl_tsan_thread_fiber = __tsan_get_current_fiber();
    auto* p = static_cast<char*>(to);
    void* target = tl_tsan_thread_fiber;
    {
        std::lock_guard lk(g_tsan_mu);
        for (const auto& s : g_tsan_stacks) {
            if (p >= s.lo && p < s.hi) {
                target = s.fiber;
                break;
            }
        }
    }
    tl_tsan_on_fiber = target != tl_tsan_thread_fiber;
    __tsan_switch_to_fiber(target, 0);
}
#endif

struct CachedStack {
    boost::context::stack_context allocate() {
        void* base = nullptr;
        if (!tl_stacks.free.empty()) {
            base = tl_stacks.free.back();
            tl_stacks.free.pop_back();
        } else {
            base = ::mmap(nullptr, kStackSize + page_size(), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (base == MAP_FAILED) throw std::bad_alloc();
            ::mprotect(base, page_size(), PROT_NONE);
        }
#if defined(__SANITIZE_ADDRESS__)
        // A reused stack may still carry the scope marks of the fiber that ran
        // on it last; the new fiber starts on clean memory.
        __asan_unpoison_memory_region(static_cast<char*>(base) + page_size(), kStackSize);
#endif
#if defined(__SANITIZE_THREAD__)
        tsan_stack_allocated(static_cast<char*>(base) + page_size(), static_cast<char*>(base) + page_size() + kStackSize);
#endif
        boost::context::stack_context sc;
        sc.size = kStackSize;
        sc.sp = static_cast<char*>(base) + page_size() + kStackSize;
        return sc;
    }
    void deallocate(boost::context::stack_context& sc) noexcept {
        void* base = static_cast<char*>(sc.sp) - kStackSize - page_size();
#if defined(__SANITIZE_THREAD__)
        tsan_stack_released(static_cast<char*>(base) + page_size());
#endif
        if (tl_stacks.free.size() < kCachedStacks) {
            tl_stacks.free.push_back(base);
        } else {
            ::munmap(base, kStackSize + page_size());
        }
    }
};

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

Fiber* Fiber::current() { return tl_current; }

void Fiber::suspend(const std::function<void(std::function<void()> resume)>& arm) {
    Fiber* self = this;
    tl_current = nullptr;
    asio::async_initiate<asio::basic_yield_context<asio::any_io_executor>, void()>(
        [&arm](auto handler) {
            auto h = std::make_shared<decltype(handler)>(std::move(handler));
            arm([h]() mutable { asio::post(std::move(*h)); });
        },
        impl_.yield);
    tl_current = self;
}

FiberAway::FiberAway(Fiber* f) : fiber_(f) { tl_current = nullptr; }
FiberAway::~FiberAway() { tl_current = fiber_; }

void SpawnFiber(const asio::any_io_executor& ex, std::function<void()> body) {
    asio::spawn(
        ex, std::allocator_arg, CachedStack{},
        [body = std::move(body)](asio::basic_yield_context<asio::any_io_executor> yield) {
            Fiber::Impl impl{yield};
            Fiber fiber(impl);
            tl_current = &fiber;
            try {
                body();
            } catch (...) {
            }
            tl_current = nullptr;
        },
        asio::detached);
}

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

#if defined(__SANITIZE_THREAD__)
// The library's switches, wrapped (this definition comes before the shared
// library's in symbol lookup; the library's own is found behind it).
namespace boost::context::detail {

extern "C" __attribute__((no_sanitize("thread"))) transfer_t jump_fcontext(fcontext_t const to, void* vp) {
    using Jump = transfer_t (*)(fcontext_t, void*);
    static const auto next = reinterpret_cast<Jump>(::dlsym(RTLD_NEXT, "jump_fcontext"));
    pos::util::tsan_enter(to);
    return next(to, vp);
}

extern "C" __attribute__((no_sanitize("thread"))) transfer_t ontop_fcontext(fcontext_t const to, void* vp,
                                                                             transfer_t (*fn)(transfer_t)) {
    using Ontop = transfer_t (*)(fcontext_t, void*, transfer_t (*)(transfer_t));
    static const auto next = reinterpret_cast<Ontop>(::dlsym(RTLD_NEXT, "ontop_fcontext"));
    pos::util::tsan_enter(to);
    return next(to, vp, fn);
}

}  // namespace boost::context::detail
#endif
