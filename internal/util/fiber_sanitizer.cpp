#include "internal/util/fiber_sanitizer.hpp"

#if defined(POS_FIBER_SWITCH_HOOKS)
#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <mutex>
#include <vector>

#include <boost/context/detail/fcontext.hpp>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace pos::util {

namespace {

// Sanitizer builds only. Boost.Context switches stacks in assembly that the
// sanitizers cannot see: ThreadSanitizer's call stack per thread then runs over,
// and AddressSanitizer takes a fiber's frames for the thread's (an exception
// thrown on a fiber then confuses it). Every switch goes through the library's
// jump_fcontext or ontop_fcontext and every new context through make_fcontext;
// the wrappers at the end of this file announce each switch to the sanitizer:
// its target is the fiber stack that holds the target context, or else the
// thread's own stack. A fiber may be made on one thread and run on another,
// so the table of fiber stacks is shared.
namespace ctx = boost::context::detail;

struct SanitizedStack {
    char* lo;
    char* hi;
    void* tsan_fiber;                    // ThreadSanitizer's fiber for this stack
    void (*entry)(ctx::transfer_t);      // the context's own entry function
};
std::mutex g_stacks_mu;
std::vector<SanitizedStack> g_stacks;

// The fiber stack that holds p (a context's top of stack counts as inside), or
// null; called with g_stacks_mu held.
__attribute__((no_sanitize("address", "thread"))) SanitizedStack* stack_holding(const void* p) {
    auto* c = static_cast<const char*>(p);
    for (auto& s : g_stacks) {
        if (c > s.lo && c <= s.hi) return &s;
    }
    return nullptr;
}

__attribute__((no_sanitize("address", "thread"))) bool find_stack(const void* p, SanitizedStack& out) {
    std::lock_guard lk(g_stacks_mu);
    const SanitizedStack* s = stack_holding(p);
    if (s == nullptr) return false;
    out = *s;
    return true;
}

// Records the entry function of a context made on one of our stacks; false when
// sp is on none of them.
__attribute__((no_sanitize("address", "thread"))) bool set_entry(const void* sp, void (*entry)(ctx::transfer_t)) {
    std::lock_guard lk(g_stacks_mu);
    SanitizedStack* s = stack_holding(sp);
    if (s == nullptr) return false;
    s->entry = entry;
    return true;
}

#if defined(__SANITIZE_THREAD__)
thread_local void* tl_tsan_thread_fiber = nullptr;
thread_local bool tl_tsan_on_fiber = false;

// Not instrumented itself: it returns on the fiber it switched to.
__attribute__((no_sanitize("thread"))) void before_switch(const void* to) {
    if (!tl_tsan_on_fiber && tl_tsan_thread_fiber == nullptr) tl_tsan_thread_fiber = __tsan_get_current_fiber();
    SanitizedStack s;
    void* target = find_stack(to, s) ? s.tsan_fiber : tl_tsan_thread_fiber;
    tl_tsan_on_fiber = target != tl_tsan_thread_fiber;
    __tsan_switch_to_fiber(target, 0);
}
void after_switch() {}
#else
// AddressSanitizer: a switch is started on the old stack and finished on the
// new one. Use-after-return checks stay off in these builds, so no fake stack
// needs carrying across.
thread_local bool tl_asan_switching = false;
thread_local const void* tl_thread_stack = nullptr;
thread_local std::size_t tl_thread_stack_size = 0;

__attribute__((no_sanitize("address"))) void before_switch(const void* to) {
    SanitizedStack s;
    const void* bottom = nullptr;
    std::size_t size = 0;
    if (find_stack(to, s)) {
        bottom = s.lo;
        size = static_cast<std::size_t>(s.hi - s.lo);
    } else {
        if (tl_thread_stack == nullptr) {
            pthread_attr_t attr;
            void* base = nullptr;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstack(&attr, &base, &tl_thread_stack_size);
                pthread_attr_destroy(&attr);
            }
            tl_thread_stack = base;
        }
        bottom = tl_thread_stack;
        size = tl_thread_stack_size;
    }
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, bottom, size);
    tl_asan_switching = true;
}

