/*
 * Reads and writes ingredient rows in PostgreSQL, matching on the organization as well as the id
 * in lookups, updates and deletes. Reads join the unit in and tell the two apart by column prefix:
 * the ingredient's columns keep their bare names, the unit's start with u_. The insert and the
 * update share the parameters built by column_params, so both must number their first nine columns
 * alike. GetByID and QueueGetByID use the same statement and the same row reader, so a queued
 * lookup gives what a direct one would.
 */
#include "internal/repository/ingredient_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"
#include "internal/repository/paged_query.hpp"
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

// With $9 = false, NULLIF gives NULL and COALESCE gives true; with $9 = true the value passes
// through. A new row therefore starts active, and storing false takes a later Update. RETURNING
// brings back the values the database filled in, so Create needs no second read.
const db::Statement kInsertIngredient{"ingredient_insert",
    std::string("INSERT INTO ingredients (id, organization_id, outlet_id, name, unit_id, cost, stock, "
                "is_semi_finished, is_active, metadata, created_at, updated_at) "
                // A false active flag and a missing metadata take the column defaults (true, {}).
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, COALESCE(NULLIF($9::boolean, false), true), "
                "COALESCE($10::jsonb, '{}'), now(), now()) RETURNING ") +
    kIngredientColumns};
// Built from kSelectWithUnit at start-up. Strings at namespace scope are initialized in the order
// they are defined in a file, so kSelectWithUnit has to stay above this statement.
const db::Statement kSelectIngredientById{"ingredient_get_by_id",
    kSelectWithUnit + " WHERE ingredients.id = $1 AND ingredients.organization_id = $2 ORDER BY ingredients.id LIMIT 1"};
// $1 and $2 pick the row and the rest are written, in the order column_params adds them, with
// metadata last as $10. created_at is not in the list and keeps its value.
const db::Statement kUpdateIngredient{"ingredient_update",
    "UPDATE ingredients SET outlet_id = $3, name = $4, unit_id = $5, cost = $6, stock = $7, is_semi_finished = $8, "
    "is_active = $9, metadata = $10::jsonb, updated_at = now() WHERE id = $1 AND organization_id = $2"};
const db::Statement kAddIngredientStock{"ingredient_add_stock",
    // The row is locked by the sub-select, which then reads its latest committed
    // stock: the level this change starts from, whatever ran just before it.
    "UPDATE ingredients i SET stock = i.stock + $2, updated_at = now() "
    "FROM (SELECT id, stock FROM ingredients WHERE id = $1 AND organization_id = $3 FOR UPDATE) before "
    "WHERE i.id = before.id RETURNING before.stock AS previous_stock"};
const db::Statement kDeleteIngredient{"ingredient_delete",
    "DELETE FROM ingredients WHERE id = $1 AND organization_id = $2"};

// GetAll: an ingredient read with its unit.
const std::string kIngredientWithUnitColumns =
    QualifiedColumns("ingredients", kIngredientColumns) + ", " + QualifiedColumns("units", kUnitColumns, kUnitPrefix);
// The same join as in kSelectWithUnit, in the form PagedQuery takes. ScanIngredientWithUnitRow
// reads the rows of both, so their columns and prefix must stay in step.
constexpr const char* kIngredientWithUnitFrom = "ingredients LEFT JOIN units ON units.id = ingredients.unit_id";

// An ingredient row read with kSelectWithUnit.
Result<entities::Ingredient> ScanIngredientWithUnitRow(const db::Row& r, std::string_view = "") {
    auto ing = ScanIngredientRow(r);
    if (!ing) return ing;
    // The LEFT JOIN gives NULL in every unit column when no unit matches. A NULL u_id is the sign
    // of that, and the ingredient is then returned with its unit unset.
    const std::string unit_id_col = std::string(kUnitPrefix) + "id";
    if (!RowReader(r).is_null(unit_id_col)) ing->unit = ScanUnitRow(r, kUnitPrefix);
    return ing;
}

