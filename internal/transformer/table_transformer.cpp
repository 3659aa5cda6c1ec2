/*
 * Copies table requests into domain shapes and domain tables into replies, without shared state.
 * The list query is where choices are made: its texts are turned into typed filters, or left out
 * when they cannot be. The three ToContract overloads build on each other: a page converts its
 * list, and the list converts table by table.
 */
#include "internal/transformer/table_transformer.hpp"

#include "internal/util/shapes.hpp"

namespace pos::transformer {

// The values fill the model by position, as in the three conversions after it, so their order must
// follow the fields of the model struct.
models::CreateTableRequest CreateTableRequestToModel(const contract::CreateTableRequest& req) {
    return {req.outlet_id, req.table_name, req.position_x, req.position_y, req.capacity, req.metadata};
}

models::UpdateTableRequest UpdateTableRequestToModel(const contract::UpdateTableRequest& req) {
    return {req.table_name, req.status, req.position_x, req.position_y, req.capacity, req.is_active, req.metadata};
}

models::OccupyTableRequest OccupyTableRequestToModel(const contract::OccupyTableRequest& req) {
    return {req.order_id, req.start_time};
}

models::ReleaseTableRequest ReleaseTableRequestToModel(const contract::ReleaseTableRequest& req) {
    return {req.payment_amount};
}

models::ListTablesRequest ListTablesQueryToModel(const contract::ListTablesQuery& q) {
    models::ListTablesRequest r;
    // A nil UUID stands for "no organization", so it must not become a filter that would match on
    // the nil id.
    if (!util::is_nil(q.organization_id)) r.organization_id = q.organization_id;
    if (!q.outlet_id.empty()) {
        if (auto id = util::parse_uuid(q.outlet_id)) r.outlet_id = *id;
    }
    if (!q.status.empty()) r.status = q.status;
    // A given "false" sets a filter of false, which differs from leaving the filter unset.
    if (!q.is_active.empty()) r.is_active = util::parse_bool(q.is_active);
    r.search = q.search;
    r.page = q.page;
    r.limit = q.limit;
    return r;
}

contract::TableResponse TableTransformer::ToContract(const models::TableResponse& t) {
    contract::TableResponse r;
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
    // A table without an order leaves the reply's order unset. The fourteen values are matched by
    // position, so adding or moving a contract field means changing this list too.
    if (t.order) {
        const auto& o = *t.order;
        r.order = contract::TableOrderResponse{o.id,         o.order_number, o.outlet_id,      o.user_id,
                                               o.table_number, o.order_type, o.status,         o.subtotal,
                                               o.tax_amount, o.discount_amount, o.total_amount, o.metadata,
                                               o.created_at, o.updated_at};
    }
    return r;
}

std::vector<contract::TableResponse> TableTransformer::ToContract(const std::vector<models::TableResponse>& tables) {
    std::vector<contract::TableResponse> out;
    out.reserve(tables.size());
    // The argument type picks the single-table overload here, so this is not a recursive call.
    for (const auto& t : tables) out.push_back(ToContract(t));
    return out;
}

contract::PagedList<contract::TableResponse> TableTransformer::ToContract(const models::ListTablesResponse& page) {
    // Converts just this page's tables; the total is copied and may exceed the number of rows
    // returned.
    return {ToContract(page.tables), page.total_count, page.page, page.limit, page.total_pages};
}

}  // namespace pos::transformer
