#include "internal/handler/ingredient_unit_converter_handler.hpp"

#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "IngredientUnitConverterHandler::CreateIngredientUnitConverter";
constexpr const char* kList = "IngredientUnitConverterHandler::ListIngredientUnitConverters";
constexpr const char* kForIngredient = "IngredientUnitConverterHandler::GetConvertersForIngredient";
constexpr const char* kUnits = "IngredientUnitConverterHandler::GetUnitsByIngredientID";
constexpr const char* kConvert = "IngredientUnitConverterHandler::ConvertUnit";
constexpr const char* kGet = "IngredientUnitConverterHandler::GetIngredientUnitConverter";
constexpr const char* kUpdate = "IngredientUnitConverterHandler::UpdateIngredientUnitConverter";
constexpr const char* kDelete = "IngredientUnitConverterHandler::DeleteIngredientUnitConverter";

std::string step(const char* method, const char* what) { return std::string(method) + " -> " + what; }

// A path UUID, or a logged 400 with the given cause and no value.
std::optional<util::Uuid> path_id(web::Context& c, const char* param, const char* method, const char* cause) {
    auto id = util::parse_uuid(c.param(param));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param(param)), step(method, cause));
        ReplyRequestError(c, "310", cause, method);
    }
    return id;
}

// The body read into a request shape; on failure the 303 reply is written with
// the decoder's text, or with fixed_cause when one is given.
template <class Req>
std::optional<Req> read_body(web::Context& c, const char* method, const char* fixed_cause = nullptr) {
    auto body = contract::DecodeBody(c);
    auto req = body ? Req::FromJson(*body) : Result<Req>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), step(method, "request binding failed"));
        ReplyRequestError(c, "303", fixed_cause ? fixed_cause : req.error().text(), method);
        return std::nullopt;
    }
    return std::move(*req);
}

// Answers a failed check (not logged); true when the request passed.
bool passes(web::Context& c, const std::optional<validator::CheckFailure>& bad, const char* method) {
    if (!bad) return true;
    ReplyRequestError(c, bad->code, bad->message, method);
    return false;
}

void reply(web::Context& c, const util::Response& resp, const char* method, const char* failure_log) {
    LogEnvelopeError(c, resp, step(method, failure_log));
    util::HandleResponse(c, resp, method);
}

}  // namespace

void IngredientUnitConverterHandler::CreateIngredientUnitConverter(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto req = read_body<contract::CreateIngredientUnitConverterRequest>(c, kCreate);
    if (!req || !passes(c, converterValidator_->ValidateCreateIngredientUnitConverterRequest(*req), kCreate)) return;
    reply(c, converterService_->CreateIngredientUnitConverter(c.app_context(), info, *req), kCreate,
          "Failed to create ingredient unit converter from service");
}

void IngredientUnitConverterHandler::ListIngredientUnitConverters(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    contract::ListIngredientUnitConvertersRequest req;
    // Values that do not parse are ignored.
    req.page = QueryInt(c, "page", req.page);
    req.limit = QueryInt(c, "limit", req.limit);
    if (auto v = c.query("search"); v && !v->empty()) req.search = *v;
    if (auto v = c.query("ingredient_id")) req.ingredient_id = util::parse_uuid(*v);
    if (auto v = c.query("from_unit_id")) req.from_unit_id = util::parse_uuid(*v);
    if (auto v = c.query("to_unit_id")) req.to_unit_id = util::parse_uuid(*v);
    if (auto v = c.query("is_active")) req.is_active = util::parse_bool(*v);
    if (!passes(c, converterValidator_->ValidateListIngredientUnitConvertersRequest(req), kList)) return;
    reply(c, converterService_->ListIngredientUnitConverters(c.app_context(), info, req), kList,
          "Failed to list ingredient unit converters from service");
}

void IngredientUnitConverterHandler::GetConvertersForIngredient(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = path_id(c, "ingredient_id", kForIngredient, "Invalid ingredient ID");
    if (!id) return;
    reply(c, converterService_->GetConvertersForIngredient(c.app_context(), info, *id), kForIngredient,
          "Failed to get converters for ingredient from service");
}

void IngredientUnitConverterHandler::GetUnitsByIngredientID(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = path_id(c, "ingredient_id", kUnits, "Invalid ingredient ID");
    if (!id) return;
    reply(c, converterService_->GetUnitsByIngredientID(c.app_context(), info, *id), kUnits,
          "Failed to get units for ingredient from service");
}

void IngredientUnitConverterHandler::ConvertUnit(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto req = read_body<contract::ConvertUnitRequest>(c, kConvert);
    if (!req || !passes(c, converterValidator_->ValidateConvertUnitRequest(*req), kConvert)) return;
    reply(c, converterService_->ConvertUnit(c.app_context(), info, *req), kConvert,
          "Failed to convert unit from service");
}

void IngredientUnitConverterHandler::GetIngredientUnitConverter(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = path_id(c, "id", kGet, "Invalid converter ID");
    if (!id) return;
    reply(c, converterService_->GetIngredientUnitConverter(c.app_context(), info, *id), kGet,
          "Failed to get ingredient unit converter from service");
}

void IngredientUnitConverterHandler::UpdateIngredientUnitConverter(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = path_id(c, "id", kUpdate, "Invalid converter ID");
    if (!id) return;
    auto req = read_body<contract::UpdateIngredientUnitConverterRequest>(c, kUpdate, "Invalid request body");
    if (!req || !passes(c, converterValidator_->ValidateUpdateIngredientUnitConverterRequest(*req), kUpdate)) return;
    reply(c, converterService_->UpdateIngredientUnitConverter(c.app_context(), info, *id, *req), kUpdate,
          "Failed to update ingredient unit converter from service");
}

void IngredientUnitConverterHandler::DeleteIngredientUnitConverter(web::Context& c) {
    const auto info = appcontext::FromGinContext(c);
    auto id = path_id(c, "id", kDelete, "Invalid converter ID");
    if (!id) return;
    reply(c, converterService_->DeleteIngredientUnitConverter(c.app_context(), info, *id), kDelete,
          "Failed to delete ingredient unit converter from service");
}

}  // namespace pos::handler