// $1..$9 of the insert and the update: every column before metadata.
db::Params column_params(const entities::Ingredient& i) {
    // The order of the add calls is the parameter numbering: id is $1, is_active is $9. A column
    // inserted in the middle shifts the later numbers in both statements.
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
    // Metadata is read as a Result of its own, and its error fails the whole row instead of
    // leaving the field empty.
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
    // A SQL NULL is what COALESCE in the insert reacts to. Passing the JSON null through add_json
    // would give it a jsonb value that is not NULL, and the default {} would not apply.
    if (ingredient.metadata.is_null()) {
        params.add(std::nullopt);
    } else {
        params.add_json(ingredient.metadata);
    }
    auto stored = db_->run<entities::Ingredient>(ctx, [&](db::Session& s) -> Result<entities::Ingredient> {
        auto res = s.exec(kInsertIngredient, params);
        return ScanIngredientRow(res[0]);
    });
    // The caller's record is still untouched at this point, so a failed insert leaves it as it
    // was.
    if (!stored) return fail(stored.error());
    // The returned row holds ingredient columns alone, so the unit the caller had set is carried
    // over before the record is replaced.
    stored->unit = std::move(ingredient.unit);
    ingredient = std::move(*stored);
    return ok();
}

Status IngredientRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                        const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // A row of another organization does not match, so it gives the same error as an id that
        // does not exist.
        return RequireAffected(s.exec(kDeleteIngredient, db::Params().add(id).add(organization_id)));
    });
}

Result<PagedRows<entities::Ingredient>> IngredientRepositoryImpl::GetAll(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id,
    std::int64_t page, std::int64_t limit, const std::string& search, const std::optional<bool>& is_semi_finished) {
    PagedQuery q(kIngredientWithUnitFrom, kIngredientWithUnitColumns);
    q.where("ingredients.organization_id = {p}", organization_id);
    // Equality does not match NULL, so asking for an outlet leaves out ingredients that have no
    // outlet. Without an outlet_id all of them are listed.
    if (outlet_id) q.where("ingredients.outlet_id = {p}", *outlet_id);
    if (!search.empty()) q.where("ingredients.name ILIKE {p}", "%" + search + "%");
    // An absent value means no filter, whereas a present false selects the ingredients that are
    // not semi-finished.
    if (is_semi_finished) q.where("ingredients.is_semi_finished = {p}", *is_semi_finished);
    // The id breaks ties between equal creation times. Without it such rows could change places
    // between two page reads and be shown twice or missed.
    q.order_by("ingredients.created_at DESC, ingredients.id");
    return db_->run<PagedRows<entities::Ingredient>>(
        ctx, [&](db::Session& s) { return q.run(s, PageRequest{page, limit}, ScanIngredientWithUnitRow); });
}

namespace {

// Shared by the direct and the queued lookup, so an empty result means not found in both.
Result<entities::Ingredient> one_ingredient(const db::Rows& res) {
    if (res.empty()) return fail(Error::not_found());
    return ScanIngredientWithUnitRow(res[0]);
}

}  // namespace

Result<entities::Ingredient> IngredientRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const util::Uuid& organization_id) {
    return db_->run<entities::Ingredient>(ctx, [&](db::Session& s) -> Result<entities::Ingredient> {
        return one_ingredient(s.exec(kSelectIngredientById, db::Params().add(id).add(organization_id)));
    });
}

db::Pending<entities::Ingredient> IngredientRepositoryImpl::QueueGetByID(const appcontext::Context& ctx,
                                                                         const util::Uuid& id,
                                                                         const util::Uuid& organization_id) {
    // The rows are turned into an ingredient by one_ingredient when the queued result is read, so
    // a missing row shows up there and not at this call.
    return db_->queue<entities::Ingredient>(ctx, kSelectIngredientById, db::Params().add(id).add(organization_id),
                                            one_ingredient);
}

// The record itself is not refreshed: its updated_at keeps the old value while the row gets the
// database's now(). Unlike in Create, is_active = false is stored as given.
Status IngredientRepositoryImpl::Update(const appcontext::Context& ctx, entities::Ingredient& ingredient) {
    db::Params params = column_params(ingredient);
    params.add_json(ingredient.metadata);   // a JSON null is stored as the JSON null
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        return RequireAffected(s.exec(kUpdateIngredient, params));
    });
}

Result<double> IngredientRepositoryImpl::UpdateStock(const appcontext::Context& ctx, const util::Uuid& id,
                                                     double quantity, const util::Uuid& organization_id) {
    return db_->run<double>(ctx, [&](db::Session& s) -> Result<double> {
        auto res = s.exec(kAddIngredientStock, db::Params().add(id).add(quantity).add(organization_id));
        // The locking sub-select found no row, so nothing was changed and there is no earlier
        // level to report.
        if (res.empty()) return fail(NoRowsAffected());
        return db::get_double(res[0], "previous_stock");
    });
}

}  // namespace pos::repository
