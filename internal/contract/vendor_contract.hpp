#pragma once
// Request and reply shapes of the vendor routes. VendorResponse is also the
// "vendor" of purchase-order replies.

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

// A missing name reads as empty text; null counts as absent.
struct CreateVendorRequest {
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone_number;
    std::optional<std::string> address;
    std::optional<std::string> contact_person;
    std::optional<std::string> tax_number;
    std::optional<std::string> payment_terms;
    std::optional<std::string> notes;
    std::optional<bool> is_active;

    static Result<CreateVendorRequest> FromJson(const nlohmann::json& body);
};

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

    static Result<UpdateVendorRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string.
struct ListVendorsRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::optional<bool> is_active;
};

// Every key is always written; an absent optional text is null.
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

    util::Json to_json() const;
};

// total_count is the number of vendors in this page.
struct ListVendorsResponse {
    std::vector<VendorResponse> vendors;
    std::int64_t total_count = 0;
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t total_pages = 0;

    util::Json to_json() const;
};

util::Json VendorsToJson(const std::vector<VendorResponse>& vendors);

}  // namespace pos::contract
