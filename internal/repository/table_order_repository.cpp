/*
 * Finds one order by id within an organization and fills just the seven selected head columns, so
 * the amounts, customer and metadata of the returned entity are not read from the database.
 */
#include "internal/repository/table_order_repository.hpp"

#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

const db::Statement kSelectOrderForTable{
    "table_order_get_by_id",
    "SELECT id, organization_id, outlet_id, user_id, order_number, order_type, status FROM orders "
    "WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};

// The columns the table rules read of an order.
entities::Order ScanOrderHeadRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Order o;
    o.id = r.uuid("id");
    o.organization_id = r.uuid("organization_id");
    o.outlet_id = r.uuid("outlet_id");
    o.user_id = r.uuid("user_id");
    o.order_number = r.text("order_number");
    o.order_type = r.text("order_type");
    o.status = r.text("status");
    return o;
}

}  // namespace

Result<entities::Order> TableOrderRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                          const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) {
        // The parameters follow $1 and $2, id first. An order of another organization matches no
        // row, so ScanOne reports it as not found, just like an unknown id.
        return ScanOne(s.exec(kSelectOrderForTable, db::Params().add(id).add(organization_id)), ScanOrderHeadRow);
    });
}

}  // namespace pos::repository
