#pragma once
// Request and reply shapes of the product recipe routes. There are no separate
// domain shapes for recipes: the rules take and give these.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/product_contract.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// A missing UUID key reads as the all-zero UUID, a missing number as 0; no
// check beyond decoding applies.
struct CreateProductRecipeRequest {
    std::optional<util::Uuid> outlet_id;
    util::Uuid product_id{};
    std::optional<util::Uuid> variant_id;
    util::Uuid ingredient_id{};
    double quantity = 0;
    double waste_percentage = 0;

    static Result<CreateProductRecipeRequest> FromJson(const nlohmann::json& body);
};

struct BulkCreateProductRecipeRequest {
    std::vector<CreateProductRecipeRequest> recipes;

    static Result<BulkCreateProductRecipeRequest> FromJson(const nlohmann::json& body);
};

// Null or absent ids and zero numbers leave the stored values as they are.
struct UpdateProductRecipeRequest {
    std::optional<util::Uuid> outlet_id;
    std::optional<util::Uuid> variant_id;
    double quantity = 0;
    double waste_percentage = 0;

    static Result<UpdateProductRecipeRequest> FromJson(const nlohmann::json& body);
};

// From the path and the query string.
struct GetProductRecipeByProductIDRequest {
    util::Uuid product_id{};
    std::optional<util::Uuid> variant_id;
};

struct ProductRecipeUnitResponse {
    util::Uuid id{};
    std::string name;
    std::string symbol;   // the unit's abbreviation, "" when it has none
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    util::Json to_json() const;
};

struct ProductRecipeIngredientResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<ProductRecipeUnitResponse> unit;   // "unit" only when the unit was loaded

    util::Json to_json() const;
};

struct ProductRecipeResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    util::Uuid product_id{};
    std::optional<util::Uuid> variant_id;
    util::Uuid ingredient_id{};
    double quantity = 0;
    double waste_percentage = 0;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    // Each written only when its relation was loaded.
    std::optional<ProductResponse> product;
    std::optional<ProductVariantResponse> product_variant;
    std::optional<ProductRecipeIngredientResponse> ingredient;

    util::Json to_json() const;
};

}  // namespace pos::contract
