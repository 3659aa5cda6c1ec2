#include "internal/repository/ingredient_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"
#include "internal/repository/scan.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

// Prefix of the unit's columns in statements that read an ingredient with its unit.
constexpr const char* kUnitPrefix = "u_";

// "SELECT <ingredient>, <its unit> FROM ingredients LEFT JOIN units ..."
const std::string kSelectWithUnit = "SELECT " + QualifiedColumns("ingredients", kIngredientColumns) + ", " +
                                    QualifiedColumns("units", kUnitColumns, kUnitPrefix) +
                                    " FROM ingredients LEFT JOIN units ON units.id = ingredients.unit_id";

const std::string kInsertIngredient =
    std::string("INSERT INTO ingredients (id, organization_id, outlet_id, name, unit_id, cost, stock, "
                "is_semi_finished, is_active, metadata, created_at, updated_at) "
                // A false active flag and a missing metadata take the column defaults (true, {}).
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, COALESCE(NULLIF($9::boolean, false), true), "
                "COALESCE($10::jsonb, '{}'), now(), now()) RETURNING ") +
    kIngredientColumns;
const db::Statement kSelectIngredientById{"ingredient_get_by_id",
    kSelectWithUnit + " WHERE ingredients.id = $1 AND ingredients.organization_id = $2 ORDER BY ingredients.id LIMIT 1"};
constexpr const char* kUpdateIngredient =
    "UPDATE ingredients SET outlet_id = $3, name = $4, unit_id = $5, cost = $6, stock = $7, is_semi_finished = $8, "
    "is_active = $9, metadata = $10::jsonb, updated_at = now() WHERE id = $1 AND organization_id = $2";
const db::Statement kAddIngredientStock{"ingredient_add_stock",
    "UPDATE ingredients SET stock = stock + $2, updated_at = now() WHERE id = $1 AND organization_id = $3"};
constexpr const char* kDeleteIngredient = "DELETE FROM ingredients WHERE id = $1 AND organization_id = $2";

// GetAll: the fixed condition, then the optional ones.
constexpr const char* kCountIngredients = "SELECT count(*) FROM ingredients";
constexpr const char* kIngredientsWhere = " WHERE ingredients.organization_id = $1";
constexpr const char* kIngredientsOutletCondition = " AND ingredients.outlet_id = ";
constexpr const char* kIngredientsSearchCondition = " AND ingredients.name ILIKE ";
constexpr const char* kIngredientsSemiFinishedCondition = " AND ingredients.is_semi_finished = ";
constexpr const char* kIngredientsOrder = " ORDER BY ingredients.created_at DESC, ingredients.id";

Error no_rows_affected() { return Error(ErrorKind::NotFound, "no rows affected"); }

// An ingredient row read with kSelectWithUnit.
Result<entities::Ingredient> scan_with_unit(const db::Row& r) {
    auto ing = ScanIngredientRow(r);
    if (!ing) return ing;
    const std::string unit_id_col = std::string(kUnitPrefix) + "id";
    if (!RowReader(r).is_null(unit_id_col)) ing->unit = ScanUnitRow(r, kUnitPrefix);
    return ing;
}

// $1..$9 of the insert and the update: every column before metadata.
db::Params column_params(const entities::Ingredient& i) {
    db::Params p;
    p.add(i.id).add(i.organization_id).add(i.outlet_id).add(i.name).add(i.unit_id).add(i.cost).add(i.stock)
        .add(i.is_semi_finished).add(i.is_active);
    return p;
}

}  // namespace

