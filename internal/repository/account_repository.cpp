/*
 * Stores accounts in PostgreSQL through fixed statements, plus one query assembled at run time for
 * the filtered list. Each method binds its values by position, runs inside the database's run call
 * and turns the rows into entities with the scanners here. Two row shapes exist: the plain
 * account, and the account joined with its chart and the chart's type, whose columns carry the
 * prefixes c_ and t_. The select lists and the scanners must agree on these names. The statements
 * that find or change existing rows test the organization as well as the id, number or chart.
 */
#include "internal/repository/account_repository.hpp"

#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/chart_of_account_repository.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// The strings here are built from one another when the program starts, in the order they are
// written. A string must therefore stay above the statements that use it.
const std::string kColumns = kAccountColumns;

// An account (a) with its chart of the same organization (c_ columns) and the chart's type (t_ columns).
const std::string kWithChartColumns = QualifiedColumns("a", kAccountColumns) + ", " +
                                      QualifiedColumns("c", kChartOfAccountColumns, "c_") + ", " +
                                      QualifiedColumns("t", kChartOfAccountTypeColumns, "t_");
// The organization test sits in the join condition and not in a WHERE. An account whose chart is
// missing or belongs to another organization is thus still returned, only with empty c_ and t_
// columns.
constexpr const char* kWithChartFrom =
    "accounts a"
    " LEFT JOIN chart_of_accounts c ON c.id = a.chart_of_account_id AND c.organization_id = a.organization_id"
    " LEFT JOIN chart_of_account_types t ON t.id = c.chart_of_account_type_id";
const std::string kSelectWithChart = "SELECT " + kWithChartColumns + " FROM " + kWithChartFrom;
// The id settles the order of accounts created at the same moment, so repeated reads list them
// alike.
constexpr const char* kOrder = "a.created_at, a.id";
const std::string kListOrder = std::string(" ORDER BY ") + kOrder;
// The lists are not paged.
constexpr PageRequest kAllRows{1, INT64_MAX};

// Twelve values are bound and the database fills in both times. Within one transaction now() does
// not change, so created_at and updated_at start out equal.
const db::Statement kInsertAccount{
    "account_insert",
    "INSERT INTO accounts (id, organization_id, outlet_id, chart_of_account_id, name, number, account_type, "
    "opening_balance, current_balance, description, is_active, is_system, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, now(), now()) RETURNING created_at, updated_at"};
const db::Statement kDeleteAccount{"account_delete", "DELETE FROM accounts WHERE id = $1 AND organization_id = $2"};
const db::Statement kSelectBalance{"account_get_balance",
                                   "SELECT current_balance FROM accounts WHERE id = $1 AND organization_id = $2"};
const db::Statement kSelectAccountsByChart{
    "account_get_by_chart_of_account",
    kSelectWithChart + " WHERE a.chart_of_account_id = $1 AND a.organization_id = $2" + kListOrder};
const db::Statement kSelectAccountById{
    "account_get_by_id", kSelectWithChart + " WHERE a.id = $1 AND a.organization_id = $2 ORDER BY a.id LIMIT 1"};
// IS NOT DISTINCT FROM treats two NULLs as equal, so a missing outlet finds the accounts without
// an outlet; a plain = would match nothing then. The cast gives the parameter a type even when it
// is NULL.
const db::Statement kSelectAccountByNumber{
    "account_get_by_number",
    "SELECT " + kColumns +
        " FROM accounts WHERE organization_id = $1 AND number = $2 AND outlet_id IS NOT DISTINCT FROM $3::uuid "
        "ORDER BY id LIMIT 1"};
const db::Statement kSelectAccountsByOrganization{
    "account_get_by_organization",
    kSelectWithChart + " WHERE a.organization_id = $1 AND a.outlet_id IS NOT DISTINCT FROM $2::uuid" + kListOrder};
// The outlet, the current balance and is_system are not in the SET list, so changes to them in the
// record are not stored by an update. $1 and $2 pick the row; the new values start at $3.
const db::Statement kUpdateAccount{
    "account_update",
    "UPDATE accounts SET chart_of_account_id = $3, name = $4, number = $5, account_type = $6, opening_balance = $7, "
    "description = $8, is_active = $9, updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING updated_at"};
