#pragma once
// Request and reply shapes of the category routes.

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

struct CreateCategoryRequest {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> business_type;
    std::optional<util::JsonMap> metadata;

    static Result<CreateCategoryRequest> FromJson(const nlohmann::json& body);
};

// A key that is absent or null leaves its value unchanged.
struct UpdateCategoryRequest {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> business_type;
    std::optional<util::JsonMap> metadata;

    static Result<UpdateCategoryRequest> FromJson(const nlohmann::json& body);
};

// Filled from the query string and the request context.
struct ListCategoriesRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::string business_type;
    util::Uuid organization_id{};   // always the caller's
};

struct CategoryResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::string name;
    std::optional<std::string> description;
    std::string business_type;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};

struct ListCategoriesResponse {
    std::vector<CategoryResponse> categories;
    std::int64_t total_count = 0;
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t total_pages = 0;

    util::Json to_json() const;
};

}  // namespace pos::contract