Result<entities::Ingredient> ScanIngredientRow(const db::Row& r, std::string_view prefix) {
    RowReader rr(r, prefix);
    entities::Ingredient i;
    i.id = rr.uuid("id");
    i.organization_id = rr.uuid("organization_id");
    i.outlet_id = rr.opt_uuid("outlet_id");
    i.name = rr.text("name");
    i.unit_id = rr.uuid("unit_id");
    i.cost = rr.number("cost");
    i.stock = rr.number("stock");
    i.is_semi_finished = rr.boolean("is_semi_finished");
    i.is_active = rr.boolean("is_active");
    auto metadata = rr.metadata("metadata");
    if (!metadata) return fail(metadata.error());
    i.metadata = std::move(*metadata);
    i.created_at = rr.time("created_at");
    i.updated_at = rr.time("updated_at");
    return i;
}

Status IngredientRepositoryImpl::Create(const appcontext::Context& ctx, entities::Ingredient& ingredient) {
    // A missing metadata (the JSON null) takes the column default.
    db::Params params = column_params(ingredient);
    if (ingredient.metadata.is_null()) {
        params.add(std::nullopt);
    } else {
        params.add_json(ingredient.metadata);
    }
    auto stored = db_->run<entities::Ingredient>(ctx, [&](db::Session& s) -> Result<entities::Ingredient> {
        auto res = s.exec(kInsertIngredient, params);
        return ScanIngredientRow(res[0]);
    });
    if (!stored) return fail(stored.error());
    stored->unit = std::move(ingredient.unit);
    ingredient = std::move(*stored);
    return ok();
}

Status IngredientRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                        const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kDeleteIngredient, db::Params().add(id).add(organization_id));
        if (res.affected_rows() == 0) return fail(no_rows_affected());
        return ok();
    });
}

Result<PagedRows<entities::Ingredient>> IngredientRepositoryImpl::GetAll(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id,
    std::int64_t page, std::int64_t limit, const std::string& search, const std::optional<bool>& is_semi_finished) {
    db::Params params;
    params.add(organization_id);
    std::string where = kIngredientsWhere;
    if (outlet_id) {
        where += kIngredientsOutletCondition + params.next_placeholder();
        params.add(*outlet_id);
    }
    if (!search.empty()) {
        where += kIngredientsSearchCondition + params.next_placeholder();
        params.add("%" + search + "%");
    }
    if (is_semi_finished) {
        where += kIngredientsSemiFinishedCondition + params.next_placeholder();
        params.add(*is_semi_finished);
    }
    const std::string count_sql = kCountIngredients + where;
    db::Params page_params = params;
    const std::string page_sql =
        kSelectWithUnit + where + kIngredientsOrder + AddLimitOffset(page_params, limit, util::page_offset(page, limit));

    return db_->run<PagedRows<entities::Ingredient>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::Ingredient>> {
            PagedRows<entities::Ingredient> out;
            out.total = ScanCount(s.exec(count_sql, params));
            auto res = s.exec(page_sql, page_params);
            out.rows.reserve(res.size());
            for (const auto& r : res) {
                auto ing = scan_with_unit(r);
                if (!ing) return fail(ing.error());
                out.rows.push_back(std::move(*ing));
            }
            return out;
        });
}

Result<entities::Ingredient> IngredientRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const util::Uuid& organization_id) {
    return db_->run<entities::Ingredient>(ctx, [&](db::Session& s) -> Result<entities::Ingredient> {
        auto res = s.exec(kSelectIngredientById,
                                   db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        return scan_with_unit(res[0]);
    });
}

Status IngredientRepositoryImpl::Update(const appcontext::Context& ctx, entities::Ingredient& ingredient) {
    db::Params params = column_params(ingredient);
    params.add_json(ingredient.metadata);   // a JSON null is stored as the JSON null
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kUpdateIngredient, params);
        if (res.affected_rows() == 0) return fail(no_rows_affected());
        return ok();
    });
}

Status IngredientRepositoryImpl::UpdateStock(const appcontext::Context& ctx, const util::Uuid& id, double quantity,
                                             const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kAddIngredientStock,
                                   db::Params().add(id).add(quantity).add(organization_id));
        if (res.affected_rows() == 0) return fail(no_rows_affected());
        return ok();
    });
}

}  // namespace pos::repository
