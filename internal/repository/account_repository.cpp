#include "internal/repository/account_repository.hpp"

#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/chart_of_account_repository.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/repository/columns.hpp"

namespace pos::repository {

namespace {

const std::string kColumns = kAccountColumns;

// An account (a) with its chart of the same organization (c_ columns) and the chart's type (t_ columns).
const std::string kSelectWithChart =
    "SELECT " + QualifiedColumns("a", kAccountColumns) + ", " +
    QualifiedColumns("c", kChartOfAccountColumns, "c_") + ", " +
    QualifiedColumns("t", kChartOfAccountTypeColumns, "t_") +
    " FROM accounts a"
    " LEFT JOIN chart_of_accounts c ON c.id = a.chart_of_account_id AND c.organization_id = a.organization_id"
    " LEFT JOIN chart_of_account_types t ON t.id = c.chart_of_account_type_id";
constexpr const char* kListOrder = " ORDER BY a.created_at, a.id";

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
const db::Statement kSelectAccountByNumber{
    "account_get_by_number",
    "SELECT " + kColumns +
        " FROM accounts WHERE organization_id = $1 AND number = $2 AND outlet_id IS NOT DISTINCT FROM $3::uuid "
        "ORDER BY id LIMIT 1"};
const db::Statement kSelectAccountsByOrganization{
    "account_get_by_organization",
    kSelectWithChart + " WHERE a.organization_id = $1 AND a.outlet_id IS NOT DISTINCT FROM $2::uuid" + kListOrder};
const db::Statement kUpdateAccount{
    "account_update",
    "UPDATE accounts SET chart_of_account_id = $3, name = $4, number = $5, account_type = $6, opening_balance = $7, "
    "description = $8, is_active = $9, updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING updated_at"};
const db::Statement kUpdateBalance{
    "account_update_balance",
    "UPDATE accounts SET current_balance = $3, updated_at = now() WHERE id = $1 AND organization_id = $2"};

// List: the organization, then the optional conditions in this order.
constexpr const char* kCountAccounts = "SELECT count(*) FROM accounts a";
constexpr const char* kOrganizationCondition = " WHERE a.organization_id = ";
constexpr const char* kOutletCondition = " AND a.outlet_id = ";
constexpr const char* kChartCondition = " AND a.chart_of_account_id = ";
constexpr const char* kAccountTypeCondition = " AND a.account_type = ";

std::vector<entities::Account> read_with_chart(const db::Rows& res) {
    std::vector<entities::Account> out;
    out.reserve(res.size());
    for (const auto& r : res) {
        auto a = ScanAccountRow(r);
        if (!db::is_null(r, "c_id")) {
            auto chart = ScanChartOfAccountRow(r, "c_");
            if (!db::is_null(r, "t_id")) chart.chart_of_account_type = ScanChartOfAccountTypeRow(r, "t_");
            a.chart_of_account = std::move(chart);
        }
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace

entities::Account ScanAccountRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::Account a;
    a.id = db::get_uuid(r, col("id").c_str());
    a.organization_id = db::get_uuid(r, col("organization_id").c_str());
    a.outlet_id = db::get_opt_uuid(r, col("outlet_id").c_str());
    a.chart_of_account_id = db::get_uuid(r, col("chart_of_account_id").c_str());
    a.name = db::get_text(r, col("name").c_str());
    a.number = db::get_text(r, col("number").c_str());
    a.account_type = db::get_text(r, col("account_type").c_str());
    a.opening_balance = db::get_opt_double(r, col("opening_balance").c_str()).value_or(0);
    a.current_balance = db::get_opt_double(r, col("current_balance").c_str()).value_or(0);
    a.description = db::get_opt_text(r, col("description").c_str());
    a.is_active = !db::is_null(r, col("is_active")) && db::get_bool(r, col("is_active").c_str());
    a.is_system = !db::is_null(r, col("is_system")) && db::get_bool(r, col("is_system").c_str());
    a.created_at = db::get_time(r, col("created_at").c_str());
    a.updated_at = db::get_time(r, col("updated_at").c_str());
    return a;
}

Status AccountRepositoryImpl::Create(const appcontext::Context& ctx, entities::Account& account) {
    account.BeforeCreate();
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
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
        account.created_at = db::get_time(res[0], "created_at");
        account.updated_at = db::get_time(res[0], "updated_at");
        return ok();
    });
}

Status AccountRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteAccount, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<double> AccountRepositoryImpl::GetBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id) {
    return db_->run<double>(ctx, [&](db::Session& s) -> Result<double> {
        auto res = s.exec(kSelectBalance, db::Params().add(id).add(organization_id));
        if (res.empty()) return 0.0;
        return db::get_opt_double(res[0], "current_balance").value_or(0);
    });
}