// Has no RETURNING clause, so its caller learns from the affected row count whether the account
// exists.
const db::Statement kUpdateBalance{
    "account_update_balance",
    "UPDATE accounts SET current_balance = $3, updated_at = now() WHERE id = $1 AND organization_id = $2"};

// A row of kSelectWithChart: the account with its loaded chart and the chart's type.
entities::Account ScanAccountWithChartRow(const db::Row& row, std::string_view) {
    // The account's own columns have no prefix in the joined select, so the plain scanner reads
    // them as they are.
    auto a = ScanAccountRow(row);
    RowReader r(row);
    // A NULL c_id means that the join found no chart. The chart is then left unset, and its
    // columns are not scanned.
    if (!r.is_null("c_id")) {
        auto chart = ScanChartOfAccountRow(row, "c_");
        // The type is joined through the chart, so it can only be present when the chart is. A
        // chart without a type is kept, with the type unset.
        if (!r.is_null("t_id")) chart.chart_of_account_type = ScanChartOfAccountTypeRow(row, "t_");
        a.chart_of_account = std::move(chart);
    }
    return a;
}

}  // namespace

// The prefix is put to use by the reader, so the same function can read an account from a plain
// select or from a join that renames its columns. The names read here must all be in the select
// list.
entities::Account ScanAccountRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Account a;
    a.id = r.uuid("id");
    a.organization_id = r.uuid("organization_id");
    a.outlet_id = r.opt_uuid("outlet_id");
    a.chart_of_account_id = r.uuid("chart_of_account_id");
    a.name = r.text("name");
    a.number = r.text("number");
    a.account_type = r.text("account_type");
    // A NULL opening or current balance reads as 0, so the entity can't tell an unset balance from
    // a zero one.
    a.opening_balance = r.opt_number("opening_balance").value_or(0);
    a.current_balance = r.opt_number("current_balance").value_or(0);
    a.description = r.opt_text("description");
    // A NULL flag counts as false. The null test comes first, so that boolean is only asked for a
    // stored value.
    a.is_active = !r.is_null("is_active") && r.boolean("is_active");
    a.is_system = !r.is_null("is_system") && r.boolean("is_system");
    a.created_at = r.time("created_at");
    a.updated_at = r.time("updated_at");
    return a;
}

Status AccountRepositoryImpl::Create(const appcontext::Context& ctx, entities::Account& account) {
    // Must run before the parameters are built, because the id it provides is bound as the first
    // of them.
    account.BeforeCreate();
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // Values are bound by position, so this order must follow $1 to $12 in the statement. A
        // column added there needs its value at the same place here.
        auto res = s.exec(kInsertAccount, db::Params()
                                              .add(account.id)
                                              .add(account.organization_id)
                                              .add(account.outlet_id)
                                              .add(account.chart_of_account_id)
                                              .add(account.name)
                                              .add(account.number)
                                              .add(account.account_type)
                                              .add(account.opening_balance)
                                              .add(account.current_balance)
                                              .add(account.description)
                                              .add(account.is_active)
                                              .add(account.is_system));
        // A successful insert of one row returns one row, so the first is read without testing for
        // an empty result.
        const db::Row row = res[0];
        RowReader r(row);
        // The times are taken from the database, so the record shows what was stored and not the
        // clock of this process.
        account.created_at = r.time("created_at");
        account.updated_at = r.time("updated_at");
        return ok();
    });
}

Status AccountRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of deleted rows is not looked at, so deleting the same account twice succeeds
        // both times.
        s.exec(kDeleteAccount, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<double> AccountRepositoryImpl::GetBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id) {
    return db_->run<double>(ctx, [&](db::Session& s) -> Result<double> {
        auto res = s.exec(kSelectBalance, db::Params().add(id).add(organization_id));
        // Both a missing account and a NULL balance give 0. A caller who must know whether the
        // account exists has to use GetByID.
        if (res.empty()) return 0.0;
        return RowReader(res[0]).opt_number("current_balance").value_or(0);
    });
}

Result<std::vector<entities::Account>> AccountRepositoryImpl::GetByChartOfAccount(const appcontext::Context& ctx,
                                                                                  const util::Uuid& chart_of_account_id,
                                                                                  const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Account>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Account>> {
        // The bound order is chart, then organization, as in the statement. Accounts come oldest
        // first, each with its chart loaded.
        return ScanRows(s.exec(kSelectAccountsByChart, db::Params().add(chart_of_account_id).add(organization_id)),
                        ScanAccountWithChartRow);
    });
}

