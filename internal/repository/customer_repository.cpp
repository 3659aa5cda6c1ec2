/*
 * Reads and writes customers, with the organization id bound in each statement. Lookups and writes
 * run a fixed statement inside db_->run and turn the returned row into a record with
 * ScanCustomerRow, while the list adds its conditions to a PagedQuery. Create and Update replace
 * the caller's record with the row the database returned, and leave that step out on failure.
 * Moving the default mark takes two statements that belong together, so it goes through
 * run_in_transaction.
 */
#include "internal/repository/customer_repository.hpp"

#include <string>

#include "internal/repository/scan.hpp"

namespace pos::repository {

// Returns a Result because reading the metadata can fail; the error is then passed on and no
// half-filled customer gets out. Fields are read by name, so a statement used with it must select
// all the columns named here.
Result<entities::Customer> ScanCustomerRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Customer c;
    c.id = r.uuid("id");
    c.organization_id = r.uuid("organization_id");
    c.name = r.text("name");
    c.email = r.opt_text("email");
    c.phone = r.opt_text("phone");
    c.address = r.opt_text("address");
    c.is_default = r.boolean("is_default");
    c.is_active = r.boolean("is_active");
    auto metadata = r.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    c.metadata = std::move(*metadata);
    c.created_at = r.time("created_at");
    c.updated_at = r.time("updated_at");
    return c;
}

namespace {

// Shared by the selects, the RETURNING clauses and the list. A column added here also needs a line
// in ScanCustomerRow, and one in the insert if it is to be written.
constexpr const char* kCustomerColumns =
    "id, organization_id, name, email, phone, address, is_default, is_active, metadata, created_at, updated_at";

// The common start of the three lookups. It must be defined before them, because they append to it
// during initialisation.
const std::string kSelectCustomers = std::string("SELECT ") + kCustomerColumns + " FROM customers";

// $9 is cast to jsonb because the metadata is bound as JSON text. Both timestamps come from now(),
// which stays the same within a transaction, so a new row has equal created_at and updated_at.
const db::Statement kInsertCustomer{
    "customer_insert",
    std::string("INSERT INTO customers (id, organization_id, name, email, phone, address, is_default, is_active, "
                "metadata, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9::jsonb, now(), now()) "
                "RETURNING ") +
        kCustomerColumns};
// The default customer is never deleted, even when it became the default after the caller looked.
const db::Statement kDeleteCustomer{
    "customer_delete", "DELETE FROM customers WHERE id = $1 AND organization_id = $2 AND is_default = false"};
const db::Statement kSelectCustomerByEmail{
    "customer_get_by_email", kSelectCustomers + " WHERE email = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectCustomerById{
    "customer_get_by_id_and_organization",
    kSelectCustomers + " WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectDefaultCustomer{
    "customer_get_default",
    kSelectCustomers + " WHERE organization_id = $1 AND is_default = true ORDER BY id LIMIT 1"};
// The is_default condition limits the write to the row that holds the mark, so the updated_at of
// the other customers is left alone.
const db::Statement kClearDefaultCustomer{
    "customer_clear_default",
    "UPDATE customers SET is_default = false, updated_at = now() WHERE organization_id = $1 AND is_default = true"};
const db::Statement kMarkDefaultCustomer{
    "customer_mark_default",
    "UPDATE customers SET is_default = true, updated_at = now() WHERE id = $1 AND organization_id = $2"};
// is_default and metadata are not written here. Changes the caller made to them are lost, since
// the returned row overwrites the record; the default mark of an existing customer is moved by
// SetAsDefault.
const db::Statement kUpdateCustomer{
    "customer_update",
    std::string("UPDATE customers SET name = $3, email = $4, phone = $5, address = $6, is_active = $7, "
                "updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kCustomerColumns};

// The sort columns a list may name; the request text only selects among them.
const char* sort_column(const std::string& sort_by) {
    // What is returned is the literal from this list, not the request text, so nothing but these
    // four names can get into ORDER BY through it. The comparison is exact: "Name" does not match.
    for (const char* c : {"name", "email", "created_at", "updated_at"}) {
        if (sort_by == c) return c;
    }
    return nullptr;
}

}  // namespace

Status CustomerRepositoryImpl::Create(const appcontext::Context& ctx, entities::Customer& customer) {
    // Comes before the binding below, which needs the id to be set.
    customer.BeforeCreate();
    auto stored = db_->run<entities::Customer>(ctx, [&](db::Session& s) -> Result<entities::Customer> {
        // Added in the order of $1 to $9. Null metadata is replaced by an empty object, so the
        // column receives {} and not the JSON value null.
        db::Params p;
        p.add(customer.id)
            .add(customer.organization_id)
            .add(customer.name)
            .add(customer.email)
            .add(customer.phone)
            .add(customer.address)
            .add(customer.is_default)
            .add(customer.is_active)
            .add_json(customer.metadata.is_null() ? util::JsonMap::object() : customer.metadata);
        return ScanOne(s.exec(kInsertCustomer, p), ScanCustomerRow);
    });
    if (!stored) return fail(stored.error());
    customer = std::move(*stored);
    return ok();
}

Result<bool> CustomerRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        // False covers three cases the caller can't tell apart here: no such id, a customer of
        // another organization, or the default customer.
        return s.exec(kDeleteCustomer, db::Params().add(id).add(organization_id)).affected_rows() > 0;
    });
}

