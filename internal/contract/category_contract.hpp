#pragma once
// Request and reply shapes of the category routes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/paged_list.hpp"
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

// Filled from the query string; the list is always of the caller's organization.
struct ListCategoriesRequest {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::string search;
    std::string business_type;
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

// {"categories":[...],"total_count","page","limit","total_pages"}
struct ListCategoriesResponse : PagedList<CategoryResponse> {
    util::Json to_json() const { return PagedList::to_json("categories"); }
};

}  // namespace pos::contract
