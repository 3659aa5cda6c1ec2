#include "internal/handler/ingredient_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/binding.hpp"
#include "internal/handler/catalogue_query.hpp"
#include "internal/handler/request_reply.hpp"
#include "internal/util/response.hpp"

namespace pos::handler {

namespace {

constexpr const char* kCreate = "IngredientHandler::Create";
constexpr const char* kGetAll = "IngredientHandler::GetAll";
constexpr const char* kGetByID = "IngredientHandler::GetByID";
constexpr const char* kUpdate = "IngredientHandler::Update";
constexpr const char* kDelete = "IngredientHandler::Delete";

// The path id, or a logged 400 "Invalid ingredient ID" and no value.
std::optional<util::Uuid> ingredient_id(web::Context& c, const std::string& method) {
    auto id = util::parse_uuid(c.param("id"));
    if (!id) {
        LogHandlerError(c, Error::invalid("invalid UUID: " + c.param("id")), method + " -> Invalid ingredient ID");
        ReplyRequestError(c, "310", "Invalid ingredient ID", method);
    }
    return id;
}

}  // namespace

void IngredientHandler::Create(web::Context& c) {
    auto body = contract::DecodeBody(c);
    auto req = body ? models::CreateIngredientRequest::FromJson(*body)
                    : Result<models::CreateIngredientRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "IngredientHandler::Create -> request binding failed");
        return ReplyRequestError(c, "303", req.error().text(), kCreate);
    }
    req->organization_id = appcontext::FromGinContext(c).OrganizationID;

    auto ing = ingredientService_->CreateIngredient(c.app_context(), *req);
    if (!ing) {
        LogHandlerError(c, ing.error(), "IngredientHandler::Create -> Failed to create ingredient from service");
        return ReplyRequestError(c, "900", ing.error().text(), kCreate);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(ing->to_json()), kCreate);
}

void IngredientHandler::GetAll(web::Context& c) {
    auto q = ReadOutletListQuery(c, kGetAll);
    if (!q) return;
    const auto info = appcontext::FromGinContext(c);
    auto list = ingredientService_->ListIngredients(c.app_context(), info.OrganizationID, q->outlet_id, q->page,
                                                    q->limit, q->search);
    if (!list) {
        LogHandlerError(c, list.error(), "IngredientHandler::GetAll -> Failed to get ingredients from service");
        return ReplyRequestError(c, "900", "Failed to get ingredients", kGetAll);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(list->to_json()), kGetAll);
}

void IngredientHandler::GetByID(web::Context& c) {
    auto id = ingredient_id(c, kGetByID);
    if (!id) return;
    auto ing = ingredientService_->GetIngredientByID(c.app_context(), *id);
    if (!ing) {
        // Every failure of the lookup reads as a missing ingredient.
        LogHandlerError(c, ing.error(), "IngredientHandler::GetByID -> Failed to get ingredient from service");
        return ReplyRequestError(c, "404", "Ingredient not found", kGetByID);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(ing->to_json()), kGetByID);
}

void IngredientHandler::Update(web::Context& c) {
    auto id = ingredient_id(c, kUpdate);
    if (!id) return;
    auto body = contract::DecodeBody(c);
    auto req = body ? models::UpdateIngredientRequest::FromJson(*body)
                    : Result<models::UpdateIngredientRequest>(fail(body.error()));
    if (!req) {
        LogHandlerError(c, req.error(), "IngredientHandler::Update -> request binding failed");
        return ReplyRequestError(c, "303", "Invalid request body", kUpdate);
    }
    auto ing = ingredientService_->UpdateIngredient(c.app_context(), *id, *req);
    if (!ing) {
        LogHandlerError(c, ing.error(), "IngredientHandler::Update -> Failed to update ingredient from service");
        return ReplyRequestError(c, "900", ing.error().text(), kUpdate);
    }
    util::HandleResponse(c, util::BuildSuccessResponse(ing->to_json()), kUpdate);
}

void IngredientHandler::Delete(web::Context& c) {
    auto id = ingredient_id(c, kDelete);
    if (!id) return;
    if (auto st = ingredientService_->DeleteIngredient(c.app_context(), *id); !st) {
        LogHandlerError(c, st.error(), "IngredientHandler::Delete -> Failed to delete ingredient from service");
        return ReplyRequestError(c, "900", st.error().text(), kDelete);
    }
    util::Json data = util::Json::object();
    data["message"] = "Ingredient deleted successfully";
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), kDelete);
}

}  // namespace pos::handler
