#pragma once
// HTTP handlers of the product recipe routes under "/api/v1/product-recipes".
// Every failure is answered in the envelope with entity "request".

#include <memory>

#include "internal/service/product_recipe_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class ProductRecipeHandler {
public:
    explicit ProductRecipeHandler(std::shared_ptr<service::ProductRecipeService> productRecipeService)
        : productRecipeService_(std::move(productRecipeService)) {}

    void Create(web::Context& c);             // POST   /product-recipes
    void BulkCreate(web::Context& c);         // POST   /product-recipes/bulk (201)
    void GetByID(web::Context& c);            // GET    /product-recipes/:id
    void Update(web::Context& c);             // PUT    /product-recipes/:id
    void Delete(web::Context& c);             // DELETE /product-recipes/:id
    void GetByProductID(web::Context& c);     // GET    /product-recipes/product/:product_id[?variant_id=]
    void GetByIngredientID(web::Context& c);  // GET    /product-recipes/ingredient/:ingredient_id

private:
    std::shared_ptr<service::ProductRecipeService> productRecipeService_;
};

}  // namespace pos::handler
