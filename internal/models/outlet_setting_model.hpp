#pragma once
// Domain shapes of outlet settings and the receipt printer's settings.

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

// The six printer settings of an outlet, stored values or their defaults.
struct OutletPrinterSettings {
    std::string outlet_name;
    std::string address;
    std::string phone_number;
    std::string paper_size;
    std::string footer;
    std::string footer_hashtag;
};

// A field that is not given leaves its setting untouched.
struct UpdateOutletPrinterSettingsRequest {
    std::optional<std::string> outlet_name;
    std::optional<std::string> address;
    std::optional<std::string> phone_number;
    std::optional<std::string> paper_size;
    std::optional<std::string> footer;
    std::optional<std::string> footer_hashtag;
};

// One setting row, without its relation.
struct OutletSettingResponse {
    util::Uuid id{};
    util::Uuid outlet_id{};
    std::string key;
    std::string value;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

struct CreateOutletSettingRequest {
    util::Uuid outlet_id{};   // required
    std::string key;          // required, 1 to 255 characters
    std::string value;        // required
};

struct UpdateOutletSettingRequest {
    std::string value;        // required
};

}  // namespace pos::models
