/*
 * Stores organizations and reads them singly, by plan, with their outlets, or in filtered pages.
 * Statements that return an organization share one column list, which ScanOrganizationRow turns
 * back into a record, while the insert and the full update share row_params. Create and Update
 * replace the caller's object with the stored row, so it ends up with the database's timestamps.
 * Update falls back on Create when there is no row to change, whereas Delete and UpdatePlanType
 * don't report an id that matches nothing.
 */
#include "internal/repository/organization_repository.hpp"

#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"

#include <array>
#include <string>

namespace pos::repository {

namespace {

// Has to contain every name that ScanOrganizationRow reads, as it feeds the SELECTs, the RETURNING
// clauses and the paged query alike.
constexpr const char* kOrganizationColumns = "id, name, email, phone_number, plan_type, created_at, updated_at";

// Columns a caller may filter Count and List on.
constexpr std::array<std::string_view, 5> kOrganizationFilterColumns = {
    "id", "name", "email", "phone_number", "plan_type",
};

// This string and the next have to stay above the statements built from them: globals in one
// source file are initialized from top to bottom, so a statement placed earlier would use a string
// not yet constructed.
const std::string kSelectOrganizations = std::string("SELECT ") + kOrganizationColumns + " FROM organizations";
const std::string kReturnOrganization = std::string(" RETURNING ") + kOrganizationColumns;

const db::Statement kInsertOrganization{
    "organization_insert",
    "INSERT INTO organizations (id, name, email, phone_number, plan_type, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, now(), now())" + kReturnOrganization};
const db::Statement kDeleteOrganization{"organization_delete", "DELETE FROM organizations WHERE id = $1"};
// Should several organizations share an email, the one with the lowest id is returned, so the
// answer is the same each time.
const db::Statement kSelectOrganizationByEmail{"organization_get_by_email",
                                               kSelectOrganizations + " WHERE email = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectOrganizationById{"organization_get_by_id",
                                            kSelectOrganizations + " WHERE id = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectOrganizationsByPlan{"organization_list_by_plan",
                                               kSelectOrganizations + " WHERE plan_type = $1 ORDER BY created_at, id"};
// The column list comes from the outlet store and belongs with ScanOutletRow, which reads these
// rows.
const db::Statement kSelectOutletsOfOrganization{
    "organization_outlets",
    std::string("SELECT ") + kOutletColumns + " FROM outlets WHERE organization_id = $1 ORDER BY created_at, id"};
// RETURNING does double duty: it supplies the stored row, and an empty result tells Update that no
// organization has this id.
const db::Statement kUpdateOrganization{
    "organization_update",
    "UPDATE organizations SET name = $2, email = $3, phone_number = $4, plan_type = $5, updated_at = now() "
    "WHERE id = $1" + kReturnOrganization};
const db::Statement kUpdateOrganizationPlan{
    "organization_update_plan", "UPDATE organizations SET plan_type = $2, updated_at = now() WHERE id = $1"};

// Email and phone number may be NULL and are read as optionals. Outlets are not part of the row;
// GetWithOutlets adds them.
entities::Organization ScanOrganizationRow(const db::Row& row, std::string_view prefix = "") {
    RowReader r(row, prefix);
    entities::Organization o;
    o.id = r.uuid("id");
    o.name = r.text("name");
    o.email = r.opt_text("email");
    o.phone_number = r.opt_text("phone_number");
    o.plan_type = r.text("plan_type");
    o.created_at = r.time("created_at");
    o.updated_at = r.time("updated_at");
    return o;
}

// Binds $1 to $5 in the order id, name, email, phone_number, plan_type. The insert and the full
// update both number their parameters this way, so a change here affects the two together.
db::Params row_params(const entities::Organization& o) {
    db::Params p;
    p.add(o.id).add(o.name).add(o.email).add(o.phone_number).add(o.plan_type);
    return p;
}

// Count and List build their query here, so a total and its pages rest on the same conditions. A
// filter that AddEqualityFilters rejects ends the call before any statement is sent. The id in the
// ordering keeps pages steady when creation times are equal.
Result<PagedQuery> list_query(const Filters& filters) {
    PagedQuery q("organizations", kOrganizationColumns);
    if (auto st = AddEqualityFilters(q, filters, kOrganizationFilterColumns); !st) return fail(st.error());
    q.order_by("created_at, id");
    return q;
}

}  // namespace

Result<std::int64_t> OrganizationRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

// The hook comes first so that its values are part of the insert. If the insert fails, the
// caller's object keeps them but isn't replaced.
Status OrganizationRepositoryImpl::Create(const appcontext::Context& ctx, entities::Organization& org) {
    org.BeforeCreate();
    auto stored = db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        return ScanOne(s.exec(kInsertOrganization, row_params(org)), ScanOrganizationRow);
    });
    if (!stored) return fail(stored.error());
    org = std::move(*stored);
    return ok();
}

