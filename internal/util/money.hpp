#pragma once
// Money compared and summed in cents, never as raw binary floats.

#include <cstdint>

namespace pos::util {

// The amount rounded half away from zero to whole cents.
inline std::int64_t ToCents(double amount) {
    return static_cast<std::int64_t>(amount * 100 + (amount < 0 ? -0.5 : 0.5));
}
inline double FromCents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

}  // namespace pos::util
