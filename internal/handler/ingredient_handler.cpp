/*
 * Turns ingredient requests into single service calls and their results into replies. Each handler
 * reads its inputs first (path id, then body or list query) and returns as soon as one comes back
 * empty, so the service sees only parsed values. The Route constant passed along names the handler
 * to the helpers. The handlers keep no request data in the object; the service is the one thing
 * they share.
 */
#include "internal/handler/ingredient_handler.hpp"

#include "internal/contract/ingredient_contract.hpp"
#include "internal/handler/catalogue_query.hpp"
#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

constexpr Route kCreate{"IngredientHandler::Create"};
constexpr Route kGetAll{"IngredientHandler::GetAll"};
constexpr Route kGetByID{"IngredientHandler::GetByID"};
constexpr Route kUpdate{"IngredientHandler::Update"};
constexpr Route kDelete{"IngredientHandler::Delete"};

constexpr const char* kInvalidID = "Invalid ingredient ID";
// Every failure of the ingredient operations answers "900", whatever its kind.
constexpr OnError kAsInternal{.code = util::kCodeInternal};

}  // namespace

void IngredientHandler::Create(web::Context& c) {
    auto req = BindBody<contract::CreateIngredientRequest>(c, kCreate);
    // An empty result means the body was refused, so *req may be read only past this line.
    if (!req) return;
    ReplyResult(c, kCreate, ingredientService_->CreateIngredient(c.app_context(), *req), "Failed to create ingredient from service",
                kAsInternal);
}

void IngredientHandler::GetAll(web::Context& c) {
    auto q = ReadOutletListQuery(c, kGetAll);
    if (!q) return;
    // Unlike Create, Update and Delete, a failure here also sets a fixed cause text.
    ReplyResult(c, kGetAll,
                ingredientService_->ListIngredients(c.app_context(), q->outlet_id, q->page, q->limit, q->search),
                "Failed to get ingredients from service", {.code = util::kCodeInternal, .cause = "Failed to get ingredients"});
}

void IngredientHandler::GetByID(web::Context& c) {
    auto id = ReadPathID(c, kGetByID, kInvalidID);
    if (!id) return;
    // Every failure of the lookup reads as a missing ingredient.
    ReplyResult(c, kGetByID, ingredientService_->GetIngredientByID(c.app_context(), *id), "Failed to get ingredient from service",
                {.code = util::kCodeNotFound, .cause = "Ingredient not found"});
}

void IngredientHandler::Update(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    // Read after the id, so a request with both wrong is answered for the id alone.
    auto req = BindBody<contract::UpdateIngredientRequest>(c, kUpdate, "Invalid request body");
    if (!req) return;
    ReplyResult(c, kUpdate, ingredientService_->UpdateIngredient(c.app_context(), *id, *req), "Failed to update ingredient from service",
                kAsInternal);
}

void IngredientHandler::Delete(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    // Deletion has no value to return, so success carries a message instead.
    ReplyStatus(c, kDelete, ingredientService_->DeleteIngredient(c.app_context(), *id), MessageData("Ingredient deleted successfully"),
                "Failed to delete ingredient from service", kAsInternal);
}

}  // namespace pos::handler
