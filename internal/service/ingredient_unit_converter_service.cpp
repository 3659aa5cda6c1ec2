/*
 * Runs unit converter operations through the processor and wraps each outcome in a reply envelope.
 * A request shape is first converted to its model, then the processor's result goes to
 * ServiceEnvelope together with the entity name and the way to render a success. Operations that
 * answer with one converter share converter_data for this; the others bring their own rendering.
 * Failures therefore need no separate branch in these methods.
 */
#include "internal/service/ingredient_unit_converter_service.hpp"

#include "internal/transformer/ingredient_unit_converter_transformer.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

// Names this service as the source in its envelopes. Clients may see the text, so changing it
// changes the reply.
constexpr const char* kEntity = "ingredient_unit_converter_service";

// Goes through the response shape before JSON, so the model's own layout does not decide the field
// names sent out. Create, get and update share it and so render a converter alike.
util::Json converter_data(const models::IngredientUnitConverterResponse& c) {
    return transformer::IngredientUnitConverterModelResponseToResponse(c).to_json();
}

}  // namespace

util::Response IngredientUnitConverterServiceImpl::ConvertUnit(const appcontext::Context& ctx,
                                                               const contract::ConvertUnitRequest& req) {
    // The lambda receives the converted value and not the Result, so it holds no error check;
    // telling success from failure is left to ServiceEnvelope.
    return util::ServiceEnvelope(
        converterProcessor_->ConvertUnit(ctx, transformer::ConvertUnitRequestToModel(req)), kEntity,
        [](const auto& r) { return transformer::ConvertUnitModelResponseToResponse(r).to_json(); });
}

util::Response IngredientUnitConverterServiceImpl::CreateIngredientUnitConverter(
    const appcontext::Context& ctx,
    const contract::CreateIngredientUnitConverterRequest& req) {
    return util::ServiceEnvelope(
        converterProcessor_->CreateIngredientUnitConverter(
            ctx, transformer::CreateIngredientUnitConverterRequestToModel(req)),
        kEntity, converter_data);
}

util::Response IngredientUnitConverterServiceImpl::DeleteIngredientUnitConverter(const appcontext::Context& ctx,
                                                                                 const util::Uuid& id) {
    // A delete has no row to show, so a ready JSON null is given as the data in place of a
    // rendering function.
    return util::ServiceEnvelope(converterProcessor_->DeleteIngredientUnitConverter(ctx, id),
                                 kEntity, util::Json(nullptr));
}

util::Response IngredientUnitConverterServiceImpl::GetConvertersForIngredient(const appcontext::Context& ctx,
                                                                              const util::Uuid& ingredient_id) {
    return util::ServiceEnvelope(
        converterProcessor_->GetConvertersForIngredient(ctx, ingredient_id), kEntity,
        [](const auto& r) {
            // The result is a plain list without page or total, so it is rendered by
            // ConvertersToJson and not through MakePagedList.
            return contract::ConvertersToJson(transformer::IngredientUnitConverterModelResponsesToResponses(r));
        });
}

util::Response IngredientUnitConverterServiceImpl::GetIngredientUnitConverter(const appcontext::Context& ctx,
                                                                              const util::Uuid& id) {
    return util::ServiceEnvelope(converterProcessor_->GetIngredientUnitConverterByID(ctx, id),
                                 kEntity, converter_data);
}

util::Response IngredientUnitConverterServiceImpl::GetUnitsByIngredientID(const appcontext::Context& ctx,
                                                                          const util::Uuid& ingredient_id) {
    return util::ServiceEnvelope(converterProcessor_->GetUnitsByIngredientID(ctx, ingredient_id),
                                 kEntity,
                                 [](const auto& r) { return transformer::IngredientUnitsModelResponseToResponse(r).to_json(); });
}

util::Response IngredientUnitConverterServiceImpl::ListIngredientUnitConverters(
    const appcontext::Context& ctx,
    const contract::ListIngredientUnitConvertersRequest& req) {
    // The model form is kept in a local because it is needed twice: for the filters and page
    // values of the query, and again for the page values of the reply.
    const auto m = transformer::ListIngredientUnitConvertersRequestToModel(req);
    repository::IngredientUnitConverterFilters filters;
    filters.ingredient_id = m.ingredient_id;
    filters.from_unit_id = m.from_unit_id;
    filters.to_unit_id = m.to_unit_id;
    filters.is_active = m.is_active;
    // Blank text leaves the filter as it was constructed, so an absent search is not sent as a
    // search for empty text.
    if (!m.search.empty()) filters.search = m.search;
    // The lambda captures m by reference, so it has to run before this method returns. The reply
    // repeats the page and limit that were asked for: with page 2, limit 20 and a total of 45,
    // MakePagedList gets 2, 20 and 45 next to the converted rows.
    return util::ServiceEnvelope(
        converterProcessor_->ListIngredientUnitConverters(ctx, filters, m.page, m.limit), kEntity,
        [&](const auto& r) {
            return contract::ListIngredientUnitConvertersResponse{
                contract::MakePagedList(transformer::IngredientUnitConverterModelResponsesToResponses(r.converters),
                                        m.page, m.limit, r.total)}
                .to_json();
        });
}

util::Response IngredientUnitConverterServiceImpl::UpdateIngredientUnitConverter(
    const appcontext::Context& ctx, const util::Uuid& id,
    const contract::UpdateIngredientUnitConverterRequest& req) {
    return util::ServiceEnvelope(
        converterProcessor_->UpdateIngredientUnitConverter(
            ctx, id, transformer::UpdateIngredientUnitConverterRequestToModel(req)),
        kEntity, converter_data);
}

}  // namespace pos::service