Result<entities::Customer> CustomerRepositoryImpl::GetByEmail(const appcontext::Context& ctx,
                                                               const std::string& email,
                                                               const util::Uuid& organization_id) {
    return db_->run<entities::Customer>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectCustomerByEmail, db::Params().add(email).add(organization_id)), ScanCustomerRow);
    });
}

Result<entities::Customer> CustomerRepositoryImpl::GetByIDAndOrganization(const appcontext::Context& ctx,
                                                                           const util::Uuid& id,
                                                                           const util::Uuid& organization_id) {
    return db_->run<entities::Customer>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectCustomerById, db::Params().add(id).add(organization_id)), ScanCustomerRow);
    });
}

Result<entities::Customer> CustomerRepositoryImpl::GetDefaultCustomer(const appcontext::Context& ctx,
                                                                       const util::Uuid& organization_id) {
    return db_->run<entities::Customer>(
        ctx, [&](db::Session& s) { return ScanOne(s.exec(kSelectDefaultCustomer, db::Params().add(organization_id)), ScanCustomerRow); });
}

Result<PagedRows<entities::Customer>> CustomerRepositoryImpl::List(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const PageRequest& page,
    const std::string& search, const std::optional<bool>& is_active, const std::optional<bool>& is_default,
    const std::string& sort_by, const std::string& sort_order) {
    PagedQuery q("customers", kCustomerColumns);
    q.where("organization_id = {p}", organization_id);
    // One bound value serves all three comparisons: "ann" is sent as "%ann%". A NULL e-mail or
    // phone does not match, but the row is still found if another of the columns does.
    if (!search.empty()) q.where("(name ILIKE {p} OR email ILIKE {p} OR phone ILIKE {p})", "%" + search + "%");
    // The two flags filter when they are set, even to false; an unset one leaves both kinds of
    // customer in.
    if (is_active) q.where("is_active = {p}", *is_active);
    if (is_default) q.where("is_default = {p}", *is_default);
    if (const char* column = sort_column(sort_by)) {
        // sort_by "name" with "desc" gives "name DESC, id"; "DESC" in capitals sorts upwards. The
        // closing id settles ties, so customers with equal names keep their order from page to
        // page.
        q.order_by(std::string(column) + (sort_order == "desc" ? " DESC" : " ASC") + ", id");
    } else {
        // Reached for an empty or unknown sort_by; sort_order has no effect here.
        q.order_by("created_at DESC, id");
    }
    return db_->run<PagedRows<entities::Customer>>(ctx, [&](db::Session& s) { return q.run(s, page, ScanCustomerRow); });
}

Status CustomerRepositoryImpl::SetAsDefault(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run_in_transaction<void>(ctx, [&](db::Session& s) -> Status {
        // The old mark has to go first: the unique index allows one default per organization, so
        // marking the new customer beforehand would collide with it. If the customer is already
        // the default, its mark is cleared and set again.
        s.exec(kClearDefaultCustomer, db::Params().add(organization_id));
        // No such customer: the failure rolls the clearing back, so the old default stays.
        if (s.exec(kMarkDefaultCustomer, db::Params().add(id).add(organization_id)).affected_rows() == 0) {
            return fail(Error::not_found());
        }
        return ok();
    });
}

Status CustomerRepositoryImpl::Update(const appcontext::Context& ctx, entities::Customer& customer) {
    auto stored = db_->run<entities::Customer>(ctx, [&](db::Session& s) -> Result<entities::Customer> {
        db::Params p;
        // The first two values pick the row and the other five are written. With a wrong
        // organization no row matches, and ScanOne reports not found.
        p.add(customer.id)
            .add(customer.organization_id)
            .add(customer.name)
            .add(customer.email)
            .add(customer.phone)
            .add(customer.address)
            .add(customer.is_active);
        return ScanOne(s.exec(kUpdateCustomer, p), ScanCustomerRow);
    });
    if (!stored) return fail(stored.error());
    // Takes over the stored values, among them the new updated_at.
    customer = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
