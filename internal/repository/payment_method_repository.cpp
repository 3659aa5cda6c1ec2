/*
 * Stores and reads payment methods with fixed SQL statements, plus one list query whose conditions
 * depend on the filter. Each operation binds its values in the order of the statement's $n
 * placeholders and runs inside db_->run, which hands it the session. Rows come back through
 * ScanPaymentMethodRow, which relies on the shared column list for its names. Create and Update
 * read the written row back with RETURNING and replace the caller's record with it, so
 * database-made values such as the timestamps reach the caller without a second query.
 */
#include "internal/repository/payment_method_repository.hpp"

#include <string>

#include "internal/repository/scan.hpp"

namespace pos::repository {

// Columns are looked up by name under the prefix, so a select that feeds this must return all the
// names read here.
Result<entities::PaymentMethod> ScanPaymentMethodRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::PaymentMethod m;
    m.id = r.uuid("id");
    m.organization_id = r.uuid("organization_id");
    m.name = r.text("name");
    m.type = r.text("type");
    m.processor = r.opt_text("processor");
    // A NULL configuration leaves the field at its default; only a present one is parsed, and a
    // parse failure fails the whole row.
    if (!r.is_null("configuration")) {
        auto config = r.metadata("configuration");
        if (!config) return fail(config.error());
        m.configuration = std::move(*config);
    }
    m.is_active = r.boolean("is_active");
    m.created_at = r.time("created_at");
    m.updated_at = r.time("updated_at");
    return m;
}

namespace {

// Used both in the selects and after RETURNING. A column added here also needs a read in
// ScanPaymentMethodRow, and a place in the insert and update if it is to be written.
constexpr const char* kPaymentMethodColumns =
    "id, organization_id, name, type, processor, configuration, is_active, created_at, updated_at";

// COALESCE turns a null $6 into an empty JSON object, so a method created without a configuration
// reads back with an empty one.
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
// The id != $3 test keeps a method from clashing with its own name when it is saved again
// unchanged.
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
// Unlike the insert, a null $6 is stored as NULL here, which reads back as no configuration.
// created_at is not in the SET list, so it keeps its value and comes back through RETURNING.
const db::Statement kUpdatePaymentMethod{
    "payment_method_update",
    std::string("UPDATE payment_methods SET name = $3, type = $4, processor = $5, configuration = $6::jsonb, "
                "is_active = $7, updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING ") +
        kPaymentMethodColumns};

// Adds exactly one parameter in either case. Skipping the absent one would move is_active from $7
// to $6.
void add_configuration(db::Params& p, const std::optional<util::JsonMap>& config) {
    if (config) {
        p.add_json(*config);
    } else {
        p.add(std::nullopt);
    }
}

}  // namespace

Status PaymentMethodRepositoryImpl::Create(const appcontext::Context& ctx, entities::PaymentMethod& method) {
    // Runs before the parameters are built, because the id it may set is bound as $1.
    method.BeforeCreate();
    auto stored = db_->run<entities::PaymentMethod>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethod> {
        db::Params p;
        p.add(method.id).add(method.organization_id).add(method.name).add(method.type).add(method.processor);
        add_configuration(p, method.configuration);
        p.add(method.is_active);
        return ScanOne(s.exec(kInsertPaymentMethod, p), ScanPaymentMethodRow);
    });
    if (!stored) return fail(stored.error());
    // Reached only after a successful insert, so a database error leaves the record as
    // BeforeCreate left it.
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
        // The two cases need separate statements because the second binds a third value; either
        // count becomes a plain yes or no.
        if (exclude_id) {
            return ScanCount(s.exec(kCountOtherPaymentMethodsByName,
                                        db::Params().add(organization_id).add(name).add(*exclude_id))) > 0;
        }
        return ScanCount(s.exec(kCountPaymentMethodsByName, db::Params().add(organization_id).add(name))) > 0;
    });
}

Result<std::vector<entities::PaymentMethod>> PaymentMethodRepositoryImpl::GetActiveByOrganizationID(
    const appcontext::Context& ctx, const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::PaymentMethod>>(ctx, [&](db::Session& s) {
        return ScanRows(s.exec(kSelectActivePaymentMethods, db::Params().add(organization_id)), ScanPaymentMethodRow);
    });
}

Result<entities::PaymentMethod> PaymentMethodRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id,
                                                                     const util::Uuid& organization_id) {
    return db_->run<entities::PaymentMethod>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethod> {
        return ScanOne(s.exec(kSelectPaymentMethodById, db::Params().add(id).add(organization_id)),
                       ScanPaymentMethodRow);
    });
}

// Each filter that is set adds one condition and one bound value. With only a type and a search,
// the text becomes type = $1 AND (name ILIKE $2 OR processor ILIKE $2), and the page adds LIMIT $3
// OFFSET $4. With no filter set, the list covers the whole table, across organizations.
Result<PagedRows<entities::PaymentMethod>> PaymentMethodRepositoryImpl::List(const appcontext::Context& ctx,
                                                                             const PaymentMethodListFilter& filter,
                                                                             const PageRequest& page) {
    PagedQuery q("payment_methods", kPaymentMethodColumns);
    if (filter.organization_id) q.where("organization_id = {p}", *filter.organization_id);
    if (filter.type) q.where("type = {p}", *filter.type);
    if (filter.is_active) q.where("is_active = {p}", *filter.is_active);
    if (!filter.search.empty()) q.where("(name ILIKE {p} OR processor ILIKE {p})", "%" + filter.search + "%");
    // The id breaks ties between equal creation times; without it, such rows could change places
    // between pages and be shown twice or missed.
    q.order_by("created_at, id");
    return db_->run<PagedRows<entities::PaymentMethod>>(
        ctx, [&](db::Session& s) { return q.run(s, page, ScanPaymentMethodRow); });
}

Status PaymentMethodRepositoryImpl::Update(const appcontext::Context& ctx, entities::PaymentMethod& method) {
    auto stored = db_->run<entities::PaymentMethod>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethod> {
        db::Params p;
        p.add(method.id).add(method.organization_id).add(method.name).add(method.type).add(method.processor);
        add_configuration(p, method.configuration);
        p.add(method.is_active);
        // RETURNING gives no row when the id and organization match nothing, and ScanOne turns
        // that into the not-found error.
        return ScanOne(s.exec(kUpdatePaymentMethod, p), ScanPaymentMethodRow);
    });
    if (!stored) return fail(stored.error());
    method = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
