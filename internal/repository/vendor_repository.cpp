#include "internal/repository/vendor_repository.hpp"

#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/columns.hpp"

namespace pos::repository {

namespace {

const std::string kSelectVendors = std::string("SELECT ") + kVendorColumns + " FROM vendors";

const db::Statement kInsertVendor{
    "vendor_insert",
    std::string("INSERT INTO vendors (id, organization_id, name, email, phone_number, address, contact_person, "
                "tax_number, payment_terms, notes, is_active, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, now(), now()) RETURNING ") +
        kVendorColumns};
const db::Statement kDeleteVendor{"vendor_delete", "DELETE FROM vendors WHERE id = $1 AND organization_id = $2"};
const db::Statement kSelectActiveVendors{"vendor_active",
                                         kSelectVendors + " WHERE organization_id = $1 AND is_active = true"};
const db::Statement kSelectVendorByEmail{
    "vendor_by_email", kSelectVendors + " WHERE email = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectVendorById{
    "vendor_by_id", kSelectVendors + " WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectVendorByName{
    "vendor_by_name", kSelectVendors + " WHERE name = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kUpdateVendor{
    "vendor_update",
    std::string("UPDATE vendors SET name = $3, email = $4, phone_number = $5, address = $6, contact_person = $7, "
                "tax_number = $8, payment_terms = $9, notes = $10, is_active = $11, updated_at = now() "
                "WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kVendorColumns};

// List and Count: the organization, then the optional conditions.
constexpr const char* kVendorsWhere = " WHERE organization_id = $1";
constexpr const char* kVendorsSearch =
    " AND (LOWER(name) LIKE {p} OR LOWER(email) LIKE {p} OR LOWER(contact_person) LIKE {p})";
constexpr const char* kVendorsActive = " AND is_active = ";
constexpr const char* kVendorsOrder = " ORDER BY created_at DESC, id";

std::string where_clause(const util::Uuid& organization_id, const models::VendorFilters& filters,
                         db::Params& params) {
    params.add(organization_id);
    std::string where = kVendorsWhere;
    if (filters.search && !filters.search->empty()) {
        where += FillPlaceholder(kVendorsSearch, "LOWER(" + params.next_placeholder() + ")");
        params.add("%" + *filters.search + "%");
    }
    if (filters.is_active) {
        where += kVendorsActive + params.next_placeholder();
        params.add(*filters.is_active);
    }
    return where;
}

db::Params vendor_params(const entities::Vendor& v) {
    db::Params p;
    p.add(v.id)
        .add(v.organization_id)
        .add(v.name)
        .add(v.email)
        .add(v.phone_number)
        .add(v.address)
        .add(v.contact_person)
        .add(v.tax_number)
        .add(v.payment_terms)
        .add(v.notes)
        .add(v.is_active);
    return p;
}

std::vector<entities::Vendor> scan_all(const db::Rows& rows) {
    std::vector<entities::Vendor> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(ScanVendorRow(r));
    return out;
}

}  // namespace

entities::Vendor ScanVendorRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::Vendor v;
    v.id = db::get_uuid(r, col("id").c_str());
    v.organization_id = db::get_uuid(r, col("organization_id").c_str());
    v.name = db::get_text(r, col("name").c_str());
    v.email = db::get_opt_text(r, col("email").c_str());
    v.phone_number = db::get_opt_text(r, col("phone_number").c_str());
    v.address = db::get_opt_text(r, col("address").c_str());
    v.contact_person = db::get_opt_text(r, col("contact_person").c_str());
    v.tax_number = db::get_opt_text(r, col("tax_number").c_str());
    v.payment_terms = db::get_opt_text(r, col("payment_terms").c_str());
    v.notes = db::get_opt_text(r, col("notes").c_str());
    v.is_active = db::get_bool(r, col("is_active").c_str());
    v.created_at = db::get_time(r, col("created_at").c_str());
    v.updated_at = db::get_time(r, col("updated_at").c_str());
    return v;
}

Result<std::int64_t> VendorRepositoryImpl::Count(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                 const models::VendorFilters& filters) {
    db::Params params;
    const std::string sql = "SELECT count(*) FROM vendors" + where_clause(organization_id, filters, params);
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> {
        return db::first_int(s.exec(sql, params));
    });
}

Status VendorRepositoryImpl::Create(const appcontext::Context& ctx, entities::Vendor& vendor) {
    vendor.BeforeCreate();
    auto stored = db_->run<entities::Vendor>(ctx, [&](db::Session& s) -> Result<entities::Vendor> {
        return ScanVendorRow(s.exec(kInsertVendor, vendor_params(vendor))[0]);
    });
    if (!stored) return fail(stored.error());
    vendor = std::move(*stored);
    return ok();
}

Status VendorRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteVendor, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<std::vector<entities::Vendor>> VendorRepositoryImpl::GetActiveVendors(const appcontext::Context& ctx,
                                                                             const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Vendor>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Vendor>> {
        return scan_all(s.exec(kSelectActiveVendors, db::Params().add(organization_id)));
    });
}

