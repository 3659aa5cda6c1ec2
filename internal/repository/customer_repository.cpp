#include "internal/repository/customer_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"

namespace pos::repository {

namespace {

constexpr const char* kCustomerColumns =
    "id, organization_id, name, email, phone, address, is_default, is_active, metadata, created_at, updated_at";

const std::string kSelectCustomers = std::string("SELECT ") + kCustomerColumns + " FROM customers";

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
const db::Statement kClearDefaultCustomer{
    "customer_clear_default",
    "UPDATE customers SET is_default = false, updated_at = now() WHERE organization_id = $1 AND is_default = true"};
const db::Statement kMarkDefaultCustomer{
    "customer_mark_default",
    "UPDATE customers SET is_default = true, updated_at = now() WHERE id = $1 AND organization_id = $2"};
const db::Statement kUpdateCustomer{
    "customer_update",
    std::string("UPDATE customers SET name = $3, email = $4, phone = $5, address = $6, is_active = $7, "
                "updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kCustomerColumns};

constexpr const char* kCountCustomers = "SELECT count(*) FROM customers";
constexpr const char* kCustomersSearch = " AND (name ILIKE {p} OR email ILIKE {p} OR phone ILIKE {p})";

// The sort columns a list may name; the request text only selects among them.
const char* sort_column(const std::string& sort_by) {
    for (const char* c : {"name", "email", "created_at", "updated_at"}) {
        if (sort_by == c) return c;
    }
    return nullptr;
}

Result<entities::Customer> scan(const db::Row& r) {
    entities::Customer c;
    c.id = db::get_uuid(r, "id");
    c.organization_id = db::get_uuid(r, "organization_id");
    c.name = db::get_text(r, "name");
    c.email = db::get_opt_text(r, "email");
    c.phone = db::get_opt_text(r, "phone");
    c.address = db::get_opt_text(r, "address");
    c.is_default = db::get_bool(r, "is_default");
    c.is_active = db::get_bool(r, "is_active");
    auto metadata = db::get_metadata(r, "metadata");
    if (!metadata) return fail(metadata.error());
    c.metadata = std::move(*metadata);
    c.created_at = db::get_time(r, "created_at");
    c.updated_at = db::get_time(r, "updated_at");
    return c;
}

Result<entities::Customer> first(const db::Rows& rows) {
    if (rows.empty()) return fail(Error::not_found());
    return scan(rows[0]);
}

}  // namespace

Status CustomerRepositoryImpl::Create(const appcontext::Context& ctx, entities::Customer& customer) {
    customer.BeforeCreate();
    auto stored = db_->run<entities::Customer>(ctx, [&](db::Session& s) -> Result<entities::Customer> {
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
        return first(s.exec(kInsertCustomer, p));
    });
    if (!stored) return fail(stored.error());
    customer = std::move(*stored);
    return ok();
}

Result<bool> CustomerRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        return s.exec(kDeleteCustomer, db::Params().add(id).add(organization_id)).affected_rows() > 0;
    });
}

Result<entities::Customer> CustomerRepositoryImpl::GetByEmail(const appcontext::Context& ctx,
                                                               const std::string& email,
                                                               const util::Uuid& organization_id) {
    return db_->run<entities::Customer>(ctx, [&](db::Session& s) {
        return first(s.exec(kSelectCustomerByEmail, db::Params().add(email).add(organization_id)));
    });
}

Result<entities::Customer> CustomerRepositoryImpl::GetByIDAndOrganization(const appcontext::Context& ctx,
                                                                           const util::Uuid& id,
                                                                           const util::Uuid& organization_id) {
    return db_->run<entities::Customer>(ctx, [&](db::Session& s) {
        return first(s.exec(kSelectCustomerById, db::Params().add(id).add(organization_id)));
    });
}

Result<entities::Customer> CustomerRepositoryImpl::GetDefaultCustomer(const appcontext::Context& ctx,
                                                                       const util::Uuid& organization_id) {
    return db_->run<entities::Customer>(
        ctx, [&](db::Session& s) { return first(s.exec(kSelectDefaultCustomer, db::Params().add(organization_id))); });
}

Result<PagedRows<entities::Customer>> CustomerRepositoryImpl::List(
    const appcontext::Context& ctx, const util::Uuid& organization_id, std::int64_t offset, std::int64_t limit,
    const std::string& search, const std::optional<bool>& is_active, const std::optional<bool>& is_default,
    const std::string& sort_by, const std::string& sort_order) {
    db::Params params;
    params.add(organization_id);
    std::string where = " WHERE organization_id = $1";
    if (!search.empty()) {
        where += FillPlaceholder(kCustomersSearch, params.next_placeholder());
        params.add("%" + search + "%");
    }
    if (is_active) {
        where += " AND is_active = " + params.next_placeholder();
        params.add(*is_active);
    }
    if (is_default) {
        where += " AND is_default = " + params.next_placeholder();
        params.add(*is_default);
    }
    std::string order = " ORDER BY created_at DESC, id";
    if (const char* column = sort_column(sort_by)) {
        order = std::string(" ORDER BY ") + column + (sort_order == "desc" ? " DESC" : " ASC") + ", id";
    }
    const std::string count_sql = kCountCustomers + where;
    db::Params page_params = params;
    const std::string page_sql = kSelectCustomers + where + order + AddLimitOffset(page_params, limit, offset);
    return db_->run<PagedRows<entities::Customer>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Customer>> {
        PagedRows<entities::Customer> out;
        out.total = db::first_int(s.exec(count_sql, params));
        auto rows = s.exec(page_sql, page_params);
        out.rows.reserve(rows.size());
        for (const auto& r : rows) {
            auto c = scan(r);
            if (!c) return fail(c.error());
            out.rows.push_back(std::move(*c));
        }
        return out;
    });
}

Status CustomerRepositoryImpl::SetAsDefault(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run_in_transaction<void>(ctx, [&](db::Session& s) -> Status {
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
        p.add(customer.id)
            .add(customer.organization_id)
            .add(customer.name)
            .add(customer.email)
            .add(customer.phone)
            .add(customer.address)
            .add(customer.is_active);
        return first(s.exec(kUpdateCustomer, p));
    });
    if (!stored) return fail(stored.error());
    customer = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
