#pragma once
// The categories table: a group of products of one organization.

#include <string>
#include <optional>
#include <vector>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

// The free-form "metadata" column (sorted keys); NULL reads as {}.
using Metadata = util::JsonMap;

struct Category {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;                        // unique within the organization (checked by the rules)
    std::optional<std::string> description;
    std::string business_type = "restaurant";  // at most 50 characters
    Metadata metadata = Metadata::object();  // holds "image_url" and "sort_order"
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // The ids of the category's products; filled by GetWithProducts only.
    std::vector<util::Uuid> product_ids;

    static constexpr const char* TableName() { return "categories"; }

    // Gives a record without id a fresh random one before it is inserted.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
