#include "internal/repository/chart_of_account_repository.hpp"

#include <map>
#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/repository/columns.hpp"

namespace pos::repository {

namespace {

const std::string kColumns = kChartOfAccountColumns;

// An entry (c) with its type (t_ columns) and its parent of the same organization (p_ columns).
const std::string kSelectWithRelations =
    "SELECT " + QualifiedColumns("c", kChartOfAccountColumns) + ", " +
    QualifiedColumns("t", kChartOfAccountTypeColumns, "t_") + ", " +
    QualifiedColumns("p", kChartOfAccountColumns, "p_") +
    " FROM chart_of_accounts c"
    " LEFT JOIN chart_of_account_types t ON t.id = c.chart_of_account_type_id"
    " LEFT JOIN chart_of_accounts p ON p.id = c.parent_id AND p.organization_id = c.organization_id";
constexpr const char* kListOrder = " ORDER BY c.created_at, c.id";

const db::Statement kInsertChart{
    "chart_of_account_insert",
    "INSERT INTO chart_of_accounts (id, organization_id, outlet_id, chart_of_account_type_id, parent_id, name, code, "
    "description, is_active, is_system, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, now(), now()) RETURNING " + kColumns};
const db::Statement kDeleteChart{"chart_of_account_delete",
                                 "DELETE FROM chart_of_accounts WHERE id = $1 AND organization_id = $2"};
const db::Statement kSelectChartByCode{
    "chart_of_account_get_by_code",
    "SELECT " + kColumns +
        " FROM chart_of_accounts WHERE organization_id = $1 AND code = $2 AND outlet_id IS NOT DISTINCT FROM $3::uuid "
        "ORDER BY id LIMIT 1"};
const db::Statement kSelectChartById{
    "chart_of_account_get_by_id",
    kSelectWithRelations + " WHERE c.id = $1 AND c.organization_id = $2 ORDER BY c.id LIMIT 1"};
const db::Statement kSelectChartsByOrganization{
    "chart_of_account_get_by_organization",
    kSelectWithRelations + " WHERE c.organization_id = $1 AND c.outlet_id IS NOT DISTINCT FROM $2::uuid" + kListOrder};
const db::Statement kSelectChartsByType{
    "chart_of_account_get_by_type",
    kSelectWithRelations +
        " WHERE c.organization_id = $1 AND c.chart_of_account_type_id = $2 AND c.outlet_id IS NOT DISTINCT FROM $3::uuid" +
        kListOrder};
const db::Statement kSelectChildren{
    "chart_of_account_children",
    "SELECT " + kColumns +
        " FROM chart_of_accounts WHERE parent_id = ANY($1::uuid[]) AND organization_id = $2 ORDER BY created_at, id"};
const db::Statement kUpdateChart{
    "chart_of_account_update",
    "UPDATE chart_of_accounts SET chart_of_account_type_id = $3, parent_id = $4, name = $5, code = $6, "
    "description = $7, is_active = $8, updated_at = now() WHERE id = $1 AND organization_id = $2 RETURNING updated_at"};

// List: the organization, then the optional conditions in this order.
constexpr const char* kCountCharts = "SELECT count(*) FROM chart_of_accounts c";
constexpr const char* kOrganizationCondition = " WHERE c.organization_id = ";
constexpr const char* kOutletCondition = " AND c.outlet_id = ";
constexpr const char* kTypeCondition = " AND c.chart_of_account_type_id = ";
constexpr const char* kParentCondition = " AND c.parent_id = ";

// The rows of a select with kSelectWithRelations, each with its loaded type
// and parent, then the direct children of all of them in one read.
std::vector<entities::ChartOfAccount> read_with_relations(db::Session& s, const db::Rows& res,
                                                          const util::Uuid& organization_id) {
    std::vector<entities::ChartOfAccount> out;
    out.reserve(res.size());
    std::string ids = "{";
    for (const auto& r : res) {
        auto c = ScanChartOfAccountRow(r, "");
        if (!db::is_null(r, "t_id")) c.chart_of_account_type = ScanChartOfAccountTypeRow(r, "t_");
        if (!db::is_null(r, "p_id")) {
            c.parent = std::make_shared<const entities::ChartOfAccount>(ScanChartOfAccountRow(r, "p_"));
        }
        if (ids.size() > 1) ids += ",";
        ids += util::to_string(c.id);
        out.push_back(std::move(c));
    }
    ids += "}";
    if (out.empty()) return out;
    std::map<util::Uuid, std::size_t> index;
    for (std::size_t i = 0; i < out.size(); ++i) index.emplace(out[i].id, i);
    for (const auto& r : s.exec(kSelectChildren, db::Params().add(ids).add(organization_id))) {
        auto child = ScanChartOfAccountRow(r);
        if (auto it = index.find(child.parent_id.value_or(util::nil_uuid())); it != index.end()) {
            out[it->second].children.push_back(std::move(child));
        }
    }
    return out;
}

}  // namespace

entities::ChartOfAccount ScanChartOfAccountRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::ChartOfAccount c;
    c.id = db::get_uuid(r, col("id").c_str());
    c.organization_id = db::get_uuid(r, col("organization_id").c_str());
    c.outlet_id = db::get_opt_uuid(r, col("outlet_id").c_str());
    c.chart_of_account_type_id = db::get_uuid(r, col("chart_of_account_type_id").c_str());
    c.parent_id = db::get_opt_uuid(r, col("parent_id").c_str());
    c.name = db::get_text(r, col("name").c_str());
    c.code = db::get_text(r, col("code").c_str());
    c.description = db::get_opt_text(r, col("description").c_str());
    c.is_active = !db::is_null(r, col("is_active")) && db::get_bool(r, col("is_active").c_str());
    c.is_system = !db::is_null(r, col("is_system")) && db::get_bool(r, col("is_system").c_str());
    c.created_at = db::get_time(r, col("created_at").c_str());
    c.updated_at = db::get_time(r, col("updated_at").c_str());
    return c;
}

