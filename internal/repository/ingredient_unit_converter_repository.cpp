/*
 * Stores the factors that convert an ingredient's quantity from one unit to another, and applies
 * them. Reads share one wide select that joins the ingredient and both units, with a column prefix
 * for each; three layered row readers then take the converter alone, add its units, or add the
 * ingredient too. ConvertQuantity goes through GetByIngredientAndUnits for its factors and leaves
 * the arithmetic to ConvertQuantityWith. Inactive converters take no part in conversions or in the
 * two active lists, but GetByID and List can return them.
 */
#include "internal/repository/ingredient_unit_converter_repository.hpp"

#include <string>

#include "internal/repository/columns.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/unit_conversion.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/util/shapes.hpp"

namespace pos::repository {

namespace {

// Used both for the RETURNING of the insert and, qualified, for the joined reads. A column added
// here must also be read in ScanIngredientUnitConverterRow to reach the record.
constexpr const char* kConverterColumns =
    "id, organization_id, ingredient_id, from_unit_id, to_unit_id, conversion_factor, is_active, created_at, "
    "updated_at, created_by, updated_by";

// Prefixes of the related rows' columns.
constexpr const char* kIngredientPrefix = "i_";
// The units table is joined twice, so one prefix could not tell the two apart: the ids come back
// as fu_id and tu_id, next to the converter's own id.
constexpr const char* kFromUnitPrefix = "fu_";
constexpr const char* kToUnitPrefix = "tu_";

// Every read loads the ingredient and both units, each by its id alone.
const std::string kRelationsFrom =
    "ingredient_unit_converters"
    " LEFT JOIN ingredients ON ingredient_unit_converters.ingredient_id = ingredients.id"
    " LEFT JOIN units AS from_units ON ingredient_unit_converters.from_unit_id = from_units.id"
    " LEFT JOIN units AS to_units ON ingredient_unit_converters.to_unit_id = to_units.id";
// The qualifiers must be the names used in kRelationsFrom: from_units and to_units are aliases
// there, so plain units would not resolve.
const std::string kRelationsColumns = QualifiedColumns("ingredient_unit_converters", kConverterColumns) + ", " +
                                      QualifiedColumns("ingredients", kIngredientColumns, kIngredientPrefix) + ", " +
                                      QualifiedColumns("from_units", kUnitColumns, kFromUnitPrefix) + ", " +
                                      QualifiedColumns("to_units", kUnitColumns, kToUnitPrefix);
// Needs the two strings above to be initialized already, and the select statements below need this
// one, so the order of these definitions matters.
const std::string kSelectWithRelations = "SELECT " + kRelationsColumns + " FROM " + kRelationsFrom;

// The id is not among the columns, so the database supplies it and RETURNING hands it back.
// is_active is stored as given, with no default put in place of false.
const db::Statement kInsertConverter{"ingredient_unit_converter_insert",
    std::string("INSERT INTO ingredient_unit_converters (organization_id, ingredient_id, from_unit_id, to_unit_id, "
                "conversion_factor, is_active, created_at, updated_at, created_by, updated_by) "
                "VALUES ($1, $2, $3, $4, $5, $6, now(), now(), $7, $8) RETURNING ") +
    kConverterColumns};
const db::Statement kSelectConverterById{"ingredient_unit_converter_get_by_id",
    kSelectWithRelations +
    " WHERE ingredient_unit_converters.id = $1 AND ingredient_unit_converters.organization_id = $2"
    " ORDER BY ingredient_unit_converters.id LIMIT 1"};
// Matches one direction: a converter from A to B is not found when B to A is asked for. If several
// active rows match, the lowest id wins, so repeated lookups use the same factor as long as the
// rows stay the same.
const db::Statement kSelectActiveConverter{"ingredient_unit_converter_active",
    kSelectWithRelations +
    " WHERE ingredient_unit_converters.ingredient_id = $1 AND ingredient_unit_converters.from_unit_id = $2"
    " AND ingredient_unit_converters.to_unit_id = $3 AND ingredient_unit_converters.organization_id = $4"
    " AND ingredient_unit_converters.is_active = true ORDER BY ingredient_unit_converters.id LIMIT 1"};
// Oldest first, the reverse of List, with the id to settle equal creation times.
const db::Statement kSelectActiveConvertersOfIngredient{"ingredient_unit_converters_active_of_ingredient",
    kSelectWithRelations +
    " WHERE ingredient_unit_converters.ingredient_id = $1 AND ingredient_unit_converters.organization_id = $2"
    " AND ingredient_unit_converters.is_active = true ORDER BY ingredient_unit_converters.created_at, "
    "ingredient_unit_converters.id"};
const db::Statement kSelectActiveConvertersOfOrganization{"ingredient_unit_converters_active_of_organization",
    kSelectWithRelations +
    " WHERE ingredient_unit_converters.organization_id = $1 AND ingredient_unit_converters.is_active = true"
    " ORDER BY ingredient_unit_converters.created_at, ingredient_unit_converters.id"};
// The numbering differs from the insert, because the id takes $1 and moves the other values up by
// one: conversion_factor is $5 there and $6 here. The two parameter lists therefore cannot be
// shared. created_at is not written.
const db::Statement kUpdateConverter{"ingredient_unit_converter_update",
    "UPDATE ingredient_unit_converters SET organization_id = $2, ingredient_id = $3, from_unit_id = $4, "
    "to_unit_id = $5, conversion_factor = $6, is_active = $7, created_by = $8, updated_by = $9, updated_at = now() "
    "WHERE id = $1"};
const db::Statement kDeleteConverter{"ingredient_unit_converter_delete",
    "DELETE FROM ingredient_unit_converters WHERE id = $1 AND organization_id = $2"};

// Reads the converter's own columns and leaves its ingredient and units unset. The empty default
// prefix fits both the RETURNING row and the joined row, where these columns keep their bare
// names.
entities::IngredientUnitConverter ScanIngredientUnitConverterRow(const db::Row& r, std::string_view prefix = "") {
    RowReader rr(r, prefix);
    entities::IngredientUnitConverter c;
    c.id = rr.uuid("id");
    c.organization_id = rr.uuid("organization_id");
    c.ingredient_id = rr.uuid("ingredient_id");
    c.from_unit_id = rr.uuid("from_unit_id");
    c.to_unit_id = rr.uuid("to_unit_id");
    c.conversion_factor = rr.number("conversion_factor");
    c.is_active = rr.boolean("is_active");
    c.created_at = rr.time("created_at");
    c.updated_at = rr.time("updated_at");
    c.created_by = rr.uuid("created_by");
    c.updated_by = rr.uuid("updated_by");
    return c;
}

// Tells whether a LEFT JOIN found its row. The related id is NULL when it did not, and reading the
// other columns would then build a record out of NULLs.
bool has_related(const db::Row& r, const char* prefix) { return !RowReader(r, prefix).is_null("id"); }

// A row of kSelectWithRelations with its units.
entities::IngredientUnitConverter ScanIngredientUnitConverterWithUnitsRow(const db::Row& r, std::string_view = "") {
    // The unnamed prefix parameter gives this reader the shape the row helpers call, and its value
    // is ignored because the prefixes are fixed. Each unit is tested separately, so one can be set
    // while the other is missing.
    auto c = ScanIngredientUnitConverterRow(r);
    if (has_related(r, kFromUnitPrefix)) c.from_unit = ScanUnitRow(r, kFromUnitPrefix);
    if (has_related(r, kToUnitPrefix)) c.to_unit = ScanUnitRow(r, kToUnitPrefix);
    return c;
}

// The same with its ingredient.
Result<entities::IngredientUnitConverter> ScanIngredientUnitConverterWithRelationsRow(const db::Row& r,
                                                                                      std::string_view = "") {
    auto c = ScanIngredientUnitConverterWithUnitsRow(r);
    if (has_related(r, kIngredientPrefix)) {
        // Reading the ingredient includes its metadata and can fail, which is why this reader
        // returns a Result while the two it builds on do not. The ingredient's own unit is not
        // loaded.
        auto ing = ScanIngredientRow(r, kIngredientPrefix);
        if (!ing) return fail(ing.error());
        c.ingredient = std::move(*ing);
    }
    return c;
}

}  // namespace

Result<double> IngredientUnitConverterRepositoryImpl::ConvertQuantity(const appcontext::Context& ctx,
                                                                      const util::Uuid& ingredient_id,
                                                                      const util::Uuid& from_unit_id,
                                                                      const util::Uuid& to_unit_id,
                                                                      const util::Uuid& organization_id,
                                                                      double quantity) {
    // A failed lookup counts as no converter; its own error is not passed on.
    auto lookup = [&](const util::Uuid& from, const util::Uuid& to) -> std::optional<double> {
        // Each call is a query of its own in the context's transaction, if there is one. It loads
        // the ingredient and both units as well, though the factor is all that is used here.
        auto c = GetByIngredientAndUnits(ctx, ingredient_id, from, to, organization_id);
        if (!c) return std::nullopt;
        return c->conversion_factor;
    };
    // The lookup is passed as a function, so the conversion rules decide which directions to ask
    // for and stay independent of the database. An empty answer tells them there is no active
    // converter for that direction.
    return ConvertQuantityWith(lookup, ingredient_id, from_unit_id, to_unit_id, quantity);
}

// Works from the stored row: the values are inserted, the row is read back from RETURNING and then
// takes the place of the caller's record.
Status IngredientUnitConverterRepositoryImpl::Create(const appcontext::Context& ctx,
                                                     entities::IngredientUnitConverter& converter) {
    auto stored = db_->run<entities::IngredientUnitConverter>(
        ctx, [&](db::Session& s) -> Result<entities::IngredientUnitConverter> {
            auto res = s.exec(kInsertConverter, db::Params()
                                                    .add(converter.organization_id)
                                                    .add(converter.ingredient_id)
                                                    .add(converter.from_unit_id)
                                                    .add(converter.to_unit_id)
                                                    .add(converter.conversion_factor)
                                                    .add(converter.is_active)
                                                    .add(converter.created_by)
                                                    .add(converter.updated_by));
            return ScanIngredientUnitConverterRow(res[0]);
        });
    // Returns before the assignment, so a failed insert leaves the caller's record unchanged.
    if (!stored) return fail(stored.error());
    // Replaces the whole record, which now has the new id and both timestamps. The stored row
    // carries no ingredient or units, so they are not loaded afterwards.
    converter = std::move(*stored);
    return ok();
}

Status IngredientUnitConverterRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of deleted rows is not looked at, so an id that does not exist or belongs to
        // another organization also ends in success. IngredientRepositoryImpl::Delete reports that
        // case as an error.
        s.exec(kDeleteConverter, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Result<std::vector<entities::IngredientUnitConverter>> IngredientUnitConverterRepositoryImpl::GetActiveConverters(
    const appcontext::Context& ctx, const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::IngredientUnitConverter>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::IngredientUnitConverter>> {
            // One statement brings the related rows along, so the list costs a single query
            // however many converters there are. An organization without active converters gives
            // an empty list, not an error.
            return ScanRows(s.exec(kSelectActiveConvertersOfOrganization, db::Params().add(organization_id)),
                            ScanIngredientUnitConverterWithRelationsRow);
        });
}

Result<entities::IngredientUnitConverter> IngredientUnitConverterRepositoryImpl::GetByID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    return db_->run<entities::IngredientUnitConverter>(
        ctx, [&](db::Session& s) -> Result<entities::IngredientUnitConverter> {
            // is_active is not tested, so a converter that was switched off can still be read by
            // its id.
            auto res = s.exec(kSelectConverterById, db::Params().add(id).add(organization_id));
            if (res.empty()) return fail(Error::not_found());
            return ScanIngredientUnitConverterWithRelationsRow(res[0]);
        });
}

