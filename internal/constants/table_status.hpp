#pragma once
// The states of a dining table, compared exactly (letter case counts).

#include <array>
#include <string>
#include <string_view>

namespace pos::constants {

// A text type: one of the values below.
using TableStatus = std::string;

inline constexpr std::string_view TableStatusAvailable = "available";
inline constexpr std::string_view TableStatusOccupied = "occupied";
inline constexpr std::string_view TableStatusReserved = "reserved";
inline constexpr std::string_view TableStatusCleaning = "cleaning";
inline constexpr std::string_view TableStatusMaintenance = "maintenance";

inline constexpr std::array<std::string_view, 5> AllTableStatuses = {
    TableStatusAvailable, TableStatusOccupied, TableStatusReserved, TableStatusCleaning, TableStatusMaintenance,
};

inline bool IsValidTableStatus(std::string_view value) {
    for (auto s : AllTableStatuses) {
        if (s == value) return true;
    }
    return false;
}

}  // namespace pos::constants