Result<std::vector<entities::Account>> AccountRepositoryImpl::GetByChartOfAccount(const appcontext::Context& ctx,
                                                                                  const util::Uuid& chart_of_account_id,
                                                                                  const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Account>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Account>> {
        return read_with_chart(s.exec(kSelectAccountsByChart, db::Params().add(chart_of_account_id).add(organization_id)));
    });
}

Result<entities::Account> AccountRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) {
    return db_->run<entities::Account>(ctx, [&](db::Session& s) -> Result<entities::Account> {
        auto rows = read_with_chart(s.exec(kSelectAccountById, db::Params().add(id).add(organization_id)));
        if (rows.empty()) return fail(Error::not_found());
        return std::move(rows.front());
    });
}

Result<entities::Account> AccountRepositoryImpl::GetByNumber(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::string& number,
                                                             const std::optional<util::Uuid>& outlet_id) {
    return db_->run<entities::Account>(ctx, [&](db::Session& s) -> Result<entities::Account> {
        auto res = s.exec(kSelectAccountByNumber, db::Params().add(organization_id).add(number).add(outlet_id));
        if (res.empty()) return fail(Error::not_found());
        return ScanAccountRow(res[0]);
    });
}

Result<std::vector<entities::Account>> AccountRepositoryImpl::GetByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    return db_->run<std::vector<entities::Account>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Account>> {
        return read_with_chart(s.exec(kSelectAccountsByOrganization, db::Params().add(organization_id).add(outlet_id)));
    });
}

Result<PagedRows<entities::Account>> AccountRepositoryImpl::List(const appcontext::Context& ctx,
                                                                 const AccountFilter& filter) {
    db::Params params;
    std::string where = kOrganizationCondition + params.next_placeholder();
    params.add(filter.organization_id);
    if (filter.outlet_id) {
        where += kOutletCondition + params.next_placeholder();
        params.add(*filter.outlet_id);
    }
    if (filter.chart_of_account_id) {
        where += kChartCondition + params.next_placeholder();
        params.add(*filter.chart_of_account_id);
    }
    if (filter.account_type) {
        where += kAccountTypeCondition + params.next_placeholder();
        params.add(*filter.account_type);
    }
    const std::string count_sql = kCountAccounts + where;
    const std::string rows_sql = kSelectWithChart + where + kListOrder;
    return db_->run<PagedRows<entities::Account>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Account>> {
        PagedRows<entities::Account> out;
        out.total = db::first_int(s.exec(count_sql, params));
        out.rows = read_with_chart(s.exec(rows_sql, params));
        return out;
    });
}

Status AccountRepositoryImpl::Update(const appcontext::Context& ctx, entities::Account& account) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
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
        if (res.empty()) return fail(Error::not_found());
        account.updated_at = db::get_time(res[0], "updated_at");
        return ok();
    });
}

Status AccountRepositoryImpl::UpdateBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id, double amount) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kUpdateBalance, db::Params().add(id).add(organization_id).add(amount));
        if (res.affected_rows() == 0) return fail(Error::not_found());
        return ok();
    });
}

}  // namespace pos::repository