Result<entities::IngredientUnitConverter> IngredientUnitConverterRepositoryImpl::GetByIDAndOrganizationID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    // A second name for the same lookup; a change to GetByID changes this one too.
    return GetByID(ctx, id, organization_id);
}

Result<entities::IngredientUnitConverter> IngredientUnitConverterRepositoryImpl::GetByIngredientAndUnits(
    const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& from_unit_id,
    const util::Uuid& to_unit_id, const util::Uuid& organization_id) {
    return db_->run<entities::IngredientUnitConverter>(
        ctx, [&](db::Session& s) -> Result<entities::IngredientUnitConverter> {
            // The order of the add calls has to follow $1 to $4. All four are ids, so swapping the
            // two units would raise no type error and would look up the opposite direction.
            auto res = s.exec(kSelectActiveConverter,
                db::Params().add(ingredient_id).add(from_unit_id).add(to_unit_id).add(organization_id));
            if (res.empty()) return fail(Error::not_found());
            return ScanIngredientUnitConverterWithRelationsRow(res[0]);
        });
}

Result<std::vector<entities::IngredientUnitConverter>>
IngredientUnitConverterRepositoryImpl::GetConvertersForIngredient(const appcontext::Context& ctx,
                                                                  const util::Uuid& ingredient_id,
                                                                  const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::IngredientUnitConverter>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::IngredientUnitConverter>> {
            // This reader stops at the units, so the ingredient stays unset although the statement
            // selects its columns. The caller already named the ingredient, which is the same for
            // every row.
            return ScanRows(
                s.exec(kSelectActiveConvertersOfIngredient, db::Params().add(ingredient_id).add(organization_id)),
                ScanIngredientUnitConverterWithUnitsRow);
        });
}

