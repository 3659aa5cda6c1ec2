#pragma once
// Domain shapes of vendors: the requests of the vendor rules, their reply and
// the filters of the vendor list.

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateVendorRequest {
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::optional<std::string> address;
    std::optional<std::string> contact_person;
    std::optional<std::string> tax_number;
    std::optional<std::string> payment_terms;
    std::optional<std::string> notes;
    std::optional<bool> is_active;   // true when absent
};

// Every field given replaces the stored value; an absent one keeps it.
struct UpdateVendorRequest {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::optional<std::string> address;
    std::optional<std::string> contact_person;
    std::optional<std::string> tax_number;
    std::optional<std::string> payment_terms;
    std::optional<std::string> notes;
    std::optional<bool> is_active;
};

// Conditions of the vendor list; an absent one adds none.
struct VendorFilters {
    std::optional<std::string> search;   // name, e-mail or contact person contains it, any case
    std::optional<bool> is_active;
};

struct VendorResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::optional<std::string> address;
    std::optional<std::string> contact_person;
    std::optional<std::string> tax_number;
    std::optional<std::string> payment_terms;
    std::optional<std::string> notes;
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

}  // namespace pos::models
