/*
 * Stores and reads the lines of orders, and books refunds and voids on them. Fixed SQL statements
 * hold the column lists; item_params turns a line into the insert's parameters and
 * ScanOrderItemRow turns a result row back into a line, so these three must agree. Each repository
 * method hands a lambda to the database object, which supplies the session to run it on. The free
 * functions take a session directly, so a caller already inside a unit of work can load the lines
 * of several orders at once. Only the lookup by id and organization checks the organization; the
 * other methods rely on ids the caller has already checked.
 */
#include "internal/repository/order_item_repository.hpp"

#include "internal/db/statement.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// A null or empty status is stored as 'pending'. PostgreSQL's now() is the start time of the
// transaction, so lines inserted in one transaction share the same created_at. RETURNING lists the
// columns ScanOrderItemRow reads.
const db::Statement kInsertOrderItem{
    "order_item_insert",
    std::string("INSERT INTO order_items (id, order_id, product_id, product_variant_id, quantity, unit_price, "
                "total_price, unit_cost, total_cost, refund_amount, refund_quantity, is_partially_refunded, "
                "is_fully_refunded, refund_reason, refunded_at, refunded_by, modifiers, notes, metadata, status, "
                "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
                "$16, $17, $18, $19, COALESCE(NULLIF($20, ''), 'pending'), now(), now()) RETURNING ") +
        kOrderItemColumns};

// LEFT JOIN keeps a line whose product or variant finds no match. The p_ and v_ prefixes keep
// columns such as id apart in the joined row. Rows come grouped by order id, not in the sequence
// of the ids passed in; the line id settles equal created_at times, so the order is stable.
const db::Statement kSelectItemsWithProducts{
    "order_items_with_products",
    "SELECT " + QualifiedColumns("oi", kOrderItemColumns) + ", " + QualifiedColumns("p", kProductColumns, "p_") +
        ", " + QualifiedColumns("v", kProductVariantColumns, "v_") +
        " FROM order_items oi LEFT JOIN products p ON p.id = oi.product_id"
        " LEFT JOIN product_variants v ON v.id = oi.product_variant_id"
        " WHERE oi.order_id = ANY($1::uuid[]) ORDER BY oi.order_id, oi.created_at, oi.id"};

// The organization is checked through the parent order, since the line is tied to one only by its
// order_id.
const db::Statement kSelectItemInOrganization{
    "order_item_get_in_org",
    "SELECT " + QualifiedColumns("oi", kOrderItemColumns) +
        " FROM order_items oi JOIN orders o ON o.id = oi.order_id WHERE oi.id = $1 AND o.organization_id = $2 LIMIT 1"};
const db::Statement kUpdateItemStatus{"order_item_update_status",
                                      "UPDATE order_items SET status = $2, updated_at = now() WHERE id = $1"};
// In an UPDATE the right-hand sides see the old values, so refund_quantity + $2 is the new total
// in every expression. With quantity 5 and 2 already refunded, refunding 1 gives 3 and sets
// partially refunded; refunding 3 gives 5 and sets fully refunded instead. The status stays as it
// was.
const db::Statement kRefundItem{
    "order_item_refund",
    "UPDATE order_items SET refund_quantity = refund_quantity + $2, refund_amount = refund_amount + $3, "
    "is_partially_refunded = (refund_quantity + $2 > 0 AND refund_quantity + $2 < quantity), "
    "is_fully_refunded = (refund_quantity + $2 >= quantity), refund_reason = $4, refunded_at = now(), "
    "refunded_by = $5, updated_at = now() WHERE id = $1"};
const db::Statement kShrinkItem{
    "order_item_shrink",
    "UPDATE order_items SET quantity = $2, total_price = $3, total_cost = $4, updated_at = $5 WHERE id = $1"};
// Sets the refund figures instead of adding to them, unlike the refund statement, and leaves
// quantity and total_price as they were.
const db::Statement kCancelItem{
    "order_item_cancel",
    "UPDATE order_items SET refund_quantity = $2, refund_amount = $3, is_partially_refunded = false, "
    "is_fully_refunded = true, refund_reason = $4, refunded_at = $5, refunded_by = $6, status = 'cancelled', "
    "updated_at = $5 WHERE id = $1"};