Status ChartOfAccountRepositoryImpl::Create(const appcontext::Context& ctx, entities::ChartOfAccount& chart) {
    chart.BeforeCreate();
    auto stored = db_->run<entities::ChartOfAccount>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccount> {
        auto res = s.exec(kInsertChart, db::Params()
                                            .add(chart.id)
                                            .add(chart.organization_id)
                                            .add(chart.outlet_id)
                                            .add(chart.chart_of_account_type_id)
                                            .add(chart.parent_id)
                                            .add(chart.name)
                                            .add(chart.code)
                                            .add(chart.description)
                                            .add(chart.is_active)
                                            .add(chart.is_system));
        return ScanChartOfAccountRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    chart = std::move(*stored);
    return ok();
}

Status ChartOfAccountRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteChart, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<entities::ChartOfAccount> ChartOfAccountRepositoryImpl::GetByCode(const appcontext::Context& ctx,
                                                                         const util::Uuid& organization_id,
                                                                         const std::string& code,
                                                                         const std::optional<util::Uuid>& outlet_id) {
    return db_->run<entities::ChartOfAccount>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccount> {
        auto res = s.exec(kSelectChartByCode, db::Params().add(organization_id).add(code).add(outlet_id));
        if (res.empty()) return fail(Error::not_found());
        return ScanChartOfAccountRow(res[0]);
    });
}

Result<entities::ChartOfAccount> ChartOfAccountRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                       const util::Uuid& id,
                                                                       const util::Uuid& organization_id) {
    return db_->run<entities::ChartOfAccount>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccount> {
        auto rows = read_with_relations(s, s.exec(kSelectChartById, db::Params().add(id).add(organization_id)),
                                        organization_id);
        if (rows.empty()) return fail(Error::not_found());
        return std::move(rows.front());
    });
}

Result<std::vector<entities::ChartOfAccount>> ChartOfAccountRepositoryImpl::GetByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) {
    return db_->run<std::vector<entities::ChartOfAccount>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::ChartOfAccount>> {
            return read_with_relations(
                s, s.exec(kSelectChartsByOrganization, db::Params().add(organization_id).add(outlet_id)),
                organization_id);
        });
}

Result<std::vector<entities::ChartOfAccount>> ChartOfAccountRepositoryImpl::GetByType(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
    const std::optional<util::Uuid>& outlet_id) {
    return db_->run<std::vector<entities::ChartOfAccount>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::ChartOfAccount>> {
            return read_with_relations(
                s, s.exec(kSelectChartsByType, db::Params().add(organization_id).add(type_id).add(outlet_id)),
                organization_id);
        });
}

Result<PagedRows<entities::ChartOfAccount>> ChartOfAccountRepositoryImpl::List(const appcontext::Context& ctx,
                                                                               const ChartOfAccountFilter& filter) {
    db::Params params;
    std::string where = kOrganizationCondition + params.next_placeholder();
    params.add(filter.organization_id);
    auto add_condition = [&](const char* fragment, const std::optional<util::Uuid>& value) {
        if (!value) return;
        where += fragment + params.next_placeholder();
        params.add(*value);
    };
    add_condition(kOutletCondition, filter.outlet_id);
    add_condition(kTypeCondition, filter.chart_of_account_type_id);
    add_condition(kParentCondition, filter.parent_id);
    const std::string count_sql = kCountCharts + where;
    const std::string rows_sql = kSelectWithRelations + where + kListOrder;
    return db_->run<PagedRows<entities::ChartOfAccount>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::ChartOfAccount>> {
            PagedRows<entities::ChartOfAccount> out;
            out.total = db::first_int(s.exec(count_sql, params));
            out.rows = read_with_relations(s, s.exec(rows_sql, params), filter.organization_id);
            return out;
        });
}

Status ChartOfAccountRepositoryImpl::Update(const appcontext::Context& ctx, entities::ChartOfAccount& chart) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kUpdateChart, db::Params()
                                            .add(chart.id)
                                            .add(chart.organization_id)
                                            .add(chart.chart_of_account_type_id)
                                            .add(chart.parent_id)
                                            .add(chart.name)
                                            .add(chart.code)
                                            .add(chart.description)
                                            .add(chart.is_active));
        if (res.empty()) return fail(Error::not_found());
        chart.updated_at = db::get_time(res[0], "updated_at");
        return ok();
    });
}

}  // namespace pos::repository
