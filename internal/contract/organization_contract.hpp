#pragma once
// Request and reply shapes of sign-up and the organization administration routes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/outlet_contract.hpp"
#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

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

    // Fails with the decoder's text for a value of the wrong JSON type.
    static Result<CreateOrganizationRequest> FromJson(const nlohmann::json& body);
};

// Each field optional; absent or null leaves it as it is.
struct UpdateOrganizationRequest {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::optional<std::string> plan_type;

    static Result<UpdateOrganizationRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string.
struct ListOrganizationsRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::string plan_type;
};

struct OrganizationResponse {
    util::Uuid id{};
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::string plan_type;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};

// {"organizations":[...],"total_count","page","limit","total_pages"}
struct ListOrganizationsResponse : PagedList<OrganizationResponse> {
    util::Json to_json() const { return PagedList::to_json("organizations"); }
};

// The sign-up reply: the organization, its administrator (the user reply
// shape, already in JSON form) and its first outlet.
struct CreateOrganizationResponse {
    OrganizationResponse organization;
    util::Json admin_user;
    OutletResponse default_outlet;

    util::Json to_json() const;
};

}  // namespace pos::contract
