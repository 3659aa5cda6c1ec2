#pragma once
// Request and reply shapes of the payment method routes.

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

// organization_id and outlet_id are read (a text that is no UUID fails the
// decoding) and then replaced by the caller's.
struct CreatePaymentMethodRequest {
    util::Uuid organization_id{};
    util::Uuid outlet_id{};
    std::string name{};
    std::string type{};
    std::optional<std::string> processor{};
    std::optional<util::JsonMap> configuration{};
    std::optional<bool> is_active{};

    static Result<CreatePaymentMethodRequest> FromJson(const nlohmann::json& body);
};

// A key that is missing or null leaves its field unchanged.
struct UpdatePaymentMethodRequest {
    std::optional<std::string> name{};
    std::optional<std::string> type{};
    std::optional<std::string> processor{};
    std::optional<util::JsonMap> configuration{};
    std::optional<bool> is_active{};

    static Result<UpdatePaymentMethodRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string; organization_id is the caller's.
struct ListPaymentMethodsRequest {
    util::Uuid organization_id{};
    std::optional<std::string> type{};
    std::optional<bool> is_active{};
    std::string search{};
    std::int64_t page = 1;
    std::int64_t limit = 10;
};

struct PaymentMethodResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::string type;
    std::optional<std::string> processor;           // left out when empty
    std::optional<util::JsonMap> configuration;     // left out when empty or without keys
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};


// A list of payment methods as the active list answers it ([] when none).
util::Json PaymentMethodsToJson(const std::vector<PaymentMethodResponse>& methods);

}  // namespace pos::contract
