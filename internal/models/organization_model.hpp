#pragma once
// Domain shapes of organizations and sign-up.

#include <optional>
#include <string>

#include "internal/entities/outlet_entity.hpp"
#include "internal/entities/user_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct OrganizationResponse {
    util::Uuid id{};
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::string plan_type;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

using Organization = OrganizationResponse;

// The sign-up fields.
struct CreateOrganizationRequest {
    std::string organization_name;
    std::optional<std::string> organization_email;
    std::optional<std::string> organization_phone_number;
    std::string plan_type;
    std::string admin_name;
    std::string admin_email;
    std::string admin_password;
    std::string outlet_name;
    std::optional<std::string> outlet_address;
    std::optional<std::string> outlet_timezone;
    std::string outlet_currency;
};

// Absent fields leave the stored value as it is.
struct UpdateOrganizationRequest {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::optional<std::string> plan_type;
};

// The three rows sign-up creates, as stored.
struct CreateOrganizationResponse {
    OrganizationResponse organization;
    entities::User admin_user;
    entities::Outlet default_outlet;
};

}  // namespace pos::models
