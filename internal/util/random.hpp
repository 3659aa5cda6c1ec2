#pragma once
// Pseudo-random draws: a uniform integer below a bound and a uniform
// permutation. The process generator keeps one engine per thread, seeded once
// from the system's entropy source, so concurrent draws never share or disturb
// one sequence; tests pass a generator of their own.

#include <cstdint>
#include <utility>
#include <vector>

namespace pos::util {

class Random {
public:
    virtual ~Random() = default;
    // A uniform integer in [0, n); n must be at least 1.
    virtual std::int64_t Intn(std::int64_t n) = 0;
};

// The process generator (thread-safe: each thread draws from its own engine).
Random& SystemRandom();

// Fisher-Yates, driven by rng: every permutation equally likely.
template <class T>
void Shuffle(std::vector<T>& items, Random& rng) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(rng.Intn(static_cast<std::int64_t>(i)));
        std::swap(items[i - 1], items[j]);
    }
}

}  // namespace pos::util