// The order of the add calls is the order of $1 to $20 in the insert; a new column must go into
// both at the same position. The two timestamps are missing because the statement sets them.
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

// The prefix selects one table's columns in a joined row. Product and variant are not filled in
// here.
Result<entities::OrderItem> ScanOrderItemRow(const db::Row& r, std::string_view prefix) {
    RowReader in(r, prefix);
    entities::OrderItem it;
    it.id = in.uuid("id");
    it.order_id = in.uuid("order_id");
    it.product_id = in.uuid("product_id");
    it.product_variant_id = in.opt_uuid("product_variant_id");
    it.quantity = in.integer("quantity");
    it.unit_price = in.number("unit_price");
    it.total_price = in.number("total_price");
    it.unit_cost = in.number("unit_cost");
    it.total_cost = in.number("total_cost");
    it.refund_amount = in.number("refund_amount");
    it.refund_quantity = in.integer("refund_quantity");
    it.is_partially_refunded = in.boolean("is_partially_refunded");
    it.is_fully_refunded = in.boolean("is_fully_refunded");
    it.refund_reason = in.opt_text("refund_reason");
    it.refunded_at = in.opt_time("refunded_at");
    it.refunded_by = in.opt_uuid("refunded_by");
    if (auto text = in.opt_text("modifiers")) {
        // Parsing runs with exceptions off, so broken JSON comes back as a discarded value and
        // becomes an error naming the line. Null, or valid JSON that is not an array, leaves the
        // modifiers empty.
        auto list = util::JsonMap::parse(*text, nullptr, false);
        if (list.is_discarded()) return fail(Error::internal("invalid modifiers of order item " + util::to_string(it.id)));
        if (list.is_array()) {
            for (auto& m : list) it.modifiers.push_back(std::move(m));
        }
    }
    it.notes = in.opt_text("notes");
    auto md = in.metadata("metadata");
    if (!md) return fail(md.error());
    it.metadata = std::move(*md);
    it.status = in.text("status");
    it.created_at = in.time("created_at");
    it.updated_at = in.time("updated_at");
    return it;
}

Result<std::vector<entities::OrderItem>> ReadOrderItemsWithProducts(db::Session& s,
                                                                     const std::vector<util::Uuid>& order_ids) {
    if (order_ids.empty()) return std::vector<entities::OrderItem>{};
    return ScanOrderItemsWithProducts(s.exec(kSelectItemsWithProducts, db::Params().add(UuidArrayParam(order_ids))));
}

// Does not skip an empty list as the direct read does; ANY of an empty array simply matches no
// row. The rows have the shape ScanOrderItemsWithProducts expects.
db::Queued QueueOrderItemsWithProducts(db::Session& s, const std::vector<util::Uuid>& order_ids) {
    return s.queue(kSelectItemsWithProducts, db::Params().add(UuidArrayParam(order_ids)));
}

// One unreadable row fails the whole read, so callers never get a partial list.
Result<std::vector<entities::OrderItem>> ScanOrderItemsWithProducts(const db::Rows& rows) {
    std::vector<entities::OrderItem> out;
    for (const auto& r : rows) {
        auto item = ScanOrderItemRow(r);
        if (!item) return fail(item.error());
        // A null p_id means the join found no product; the pointer then stays empty and the null
        // columns are not scanned.
        if (!RowReader(r).is_null("p_id")) {
            auto p = ScanProductRow(r, "p_");
            if (!p) return fail(p.error());
            item->product = std::make_shared<entities::Product>(std::move(*p));
        }
        if (!RowReader(r).is_null("v_id")) {
            auto v = ScanProductVariantRow(r, "v_");
            if (!v) return fail(v.error());
            item->product_variant = std::make_shared<entities::ProductVariant>(std::move(*v));
        }
        out.push_back(std::move(*item));
    }
    return out;
}

// On success the whole item is replaced by the stored row, which brings in the database's times
// and the defaulted status but drops any product or variant the caller had attached.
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

