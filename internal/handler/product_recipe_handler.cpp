/*
 * Serves the product recipe routes by turning a request into one call of productRecipeService_ and
 * writing its result back. A handler first reads its inputs, with the path ID ahead of the body,
 * and returns as soon as one of them comes back empty, so the service runs only on inputs that
 * could be read. The class holds no validator, so a decoded body goes straight to the service. The
 * handlers share no state beyond the service pointer.
 */
#include "internal/handler/product_recipe_handler.hpp"

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"

namespace pos::handler {

namespace {

// One Route per handler, carrying the handler's name. Pass the same constant to each helper call
// within a handler, or its refusals and failures will be reported under another operation.
constexpr Route kCreate{"ProductRecipeHandler::Create"};
constexpr Route kBulk{"ProductRecipeHandler::BulkCreate"};
constexpr Route kGet{"ProductRecipeHandler::GetByID"};
constexpr Route kUpdate{"ProductRecipeHandler::Update"};
constexpr Route kDelete{"ProductRecipeHandler::Delete"};
constexpr Route kByProduct{"ProductRecipeHandler::GetByProductID"};
constexpr Route kByIngredient{"ProductRecipeHandler::GetByIngredientID"};

constexpr const char* kInvalidID = "Invalid recipe ID";
// Every failure of the recipe operations answers "900" with its text.
constexpr OnError kAsInternal{.code = util::kCodeInternal};

}  // namespace

void ProductRecipeHandler::Create(web::Context& c) {
    auto req = BindBody<contract::CreateProductRecipeRequest>(c, kCreate);
    if (!req) return;
    ReplyResult(c, kCreate, productRecipeService_->Create(c.app_context(), *req),
                "Failed to create product recipe", kAsInternal);
}

void ProductRecipeHandler::BulkCreate(web::Context& c) {
    auto req = BindBody<contract::BulkCreateProductRecipeRequest>(c, kBulk);
    if (!req) return;
    // The trailing 201 replaces the default status, which the other ReplyResult calls here leave
    // in place.
    ReplyResult(c, kBulk, productRecipeService_->BulkCreate(c.app_context(), *req),
                "Failed to bulk create product recipes", kAsInternal, 201);
}

void ProductRecipeHandler::GetByID(web::Context& c) {
    auto id = ReadPathID(c, kGet, kInvalidID);
    if (!id) return;
    // This read does not use kAsInternal: whichever error the service returns is answered as not
    // found with this fixed cause.
    ReplyResult(c, kGet, productRecipeService_->GetByID(c.app_context(), *id),
                "Failed to get product recipe", {.code = util::kCodeNotFound, .cause = "Product recipe not found"});
}

void ProductRecipeHandler::Update(web::Context& c) {
    auto id = ReadPathID(c, kUpdate, kInvalidID);
    if (!id) return;
    auto req = BindBody<contract::UpdateProductRecipeRequest>(c, kUpdate);
    if (!req) return;
    ReplyResult(c, kUpdate, productRecipeService_->Update(c.app_context(), *id, *req),
                "Failed to update product recipe", kAsInternal);
}

void ProductRecipeHandler::Delete(web::Context& c) {
    auto id = ReadPathID(c, kDelete, kInvalidID);
    if (!id) return;
    ReplyStatus(c, kDelete, productRecipeService_->Delete(c.app_context(), *id),
                MessageData("Product recipe deleted successfully"), "Failed to delete product recipe", kAsInternal);
}

void ProductRecipeHandler::GetByProductID(web::Context& c) {
    auto product_id = ReadPathID(c, kByProduct, "Invalid product ID", "product_id");
    if (!product_id) return;
    contract::GetProductRecipeByProductIDRequest req;
    req.product_id = *product_id;
    // ReadQueryID writes into req.variant_id directly and returns false when the request must end
    // here. The parameter is optional, so leaving it out still reaches the service, with
    // variant_id as the new request had it.
    if (!ReadQueryID(c, kByProduct, "variant_id", "Invalid variant ID", req.variant_id)) return;
    ReplyResult(c, kByProduct, productRecipeService_->GetByProductID(c.app_context(), req),
                "Failed to get product recipes", kAsInternal);
}

void ProductRecipeHandler::GetByIngredientID(web::Context& c) {
    auto ingredient_id = ReadPathID(c, kByIngredient, "Invalid ingredient ID", "ingredient_id");
    if (!ingredient_id) return;
    ReplyResult(c, kByIngredient,
                productRecipeService_->GetByIngredientID(c.app_context(), *ingredient_id),
                "Failed to get product recipes", kAsInternal);
}

}  // namespace pos::handler
