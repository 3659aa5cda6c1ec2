/*
 * Names the plans as text constants and checks a string against them exactly, so "Basic" and the
 * empty string are refused.
 */
#pragma once
// The plans an organization can be on.

#include <array>
#include <string>
#include <string_view>

namespace pos::constants {

using PlanType = std::string;

inline constexpr std::string_view PlanTypeBasic = "basic";
inline constexpr std::string_view PlanTypePremium = "premium";
inline constexpr std::string_view PlanTypeEnterprise = "enterprise";

// A new plan must be listed here too, because the check below reads only this array.
inline constexpr std::array<std::string_view, 3> AllPlanTypes = {PlanTypeBasic, PlanTypePremium, PlanTypeEnterprise};

inline bool IsValidPlanType(std::string_view value) {
    for (auto p : AllPlanTypes) {
        if (p == value) return true;
    }
    return false;
}

}  // namespace pos::constants
