/*
 * Converts a table record to its domain reply, nesting a copy of the occupying order when one was
 * loaded. The order is flattened by a local helper that copies its columns and follows none of its
 * relations.
 */
#include "internal/mappers/table_mapper.hpp"

namespace pos::mappers {

namespace {

models::TableOrderResponse OrderToTableOrder(const entities::Order& o) {
    models::TableOrderResponse r;
    r.id = o.id;
    r.organization_id = o.organization_id;
    r.outlet_id = o.outlet_id;
    r.user_id = o.user_id;
    r.customer_id = o.customer_id;
    r.order_number = o.order_number;
    r.table_number = o.table_number;
    r.order_type = o.order_type;
    r.status = o.status;
    r.subtotal = o.subtotal;
    r.tax_amount = o.tax_amount;
    r.discount_amount = o.discount_amount;
    r.total_amount = o.total_amount;
    r.metadata = o.metadata;
    r.created_at = o.created_at;
    r.updated_at = o.updated_at;
    return r;
}

}  // namespace

models::TableResponse TableEntityToResponse(const entities::Table& t) {
    models::TableResponse r;
    r.id = t.id;
    r.organization_id = t.organization_id;
    r.outlet_id = t.outlet_id;
    r.table_name = t.table_name;
    r.start_time = t.start_time;
    r.status = t.status;
    r.order_id = t.order_id;
    r.payment_amount = t.payment_amount;
    r.position_x = t.position_x;
    r.position_y = t.position_y;
    r.capacity = t.capacity;
    r.is_active = t.is_active;
    r.metadata = t.metadata;
    r.created_at = t.created_at;
    r.updated_at = t.updated_at;
    // order_id is copied regardless, so a table can show an order's id with no order details when
    // the read did not load it. Testing first avoids reading an absent order.
    if (t.order) r.order = OrderToTableOrder(*t.order);
    return r;
}

}  // namespace pos::mappers