Result<entities::Account> AccountRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) {
    return db_->run<entities::Account>(ctx, [&](db::Session& s) -> Result<entities::Account> {
        // An id that belongs to another organization selects no row here, just like an id that
        // does not exist.
        return ScanOne(s.exec(kSelectAccountById, db::Params().add(id).add(organization_id)), ScanAccountWithChartRow);
    });
}

Result<entities::Account> AccountRepositoryImpl::GetByNumber(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::string& number,
                                                             const std::optional<util::Uuid>& outlet_id) {
    return db_->run<entities::Account>(ctx, [&](db::Session& s) -> Result<entities::Account> {
        // Uses the plain scanner because the statement reads only the accounts table; the chart of
        // the returned account stays unset. An absent outlet is bound as NULL, which narrows the
        // search to accounts without an outlet.
        return ScanOne(s.exec(kSelectAccountByNumber, db::Params().add(organization_id).add(number).add(outlet_id)),
                       ScanAccountRow);
    });
}

Result<std::vector<entities::Account>> AccountRepositoryImpl::GetByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    return db_->run<std::vector<entities::Account>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Account>> {
        // With no outlet given, this returns only the accounts that have none, not those of all
        // outlets. Use List without an outlet filter to get the whole organization.
        return ScanRows(s.exec(kSelectAccountsByOrganization, db::Params().add(organization_id).add(outlet_id)),
                        ScanAccountWithChartRow);
    });
}

Result<PagedRows<entities::Account>> AccountRepositoryImpl::List(const appcontext::Context& ctx,
                                                                 const AccountFilter& filter) {
    // Built from the same tables and columns as the fixed joined select, so the same scanner can
    // read its rows.
    PagedQuery q(kWithChartFrom, kWithChartColumns);
    // This condition is added whatever the filter holds, so a filter whose organization was never
    // set does not widen the list to other organizations.
    q.where("a.organization_id = {p}", filter.organization_id);
    // Unlike GetByOrganization, an absent outlet adds no condition here. With accounts in outlets
    // A and B and one without an outlet, an unset filter lists all three.
    if (filter.outlet_id) q.where("a.outlet_id = {p}", *filter.outlet_id);
    if (filter.chart_of_account_id) q.where("a.chart_of_account_id = {p}", *filter.chart_of_account_id);
    if (filter.account_type) q.where("a.account_type = {p}", *filter.account_type);
    q.order_by(kOrder);
    // Asks for page 1 with the largest possible limit, so the paging code returns all matches
    // together with their count.
    return db_->run<PagedRows<entities::Account>>(
        ctx, [&](db::Session& s) { return q.run(s, kAllRows, ScanAccountWithChartRow); });
}

Status AccountRepositoryImpl::Update(const appcontext::Context& ctx, entities::Account& account) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The first two values find the row and the other seven replace its columns, in the order
        // of $1 to $9.
        auto res = s.exec(kUpdateAccount, db::Params()
                                              .add(account.id)
                                              .add(account.organization_id)
                                              .add(account.chart_of_account_id)
                                              .add(account.name)
                                              .add(account.number)
                                              .add(account.account_type)
                                              .add(account.opening_balance)
                                              .add(account.description)
                                              .add(account.is_active));
        // RETURNING gives a row only when one was updated, so an empty result means there is no
        // such account in the organization.
        if (res.empty()) return fail(Error::not_found());
        // Only updated_at is refreshed; the other fields of the record are not read back from the
        // database.
        account.updated_at = RowReader(res[0]).time("updated_at");
        return ok();
    });
}

Status AccountRepositoryImpl::UpdateBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id, double amount) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The amount replaces the stored value: with a balance of 100, passing 25 leaves 25. To
        // add to a balance, the caller has to pass the new sum.
        auto res = s.exec(kUpdateBalance, db::Params().add(id).add(organization_id).add(amount));
        // No row: the store's not-found ("record not found"), as a read by id gives it.
        if (res.affected_rows() == 0) return fail(Error::not_found());
        return ok();
    });
}

}  // namespace pos::repository
