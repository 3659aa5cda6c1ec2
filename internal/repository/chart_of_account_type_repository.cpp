#include "internal/repository/chart_of_account_type_repository.hpp"

#include <string>

#include "internal/db/statement.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

const std::string kColumns = kChartOfAccountTypeColumns;

const db::Statement kInsertType{
    "chart_of_account_type_insert",
    "INSERT INTO chart_of_account_types (id, name, code, description, is_active, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, now(), now()) RETURNING " + kColumns};
const db::Statement kDeleteType{"chart_of_account_type_delete", "DELETE FROM chart_of_account_types WHERE id = $1"};
const db::Statement kSelectTypeByCode{
    "chart_of_account_type_get_by_code",
    "SELECT " + kColumns + " FROM chart_of_account_types WHERE code = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectTypeById{
    "chart_of_account_type_get_by_id",
    "SELECT " + kColumns + " FROM chart_of_account_types WHERE id = $1 ORDER BY id LIMIT 1"};
const db::Statement kUpdateType{
    "chart_of_account_type_update",
    "UPDATE chart_of_account_types SET name = $2, code = $3, description = $4, is_active = $5, updated_at = now() "
    "WHERE id = $1 RETURNING " + kColumns};

// List: the optional condition, the fixed order and the optional window.
constexpr const char* kCountTypes = "SELECT count(*) FROM chart_of_account_types";
constexpr const char* kActiveCondition = " WHERE is_active = ";
constexpr const char* kTypesOrder = " ORDER BY created_at, id";
constexpr const char* kLimit = " LIMIT ";
constexpr const char* kOffset = " OFFSET ";

}  // namespace

entities::ChartOfAccountType ScanChartOfAccountTypeRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::ChartOfAccountType t;
    t.id = db::get_uuid(r, col("id").c_str());
    t.name = db::get_text(r, col("name").c_str());
    t.code = db::get_text(r, col("code").c_str());
    t.description = db::get_opt_text(r, col("description").c_str());
    t.is_active = !db::is_null(r, col("is_active")) && db::get_bool(r, col("is_active").c_str());
    t.created_at = db::get_time(r, col("created_at").c_str());
    t.updated_at = db::get_time(r, col("updated_at").c_str());
    return t;
}

Status ChartOfAccountTypeRepositoryImpl::Create(const appcontext::Context& ctx, entities::ChartOfAccountType& type) {
    type.BeforeCreate();
    auto stored = db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        auto res = s.exec(kInsertType, db::Params()
                                           .add(type.id)
                                           .add(type.name)
                                           .add(type.code)
                                           .add(type.description)
                                           .add(type.is_active));
        return ScanChartOfAccountTypeRow(res[0]);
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
        auto res = s.exec(kSelectTypeByCode, db::Params().add(code));
        if (res.empty()) return fail(Error::not_found());
        return ScanChartOfAccountTypeRow(res[0]);
    });
}

Result<entities::ChartOfAccountType> ChartOfAccountTypeRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                               const util::Uuid& id) {
    return db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        auto res = s.exec(kSelectTypeById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        return ScanChartOfAccountTypeRow(res[0]);
    });
}

Result<PagedRows<entities::ChartOfAccountType>> ChartOfAccountTypeRepositoryImpl::List(
    const appcontext::Context& ctx, const models::ChartOfAccountTypeFilters& filters, std::int64_t page,
    std::int64_t limit) {
    db::Params params;
    std::string where;
    if (filters.is_active) {
        where = kActiveCondition + params.next_placeholder();
        params.add(*filters.is_active);
    }
    const std::string count_sql = kCountTypes + where;
    db::Params page_params = params;
    std::string page_sql = "SELECT " + kColumns + " FROM chart_of_account_types" + where + kTypesOrder;
    if (limit >= 0) {
        page_sql += kLimit + page_params.next_placeholder();
        page_params.add(limit);
    }
    if (const auto offset = util::page_offset(page, limit); offset > 0) {
        page_sql += kOffset + page_params.next_placeholder();
        page_params.add(offset);
    }
    return db_->run<PagedRows<entities::ChartOfAccountType>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::ChartOfAccountType>> {
            PagedRows<entities::ChartOfAccountType> out;
            out.total = db::first_int(s.exec(count_sql, params));
            auto res = s.exec(page_sql, page_params);
            out.rows.reserve(res.size());
            for (const auto& r : res) out.rows.push_back(ScanChartOfAccountTypeRow(r));
            return out;
        });
}

Status ChartOfAccountTypeRepositoryImpl::Update(const appcontext::Context& ctx, entities::ChartOfAccountType& type) {
    auto stored = db_->run<entities::ChartOfAccountType>(ctx, [&](db::Session& s) -> Result<entities::ChartOfAccountType> {
        auto res = s.exec(kUpdateType, db::Params()
                                           .add(type.id)
                                           .add(type.name)
                                           .add(type.code)
                                           .add(type.description)
                                           .add(type.is_active));
        if (res.empty()) return fail(Error::not_found());
        return ScanChartOfAccountTypeRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    type = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
