#pragma once
// Request and reply shapes of the outlet routes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// The JSON form of an outlet.
struct OutletResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::string address;                       // "" when the outlet has none
    std::optional<std::string> phone_number;   // always null in practice
    std::string business_type;
    std::string currency;
    double tax_rate = 0;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};

// {"outlets":[...],"total_count","page","limit","total_pages"}
struct ListOutletsResponse : PagedList<OutletResponse> {
    util::Json to_json() const { return PagedList::to_json("outlets"); }
};

// Filled from the query string and the request context, never from a body.
struct ListOutletsRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    util::Uuid organization_id{};
    std::optional<std::string> business_type;
    std::optional<bool> is_active;
};

struct UpdateOutletRequest {
    util::Uuid organization_id{};   // the caller's, set by the handler
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::string> phone_number;
    std::optional<double> tax_rate;
    std::optional<bool> is_active;

    // Keys that are absent or null leave their field unset.
    static Result<UpdateOutletRequest> FromJson(const nlohmann::json& body);
};

struct CreateOutletRequest {
    util::Uuid organization_id{};
    std::string name;
    std::string address;
    std::optional<std::string> phone_number;
    std::string business_type;
    std::string currency;
    double tax_rate = 0;
};

}  // namespace pos::contract
