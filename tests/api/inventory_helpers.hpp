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
    return R"({"id":")" + id_text(id) + R"(","outlet_id":")" + id_text(outlet_id) + R"(","product_id":")" +
           id_text(product_id) + R"(","quantity":)" + std::to_string(quantity) + R"(,"reorder_level":)" +
           std::to_string(reorder_level) + R"(,"is_low_stock":)" + (quantity <= reorder_level ? "true" : "false") +
           R"(,"updated_at":"<time>","product":)" + inventory_product_json(product_id, product_name) + "}";
}

// MaskVolatile, also masking the restock and report times.
inline std::string mask_inventory_times(const std::string& body) {
    static const std::regex times(R"re("(restocked_at|generated_at)":"[^"]*")re");
    return std::regex_replace(MaskVolatile(body), times, "\"$1\":\"<time>\"");
}

class InventoryApiTest : public AuthApiTest {
protected:
    util::Uuid make_category(const util::Uuid& organization_id, const std::string& name = "Drinks") {
        auto id = util::new_uuid();
        sql("INSERT INTO categories (id, organization_id, name, created_at, updated_at) VALUES ($1, $2, $3, now(), now())",
            db::Params().add(id).add(organization_id).add(name));
        return id;
    }

    util::Uuid make_product(const util::Uuid& organization_id, const std::string& name, double cost = 0,
                            std::optional<util::Uuid> category_id = std::nullopt) {
        auto id = util::new_uuid();
        sql("INSERT INTO products (id, organization_id, category_id, name, price, cost, created_at, updated_at) "
            "VALUES ($1, $2, $3, $4, 10, $5, now(), now())",
            db::Params().add(id).add(organization_id).add(category_id.value_or(util::new_uuid())).add(name).add(cost));
        return id;
    }

    util::Uuid make_variant(const util::Uuid& product_id, const std::string& name, double cost,
                            std::optional<util::Uuid> id = std::nullopt) {
        auto vid = id.value_or(util::new_uuid());
        sql("INSERT INTO product_variants (id, product_id, name, cost, created_at, updated_at) "
            "VALUES ($1, $2, $3, $4, now(), now())",
            db::Params().add(vid).add(product_id).add(name).add(cost));
        return vid;
    }

    util::Uuid make_stock(const util::Uuid& outlet_id, const util::Uuid& product_id, std::int64_t quantity,
                          std::int64_t reorder_level = 0) {
        auto id = util::new_uuid();
        sql("INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
            "VALUES ($1, $2, $3, $4, $5, now())",
            db::Params().add(id).add(outlet_id).add(product_id).add(quantity).add(reorder_level));
        return id;
    }

    util::Uuid make_unit(const util::Uuid& organization_id, const std::string& name = "gram") {
        auto id = util::new_uuid();
        sql("INSERT INTO units (id, organization_id, name, created_at, updated_at) VALUES ($1, $2, $3, now(), now())",
            db::Params().add(id).add(organization_id).add(name));
        return id;
    }

    util::Uuid make_ingredient(const util::Uuid& organization_id, std::optional<util::Uuid> outlet_id,
                               const std::string& name, double stock, double cost = 0,
                               std::optional<util::Uuid> unit_id = std::nullopt, bool active = true) {
        auto id = util::new_uuid();
        sql("INSERT INTO ingredients (id, organization_id, outlet_id, name, unit_id, cost, stock, is_active, "
            "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, now(), now())",
            db::Params().add(id).add(organization_id).add(outlet_id).add(name)
                .add(unit_id.value_or(util::new_uuid())).add(cost).add(stock).add(active));
        return id;
    }

    // A ledger row written at the given time (text PostgreSQL reads as timestamptz).
    void make_movement(const util::Uuid& organization_id, const util::Uuid& outlet_id, const util::Uuid& item_id,
                       const std::string& item_type, const std::string& movement_type, double quantity,
                       const std::string& created_at) {
        sql("INSERT INTO inventory_movements (organization_id, outlet_id, item_id, item_type, movement_type, "
            "quantity, user_id, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8::timestamptz)",
            db::Params().add(organization_id).add(outlet_id).add(item_id).add(item_type).add(movement_type)
                .add(quantity).add(util::new_uuid()).add(created_at));
    }

    std::string stock_of(const util::Uuid& outlet_id, const util::Uuid& product_id) {
        return scalar("SELECT coalesce(string_agg(quantity::text, ','), '<none>') FROM inventory "
                      "WHERE outlet_id = $1 AND product_id = $2",
                      db::Params().add(outlet_id).add(product_id));
    }
};

}  // namespace pos::apitest
