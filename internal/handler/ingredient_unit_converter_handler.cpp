/*
 * Carries unit converter requests from HTTP to the service. Create, convert and update decode a
 * body, the list route gathers filters from the query, and the remaining routes need only a path
 * id; a bad id or body ends the handler before the service is called. Requests built from a body
 * or a query also pass through the validator. The service and the validator are shared by the
 * handlers, which store nothing between calls.
 */
#include "internal/handler/ingredient_unit_converter_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"IngredientUnitConverterHandler::CreateIngredientUnitConverter"};
constexpr Route kList{"IngredientUnitConverterHandler::ListIngredientUnitConverters"};
constexpr Route kForIngredient{"IngredientUnitConverterHandler::GetConvertersForIngredient"};
constexpr Route kUnits{"IngredientUnitConverterHandler::GetUnitsByIngredientID"};
constexpr Route kConvert{"IngredientUnitConverterHandler::ConvertUnit"};
constexpr Route kGet{"IngredientUnitConverterHandler::GetIngredientUnitConverter"};
constexpr Route kUpdate{"IngredientUnitConverterHandler::UpdateIngredientUnitConverter"};
constexpr Route kDelete{"IngredientUnitConverterHandler::DeleteIngredientUnitConverter"};

constexpr const char* kInvalidIngredientID = "Invalid ingredient ID";
constexpr const char* kInvalidID = "Invalid converter ID";

}  // namespace

void IngredientUnitConverterHandler::CreateIngredientUnitConverter(web::Context& c) {
    auto req = BindBody<contract::CreateIngredientUnitConverterRequest>(c, kCreate);
    // The order of the two tests matters: || stops at an empty req, so *req is read only when the
    // body decoded. Refused returns true when the validator turned the request down.
    if (!req || Refused(c, kCreate, converterValidator_->ValidateCreateIngredientUnitConverterRequest(*req))) return;
    ReplyEnvelope(c, kCreate, converterService_->CreateIngredientUnitConverter(c.app_context(), *req),
          "Failed to create ingredient unit converter from service");
}

void IngredientUnitConverterHandler::ListIngredientUnitConverters(web::Context& c) {
    contract::ListIngredientUnitConvertersRequest req;
    // Values that do not parse are ignored.
    req.page = QueryInt(c, "page", req.page);
    // The current req.limit is passed as the fallback, so the contract's default stays in one
    // place.
    req.limit = QueryInt(c, "limit", req.limit);
    // ?search= with no text leaves the field as the contract sets it, the same as no search at
    // all.
    if (auto v = c.query("search"); v && !v->empty()) req.search = *v;
    // The parse result is stored directly, even when empty: ingredient_id=abc leaves no id in the
    // request and the listing goes on.
    if (auto v = c.query("ingredient_id")) req.ingredient_id = util::parse_uuid(*v);
    if (auto v = c.query("from_unit_id")) req.from_unit_id = util::parse_uuid(*v);
    if (auto v = c.query("to_unit_id")) req.to_unit_id = util::parse_uuid(*v);
    // An unreadable value stores an empty result, not false, so it stays distinct from
    // is_active=false.
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    // Runs after the query is read, so the validator sees the final values, defaults included.
    if (Refused(c, kList, converterValidator_->ValidateListIngredientUnitConvertersRequest(req))) return;
    ReplyEnvelope(c, kList, converterService_->ListIngredientUnitConverters(c.app_context(), req),
          "Failed to list ingredient unit converters from service");
}

void IngredientUnitConverterHandler::GetConvertersForIngredient(web::Context& c) {
    // The parameter is named here because this route's segment is :ingredient_id, not the :id the
    // shorter call reads.
    auto id = ReadPathID(c, kForIngredient, kInvalidIngredientID, "ingredient_id");
    if (!id) return;
    ReplyEnvelope(c, kForIngredient, converterService_->GetConvertersForIngredient(c.app_context(), *id),
          "Failed to get converters for ingredient from service");
}

void IngredientUnitConverterHandler::GetUnitsByIngredientID(web::Context& c) {
    auto id = ReadPathID(c, kUnits, kInvalidIngredientID, "ingredient_id");
    if (!id) return;
    ReplyEnvelope(c, kUnits, converterService_->GetUnitsByIngredientID(c.app_context(), *id),
          "Failed to get units for ingredient from service");
}

void IngredientUnitConverterHandler::ConvertUnit(web::Context& c) {
    auto req = BindBody<contract::ConvertUnitRequest>(c, kConvert);
    if (!req || Refused(c, kConvert, converterValidator_->ValidateConvertUnitRequest(*req))) return;
    ReplyEnvelope(c, kConvert, converterService_->ConvertUnit(c.app_context(), *req),
          "Failed to convert unit from service");
}

void IngredientUnitConverterHandler::GetIngredientUnitConverter(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kGet, converterService_->GetIngredientUnitConverter(c.app_context(), *id),
          "Failed to get ingredient unit converter from service");
}

void IngredientUnitConverterHandler::UpdateIngredientUnitConverter(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateIngredientUnitConverterRequest>(c, kUpdate, "Invalid request body");
    // Only the body is validated; the path id reaches the service as a separate argument.
    if (!req || Refused(c, kUpdate, converterValidator_->ValidateUpdateIngredientUnitConverterRequest(*req))) return;
    ReplyEnvelope(c, kUpdate, converterService_->UpdateIngredientUnitConverter(c.app_context(), *id, *req),
          "Failed to update ingredient unit converter from service");
}

void IngredientUnitConverterHandler::DeleteIngredientUnitConverter(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyEnvelope(c, kDelete, converterService_->DeleteIngredientUnitConverter(c.app_context(), *id),
          "Failed to delete ingredient unit converter from service");
}

}  // namespace pos::handler
