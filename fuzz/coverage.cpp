// Coverage feedback for libFuzzer from code built by g++. GCC instruments every
// basic block with a call to __sanitizer_cov_trace_pc, which today's libFuzzer
// no longer accepts; the fuzz build links with --wrap so those calls land here
// instead, and each block's return address is counted in libFuzzer's "extra
// counters" section, which libFuzzer reads as coverage. Comparisons reach
// libFuzzer's own __sanitizer_cov_trace_cmp* hooks directly.

#include <cstdint>

namespace {
constexpr std::uintptr_t kCounters = 1u << 18;
}

extern "C" {

__attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t pos_fuzz_pc_counters[kCounters];

__attribute__((no_sanitize_coverage, no_sanitize_address, no_sanitize_undefined)) void
__wrap___sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    auto& counter = pos_fuzz_pc_counters[(pc ^ (pc >> 18)) & (kCounters - 1)];
    // Saturating, so a hot block never wraps back to "unseen".
    if (counter != 0xff) ++counter;
}

// GCC also traces floating-point comparisons, which libFuzzer has no hooks for.
__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}

}  // extern "C"
