/*
 * Stores and reads the ingredient lines of products in product_recipes through named SQL
 * statements kept at the top. The reads that return complete lines go through one helper, which
 * runs a select, turns each row into a record and then fills product, variant and ingredient for
 * the whole list in the same session. The queued read is the exception: it yields bare lines, and
 * a caller who needs the relations passes them to LoadRelations afterwards. A missing variant is a
 * case of its own throughout, with separate statements, because SQL equality never matches NULL.
 * The writes take the organization along with the id or product, and they differ in whether
 * touching no row is an error.
 */
#include "internal/repository/product_recipe_repository.hpp"

#include <optional>

#include "internal/repository/scan.hpp"

#include <string>
#include <unordered_map>

#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"

namespace pos::repository {

namespace {

// Shared by the selects and by RETURNING of the insert, so one scanner serves them all. A column
// that ScanProductRecipeRow reads has to be listed here, or the row will not carry it.
constexpr const char* kRecipeColumns =
    "id, organization_id, outlet_id, product_id, variant_id, ingredient_id, quantity, waste_percentage, created_at, "
    "updated_at";
// Newest first; the id keeps lines of the same instant in a fixed order.
constexpr const char* kNewestFirst = " ORDER BY created_at DESC, id DESC";

// $9 is used twice, so a new line starts with created_at equal to updated_at. RETURNING hands back
// the row as the database stored it, which saves Create a second read.
const db::Statement kInsertRecipe{"recipe_insert",
    std::string("INSERT INTO product_recipes (id, organization_id, outlet_id, product_id, variant_id, ingredient_id, "
                "quantity, waste_percentage, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $9) RETURNING ") +
    kRecipeColumns};
// The organization is part of the condition, so a line of another organization counts as no row at
// all and ends up as "record not found" in Delete.
const db::Statement kDeleteRecipe{"recipe_delete",
    "DELETE FROM product_recipes WHERE id = $1 AND organization_id = $2"};
const db::Statement kDeleteByProduct{"recipe_delete_by_product",
    "DELETE FROM product_recipes WHERE product_id = $1 AND organization_id = $2"};
// Takes three parameters, where its sibling for lines without a variant takes two. The count bound
// must fit the statement chosen.
const db::Statement kDeleteByProductAndVariant{"recipe_delete_by_product_variant",
    "DELETE FROM product_recipes WHERE product_id = $1 AND organization_id = $2 AND variant_id = $3"};
// Needed beside the statement above because "variant_id = NULL" is never true in SQL: binding an
// empty variant there would delete nothing instead of the lines without one.
const db::Statement kDeleteByProductWithoutVariant{"recipe_delete_by_product_no_variant",
    "DELETE FROM product_recipes WHERE product_id = $1 AND organization_id = $2 AND variant_id IS NULL"};
const db::Statement kSelectById{"recipe_get_by_id",
    std::string("SELECT ") + kRecipeColumns +
                                " FROM product_recipes WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectByIngredient{"recipe_by_ingredient",
    std::string("SELECT ") + kRecipeColumns +
                                        " FROM product_recipes WHERE ingredient_id = $1 AND organization_id = $2" +
                                        kNewestFirst};
// Has no condition on variant_id, so the lines of the product itself and those of each of its
// variants come back mixed, sorted by time only.
const db::Statement kSelectByProduct{"recipe_by_product",
    std::string("SELECT ") + kRecipeColumns +
                                     " FROM product_recipes WHERE product_id = $1 AND organization_id = $2" +
                                     kNewestFirst};
const db::Statement kSelectByProductAndVariant{"recipe_by_product_variant",
    std::string("SELECT ") + kRecipeColumns +
    " FROM product_recipes WHERE product_id = $1 AND organization_id = $2 AND variant_id = $3" + kNewestFirst};
// The reading twin of the delete without variant: IS NULL picks the lines that belong to the
// product as a whole, which an equality test could not find.
const db::Statement kSelectByProductWithoutVariant{"recipe_by_product_no_variant",
    std::string("SELECT ") + kRecipeColumns +
    " FROM product_recipes WHERE product_id = $1 AND organization_id = $2 AND variant_id IS NULL" + kNewestFirst};
// Empty fields leave their columns as they are.
const db::Statement kUpdateRecipe{"recipe_update",
    "UPDATE product_recipes SET outlet_id = COALESCE($3, outlet_id), variant_id = COALESCE($4, variant_id), "
    "quantity = CASE WHEN $5::numeric = 0 THEN quantity ELSE $5::numeric END, "
    "waste_percentage = CASE WHEN $6::numeric = 0 THEN waste_percentage ELSE $6::numeric END, updated_at = now() "
    "WHERE id = $1 AND organization_id = $2"};

// Relations, read for many lines at once.
const db::Statement kSelectProductsByIds{"recipe_products_by_ids",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE id = ANY($1::uuid[])"};
const db::Statement kSelectVariantsByIds{"recipe_variants_by_ids",
    std::string("SELECT ") + kProductVariantColumns + " FROM product_variants WHERE id = ANY($1::uuid[])"};
const db::Statement kSelectIngredientsByIds{"recipe_ingredients_by_ids",
    std::string("SELECT ") + kIngredientColumns + " FROM ingredients WHERE id = ANY($1::uuid[])"};

// Reads columns by name, so their order in the select does not matter. Product, variant and
// ingredient stay at their defaults here; load_relations fills them. It returns a plain record
// rather than a Result, which is why callers push it without a check.
entities::ProductRecipe ScanProductRecipeRow(const db::Row& r, std::string_view prefix = "") {
    RowReader rr(r, prefix);
    entities::ProductRecipe x;
    x.id = rr.uuid("id");
    x.organization_id = rr.uuid("organization_id");
    x.outlet_id = rr.opt_uuid("outlet_id");
    x.product_id = rr.uuid("product_id");
    x.variant_id = rr.opt_uuid("variant_id");
    x.ingredient_id = rr.uuid("ingredient_id");
    x.quantity = rr.number("quantity");
    x.waste_percentage = rr.number("waste_percentage");
    x.created_at = rr.time("created_at");
    x.updated_at = rr.time("updated_at");
    return x;
}

// Fills product, variant and ingredient of every line: one statement per relation.
Status load_relations(db::Session& s, std::vector<entities::ProductRecipe>& lines) {
    // With no lines there are no ids to ask for, so no statement is sent.
    if (lines.empty()) return ok();
    // Ids are collected without removing duplicates. Ten lines of one product send its id ten
    // times, but "= ANY" tests each table row once, so the product still comes back once.
    std::vector<util::Uuid> product_ids, variant_ids, ingredient_ids;
    for (const auto& l : lines) {
        product_ids.push_back(l.product_id);
        if (l.variant_id) variant_ids.push_back(*l.variant_id);
        ingredient_ids.push_back(l.ingredient_id);
    }

    // The relations do not depend on each other: inside a unit of work they go
    // out together, and the last read waits for all of them.
    auto product_rows = s.queue(kSelectProductsByIds, db::Params().add(UuidArrayParam(product_ids)));
    // Stays empty when no line names a variant, which saves a statement. The scan below tests it
    // before asking for rows.
    std::optional<db::Queued> variant_rows;
    if (!variant_ids.empty()) variant_rows = s.queue(kSelectVariantsByIds, db::Params().add(UuidArrayParam(variant_ids)));
    const db::Rows ingredient_rows = s.exec(kSelectIngredientsByIds, db::Params().add(UuidArrayParam(ingredient_ids)));

    // Keyed by id so that each line finds its relation without a search through the rows. The rows
    // come back in no set order, since these selects have no ORDER BY, and cannot be matched by
    // position.
    std::unordered_map<util::Uuid, entities::Product, UuidHash> products;
    for (const auto& r : product_rows.rows()) {
        auto p = ScanProductRow(r);
        // A row that cannot be scanned ends the whole load. The lines are assigned only after all
        // three results were scanned, so on such a failure none of them is half filled.
        if (!p) return fail(p.error());
        products.emplace(p->id, std::move(*p));
    }
    std::unordered_map<util::Uuid, entities::ProductVariant, UuidHash> variants;
    if (variant_rows) {
        for (const auto& r : variant_rows->rows()) {
            auto v = ScanProductVariantRow(r);
            if (!v) return fail(v.error());
            variants.emplace(v->id, std::move(*v));
        }
    }
    std::unordered_map<util::Uuid, entities::Ingredient, UuidHash> ingredients;
    for (const auto& r : ingredient_rows) {
        auto i = ScanIngredientRow(r);
        if (!i) return fail(i.error());
        ingredients.emplace(i->id, std::move(*i));
    }

    // Relations are copied, not moved, out of the maps, because several lines can share one
    // product or ingredient. An id without a matching row is no error: the field of that line
    // keeps the value it had.
    for (auto& l : lines) {
        if (auto it = products.find(l.product_id); it != products.end()) l.product = it->second;
        if (l.variant_id) {
            if (auto it = variants.find(*l.variant_id); it != variants.end()) l.product_variant = it->second;
        }
        if (auto it = ingredients.find(l.ingredient_id); it != ingredients.end()) l.ingredient = it->second;
    }
    return ok();
}

// Common path of the reads that return complete lines. The statement must select kRecipeColumns,
// and the parameters must stand in the order of its placeholders. An empty list is a success here;
// only GetByID turns it into an error.
Result<std::vector<entities::ProductRecipe>> read_lines(const std::shared_ptr<db::Database>& db,
                                                        const appcontext::Context& ctx, const db::Statement& stmt,
                                                        const db::Params& params) {
    return db->run<std::vector<entities::ProductRecipe>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::ProductRecipe>> {
            std::vector<entities::ProductRecipe> lines;
            for (const auto& r : s.exec(stmt, params)) lines.push_back(ScanProductRecipeRow(r));
            // Runs in the same session as the select, so in a carried transaction both see that
            // transaction's own uncommitted changes.
            if (auto st = load_relations(s, lines); !st) return fail(st.error());
            return lines;
        });
}

}  // namespace

// On success the record is replaced as a whole by the scanned row, so relations the caller had set
// on it are gone afterwards. On a database error the record keeps its values apart from what
// BeforeCreate changed.
Status ProductRecipeRepositoryImpl::Create(const appcontext::Context& ctx, entities::ProductRecipe& recipe) {
    recipe.BeforeCreate();
    // A creation time set by the caller is kept; only a zero one becomes the current time. The
    // value is bound once and fills both time columns.
    const util::Timestamp created = recipe.created_at.is_zero() ? util::now_local() : recipe.created_at;
    auto stored = db_->run<entities::ProductRecipe>(ctx, [&](db::Session& s) -> Result<entities::ProductRecipe> {
        db::Params p;
        p.add(recipe.id).add(recipe.organization_id).add(recipe.outlet_id).add(recipe.product_id).add(recipe.variant_id)
            .add(recipe.ingredient_id).add(recipe.quantity).add(recipe.waste_percentage).add(created);
        // Taking row 0 without a check relies on the insert having a single VALUES row: when it
        // succeeds, RETURNING gives exactly one row.
        return ScanProductRecipeRow(s.exec(kInsertRecipe, p)[0]);
    });
    if (!stored) return fail(stored.error());
    recipe = std::move(*stored);
    return ok();
}

// The count of affected rows is the only sign that the line existed, since a DELETE that matches
// nothing succeeds in SQL.
Status ProductRecipeRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                           const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        auto res = s.exec(kDeleteRecipe, db::Params().add(id).add(organization_id));
        if (res.affected_rows() == 0) return fail(Error::not_found());
        return ok();
    });
}

