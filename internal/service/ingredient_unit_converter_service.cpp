#include "internal/service/ingredient_unit_converter_service.hpp"

#include "internal/transformer/ingredient_unit_converter_transformer.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

util::Response failed(const Error& err) {
    return util::BuildErrorResponse({util::NewResponseError("900", "ingredient_unit_converter_service", err.text())});
}

}  // namespace

util::Response IngredientUnitConverterServiceImpl::ConvertUnit(const appcontext::Context& ctx,
                                                               const appcontext::ContextInfo& info,
                                                               const contract::ConvertUnitRequest& req) {
    auto r = converterProcessor_->ConvertUnit(ctx, info.OrganizationID, transformer::ConvertUnitRequestToModel(req));
    if (!r) return failed(r.error());
    return util::BuildSuccessResponse(transformer::ConvertUnitModelResponseToResponse(*r).to_json());
}

util::Response IngredientUnitConverterServiceImpl::CreateIngredientUnitConverter(
    const appcontext::Context& ctx, const appcontext::ContextInfo& info,
    const contract::CreateIngredientUnitConverterRequest& req) {
    auto r = converterProcessor_->CreateIngredientUnitConverter(
        ctx, info.OrganizationID, info.UserID, transformer::CreateIngredientUnitConverterRequestToModel(req));
    if (!r) return failed(r.error());
    return util::BuildSuccessResponse(transformer::IngredientUnitConverterModelResponseToResponse(*r).to_json());
}

util::Response IngredientUnitConverterServiceImpl::DeleteIngredientUnitConverter(const appcontext::Context& ctx,
                                                                                 const appcontext::ContextInfo& info,
                                                                                 const util::Uuid& id) {
    if (auto st = converterProcessor_->DeleteIngredientUnitConverter(ctx, id, info.OrganizationID); !st) {
        return failed(st.error());
    }
    return util::BuildSuccessResponse(util::Json(nullptr));
}

util::Response IngredientUnitConverterServiceImpl::GetConvertersForIngredient(const appcontext::Context& ctx,
                                                                              const appcontext::ContextInfo& info,
                                                                              const util::Uuid& ingredient_id) {
    auto r = converterProcessor_->GetConvertersForIngredient(ctx, ingredient_id, info.OrganizationID);
    if (!r) return failed(r.error());
    return util::BuildSuccessResponse(
        contract::ConvertersToJson(transformer::IngredientUnitConverterModelResponsesToResponses(*r)));
}

util::Response IngredientUnitConverterServiceImpl::GetIngredientUnitConverter(const appcontext::Context& ctx,
                                                                              const appcontext::ContextInfo& info,
                                                                              const util::Uuid& id) {
    auto r = converterProcessor_->GetIngredientUnitConverterByID(ctx, id, info.OrganizationID);
    if (!r) return failed(r.error());
    return util::BuildSuccessResponse(transformer::IngredientUnitConverterModelResponseToResponse(*r).to_json());
}

util::Response IngredientUnitConverterServiceImpl::GetUnitsByIngredientID(const appcontext::Context& ctx,
                                                                          const appcontext::ContextInfo& info,
                                                                          const util::Uuid& ingredient_id) {
    auto r = converterProcessor_->GetUnitsByIngredientID(ctx, info.OrganizationID, ingredient_id);
    if (!r) return failed(r.error());
    return util::BuildSuccessResponse(transformer::IngredientUnitsModelResponseToResponse(*r).to_json());
}

util::Response IngredientUnitConverterServiceImpl::ListIngredientUnitConverters(
    const appcontext::Context& ctx, const appcontext::ContextInfo& info,
    const contract::ListIngredientUnitConvertersRequest& req) {
    const auto m = transformer::ListIngredientUnitConvertersRequestToModel(req);
    repository::IngredientUnitConverterFilters filters;
    filters.ingredient_id = m.ingredient_id;
    filters.from_unit_id = m.from_unit_id;
    filters.to_unit_id = m.to_unit_id;
    filters.is_active = m.is_active;
    if (!m.search.empty()) filters.search = m.search;
    auto r = converterProcessor_->ListIngredientUnitConverters(ctx, info.OrganizationID, filters, m.page, m.limit);
    if (!r) return failed(r.error());
    contract::ListIngredientUnitConvertersResponse reply;
    reply.converters = transformer::IngredientUnitConverterModelResponsesToResponses(r->converters);
    reply.total_count = r->total;
    reply.page = m.page;
    reply.limit = m.limit;
    reply.total_pages = util::total_pages(r->total, m.limit);
    return util::BuildSuccessResponse(reply.to_json());
}

util::Response IngredientUnitConverterServiceImpl::UpdateIngredientUnitConverter(
    const appcontext::Context& ctx, const appcontext::ContextInfo& info, const util::Uuid& id,
    const contract::UpdateIngredientUnitConverterRequest& req) {
    auto r = converterProcessor_->UpdateIngredientUnitConverter(
        ctx, id, info.OrganizationID, info.UserID, transformer::UpdateIngredientUnitConverterRequestToModel(req));
    if (!r) return failed(r.error());
    return util::BuildSuccessResponse(transformer::IngredientUnitConverterModelResponseToResponse(*r).to_json());
}

}  // namespace pos::service