__attribute__((no_sanitize("address"))) void after_switch() {
    if (!tl_asan_switching) return;   // finished already, by a function run on top
    tl_asan_switching = false;
    __sanitizer_finish_switch_fiber(nullptr, nullptr, nullptr);
}
#endif

// A new context starts here, on its own stack, then runs its entry function.
__attribute__((no_sanitize("address", "thread"))) void entry_on_new_stack(ctx::transfer_t t) {
    after_switch();
    char here = 0;
    SanitizedStack s{};
    find_stack(&here, s);
    s.entry(t);
}

// A function run on top of a context: the switch to that context ends first.
struct OnTop {
    ctx::transfer_t (*fn)(ctx::transfer_t);
    void* data;
};
__attribute__((no_sanitize("address", "thread"))) ctx::transfer_t run_on_top(ctx::transfer_t t) {
    const OnTop call = *static_cast<OnTop*>(t.data);
    after_switch();
    t.data = call.data;
    return call.fn(t);
}

}  // namespace

void sanitized_stack_allocated(char* lo, char* hi) {
    std::lock_guard lk(g_stacks_mu);
#if defined(__SANITIZE_THREAD__)
    g_stacks.push_back({lo, hi, __tsan_create_fiber(0), nullptr});
#else
    g_stacks.push_back({lo, hi, nullptr, nullptr});
#endif
}

void sanitized_stack_released(char* lo) {
    std::lock_guard lk(g_stacks_mu);
    for (auto it = g_stacks.begin(); it != g_stacks.end(); ++it) {
        if (it->lo != lo) continue;
#if defined(__SANITIZE_THREAD__)
        __tsan_destroy_fiber(it->tsan_fiber);
#endif
        g_stacks.erase(it);
        return;
    }
}

}  // namespace pos::util

// The library's context functions, wrapped (these definitions come before the
// shared library's in symbol lookup; the library's own are found behind them).
namespace boost::context::detail {

extern "C" __attribute__((no_sanitize("address", "thread"))) fcontext_t make_fcontext(void* sp, std::size_t size,
                                                                                   void (*fn)(transfer_t)) {
    using Make = fcontext_t (*)(void*, std::size_t, void (*)(transfer_t));
    static const auto next = reinterpret_cast<Make>(::dlsym(RTLD_NEXT, "make_fcontext"));
    if (!pos::util::set_entry(sp, fn)) return next(sp, size, fn);   // not a stack of ours: left as it is
    return next(sp, size, &pos::util::entry_on_new_stack);
}

extern "C" __attribute__((no_sanitize("address", "thread"))) transfer_t jump_fcontext(fcontext_t const to, void* vp) {
    using Jump = transfer_t (*)(fcontext_t, void*);
    static const auto next = reinterpret_cast<Jump>(::dlsym(RTLD_NEXT, "jump_fcontext"));
    pos::util::before_switch(to);
    const transfer_t t = next(to, vp);
    pos::util::after_switch();
    return t;
}

extern "C" __attribute__((no_sanitize("address", "thread"))) transfer_t ontop_fcontext(fcontext_t const to, void* vp,
                                                                                    transfer_t (*fn)(transfer_t)) {
    using Ontop = transfer_t (*)(fcontext_t, void*, transfer_t (*)(transfer_t));
    static const auto next = reinterpret_cast<Ontop>(::dlsym(RTLD_NEXT, "ontop_fcontext"));
    pos::util::OnTop call{fn, vp};
    pos::util::before_switch(to);
    const transfer_t t = next(to, &call, &pos::util::run_on_top);
    pos::util::after_switch();
    return t;
}

}  // namespace boost::context::detail
#endif
