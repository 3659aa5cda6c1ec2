#include "internal/repository/unit_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

const std::string kInsertUnit =
    std::string("INSERT INTO units (id, organization_id, outlet_id, name, abbreviation, is_active, created_at, "
                "updated_at) "
                // A false flag takes the column default (true), as every new unit is active.
                "VALUES ($1, $2, $3, $4, $5, COALESCE(NULLIF($6::boolean, false), true), now(), now()) RETURNING ") +
    kUnitColumns;
const std::string kSelectUnitById =
    std::string("SELECT ") + kUnitColumns +
    " FROM units WHERE id = $1 AND organization_id = $2 AND deleted_at IS NULL ORDER BY id LIMIT 1";
const std::string kUpdateUnit =
    std::string("UPDATE units SET outlet_id = $3, name = $4, abbreviation = $5, is_active = $6, updated_at = now() "
                "WHERE id = $1 AND organization_id = $2 AND deleted_at IS NULL RETURNING ") +
    kUnitColumns;
constexpr const char* kSoftDeleteUnit =
    "UPDATE units SET deleted_at = now() WHERE id = $1 AND organization_id = $2 AND deleted_at IS NULL";

// GetAll: the fixed conditions, then the optional ones.
constexpr const char* kCountUnits = "SELECT count(*) FROM units";
constexpr const char* kUnitsWhere = " WHERE organization_id = $1 AND deleted_at IS NULL";
constexpr const char* kUnitsOutletCondition = " AND outlet_id = ";
constexpr const char* kUnitsSearchCondition = " AND (name ILIKE {p} OR abbreviation ILIKE {p})";
constexpr const char* kUnitsOrder = " ORDER BY created_at DESC, id";

Error no_rows_affected() { return Error(ErrorKind::NotFound, "no rows affected"); }

}  // namespace

entities::Unit ScanUnitRow(const db::Row& r, const std::string& prefix) {
    auto col = [&](const char* name) { return prefix + name; };
    entities::Unit u;
    u.id = db::get_uuid(r, col("id").c_str());
    u.organization_id = db::get_uuid(r, col("organization_id").c_str());
    u.outlet_id = db::get_opt_uuid(r, col("outlet_id").c_str());
    u.name = db::get_text(r, col("name").c_str());
    u.abbreviation = db::get_opt_text(r, col("abbreviation").c_str());
    u.is_active = db::get_bool(r, col("is_active").c_str());
    u.deleted_at = db::get_opt_time(r, col("deleted_at").c_str());
    u.created_at = db::get_time(r, col("created_at").c_str());
    u.updated_at = db::get_time(r, col("updated_at").c_str());
    return u;
}

Status UnitRepositoryImpl::Create(const appcontext::Context& ctx, entities::Unit& unit) {
    auto stored = db_->run<entities::Unit>(ctx, [&](db::Session& s) -> Result<entities::Unit> {
        auto res = s.exec(kInsertUnit, db::Params()
                                           .add(unit.id)
                                           .add(unit.organization_id)
                                           .add(unit.outlet_id)
                                           .add(unit.name)
                                           .add(unit.abbreviation)
                                           .add(unit.is_active));
        return ScanUnitRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    unit = std::move(*stored);
    return ok();
}

Status UnitRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                  const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kSoftDeleteUnit, db::Params().add(id).add(organization_id));
        if (res.affected_rows() == 0) return fail(no_rows_affected());
        return ok();
    });
}

Result<PagedRows<entities::Unit>> UnitRepositoryImpl::GetAll(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::optional<util::Uuid>& outlet_id,
                                                             std::int64_t page, std::int64_t limit,
                                                             const std::string& search) {
    db::Params params;
    params.add(organization_id);
    std::string where = kUnitsWhere;
    if (outlet_id) {
        where += kUnitsOutletCondition + params.next_placeholder();
        params.add(*outlet_id);
    }
    if (!search.empty()) {
        where += FillPlaceholder(kUnitsSearchCondition, params.next_placeholder());
        params.add("%" + search + "%");
    }
    const std::string count_sql = kCountUnits + where;
    db::Params page_params = params;
    const std::string page_sql = std::string("SELECT ") + kUnitColumns + " FROM units" + where + kUnitsOrder +
                                 AddLimitOffset(page_params, limit, util::page_offset(page, limit));

    return db_->run<PagedRows<entities::Unit>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Unit>> {
        PagedRows<entities::Unit> out;
        out.total = db::first_int(s.exec(count_sql, params));
        auto res = s.exec(page_sql, page_params);
        out.rows.reserve(res.size());
        for (const auto& r : res) out.rows.push_back(ScanUnitRow(r));
        return out;
    });
}

Result<entities::Unit> UnitRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id) {
    return db_->run<entities::Unit>(ctx, [&](db::Session& s) -> Result<entities::Unit> {
        auto res = s.exec_prepared("unit_get_by_id", kSelectUnitById, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return ScanUnitRow(res[0]);
    });
}

Status UnitRepositoryImpl::Update(const appcontext::Context& ctx, entities::Unit& unit) {
    auto stored = db_->run<entities::Unit>(ctx, [&](db::Session& s) -> Result<entities::Unit> {
        auto res = s.exec(kUpdateUnit, db::Params()
                                           .add(unit.id)
                                           .add(unit.organization_id)
                                           .add(unit.outlet_id)
                                           .add(unit.name)
                                           .add(unit.abbreviation)
                                           .add(unit.is_active));
        if (res.empty()) return fail(no_rows_affected());
        return ScanUnitRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    unit = std::move(*stored);
    return ok();
}

}  // namespace pos::repository