// The returned row is not read, so item keeps its in-memory values: an empty status stays empty
// there although 'pending' is stored.
Status OrderItemRepositoryImpl::QueueCreate(const appcontext::Context& ctx, entities::OrderItem& item) {
    item.BeforeCreate();
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.queue(kInsertOrderItem, item_params(item));
        return ok();
    });
}

// An order without lines, or an unknown order id, gives an empty list.
Result<std::vector<entities::OrderItem>> OrderItemRepositoryImpl::GetByOrderID(const appcontext::Context& ctx,
                                                                               const util::Uuid& order_id) {
    return db_->run<std::vector<entities::OrderItem>>(
        ctx, [&](db::Session& s) { return ReadOrderItemsWithProducts(s, {order_id}); });
}

Result<entities::OrderItem> OrderItemRepositoryImpl::GetByIDInOrganization(const appcontext::Context& ctx,
                                                                            const util::Uuid& id,
                                                                            const util::Uuid& organization_id) {
    return db_->run<entities::OrderItem>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectItemInOrganization, db::Params().add(id).add(organization_id)),
                       ScanOrderItemRow);
    });
}

// The number of changed rows is not looked at, so an unknown id also returns ok.
Status OrderItemRepositoryImpl::UpdateStatus(const appcontext::Context& ctx, const util::Uuid& id,
                                             const std::string& status) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateItemStatus, db::Params().add(id).add(status));
        return ok();
    });
}

// Adds to what was refunded before, so repeating a call counts the refund twice. The amount is
// taken as given, not derived from the unit price.
Status OrderItemRepositoryImpl::RefundOrderItem(const appcontext::Context& ctx, const util::Uuid& id,
                                                std::int64_t quantity, double amount, const std::string& reason,
                                                const util::Uuid& refunded_by) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kRefundItem, db::Params().add(id).add(quantity).add(amount).add(reason).add(refunded_by));
        return ok();
    });
}

// Voiding part of a line splits it in two; voiding all of it cancels the row in place. Example: 2
// of 5 at price 4 and cost 1.5 gives a cancelled row with quantity 2, total and refund 8, cost 3,
// while the original keeps quantity 3, total 12, cost 4.5. The figures come from the passed line,
// not from a fresh read, so it must match the stored row. The transaction keeps the split whole:
// both writes or neither.
Status OrderItemRepositoryImpl::VoidOrderItem(const appcontext::Context& ctx, const entities::OrderItem& line,
                                              std::int64_t quantity, const std::string& reason,
                                              const util::Uuid& voided_by) {
    const auto now = util::now_local();
    const double v = static_cast<double>(quantity);
    return db_->run_in_transaction<void>(ctx, [&](db::Session& s) -> Status {
        if (quantity < line.quantity) {
            // The copy carries over order, product, prices, modifiers and notes. It needs its own
            // id, as the original row stays in the table.
            entities::OrderItem voided = line;
            voided.id = util::new_uuid();
            voided.quantity = quantity;
            voided.total_price = line.unit_price * v;
            voided.refund_amount = line.unit_price * v;
            voided.total_cost = line.unit_cost * v;
            voided.refund_quantity = quantity;
            voided.is_partially_refunded = false;
            voided.is_fully_refunded = true;
            voided.refund_reason = reason;
            voided.refunded_at = now;
            voided.refunded_by = voided_by;
            voided.status = entities::OrderItemStatusCancelled;
            s.exec(kInsertOrderItem, item_params(voided));
            const double left = static_cast<double>(line.quantity - quantity);
            // Writes the remaining amounts as absolute values and leaves the original's status and
            // refund columns alone.
            s.exec(kShrinkItem, db::Params()
                                    .add(line.id)
                                    .add(line.quantity - quantity)
                                    .add(line.unit_price * left)
                                    .add(line.unit_cost * left)
                                    .add(now));
            return ok();
        }
        s.exec(kCancelItem, db::Params()
                                .add(line.id)
                                .add(quantity)
                                .add(line.unit_price * v)
                                .add(reason)
                                .add(now)
                                .add(voided_by));
        return ok();
    });
}

}  // namespace pos::repository
