#pragma once
// The order_ingredients_transactions table: how much of one ingredient went into
// one order line — the gross quantity taken, the net quantity that ended up in
// the product and the waste between them — in a unit named by text, at a
// transaction date. Writing a row changes no stock.

#include <optional>
#include <string>

#include "internal/entities/ingredient_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct OrderIngredientTransaction {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;           // the outlet of the user who recorded it
    util::Uuid order_id{};
    std::optional<util::Uuid> order_item_id;
    util::Uuid product_id{};
    std::optional<util::Uuid> product_variant_id;
    util::Uuid ingredient_id{};
    double gross_qty = 0;                          // numeric(12,3): taken, waste included
    double net_qty = 0;                            // numeric(12,3): went into the product
    double waste_qty = 0;                          // numeric(12,3): gross - net
    std::string unit;                              // at most 50 characters; no reference to a unit row
    util::Timestamp transaction_date{};
    util::Uuid created_by{};                       // the user who recorded it
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // The ingredient, loaded by the summary read by its id within the row's
    // organization; empty when not loaded or when no such ingredient exists.
    // No reply shows the other rows a transaction names, so no read loads them.
    std::optional<Ingredient> ingredient;

    static constexpr const char* TableName() { return "order_ingredients_transactions"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
