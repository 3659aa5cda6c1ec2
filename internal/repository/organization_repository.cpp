#include "internal/repository/organization_repository.hpp"

#include "internal/repository/outlet_repository.hpp"

#include <array>
#include <string>

namespace pos::repository {

namespace {

constexpr const char* kOrganizationColumns = "id, name, email, phone_number, plan_type, created_at, updated_at";

// Columns a caller may filter Count and List on.
constexpr std::array<std::string_view, 5> kOrganizationFilterColumns = {
    "id", "name", "email", "phone_number", "plan_type",
};

const std::string kInsertOrganization =
    std::string("INSERT INTO organizations (id, name, email, phone_number, plan_type, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, now(), now()) RETURNING ") +
    kOrganizationColumns;
constexpr const char* kDeleteOrganization = "DELETE FROM organizations WHERE id = $1";
const std::string kSelectOrganizationByEmail =
    std::string("SELECT ") + kOrganizationColumns + " FROM organizations WHERE email = $1 ORDER BY id LIMIT 1";
const std::string kSelectOrganizationById =
    std::string("SELECT ") + kOrganizationColumns + " FROM organizations WHERE id = $1 ORDER BY id LIMIT 1";
const std::string kSelectOrganizationsByPlan =
    std::string("SELECT ") + kOrganizationColumns + " FROM organizations WHERE plan_type = $1 ORDER BY created_at, id";
const std::string kSelectOutletsOfOrganization =
    std::string("SELECT ") + kOutletColumns + " FROM outlets WHERE organization_id = $1 ORDER BY created_at, id";
constexpr const char* kCountOrganizationsWhere = "SELECT count(*) FROM organizations";
const std::string kUpdateOrganization =
    std::string("UPDATE organizations SET name = $2, email = $3, phone_number = $4, plan_type = $5, "
                "updated_at = now() WHERE id = $1 RETURNING ") +
    kOrganizationColumns;
constexpr const char* kUpdateOrganizationPlan =
    "UPDATE organizations SET plan_type = $2, updated_at = now() WHERE id = $1";

entities::Organization scan_organization(const db::Row& r) {
    entities::Organization o;
    o.id = db::get_uuid(r, "id");
    o.name = db::get_text(r, "name");
    o.email = db::get_opt_text(r, "email");
    o.phone_number = db::get_opt_text(r, "phone_number");
    o.plan_type = db::get_text(r, "plan_type");
    o.created_at = db::get_time(r, "created_at");
    o.updated_at = db::get_time(r, "updated_at");
    return o;
}

std::vector<entities::Organization> scan_organizations(const db::Rows& res) {
    std::vector<entities::Organization> out;
    out.reserve(res.size());
    for (const auto& r : res) out.push_back(scan_organization(r));
    return out;
}

db::Params row_params(const entities::Organization& o) {
    db::Params p;
    p.add(o.id).add(o.name).add(o.email).add(o.phone_number).add(o.plan_type);
    return p;
}

Result<entities::Organization> first_or_not_found(const db::Rows& res) {
    if (res.empty()) return fail(Error::not_found());
    return scan_organization(res[0]);
}

}  // namespace

Result<std::int64_t> OrganizationRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    db::Params params;
    auto where = BuildEqualityWhere(filters, kOrganizationFilterColumns, params);
    if (!where) return fail(where.error());
    const std::string sql = kCountOrganizationsWhere + *where;
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> {
        return db::first_int(s.exec(sql, params));
    });
}

Status OrganizationRepositoryImpl::Create(const appcontext::Context& ctx, entities::Organization& org) {
    org.BeforeCreate();
    auto stored = db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        return scan_organization(s.exec(kInsertOrganization, row_params(org))[0]);
    });
    if (!stored) return fail(stored.error());
    org = std::move(*stored);
    return ok();
}

Status OrganizationRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteOrganization, db::Params().add(id));
        return ok();
    });
}

Result<entities::Organization> OrganizationRepositoryImpl::GetByEmail(const appcontext::Context& ctx,
                                                                      const std::string& email) {
    return db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        return first_or_not_found(s.exec(kSelectOrganizationByEmail, db::Params().add(email)));
    });
}

Result<entities::Organization> OrganizationRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                   const util::Uuid& id) {
    return db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        return first_or_not_found(
            s.exec_prepared("organization_get_by_id", kSelectOrganizationById, db::Params().add(id)));
    });
}

Result<std::vector<entities::Organization>> OrganizationRepositoryImpl::GetByPlanType(const appcontext::Context& ctx,
                                                                                      const std::string& plan_type) {
    return db_->run<std::vector<entities::Organization>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::Organization>> {
            return scan_organizations(s.exec(kSelectOrganizationsByPlan, db::Params().add(plan_type)));
        });
}

Result<entities::Organization> OrganizationRepositoryImpl::GetWithOutlets(const appcontext::Context& ctx,
                                                                          const util::Uuid& id) {
    return db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        auto org = first_or_not_found(s.exec(kSelectOrganizationById, db::Params().add(id)));
        if (!org) return org;
        for (const auto& r : s.exec(kSelectOutletsOfOrganization, db::Params().add(id))) {
            org->Outlets.push_back(ScanOutletRow(r));
        }
        return org;
    });
}

Result<PagedRows<entities::Organization>> OrganizationRepositoryImpl::List(const appcontext::Context& ctx,
                                                                           const Filters& filters, std::int64_t limit,
                                                                           std::int64_t offset) {
    auto q = BuildFilteredPage("organizations", kOrganizationColumns, filters, kOrganizationFilterColumns,
                               "created_at, id", limit, offset);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::Organization>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::Organization>> {
            PagedRows<entities::Organization> page;
            page.total = db::first_int(s.exec(q->count_sql, q->count_params));
            page.rows = scan_organizations(s.exec(q->page_sql, q->page_params));
            return page;
        });
}

Status OrganizationRepositoryImpl::Update(const appcontext::Context& ctx, entities::Organization& org) {
    if (util::is_nil(org.id)) return Create(ctx, org);
    auto stored = db_->run<std::optional<entities::Organization>>(
        ctx, [&](db::Session& s) -> Result<std::optional<entities::Organization>> {
            auto res = s.exec(kUpdateOrganization, row_params(org));
            if (res.empty()) return std::optional<entities::Organization>{};
            return scan_organization(res[0]);
        });
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (!*stored) return Create(ctx, org);
    org = std::move(**stored);
    return ok();
}

Status OrganizationRepositoryImpl::UpdatePlanType(const appcontext::Context& ctx, const util::Uuid& id,
                                                  const std::string& plan_type) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateOrganizationPlan, db::Params().add(id).add(plan_type));
        return ok();
    });
}

}  // namespace pos::repository