namespace {

Result<entities::Vendor> first_vendor(db::Database& db, const appcontext::Context& ctx, const db::Statement& stmt,
                                      db::Params params) {
    return db.run<entities::Vendor>(ctx, [&](db::Session& s) -> Result<entities::Vendor> {
        auto rows = s.exec(stmt, params);
        if (rows.empty()) return fail(Error::not_found());
        return ScanVendorRow(rows[0]);
    });
}

}  // namespace

Result<entities::Vendor> VendorRepositoryImpl::GetByEmail(const appcontext::Context& ctx, const std::string& email,
                                                          const util::Uuid& organization_id) {
    return first_vendor(*db_, ctx, kSelectVendorByEmail, db::Params().add(email).add(organization_id));
}

Result<entities::Vendor> VendorRepositoryImpl::GetByIDAndOrganizationID(const appcontext::Context& ctx,
                                                                        const util::Uuid& id,
                                                                        const util::Uuid& organization_id) {
    return first_vendor(*db_, ctx, kSelectVendorById, db::Params().add(id).add(organization_id));
}

Result<entities::Vendor> VendorRepositoryImpl::GetByName(const appcontext::Context& ctx, const std::string& name,
                                                         const util::Uuid& organization_id) {
    return first_vendor(*db_, ctx, kSelectVendorByName, db::Params().add(name).add(organization_id));
}

Result<PagedRows<entities::Vendor>> VendorRepositoryImpl::List(const appcontext::Context& ctx,
                                                               const util::Uuid& organization_id,
                                                               const models::VendorFilters& filters,
                                                               std::int64_t limit, std::int64_t offset) {
    db::Params params;
    const std::string where = where_clause(organization_id, filters, params);
    const std::string count_sql = "SELECT count(*) FROM vendors" + where;
    db::Params page_params = params;
    const std::string page_sql = kSelectVendors + where + kVendorsOrder + AddLimitOffset(page_params, limit, offset);
    return db_->run<PagedRows<entities::Vendor>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Vendor>> {
        PagedRows<entities::Vendor> out;
        out.total = db::first_int(s.exec(count_sql, params));
        out.rows = scan_all(s.exec(page_sql, page_params));
        return out;
    });
}

Status VendorRepositoryImpl::Update(const appcontext::Context& ctx, entities::Vendor& vendor) {
    auto stored = db_->run<entities::Vendor>(ctx, [&](db::Session& s) -> Result<entities::Vendor> {
        auto rows = s.exec(kUpdateVendor, vendor_params(vendor));
        if (rows.empty()) return fail(Error::not_found());
        return ScanVendorRow(rows[0]);
    });
    if (!stored) return fail(stored.error());
    vendor = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