// The affected rows are not looked at: a product without lines is a success, so the call can be
// repeated without harm.
Status ProductRecipeRepositoryImpl::DeleteByProductID(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                      const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteByProduct, db::Params().add(product_id).add(organization_id));
        return ok();
    });
}

// Reads a list of at most one line to reuse read_lines with its relations. An empty list means
// that the id is unknown or belongs to another organization; the two cases look the same to the
// caller.
Result<entities::ProductRecipe> ProductRecipeRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id,
                                                                     const util::Uuid& organization_id) {
    auto lines = read_lines(db_, ctx, kSelectById, db::Params().add(id).add(organization_id));
    if (!lines) return fail(lines.error());
    if (lines->empty()) return fail(Error::not_found());
    return std::move(lines->front());
}

Result<std::vector<entities::ProductRecipe>> ProductRecipeRepositoryImpl::GetByIngredientID(
    const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) {
    return read_lines(db_, ctx, kSelectByIngredient,
                      db::Params().add(ingredient_id).add(organization_id));
}

Result<std::vector<entities::ProductRecipe>> ProductRecipeRepositoryImpl::GetByProductID(
    const appcontext::Context& ctx, const util::Uuid& product_id, const util::Uuid& organization_id) {
    return read_lines(db_, ctx, kSelectByProduct,
                      db::Params().add(product_id).add(organization_id));
}

