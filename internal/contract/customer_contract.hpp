#pragma once
// Request and reply shapes of the customer routes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

struct CreateCustomerRequest {
    std::string name{};
    std::optional<std::string> email{};
    std::optional<std::string> phone{};
    std::optional<std::string> address{};

    static Result<CreateCustomerRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdateCustomerRequest {
    std::optional<std::string> name{};
    std::optional<std::string> email{};
    std::optional<std::string> phone{};
    std::optional<std::string> address{};
    std::optional<bool> is_active{};

    static Result<UpdateCustomerRequest> FromJson(const nlohmann::json& body);
};

struct SetDefaultCustomerRequest {
    util::Uuid customer_id{};

    static Result<SetDefaultCustomerRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string.
struct ListCustomersRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search{};
    std::optional<bool> is_active{};
    std::optional<bool> is_default{};
    std::string sort_by{};
    std::string sort_order{};
};

struct CustomerResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> email;     // each left out when empty
    std::optional<std::string> phone;
    std::optional<std::string> address;
    bool is_default = false;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
    // The record with its field names, as the creation's log line prints it.
    std::string ToLogText() const;
};


}  // namespace pos::contract