// Returns ok even if no row had the id, so deleting twice is not an error.
Status OrganizationRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteOrganization, db::Params().add(id));
        return ok();
    });
}

Result<entities::Organization> OrganizationRepositoryImpl::GetByEmail(const appcontext::Context& ctx,
                                                                      const std::string& email) {
    return db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        return ScanOne(s.exec(kSelectOrganizationByEmail, db::Params().add(email)), ScanOrganizationRow);
    });
}

Result<entities::Organization> OrganizationRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                   const util::Uuid& id) {
    return db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        return ScanOne(s.exec(kSelectOrganizationById, db::Params().add(id)), ScanOrganizationRow);
    });
}

// A plan without organizations gives an empty list, not a not-found error.
Result<std::vector<entities::Organization>> OrganizationRepositoryImpl::GetByPlanType(const appcontext::Context& ctx,
                                                                                      const std::string& plan_type) {
    return db_->run<std::vector<entities::Organization>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectOrganizationsByPlan, db::Params().add(plan_type)), ScanOrganizationRow);
    });
}

Result<entities::Organization> OrganizationRepositoryImpl::GetWithOutlets(const appcontext::Context& ctx,
                                                                          const util::Uuid& id) {
    return db_->run<entities::Organization>(ctx, [&](db::Session& s) -> Result<entities::Organization> {
        auto org = ScanOne(s.exec(kSelectOrganizationById, db::Params().add(id)), ScanOrganizationRow);
        // Stops before the second statement if the organization is missing, so an unknown id is
        // reported as not found and not as an organization with no outlets.
        if (!org) return org;
        auto outlets = ScanRows(s.exec(kSelectOutletsOfOrganization, db::Params().add(id)), ScanOutletRow);
        if (!outlets) return fail(outlets.error());
        org->Outlets = std::move(*outlets);
        return org;
    });
}

Result<PagedRows<entities::Organization>> OrganizationRepositoryImpl::List(const appcontext::Context& ctx,
                                                                           const Filters& filters, std::int64_t limit,
                                                                           std::int64_t offset) {
    auto q = list_query(filters);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::Organization>>(
        ctx, [&](db::Session& s) { return q->run_window(s, limit, offset, ScanOrganizationRow); });
}

// Works as a save: it updates the row if there is one and inserts it otherwise. The update and the
// insert are separate runs, so they form one unit only if the context carries a transaction.
Status OrganizationRepositoryImpl::Update(const appcontext::Context& ctx, entities::Organization& org) {
    // A record with a nil id has not been stored yet, so the update is skipped.
    if (util::is_nil(org.id)) return Create(ctx, org);
    // Read as a list because ScanOne would turn a missing row into an error; here an empty list is
    // the signal to insert.
    auto stored = db_->run<std::vector<entities::Organization>>(
        ctx, [&](db::Session& s) { return ScanRows(s.exec(kUpdateOrganization, row_params(org)), ScanOrganizationRow); });
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (stored->empty()) return Create(ctx, org);
    org = std::move(stored->front());
    return ok();
}

// Touches the plan and updated_at alone, so changes made to other fields in the meantime survive,
// unlike with Update.
Status OrganizationRepositoryImpl::UpdatePlanType(const appcontext::Context& ctx, const util::Uuid& id,
                                                  const std::string& plan_type) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateOrganizationPlan, db::Params().add(id).add(plan_type));
        return ok();
    });
}

}  // namespace pos::repository