Result<PagedRows<entities::IngredientUnitConverter>> IngredientUnitConverterRepositoryImpl::List(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const IngredientUnitConverterFilters& filters,
    std::int64_t page, std::int64_t limit) {
    // The related tables belong to the query's base, so the search below can test their names
    // without adding joins.
    PagedQuery q(kRelationsFrom, kRelationsColumns);
    q.where("ingredient_unit_converters.organization_id = {p}", organization_id);
    if (filters.ingredient_id) q.where("ingredient_unit_converters.ingredient_id = {p}", *filters.ingredient_id);
    if (filters.from_unit_id) q.where("ingredient_unit_converters.from_unit_id = {p}", *filters.from_unit_id);
    if (filters.to_unit_id) q.where("ingredient_unit_converters.to_unit_id = {p}", *filters.to_unit_id);
    // Unset lists active and inactive converters together; false lists the inactive ones alone.
    if (filters.is_active) q.where("ingredient_unit_converters.is_active = {p}", *filters.is_active);
    // An empty search counts as no search. Otherwise the one pattern serves all three
    // placeholders: "gram" is bound as "%gram%" and finds a converter whose ingredient or either
    // unit has it in the name, in upper or lower case.
    if (filters.search && !filters.search->empty()) {
        q.where("(ingredients.name ILIKE {p} OR from_units.name ILIKE {p} OR to_units.name ILIKE {p})",
                "%" + *filters.search + "%");
    }
    // Newest first, with the id as tie-breaker so that pages do not overlap when converters share
    // a creation time.
    q.order_by("ingredient_unit_converters.created_at DESC, ingredient_unit_converters.id");
    return db_->run<PagedRows<entities::IngredientUnitConverter>>(ctx, [&](db::Session& s) {
        return q.run(s, PageRequest{page, limit}, ScanIngredientUnitConverterWithRelationsRow);
    });
}

// Writes the record's values as they are, so the caller should start from a record it has read: a
// field left at its default overwrites the stored one, created_by included. The record's own
// updated_at is not refreshed from the row.
Status IngredientUnitConverterRepositoryImpl::Update(const appcontext::Context& ctx,
                                                     entities::IngredientUnitConverter& converter) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateConverter, db::Params()
                                     .add(converter.id)
                                     .add(converter.organization_id)
                                     .add(converter.ingredient_id)
                                     .add(converter.from_unit_id)
                                     .add(converter.to_unit_id)
                                     .add(converter.conversion_factor)
                                     .add(converter.is_active)
                                     .add(converter.created_by)
                                     .add(converter.updated_by));
        return ok();
    });
}

}  // namespace pos::repository