// Product and ingredient are not among the parameters, so this call cannot change them. A quantity
// of 0 with a waste percentage of 5 keeps the stored quantity and writes 5; in the same way an
// empty variant keeps the stored one and does not clear it. No matching line is no error, and the
// record is not read back, so its updated_at stays at the old value.
Status ProductRecipeRepositoryImpl::Update(const appcontext::Context& ctx, entities::ProductRecipe& recipe) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        db::Params p;
        p.add(recipe.id).add(recipe.organization_id).add(recipe.outlet_id).add(recipe.variant_id).add(recipe.quantity)
            .add(recipe.waste_percentage);
        s.exec(kUpdateRecipe, p);
        return ok();
    });
}

namespace {

// The read of a product's lines: exactly this variant's, or with no variant
// those that name none.
struct VariantLines {
    // A reference is enough because both candidates are constants at namespace scope, which
    // outlive any value of this struct. It must not be bound to a temporary statement.
    const db::Statement& stmt;
    db::Params params;
};
// Chooses statement and parameters together so that they cannot drift apart: product and
// organization are $1 and $2 in both, and $3 is added only for the statement that has it. The
// direct and the queued read both use it and therefore select the same lines.
VariantLines variant_lines(const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id,
                           const util::Uuid& organization_id) {
    db::Params params;
    params.add(product_id).add(organization_id);
    if (!variant_id) return {kSelectByProductWithoutVariant, std::move(params)};
    params.add(*variant_id);
    return {kSelectByProductAndVariant, std::move(params)};
}

}  // namespace

