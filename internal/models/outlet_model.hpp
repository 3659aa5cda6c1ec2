#pragma once
// Domain shapes of outlets.

#include <optional>
#include <string>

#include "internal/constants/business_type.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

// An outlet as the outlet rules hand it on: the stored columns, no relations.
struct OutletResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> address;
    std::optional<std::string> timezone;
    std::string currency;
    double tax_rate = 0;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

// The domain outlet, as other domains' replies carry it.
struct Outlet {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::string address;
    std::optional<std::string> phone_number;
    constants::BusinessType business_type;
    constants::Currency currency;
    double tax_rate = 0;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

struct CreateOutletRequest {
    util::Uuid organization_id{};
    std::string name;
    std::string address;
    std::optional<std::string> phone_number;
    constants::BusinessType business_type;
    constants::Currency currency;
    double tax_rate = 0;
};

struct UpdateOutletRequest {
    util::Uuid organization_id{};
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::string> phone_number;
    std::optional<double> tax_rate;
    std::optional<bool> is_active;
};

}  // namespace pos::models
