/*
 * Gives inventory tests two matching halves: make_ functions that write rows through seed, and
 * functions that build the exact JSON text the routes should answer for such rows. A test seeds
 * its rows, calls a route, passes the body through mask_inventory_times and compares it with the
 * built text. Because the comparison is textual, key order and zero values in these strings
 * matter. The time placeholder "<time>" must be the same in the builders and in the masking.
 */
#pragma once
// Shared set-up of the inventory API tests: catalogue rows, stock rows,
// ingredients and ledger rows written with SQL, and the reply forms the
// inventory routes answer with.

#include <cstdint>
#include <optional>
#include <regex>
#include <string>

#include "internal/util/uuid.hpp"
#include "tests/api/auth_helpers.hpp"
#include "tests/api/tenancy_fixture.hpp"

namespace pos::apitest {

inline std::string id_text(const util::Uuid& id) { return util::to_string(id); }

// The product object of a stock row reply: only id and name are filled.
inline std::string inventory_product_json(const util::Uuid& product_id, const std::string& name) {
    // The zero and empty values are expected even though the stored product has others:
    // make_product saves a price of 10, yet the nested object shows 0. The name is inserted
    // without JSON escaping, so it must not contain quotes or backslashes.
    return R"({"id":")" + id_text(product_id) +
           R"(","organization_id":"00000000-0000-0000-0000-000000000000",)"
           R"("category_id":"00000000-0000-0000-0000-000000000000","sku":null,"name":")" +
           name +
           R"(","description":null,"price":0,"cost":0,"business_type":"","image_url":null,"printer_type":"",)"
           R"("metadata":null,"is_active":false,"created_at":"<time>","updated_at":"<time>"})";
}

// One stock row as the inventory routes answer it (times masked).
inline std::string inventory_json(const util::Uuid& id, const util::Uuid& outlet_id, const util::Uuid& product_id,
                                  std::int64_t quantity, std::int64_t reorder_level, const std::string& product_name) {
    // Low stock includes the level itself: 5 with a reorder level of 5 gives true, 6 gives false.
    // A row with 0 and the default level 0 is therefore low.
    return R"({"id":")" + id_text(id) + R"(","outlet_id":")" + id_text(outlet_id) + R"(","product_id":")" +
           id_text(product_id) + R"(","quantity":)" + std::to_string(quantity) + R"(,"reorder_level":)" +
           std::to_string(reorder_level) + R"(,"is_low_stock":)" + (quantity <= reorder_level ? "true" : "false") +
           R"(,"updated_at":"<time>","product":)" + inventory_product_json(product_id, product_name) + "}";
}

// MaskVolatile, also masking the restock and report times.
inline std::string mask_inventory_times(const std::string& body) {
    // Static, so the pattern is compiled once and not on every call. It matches only quoted
    // values, so a null time stays null and remains visible to the test; $1 puts the matched key
    // back.
    static const std::regex times(R"re("(restocked_at|generated_at)":"[^"]*")re");
    return std::regex_replace(MaskVolatile(body), times, "\"$1\":\"<time>\"");
}

class InventoryApiTest : public AuthApiTest {
protected:
    util::Uuid make_category(const util::Uuid& organization_id, const std::string& name = "Drinks") {
        return seed(seed::Category{.organization_id = organization_id, .name = name});
    }

    // Without a category the product gets a random category id that matches no category row. Tests
    // that read the category have to create one with make_category and pass its id.
    util::Uuid make_product(const util::Uuid& organization_id, const std::string& name, double cost = 0,
                            std::optional<util::Uuid> category_id = std::nullopt) {
        return seed(seed::Product{.organization_id = organization_id,
                                  .category_id = category_id.value_or(util::new_uuid()),
                                  .name = name,
                                  .price = 10,
                                  .cost = cost});
    }

    // The id can be fixed by the caller, for tests that must know it beforehand or need it to
    // equal another id.
    util::Uuid make_variant(const util::Uuid& product_id, const std::string& name, double cost,
                            std::optional<util::Uuid> id = std::nullopt) {
        return seed(seed::ProductVariant{.id = id.value_or(util::new_uuid()), .product_id = product_id, .name = name,
                                         .cost = cost});
    }

    util::Uuid make_stock(const util::Uuid& outlet_id, const util::Uuid& product_id, std::int64_t quantity,
                          std::int64_t reorder_level = 0) {
        return seed(seed::Inventory{.outlet_id = outlet_id, .product_id = product_id, .quantity = quantity,
                                    .reorder_level = reorder_level});
    }

    util::Uuid make_unit(const util::Uuid& organization_id, const std::string& name = "gram") {
        return seed(seed::Unit{.organization_id = organization_id, .name = name});
    }

    // outlet_id has no default, so each test states whether the ingredient belongs to an outlet
    // or, with nullopt, to none. An omitted unit_id becomes a random id without a unit row behind
    // it.
    util::Uuid make_ingredient(const util::Uuid& organization_id, std::optional<util::Uuid> outlet_id,
                               const std::string& name, double stock, double cost = 0,
                               std::optional<util::Uuid> unit_id = std::nullopt, bool active = true) {
        return seed(seed::Ingredient{.organization_id = organization_id,
                                     .outlet_id = outlet_id,
                                     .name = name,
                                     .unit_id = unit_id.value_or(util::new_uuid()),
                                     .cost = cost,
                                     .stock = stock,
                                     .is_active = active});
    }

    // A ledger row written at the given time (text PostgreSQL reads as timestamptz).
    void make_movement(const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& item_id,
                       const std::string& item_type, const std::string& movement_type, double quantity,
                       const std::string& created_at) {
        // The caller sets the time, so movements can be placed on either side of a period's
        // limits. The types are passed on as plain text, and the new row's id is dropped.
        seed(seed::InventoryMovement{.organization_id = organization_id,
                                     .outlet_id = outlet_id,
                                     .item_id = item_id,
                                     .item_type = item_type,
                                     .movement_type = movement_type,
                                     .quantity = quantity,
                                     .created_at = created_at});
    }

    std::string stock_of(const util::Uuid& outlet_id, const util::Uuid& product_id) {
        return scalar("SELECT coalesce(string_agg(quantity::text, ','), '<none>') FROM inventory "
                      "WHERE outlet_id = $1 AND product_id = $2",
                      db::Params().add(outlet_id).add(product_id));
    }
};

}  // namespace pos::apitest
