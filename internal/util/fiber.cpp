#include "internal/util/fiber.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <vector>

#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/context/stack_context.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "internal/util/fiber_asio.hpp"
#include "internal/util/fiber_sanitizer.hpp"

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
#if defined(POS_FIBER_SWITCH_HOOKS)
        sanitized_stack_allocated(static_cast<char*>(base) + page_size(),
                                  static_cast<char*>(base) + page_size() + kStackSize);
#endif
        boost::context::stack_context sc;
        sc.size = kStackSize;
        sc.sp = static_cast<char*>(base) + page_size() + kStackSize;
        return sc;
    }
    void deallocate(boost::context::stack_context& sc) noexcept {
        void* base = static_cast<char*>(sc.sp) - kStackSize - page_size();
#if defined(POS_FIBER_SWITCH_HOOKS)
        sanitized_stack_released(static_cast<char*>(base) + page_size());
#endif
        if (tl_stacks.free.size() < kCachedStacks) {
            tl_stacks.free.push_back(base);
        } else {
            ::munmap(base, kStackSize + page_size());
        }
    }
};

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

}  // namespace pos::util
