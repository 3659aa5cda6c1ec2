/*
 * Keeps an organization's vendors, with each statement limited to that organization. The
 * single-vendor lookups, the active list and the paged search all map rows through ScanVendorRow.
 * Create and Update share one parameter list and return the full written row, which replaces the
 * caller's record once the run has succeeded. Creation and update times come from the database
 * clock. Deletion removes the row for good.
 */
#include "internal/repository/vendor_repository.hpp"

#include <string>

#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// This and kReturnVendor must precede the statements below, which copy their text while the
// program's globals are being initialized in order.
const std::string kSelectVendors = std::string("SELECT ") + kVendorColumns + " FROM vendors";
const std::string kReturnVendor = std::string(" RETURNING ") + kVendorColumns;

// is_active is stored as given, so a vendor can be created inactive, which a unit can't.
const db::Statement kInsertVendor{
    "vendors_insert",
    "INSERT INTO vendors (id, organization_id, name, email, phone_number, address, contact_person, tax_number, "
    "payment_terms, notes, is_active, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, now(), now())" + kReturnVendor};
const db::Statement kDeleteVendor{"vendors_delete", "DELETE FROM vendors WHERE id = $1 AND organization_id = $2"};
// Leaves the order of the vendors open; a caller that needs one has to sort or use List.
const db::Statement kSelectActiveVendors{"vendors_active",
                                         kSelectVendors + " WHERE organization_id = $1 AND is_active = true"};
// Compares the address exactly, including case, and never finds vendors whose email is NULL. When
// several match, the lowest id wins, as in the lookup by name.
const db::Statement kSelectVendorByEmail{
    "vendors_by_email", kSelectVendors + " WHERE email = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectVendorById{
    "vendors_by_id", kSelectVendors + " WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectVendorByName{
    "vendors_by_name", kSelectVendors + " WHERE name = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// Keeps the insert's numbering, so both can take vendor_params. $1 and $2 only locate the row: a
// vendor can't change organization through an update, and created_at is not written.
const db::Statement kUpdateVendor{
    "vendors_update",
    "UPDATE vendors SET name = $3, email = $4, phone_number = $5, address = $6, contact_person = $7, "
    "tax_number = $8, payment_terms = $9, notes = $10, is_active = $11, updated_at = now() "
    "WHERE id = $1 AND organization_id = $2" + kReturnVendor};

// The columns a create or update writes, $1..$11.
db::Params vendor_params(const entities::Vendor& v) {
    // Position decides the column. Most of these are text, so a swapped pair, say address and
    // contact_person, would be stored without an error; change this order only together with both
    // statements.
    return db::Params()
        .add(v.id)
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
}

}  // namespace

// The name is read as required text, while the contact and payment details may be NULL and stay
// empty in the entity. Each column read must be listed in kVendorColumns.
entities::Vendor ScanVendorRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Vendor v;
    v.id = r.uuid("id");
    v.organization_id = r.uuid("organization_id");
    v.name = r.text("name");
    v.email = r.opt_text("email");
    v.phone_number = r.opt_text("phone_number");
    v.address = r.opt_text("address");
    v.contact_person = r.opt_text("contact_person");
    v.tax_number = r.opt_text("tax_number");
    v.payment_terms = r.opt_text("payment_terms");
    v.notes = r.opt_text("notes");
    v.is_active = r.boolean("is_active");
    v.created_at = r.time("created_at");
    v.updated_at = r.time("updated_at");
    return v;
}

Status VendorRepositoryImpl::Create(const appcontext::Context& ctx, entities::Vendor& vendor) {
    // Runs before vendor_params copies the fields, so whatever it sets on the vendor is what gets
    // inserted.
    vendor.BeforeCreate();
    auto stored = db_->run<entities::Vendor>(
        ctx, [&](db::Session& s) { return ScanOne(s.exec(kInsertVendor, vendor_params(vendor)), ScanVendorRow); });
    if (!stored) return fail(stored.error());
    // The whole record is replaced, so it now carries the times the database assigned. After a
    // failure it keeps the caller's values along with anything BeforeCreate set.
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
    return db_->run<std::vector<entities::Vendor>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectActiveVendors, db::Params().add(organization_id)), ScanVendorRow);
    });
}

Result<entities::Vendor> VendorRepositoryImpl::GetByEmail(const appcontext::Context& ctx, const std::string& email,
                                                          const util::Uuid& organization_id) {
    return db_->run<entities::Vendor>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectVendorByEmail, db::Params().add(email).add(organization_id)), ScanVendorRow);
    });
}

// An id that belongs to another organization fails in the same way as an unknown one.
Result<entities::Vendor> VendorRepositoryImpl::GetByIDAndOrganizationID(const appcontext::Context& ctx,
                                                                        const util::Uuid& id,
                                                                        const util::Uuid& organization_id) {
    return db_->run<entities::Vendor>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectVendorById, db::Params().add(id).add(organization_id)), ScanVendorRow);
    });
}

Result<entities::Vendor> VendorRepositoryImpl::GetByName(const appcontext::Context& ctx, const std::string& name,
                                                         const util::Uuid& organization_id) {
    return db_->run<entities::Vendor>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectVendorByName, db::Params().add(name).add(organization_id)), ScanVendorRow);
    });
}

Result<PagedRows<entities::Vendor>> VendorRepositoryImpl::List(const appcontext::Context& ctx,
                                                               const util::Uuid& organization_id,
                                                               const models::VendorFilters& filters,
                                                               std::int64_t page, std::int64_t limit) {
    PagedQuery q("vendors", kVendorColumns);
    q.where("organization_id = {p}", organization_id);
    // One group beside the organization condition, so no other organization's row can match.
    if (filters.search && !filters.search->empty()) {
        // One bound value fills the three places. Searching "Acme" binds "%Acme%", which is
        // lowered to "%acme%" and matches a name like "ACME Foods". A NULL email or contact person
        // doesn't hide a match on the name. "%" and "_" in the search text act as wildcards.
        q.where("(LOWER(name) LIKE LOWER({p}) OR LOWER(email) LIKE LOWER({p}) OR LOWER(contact_person) LIKE LOWER({p}))",
                "%" + *filters.search + "%");
    }
    // The outer test asks whether the filter was given, not whether it is true: absent lists both
    // kinds, while false lists only inactive vendors.
    if (filters.is_active) q.where("is_active = {p}", *filters.is_active);
    // Newest first, with the id settling equal times so that pages neither overlap nor skip rows.
    q.order_by("created_at DESC, id");
    return db_->run<PagedRows<entities::Vendor>>(
        ctx, [&](db::Session& s) { return q.run(s, PageRequest{page, limit}, ScanVendorRow); });
}

Status VendorRepositoryImpl::Update(const appcontext::Context& ctx, entities::Vendor& vendor) {
    // No separate check for an empty result is made, so a vendor that doesn't exist in the
    // organization gives ScanOne's lookup error, where a unit update reports that no rows were
    // affected.
    auto stored = db_->run<entities::Vendor>(
        ctx, [&](db::Session& s) { return ScanOne(s.exec(kUpdateVendor, vendor_params(vendor)), ScanVendorRow); });
    if (!stored) return fail(stored.error());
    // Brings back the new updated_at, and also the stored created_at, whatever the caller's record
    // held there.
    vendor = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
