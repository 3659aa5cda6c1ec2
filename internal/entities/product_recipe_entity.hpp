#pragma once
// The product_recipes table: how much of one ingredient one unit of a product
// (or of one of its variants) consumes, and the share lost as waste.

#include <optional>

#include "internal/entities/ingredient_entity.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct ProductRecipe {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;      // stored as sent, read by no rule
    util::Uuid product_id{};
    std::optional<util::Uuid> variant_id;     // null: the product sold without a variant
    util::Uuid ingredient_id{};
    double quantity = 0;                      // numeric(12,3), in the ingredient's base unit
    double waste_percentage = 0;              // numeric(5,2)
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Relations, loaded by every read of the store, each by its id alone; empty
    // when the row is gone (or, for the variant, when the line names none).
    std::optional<Product> product;
    std::optional<ProductVariant> product_variant;
    std::optional<Ingredient> ingredient;     // without its unit

    static constexpr const char* TableName() { return "product_recipes"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
