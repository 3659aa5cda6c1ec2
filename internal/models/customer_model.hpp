#pragma once
// Domain shapes of customers: the requests of the customer rules and their replies.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/models/paginated_response.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateCustomerRequest {
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address;
};

// Each field given replaces the stored one.
struct UpdateCustomerRequest {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address;
    std::optional<bool> is_active;
};

struct ListCustomersQuery {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::optional<bool> is_active;
    std::optional<bool> is_default;
    std::string sort_by;      // "", "name", "email", "created_at" or "updated_at"
    std::string sort_order;   // "", "asc" or "desc"
};

struct CustomerResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address;
    bool is_default = false;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

using PaginatedCustomers = PaginatedResponse<CustomerResponse>;

}  // namespace pos::models
