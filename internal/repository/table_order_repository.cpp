#include "internal/repository/table_order_repository.hpp"

namespace pos::repository {

namespace {

const db::Statement kSelectOrderForTable{
    "table_order_get_by_id",
    "SELECT id, organization_id, outlet_id, user_id, order_number, order_type, status FROM orders "
    "WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};

}  // namespace

Result<entities::Order> TableOrderRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                          const util::Uuid& organization_id) {
    return db_->run<entities::Order>(ctx, [&](db::Session& s) -> Result<entities::Order> {
        auto res = s.exec(kSelectOrderForTable, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        entities::Order o;
        o.id = db::get_uuid(res[0], "id");
        o.organization_id = db::get_uuid(res[0], "organization_id");
        o.outlet_id = db::get_uuid(res[0], "outlet_id");
        o.user_id = db::get_uuid(res[0], "user_id");
        o.order_number = db::get_text(res[0], "order_number");
        o.order_type = db::get_text(res[0], "order_type");
        o.status = db::get_text(res[0], "status");
        return o;
    });
}

}  // namespace pos::repository
