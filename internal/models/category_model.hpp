#pragma once
// Domain shapes of categories: the requests of the category rules and the
// category as they answer it. The rules work in the caller's organization,
// which they take from the request context.

#include <cstdint>
#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateCategoryRequest {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> image_url;
    std::int64_t sort_order = 0;
};

// Each field given replaces the stored one.
struct UpdateCategoryRequest {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> image_url;
    std::optional<std::int64_t> sort_order;
    std::optional<bool> is_active;
};

struct CategoryResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> image_url;   // metadata "image_url" when it is a text
    std::int64_t sort_order = 0;            // metadata "sort_order" when it is a number
    bool is_active = true;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
};

}  // namespace pos::models
