#include "internal/repository/order_item_repository.hpp"

#include "internal/db/statement.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"

namespace pos::repository {

namespace {

const db::Statement kInsertOrderItem{
    "order_item_insert",
    std::string("INSERT INTO order_items (id, order_id, product_id, product_variant_id, quantity, unit_price, "
                "total_price, unit_cost, total_cost, refund_amount, refund_quantity, is_partially_refunded, "
                "is_fully_refunded, refund_reason, refunded_at, refunded_by, modifiers, notes, metadata, status, "
                "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
                "$16, $17, $18, $19, COALESCE(NULLIF($20, ''), 'pending'), now(), now()) RETURNING ") +
        kOrderItemColumns};

const db::Statement kSelectItemsWithProducts{
    "order_items_with_products",
    "SELECT " + QualifiedColumns("oi", kOrderItemColumns) + ", " + QualifiedColumns("p", kProductColumns, "p_") +
        ", " + QualifiedColumns("v", kProductVariantColumns, "v_") +
        " FROM order_items oi LEFT JOIN products p ON p.id = oi.product_id"
        " LEFT JOIN product_variants v ON v.id = oi.product_variant_id"
        " WHERE oi.order_id = ANY($1::uuid[]) ORDER BY oi.order_id, oi.created_at, oi.id"};

db::Params item_params(const entities::OrderItem& i) {
    util::JsonMap modifiers = util::JsonMap::array();
    for (const auto& m : i.modifiers) modifiers.push_back(m);
    return db::Params()
        .add(i.id)
        .add(i.order_id)
        .add(i.product_id)
        .add(i.product_variant_id)
        .add(i.quantity)
        .add(i.unit_price)
        .add(i.total_price)
        .add(i.unit_cost)
        .add(i.total_cost)
        .add(i.refund_amount)
        .add(i.refund_quantity)
        .add(i.is_partially_refunded)
        .add(i.is_fully_refunded)
        .add(i.refund_reason)
        .add(i.refunded_at)
        .add(i.refunded_by)
        .add_json(modifiers)
        .add(i.notes)
        .add_json(i.metadata)
        .add(i.status);
}

}  // namespace

Result<entities::OrderItem> ScanOrderItemRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::OrderItem it;
    it.id = db::get_uuid(r, col("id").c_str());
    it.order_id = db::get_uuid(r, col("order_id").c_str());
    it.product_id = db::get_uuid(r, col("product_id").c_str());
    it.product_variant_id = db::get_opt_uuid(r, col("product_variant_id").c_str());
    it.quantity = db::get_int(r, col("quantity").c_str());
    it.unit_price = db::get_double(r, col("unit_price").c_str());
    it.total_price = db::get_double(r, col("total_price").c_str());
    it.unit_cost = db::get_double(r, col("unit_cost").c_str());
    it.total_cost = db::get_double(r, col("total_cost").c_str());
    it.refund_amount = db::get_double(r, col("refund_amount").c_str());
    it.refund_quantity = db::get_int(r, col("refund_quantity").c_str());
    it.is_partially_refunded = db::get_bool(r, col("is_partially_refunded").c_str());
    it.is_fully_refunded = db::get_bool(r, col("is_fully_refunded").c_str());
    it.refund_reason = db::get_opt_text(r, col("refund_reason").c_str());
    it.refunded_at = db::get_opt_time(r, col("refunded_at").c_str());
    it.refunded_by = db::get_opt_uuid(r, col("refunded_by").c_str());
    if (auto text = db::get_opt_text(r, col("modifiers").c_str())) {
        auto list = util::JsonMap::parse(*text, nullptr, false);
        if (list.is_discarded()) return fail(Error::internal("invalid modifiers of order item " + util::to_string(it.id)));
        if (list.is_array()) {
            for (auto& m : list) it.modifiers.push_back(std::move(m));
        }
    }
    it.notes = db::get_opt_text(r, col("notes").c_str());
    auto md = db::get_metadata(r, col("metadata").c_str());
    if (!md) return fail(md.error());
    it.metadata = std::move(*md);
    it.status = db::get_text(r, col("status").c_str());
    it.created_at = db::get_time(r, col("created_at").c_str());
    it.updated_at = db::get_time(r, col("updated_at").c_str());
    return it;
}

Result<std::vector<entities::OrderItem>> ReadOrderItemsWithProducts(db::Session& s,
                                                                     const std::vector<util::Uuid>& order_ids) {
    std::vector<entities::OrderItem> out;
    if (order_ids.empty()) return out;
    for (const auto& r : s.exec(kSelectItemsWithProducts, db::Params().add(UuidArrayParam(order_ids)))) {
        auto item = ScanOrderItemRow(r);
        if (!item) return fail(item.error());
        if (!db::is_null(r, "p_id")) {
            auto p = ScanProductRow(r, "p_");
            if (!p) return fail(p.error());
            item->product = std::make_shared<entities::Product>(std::move(*p));
        }
        if (!db::is_null(r, "v_id")) {
            auto v = ScanProductVariantRow(r, "v_");
            if (!v) return fail(v.error());
            item->product_variant = std::make_shared<entities::ProductVariant>(std::move(*v));
        }
        out.push_back(std::move(*item));
    }
    return out;
}

Status OrderItemRepositoryImpl::Create(const appcontext::Context& ctx, entities::OrderItem& item) {
    item.BeforeCreate();
    auto stored = db_->run<entities::OrderItem>(ctx, [&](db::Session& s) -> Result<entities::OrderItem> {
        auto res = s.exec(kInsertOrderItem, item_params(item));
        return ScanOrderItemRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    item = std::move(*stored);
    return ok();
}

Result<std::vector<entities::OrderItem>> OrderItemRepositoryImpl::GetByOrderID(const appcontext::Context& ctx,
                                                                               const util::Uuid& order_id) {
    return db_->run<std::vector<entities::OrderItem>>(
        ctx, [&](db::Session& s) { return ReadOrderItemsWithProducts(s, {order_id}); });
}

}  // namespace pos::repository
