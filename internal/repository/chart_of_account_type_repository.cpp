/*
 * Stores the chart-of-account types with fixed SQL statements, apart from the list, whose query
 * PagedQuery puts together. Each operation passes a lambda to db_->run, which supplies the
 * session, and the rows read become records through ScanChartOfAccountTypeRow. The insert and the
 * update return the row as written, and that row replaces the caller's record, so the database's
 * timestamps reach the caller. When the run fails, the replacement is skipped and the error is
 * passed on.
 */
#include "internal/repository/chart_of_account_type_repository.hpp"

#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/scan.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

// Must stay above the statements: they append it while being initialised, and objects of one
// source file are initialised in the order they are written.
const std::string kColumns = kChartOfAccountTypeColumns;

const db::Statement kInsertType{
    "chart_of_account_type_insert",
    "INSERT INTO chart_of_account_types (id, name, code, description, is_active, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, now(), now()) RETURNING " + kColumns};
const db::Statement kDeleteType{"chart_of_account_type_delete", "DELETE FROM chart_of_account_types WHERE id = $1"};
// ORDER BY id LIMIT 1 keeps the result to one row, and to the same one each time if several rows
// shared a code.
const db::Statement kSelectTypeByCode{
    "chart_of_account_type_get_by_code",
    "SELECT " + kColumns + " FROM chart_of_account_types WHERE code = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectTypeById{
    "chart_of_account_type_get_by_id",
    "SELECT " + kColumns + " FROM chart_of_account_types WHERE id = $1 ORDER BY id LIMIT 1"};
// created_at is not in the SET list, so a value changed by the caller is dropped and the stored
// one comes back through RETURNING.
const db::Statement kUpdateType{
    "chart_of_account_type_update",
    "UPDATE chart_of_account_types SET name = $2, code = $3, description = $4, is_active = $5, updated_at = now() "
    "WHERE id = $1 RETURNING " + kColumns};

// List: types oldest first.
constexpr const char* kTypesOrder = "created_at, id";

// The window of the type list as the shared page builder reads it: rows from
// (page - 1) * limit when that is above 0, else from the first; a negative
// limit reads every row from there.
PageRequest type_window(std::int64_t page, std::int64_t limit) {
    // Page 3 with limit 20 gives offset 40 and keeps its page; page 0 with limit 20 gives -20 and
    // becomes page 1, as does page 2 with limit -1.
    const bool from_first = util::page_offset(page, limit) <= 0;
    // INT64_MAX stands for no limit, while a limit of 0 is passed on as 0 and not taken for a
    // missing one.
    return {from_first ? 1 : page, limit < 0 ? INT64_MAX : limit};
}

}  // namespace

entities::ChartOfAccountType ScanChartOfAccountTypeRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::ChartOfAccountType t;
    t.id = r.uuid("id");
    t.name = r.text("name");
    t.code = r.text("code");
    t.description = r.opt_text("description");
    // A NULL flag counts as inactive; the null check comes first so that boolean() is not asked to
    // read a NULL.
    t.is_active = !r.is_null("is_active") && r.boolean("is_active");
    t.created_at = r.time("created_at");
    t.updated_at = r.time("updated_at");
    return t;
}

Status ChartOfAccountTypeRepositoryImpl::Create(const appcontext::Context& ctx, entities::ChartOfAccountType& type) {
    // Has to run before the parameters are built, because the id it sets is bound as $1.
    type.BeforeCreate();
    auto stored = db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        auto res = s.exec(kInsertType, db::Params()
                                           .add(type.id)
                                           .add(type.name)
                                           .add(type.code)
                                           .add(type.description)
                                           .add(type.is_active));
        return ScanOne(res, ScanChartOfAccountTypeRow);
    });
    if (!stored) return fail(stored.error());
    type = std::move(*stored);
    return ok();
}

Status ChartOfAccountTypeRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteType, db::Params().add(id));
        return ok();
    });
}

Result<entities::ChartOfAccountType> ChartOfAccountTypeRepositoryImpl::GetByCode(const appcontext::Context& ctx,
                                                                                 const std::string& code) {
    return db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        return ScanOne(s.exec(kSelectTypeByCode, db::Params().add(code)), ScanChartOfAccountTypeRow);
    });
}

Result<entities::ChartOfAccountType> ChartOfAccountTypeRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                               const util::Uuid& id) {
    return db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        return ScanOne(s.exec(kSelectTypeById, db::Params().add(id)), ScanChartOfAccountTypeRow);
    });
}

Result<PagedRows<entities::ChartOfAccountType>> ChartOfAccountTypeRepositoryImpl::List(
    const appcontext::Context& ctx, const models::ChartOfAccountTypeFilters& filters, std::int64_t page,
    std::int64_t limit) {
    PagedQuery q("chart_of_account_types", kChartOfAccountTypeColumns);
    // The test is for presence, not truth: an unset filter adds no condition, while a filter set
    // to false selects the inactive types.
    if (filters.is_active) q.where("is_active = {p}", *filters.is_active);
    q.order_by(kTypesOrder);
    return db_->run<PagedRows<entities::ChartOfAccountType>>(
        ctx, [&](db::Session& s) { return q.run(s, type_window(page, limit), ScanChartOfAccountTypeRow); });
}

Status ChartOfAccountTypeRepositoryImpl::Update(const appcontext::Context& ctx, entities::ChartOfAccountType& type) {
    auto stored = db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        // The values are bound by position, so the order of the add calls must follow $1 to $5 in
        // kUpdateType.
        auto res = s.exec(kUpdateType, db::Params()
                                           .add(type.id)
                                           .add(type.name)
                                           .add(type.code)
                                           .add(type.description)
                                           .add(type.is_active));
        // An unknown id updates nothing, RETURNING then yields no row, and ScanOne turns that into
        // the not-found error.
        return ScanOne(res, ScanChartOfAccountTypeRow);
    });
    if (!stored) return fail(stored.error());
    type = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
