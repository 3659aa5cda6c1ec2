/*
 * Carries payment methods into and out of their rules. Requests use optional fields to tell an
 * omitted value from a given one, while the reply holds the stored row, and the list reply wraps a
 * page of such rows with its paging figures.
 */
#pragma once
// Domain shapes of payment methods: the requests of the payment method rules
// and their replies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/constants/payment_method_type.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreatePaymentMethodRequest {
    util::Uuid organization_id{};            // the caller's organization
    std::string name;
    constants::PaymentMethodType type;
    std::optional<std::string> processor;
    std::optional<util::JsonMap> configuration;
    std::optional<bool> is_active;           // true when absent
};

// Each field given replaces the stored one.
struct UpdatePaymentMethodRequest {
    std::optional<std::string> name;
    std::optional<constants::PaymentMethodType> type;
    // Absent means keep, so this field has no separate state for removing a stored processor.
    std::optional<std::string> processor;
    std::optional<util::JsonMap> configuration;
    std::optional<bool> is_active;
};

struct ListPaymentMethodsRequest {
    std::optional<util::Uuid> organization_id;
    std::optional<constants::PaymentMethodType> type;
    // Given as false it is a condition of its own; only absence leaves it out.
    std::optional<bool> is_active;
    std::string search;
    std::int64_t page = 1;
    std::int64_t limit = 10;
};

struct PaymentMethodResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    constants::PaymentMethodType type;
    std::optional<std::string> processor;
    std::optional<util::JsonMap> configuration;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

// Starts as a valid empty first page: no rows, page 1, zero pages.
struct ListPaymentMethodsResponse {
    std::vector<PaymentMethodResponse> payment_methods;
    std::int64_t total_count = 0;
    std::int64_t page = 1;
    std::int64_t limit = 10;
    // Not computed here; it must agree with total_count and limit.
    std::int64_t total_pages = 0;
};

}  // namespace pos::models
