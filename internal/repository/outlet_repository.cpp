#include "internal/repository/outlet_repository.hpp"

#include <array>
#include <string>

#include "internal/db/statement.hpp"

namespace pos::repository {

namespace {

// Columns a caller may filter Count and List on.
constexpr std::array<std::string_view, 8> kOutletFilterColumns = {
    "id", "organization_id", "name", "address", "timezone", "currency", "tax_rate", "is_active",
};

const std::string kInsertOutlet =
    std::string("INSERT INTO outlets (id, organization_id, name, address, timezone, currency, tax_rate, is_active, "
                "created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, COALESCE(NULLIF($6, ''), 'USD'), $7, $8, now(), now()) RETURNING ") +
    kOutletColumns;
constexpr const char* kDeleteOutlet = "DELETE FROM outlets WHERE id = $1";
const std::string kSelectOutletById =
    std::string("SELECT ") + kOutletColumns + " FROM outlets WHERE id = $1 ORDER BY id LIMIT 1";
const db::Statement kSelectOutletInOrganization{
    "outlet_get_by_id_in_org",
    std::string("SELECT ") + kOutletColumns + " FROM outlets WHERE id = $1 AND organization_id = $2 LIMIT 1"};
const std::string kSelectOutletsByOrganization =
    std::string("SELECT ") + kOutletColumns + " FROM outlets WHERE organization_id = $1 ORDER BY created_at, id";
constexpr const char* kCountOutletsByOrganization = "SELECT count(*) FROM outlets WHERE organization_id = $1";
const std::string kSelectOutletPageByOrganization =
    std::string("SELECT ") + kOutletColumns +
    " FROM outlets WHERE organization_id = $1 ORDER BY created_at, id LIMIT $2 OFFSET $3";
const std::string kUpdateOutlet =
    std::string("UPDATE outlets SET organization_id = $2, name = $3, address = $4, timezone = $5, currency = $6, "
                "tax_rate = $7, is_active = $8, updated_at = now() WHERE id = $1 RETURNING ") +
    kOutletColumns;
constexpr const char* kUpdateOutletActive = "UPDATE outlets SET is_active = $2, updated_at = now() WHERE id = $1";
constexpr const char* kCountOutletsWhere = "SELECT count(*) FROM outlets";

}  // namespace

entities::Outlet ScanOutletRow(const db::Row& r) {
    entities::Outlet o;
    o.id = db::get_uuid(r, "id");
    o.organization_id = db::get_uuid(r, "organization_id");
    o.name = db::get_text(r, "name");
    o.address = db::get_opt_text(r, "address");
    o.timezone = db::get_opt_text(r, "timezone");
    o.currency = db::get_text(r, "currency");
    o.tax_rate = db::get_double(r, "tax_rate");
    o.is_active = db::get_bool(r, "is_active");
    o.created_at = db::get_time(r, "created_at");
    o.updated_at = db::get_time(r, "updated_at");
    return o;
}

namespace {

std::vector<entities::Outlet> scan_outlets(const db::Rows& res) {
    std::vector<entities::Outlet> out;
    out.reserve(res.size());
    for (const auto& r : res) out.push_back(ScanOutletRow(r));
    return out;
}

db::Params insert_params(const entities::Outlet& o) {
    db::Params p;
    p.add(o.id).add(o.organization_id).add(o.name).add(o.address).add(o.timezone).add(o.currency).add(o.tax_rate)
        .add(o.is_active);
    return p;
}

}  // namespace

Result<std::int64_t> OutletRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    db::Params params;
    auto where = BuildEqualityWhere(filters, kOutletFilterColumns, params);
    if (!where) return fail(where.error());
    const std::string sql = kCountOutletsWhere + *where;
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> {
        auto res = s.exec(sql, params);
        return db::first_int(res);
    });
}

Status OutletRepositoryImpl::Create(const appcontext::Context& ctx, entities::Outlet& outlet) {
    outlet.BeforeCreate();
    auto stored = db_->run<entities::Outlet>(ctx, [&](db::Session& s) -> Result<entities::Outlet> {
        auto res = s.exec(kInsertOutlet, insert_params(outlet));
        return ScanOutletRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    outlet = std::move(*stored);
    return ok();
}

Status OutletRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteOutlet, db::Params().add(id));
        return ok();
    });
}

Result<entities::Outlet> OutletRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<entities::Outlet>(ctx, [&](db::Session& s) -> Result<entities::Outlet> {
        auto res = s.exec_prepared("outlet_get_by_id", kSelectOutletById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        return ScanOutletRow(res[0]);
    });
}

Result<entities::Outlet> OutletRepositoryImpl::GetByIDAndOrganization(const appcontext::Context& ctx,
                                                                      const util::Uuid& id,
                                                                      const util::Uuid& organization_id) {
    return db_->run<entities::Outlet>(ctx, [&](db::Session& s) -> Result<entities::Outlet> {
        auto res = s.exec(kSelectOutletInOrganization, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return ScanOutletRow(res[0]);
    });
}

Result<std::vector<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationID(const appcontext::Context& ctx,
                                                                                const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Outlet>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Outlet>> {
        return scan_outlets(s.exec(kSelectOutletsByOrganization, db::Params().add(organization_id)));
    });
}

Result<PagedRows<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationIDWithPagination(
    const appcontext::Context& ctx, const util::Uuid& organization_id, std::int64_t limit, std::int64_t offset) {
    return db_->run<PagedRows<entities::Outlet>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Outlet>> {
        PagedRows<entities::Outlet> page;
        page.total = db::first_int(s.exec(kCountOutletsByOrganization, db::Params().add(organization_id)));
        page.rows = scan_outlets(
            s.exec(kSelectOutletPageByOrganization, db::Params().add(organization_id).add(limit).add(offset)));
        return page;
    });
}

Result<entities::Outlet> OutletRepositoryImpl::GetWithOrders(const appcontext::Context& ctx, const util::Uuid& id) {
    return GetByID(ctx, id);
}

Result<PagedRows<entities::Outlet>> OutletRepositoryImpl::List(const appcontext::Context& ctx, const Filters& filters,
                                                               std::int64_t limit, std::int64_t offset) {
    auto q = BuildFilteredPage("outlets", kOutletColumns, filters, kOutletFilterColumns, "created_at, id", limit, offset);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::Outlet>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Outlet>> {
        PagedRows<entities::Outlet> page;
        page.total = db::first_int(s.exec(q->count_sql, q->count_params));
        page.rows = scan_outlets(s.exec(q->page_sql, q->page_params));
        return page;
    });
}

Status OutletRepositoryImpl::Update(const appcontext::Context& ctx, entities::Outlet& outlet) {
    if (util::is_nil(outlet.id)) return Create(ctx, outlet);
    auto stored = db_->run<std::optional<entities::Outlet>>(
        ctx, [&](db::Session& s) -> Result<std::optional<entities::Outlet>> {
            auto res = s.exec(kUpdateOutlet, insert_params(outlet));
            if (res.empty()) return std::optional<entities::Outlet>{};
            return ScanOutletRow(res[0]);
        });
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (!*stored) return Create(ctx, outlet);
    outlet = std::move(**stored);
    return ok();
}

Status OutletRepositoryImpl::UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id, bool is_active) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateOutletActive, db::Params().add(id).add(is_active));
        return ok();
    });
}

}  // namespace pos::repository
