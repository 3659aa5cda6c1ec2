#pragma once
// The business types an outlet, a category or a product is run as.

#include <array>
#include <string>
#include <string_view>

namespace pos::constants {

// A text type: one of the values below.
using BusinessType = std::string;

inline constexpr std::string_view BusinessTypeRestaurant = "restaurant";
inline constexpr std::string_view BusinessTypeCafe = "cafe";
inline constexpr std::string_view BusinessTypeBar = "bar";
inline constexpr std::string_view BusinessTypeFastfood = "fastfood";
inline constexpr std::string_view BusinessTypeRetail = "retail";

inline constexpr std::array<std::string_view, 5> AllBusinessTypes = {
    BusinessTypeRestaurant, BusinessTypeCafe, BusinessTypeBar, BusinessTypeFastfood, BusinessTypeRetail,
};

// Exact comparison: letter case and surrounding white space count.
inline bool IsValidBusinessType(std::string_view value) {
    for (auto t : AllBusinessTypes) {
        if (t == value) return true;
    }
    return false;
}

// A text type for three-letter currency codes.
using Currency = std::string;

}  // namespace pos::constants