Result<std::vector<entities::ProductRecipe>> ProductRecipeRepositoryImpl::GetByProductAndVariantID(
    const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id,
    const util::Uuid& organization_id) {
    const auto q = variant_lines(product_id, variant_id, organization_id);
    return read_lines(db_, ctx, q.stmt, q.params);
}

// The scan function captures nothing, so it does not depend on this call's locals when the rows
// are read later.
db::Pending<std::vector<entities::ProductRecipe>> ProductRecipeRepositoryImpl::QueueLinesOfProductAndVariant(
    const appcontext::Context& ctx, const util::Uuid& product_id, const std::optional<util::Uuid>& variant_id,
    const util::Uuid& organization_id) {
    const auto q = variant_lines(product_id, variant_id, organization_id);
    return db_->queue<std::vector<entities::ProductRecipe>>(
        ctx, q.stmt, q.params, [](const db::Rows& rows) { return ScanRows(rows, ScanProductRecipeRow); });
}

// The check for an empty list comes before the database is involved, so such a call does not even
// start a run.
Status ProductRecipeRepositoryImpl::LoadRelations(const appcontext::Context& ctx,
                                                  std::vector<entities::ProductRecipe>& lines) {
    if (lines.empty()) return ok();
    return db_->run<void>(ctx, [&](db::Session& s) { return load_relations(s, lines); });
}

Status ProductRecipeRepositoryImpl::DeleteByProductAndVariantID(const appcontext::Context& ctx,
                                                                const util::Uuid& product_id,
                                                                const std::optional<util::Uuid>& variant_id,
                                                                const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // Bound by hand but in the same order as in variant_lines: product, organization, then the
        // variant if there is one. As with the delete by product, no matching line is a success.
        if (variant_id) s.exec(kDeleteByProductAndVariant, db::Params().add(product_id).add(organization_id).add(*variant_id));
        else s.exec(kDeleteByProductWithoutVariant, db::Params().add(product_id).add(organization_id));
        return ok();
    });
}

}  // namespace pos::repository
