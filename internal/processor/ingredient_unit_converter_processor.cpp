/*
 * Manages the factors that link two units of an ingredient, converts quantities with them and
 * works out which units an ingredient can be counted in. Each write first checks the rows it
 * refers to within the caller's organization, so the client learns which of them is missing.
 * Create and update then read the converter again and map that stored row. The arithmetic of a
 * conversion is left to the converter repository, and the choice of the factor to report to a
 * shared helper.
 */
#include "internal/processor/ingredient_unit_converter_processor.hpp"

#include <set>

#include "internal/mappers/ingredient_mapper.hpp"
#include "internal/mappers/ingredient_unit_converter_mapper.hpp"
#include "internal/mappers/unit_mapper.hpp"
#include "internal/repository/unit_conversion.hpp"

namespace pos::processor {

namespace {

// Keeps the order of the rows, for both the list and the per-ingredient replies.
std::vector<models::IngredientUnitConverterResponse> to_responses(
    const std::vector<entities::IngredientUnitConverter>& rows) {
    std::vector<models::IngredientUnitConverterResponse> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(mappers::IngredientUnitConverterEntityToResponse(r));
    return out;
}

}  // namespace

Result<models::ConvertUnitResponse> IngredientUnitConverterProcessorImpl::ConvertUnit(
    const appcontext::Context& ctx, const models::ConvertUnitRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The three lookups serve two purposes: each gives its own "not found" text, and the entities
    // are used again to fill the response. With several ids wrong, the first one in this order is
    // reported.
    auto ingredient = ingredientRepo_->GetByID(ctx, req.ingredient_id, organization_id);
    if (!ingredient) return fail(ingredient.error().wrap("ingredient not found"));
    auto from = unitRepo_->GetByID(ctx, req.from_unit_id, organization_id);
    if (!from) return fail(from.error().wrap("from unit not found"));
    auto to = unitRepo_->GetByID(ctx, req.to_unit_id, organization_id);
    if (!to) return fail(to.error().wrap("to unit not found"));

    // This result is the one the client gets as to_quantity. It is not recomputed from the factor
    // reported below, so the two come from separate reads.
    auto converted = converterRepo_->ConvertQuantity(ctx, req.ingredient_id, req.from_unit_id, req.to_unit_id,
                                                     organization_id, req.quantity);
    if (!converted) return fail(converted.error().wrap("failed to convert quantity"));

    // The factor to report comes from its own lookups of the two directions.
    auto lookup = [&](const util::Uuid& f, const util::Uuid& t) -> std::optional<double> {
        // Any failure, a missing row or a store error alike, becomes "no factor in this
        // direction". It does not fail the request, since the quantity has already been converted
        // by then.
        auto c = converterRepo_->GetByIngredientAndUnits(ctx, req.ingredient_id, f, t, organization_id);
        if (!c) return std::nullopt;
        return c->conversion_factor;
    };

    models::ConvertUnitResponse out;
    out.from_quantity = req.quantity;
    out.from_unit = mappers::MapUnitEntityToModel(*from);
    out.to_quantity = *converted;
    out.to_unit = mappers::MapUnitEntityToModel(*to);
    // The helper gets the lookup as a function and the two unit ids in request order, so it can
    // ask for either direction itself.
    out.conversion_factor = repository::ReportedConversionFactor(lookup, req.from_unit_id, req.to_unit_id);
    out.ingredient = mappers::MapIngredientEntityToResponse(*ingredient);
    return out;
}

Result<models::IngredientUnitConverterResponse> IngredientUnitConverterProcessorImpl::CreateIngredientUnitConverter(
    const appcontext::Context& ctx,
    const models::CreateIngredientUnitConverterRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The ingredient and both units are checked ahead of the duplicate test, so a wrong id is
    // reported as not found and never as a conflict.
    if (auto ing = ingredientRepo_->GetByID(ctx, req.ingredient_id, organization_id); !ing) {
        return fail(ing.error().wrap("ingredient not found"));
    }
    if (auto from = unitRepo_->GetByID(ctx, req.from_unit_id, organization_id); !from) {
        return fail(from.error().wrap("from unit not found"));
    }
    if (auto to = unitRepo_->GetByID(ctx, req.to_unit_id, organization_id); !to) {
        return fail(to.error().wrap("to unit not found"));
    }
    // A failed lookup counts as none found.
    if (converterRepo_->GetByIngredientAndUnits(ctx, req.ingredient_id, req.from_unit_id, req.to_unit_id,
                                                organization_id)) {
        // The pair is looked up in the order of the request, from unit first, and a hit stops the
        // creation before anything is written.
        return fail(Error::conflict("converter already exists for this ingredient and unit combination"));
    }

    entities::IngredientUnitConverter c;
    c.organization_id = organization_id;
    c.ingredient_id = req.ingredient_id;
    c.from_unit_id = req.from_unit_id;
    c.to_unit_id = req.to_unit_id;
    c.conversion_factor = req.conversion_factor;
    // A new converter is active unless the request says otherwise.
    c.is_active = req.is_active.value_or(true);
    c.created_by = appcontext::FromGinContext(ctx).UserID;
    // On creation the creator is also the last to have changed the row; later updates move only
    // updated_by.
    c.updated_by = c.created_by;
    if (auto st = converterRepo_->Create(ctx, c); !st) {
        return fail(st.error().wrap("failed to create ingredient unit converter"));
    }
    // c.id is not assigned in this method, so this read relies on the id that c holds once Create
    // has returned. The row is read again so that the reply shows what was stored.
    auto stored = converterRepo_->GetByID(ctx, c.id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get created converter"));
    return mappers::IngredientUnitConverterEntityToResponse(*stored);
}

Status IngredientUnitConverterProcessorImpl::DeleteIngredientUnitConverter(const appcontext::Context& ctx,
                                                                           const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Read first so that an unknown id, or one of another organization, gives the "not found"
    // text; the delete text is left for failures of the delete itself.
    if (auto c = converterRepo_->GetByID(ctx, id, organization_id); !c) {
        return fail(c.error().wrap("ingredient unit converter not found"));
    }
    if (auto st = converterRepo_->Delete(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete ingredient unit converter"));
    }
    return ok();
}

Result<std::vector<models::IngredientUnitConverterResponse>>
IngredientUnitConverterProcessorImpl::GetConvertersForIngredient(const appcontext::Context& ctx,
                                                                 const util::Uuid& ingredient_id) {
    // The ingredient is not looked up here, so an unknown one does not produce an "ingredient not
    // found" error from this method.
    auto rows = converterRepo_->GetConvertersForIngredient(ctx, ingredient_id, appcontext::CallerOrganizationID(ctx));
    if (!rows) return fail(rows.error().wrap("failed to get converters for ingredient"));
    return to_responses(*rows);
}

Result<models::IngredientUnitConverterResponse> IngredientUnitConverterProcessorImpl::GetIngredientUnitConverterByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    auto c = converterRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!c) return fail(c.error().wrap("ingredient unit converter not found"));
    return mappers::IngredientUnitConverterEntityToResponse(*c);
}

// The base unit comes first, then the units of the converters, each listed once. With base g and
// converters kg to g, g to box and kg to box, the result is g, kg, box: the first adds kg and
// skips g, the second adds box, the third adds nothing.
Result<models::IngredientUnitsResponse> IngredientUnitConverterProcessorImpl::GetUnitsByIngredientID(
    const appcontext::Context& ctx, const util::Uuid& ingredient_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto ingredient = ingredientRepo_->GetByID(ctx, ingredient_id, organization_id);
    if (!ingredient) return fail(ingredient.error().wrap("failed to get ingredient"));
    // The base unit is required: if it cannot be read the whole call fails, unlike the units of
    // the converters below.
    auto base = unitRepo_->GetByID(ctx, ingredient->unit_id, organization_id);
    if (!base) return fail(base.error().wrap("failed to get base unit"));

    models::IngredientUnitsResponse out;
    out.ingredient_id = ingredient->id;
    out.ingredient_name = ingredient->name;
    out.base_unit_id = base->id;
    out.base_unit_name = base->name;
    out.units.push_back(mappers::MapUnitEntityToModel(*base));
    // Starting with the base unit keeps it from being listed twice, as converters often name it on
    // one side.
    std::set<util::Uuid> seen = {base->id};

    auto converters = converterRepo_->GetConvertersForIngredient(ctx, ingredient_id, organization_id);
    if (!converters) return fail(converters.error().wrap("failed to get converters"));
    // Every unit one converter away, in order of first appearance; a unit that
    // cannot be read (deleted) is left out and may be tried again later.
    auto add = [&](const util::Uuid& unit_id) {
        if (seen.contains(unit_id)) return;
        auto unit = unitRepo_->GetByID(ctx, unit_id, organization_id);
        if (!unit) return;
        out.units.push_back(mappers::MapUnitEntityToModel(*unit));
        // Marked as seen only after a successful read, so the set holds exactly the units already
        // in the reply.
        seen.insert(unit_id);
    };
    for (const auto& c : *converters) {
        // Both sides are added because the ingredient's base unit may stand on either side of a
        // converter, or on neither.
        add(c.from_unit_id);
        add(c.to_unit_id);
    }
    return out;
}

Result<IngredientUnitConverterPage> IngredientUnitConverterProcessorImpl::ListIngredientUnitConverters(
    const appcontext::Context& ctx,
    const repository::IngredientUnitConverterFilters& filters, std::int64_t page, std::int64_t limit) {
    // Page and limit go to the repository as received; nothing is clamped here, in contrast to the
    // ingredient list.
    auto rows = converterRepo_->List(ctx, appcontext::CallerOrganizationID(ctx), filters, page, limit);
    if (!rows) return fail(rows.error().wrap("failed to list ingredient unit converters"));
    return IngredientUnitConverterPage{to_responses(rows->rows), rows->total};
}

// A partial update: absent fields keep their stored values, and the ingredient cannot be changed.
// A request with just a factor of 1000 looks up no unit, sets the factor and leaves both units and
// the active flag alone. The changes are made on the loaded copy, so a unit that is not found ends
// the call with nothing written.
Result<models::IngredientUnitConverterResponse> IngredientUnitConverterProcessorImpl::UpdateIngredientUnitConverter(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateIngredientUnitConverterRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto c = converterRepo_->GetByID(ctx, id, organization_id);
    if (!c) return fail(c.error().wrap("ingredient unit converter not found"));
    if (req.from_unit_id) {
        if (auto u = unitRepo_->GetByID(ctx, *req.from_unit_id, organization_id); !u) {
            return fail(u.error().wrap("from unit not found"));
        }
        c->from_unit_id = *req.from_unit_id;
    }
    if (req.to_unit_id) {
        if (auto u = unitRepo_->GetByID(ctx, *req.to_unit_id, organization_id); !u) {
            return fail(u.error().wrap("to unit not found"));
        }
        c->to_unit_id = *req.to_unit_id;
    }
    if (req.conversion_factor) c->conversion_factor = *req.conversion_factor;
    if (req.is_active) c->is_active = *req.is_active;
    // Set on every update, even when the request carries no field, so the row names the last user
    // who saved it.
    c->updated_by = appcontext::FromGinContext(ctx).UserID;
    if (auto st = converterRepo_->Update(ctx, *c); !st) {
        return fail(st.error().wrap("failed to update ingredient unit converter"));
    }
    // The loaded copy may hold data belonging to the former units, so the reply is built from a
    // fresh read.
    auto stored = converterRepo_->GetByID(ctx, id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to get updated converter"));
    return mappers::IngredientUnitConverterEntityToResponse(*stored);
}

}  // namespace pos::processor
