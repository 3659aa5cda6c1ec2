#include "internal/repository/payment_method_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"

namespace pos::repository {

namespace {

constexpr const char* kPaymentMethodColumns =
    "id, organization_id, name, type, processor, configuration, is_active, created_at, updated_at";

const db::Statement kInsertPaymentMethod{
    "payment_method_insert",
    std::string("INSERT INTO payment_methods (id, organization_id, name, type, processor, configuration, is_active, "
                "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, COALESCE($6::jsonb, '{}'::jsonb), $7, now(), "
                "now()) RETURNING ") +
        kPaymentMethodColumns};
const db::Statement kDeletePaymentMethod{"payment_method_delete",
                                         "DELETE FROM payment_methods WHERE id = $1 AND organization_id = $2"};
const db::Statement kCountPaymentMethodsByName{
    "payment_method_count_by_name", "SELECT count(*) FROM payment_methods WHERE organization_id = $1 AND name = $2"};
const db::Statement kCountOtherPaymentMethodsByName{
    "payment_method_count_other_by_name",
    "SELECT count(*) FROM payment_methods WHERE organization_id = $1 AND name = $2 AND id != $3"};
const db::Statement kSelectActivePaymentMethods{
    "payment_method_get_active",
    std::string("SELECT ") + kPaymentMethodColumns +
        " FROM payment_methods WHERE organization_id = $1 AND is_active = true ORDER BY created_at, id"};
const db::Statement kSelectPaymentMethodById{
    "payment_method_get_by_id", std::string("SELECT ") + kPaymentMethodColumns +
                                    " FROM payment_methods WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kUpdatePaymentMethod{
    "payment_method_update",
    std::string("UPDATE payment_methods SET name = $3, type = $4, processor = $5, configuration = $6::jsonb, "
                "is_active = $7, updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kPaymentMethodColumns};

constexpr const char* kCountPaymentMethods = "SELECT count(*) FROM payment_methods";
constexpr const char* kPaymentMethodsSearch = "(name ILIKE {p} OR processor ILIKE {p})";
constexpr const char* kPaymentMethodsOrder = " ORDER BY created_at, id";

Result<entities::PaymentMethod> scan(const db::Row& r) {
    entities::PaymentMethod m;
    m.id = db::get_uuid(r, "id");
    m.organization_id = db::get_uuid(r, "organization_id");
    m.name = db::get_text(r, "name");
    m.type = db::get_text(r, "type");
    m.processor = db::get_opt_text(r, "processor");
    if (!db::is_null(r, "configuration")) {
        auto config = db::get_metadata(r, "configuration");
        if (!config) return fail(config.error());
        m.configuration = std::move(*config);
    }
    m.is_active = db::get_bool(r, "is_active");
    m.created_at = db::get_time(r, "created_at");
    m.updated_at = db::get_time(r, "updated_at");
    return m;
}

Result<std::vector<entities::PaymentMethod>> scan_all(const db::Rows& rows) {
    std::vector<entities::PaymentMethod> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        auto m = scan(r);
        if (!m) return fail(m.error());
        out.push_back(std::move(*m));
    }
    return out;
}

void add_configuration(db::Params& p, const std::optional<util::JsonMap>& config) {
    if (config) {
        p.add_json(*config);
    } else {
        p.add(std::nullopt);
    }
}

}  // namespace

Status PaymentMethodRepositoryImpl::Create(const appcontext::Context& ctx, entities::PaymentMethod& method) {
    method.BeforeCreate();
    auto stored = db_->run<entities::PaymentMethod>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethod> {
        db::Params p;
        p.add(method.id).add(method.organization_id).add(method.name).add(method.type).add(method.processor);
        add_configuration(p, method.configuration);
        p.add(method.is_active);
        return scan(s.exec(kInsertPaymentMethod, p)[0]);
    });
    if (!stored) return fail(stored.error());
    method = std::move(*stored);
    return ok();
}

Status PaymentMethodRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                           const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeletePaymentMethod, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<bool> PaymentMethodRepositoryImpl::ExistsByName(const appcontext::Context& ctx,
                                                       const util::Uuid& organization_id, const std::string& name,
                                                       const std::optional<util::Uuid>& exclude_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        if (exclude_id) {
            return db::first_int(s.exec(kCountOtherPaymentMethodsByName,
                                        db::Params().add(organization_id).add(name).add(*exclude_id))) > 0;
        }
        return db::first_int(s.exec(kCountPaymentMethodsByName, db::Params().add(organization_id).add(name))) > 0;
    });
}

Result<std::vector<entities::PaymentMethod>> PaymentMethodRepositoryImpl::GetActiveByOrganizationID(
    const appcontext::Context& ctx, const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::PaymentMethod>>(ctx, [&](db::Session& s) {
        return scan_all(s.exec(kSelectActivePaymentMethods, db::Params().add(organization_id)));
    });
}

Result<entities::PaymentMethod> PaymentMethodRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id,
                                                                     const util::Uuid& organization_id) {
    return db_->run<entities::PaymentMethod>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethod> {
        auto res = s.exec(kSelectPaymentMethodById, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return scan(res[0]);
    });
}

Result<PagedRows<entities::PaymentMethod>> PaymentMethodRepositoryImpl::List(const appcontext::Context& ctx,
                                                                             const PaymentMethodListFilter& filter,
                                                                             std::int64_t limit, std::int64_t offset) {
    db::Params params;
    std::string where;
    auto cond = [&](const std::string& condition) {
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
    };
    if (filter.organization_id) {
        cond("organization_id = " + params.next_placeholder());
        params.add(*filter.organization_id);
    }
    if (filter.type) {
        cond("type = " + params.next_placeholder());
        params.add(*filter.type);
    }
    if (filter.is_active) {
        cond("is_active = " + params.next_placeholder());
        params.add(*filter.is_active);
    }
    if (!filter.search.empty()) {
        cond(FillPlaceholder(kPaymentMethodsSearch, params.next_placeholder()));
        params.add("%" + filter.search + "%");
    }
    const std::string count_sql = kCountPaymentMethods + where;
    db::Params page_params = params;
    const std::string page_sql = std::string("SELECT ") + kPaymentMethodColumns + " FROM payment_methods" + where +
                                 kPaymentMethodsOrder + AddLimitOffset(page_params, limit, offset);
    return db_->run<PagedRows<entities::PaymentMethod>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::PaymentMethod>> {
            PagedRows<entities::PaymentMethod> out;
            out.total = db::first_int(s.exec(count_sql, params));
            auto rows = scan_all(s.exec(page_sql, page_params));
            if (!rows) return fail(rows.error());
            out.rows = std::move(*rows);
            return out;
        });
}

Status PaymentMethodRepositoryImpl::Update(const appcontext::Context& ctx, entities::PaymentMethod& method) {
    auto stored = db_->run<entities::PaymentMethod>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethod> {
        db::Params p;
        p.add(method.id).add(method.organization_id).add(method.name).add(method.type).add(method.processor);
        add_configuration(p, method.configuration);
        p.add(method.is_active);
        auto res = s.exec(kUpdatePaymentMethod, p);
        if (res.empty()) return fail(Error::not_found());
        return scan(res[0]);
    });
    if (!stored) return fail(stored.error());
    method = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
