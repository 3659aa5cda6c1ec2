#include "internal/util/random.hpp"

#include <array>
#include <random>

namespace pos::util {

namespace {

std::mt19937_64& ThreadEngine() {
    thread_local std::mt19937_64 engine = [] {
        std::random_device entropy;
        std::array<std::uint32_t, 8> words{};
        for (auto& w : words) w = entropy();
        std::seed_seq seq(words.begin(), words.end());
        return std::mt19937_64(seq);
    }();
    return engine;
}

// Holds no state of its own: every call uses the calling thread's engine, so a
// draw that resumes on another thread never touches an engine in use elsewhere.
class ThreadRandom final : public Random {
public:
    std::int64_t Intn(std::int64_t n) override {
        std::uniform_int_distribution<std::int64_t> dist(0, n - 1);
        return dist(ThreadEngine());
    }
};

}  // namespace

Random& SystemRandom() {
    static ThreadRandom random;
    return random;
}

}  // namespace pos::util
