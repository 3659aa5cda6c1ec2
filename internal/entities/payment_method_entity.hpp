#pragma once
// The payment_methods table: one way an organization takes money.

#include <optional>
#include <string>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The column's text type; the request checks admit "cash", "card",
// "digital_wallet", "qr" and "edc", the store keeps whatever it is given.
using PaymentMethodType = std::string;

struct PaymentMethod {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;                       // unique within the organization (checked by the rules)
    PaymentMethodType type;
    std::optional<std::string> processor;
    // Absent before insertion means the column default ({}); a stored NULL reads as absent.
    std::optional<util::JsonMap> configuration;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "payment_methods"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
