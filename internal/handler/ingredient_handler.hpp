#pragma once
// HTTP handlers of the ingredient routes. Every reply is the envelope; every
// error names the entity "request".

#include <memory>

#include "internal/service/ingredient_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class IngredientHandler {
public:
    explicit IngredientHandler(std::shared_ptr<service::IngredientService> ingredientService)
        : ingredientService_(std::move(ingredientService)) {}

    void Create(web::Context& c);    // POST /ingredients
    void GetAll(web::Context& c);    // GET /ingredients
    void GetByID(web::Context& c);   // GET /ingredients/:id
    void Update(web::Context& c);    // PUT /ingredients/:id
    void Delete(web::Context& c);    // DELETE /ingredients/:id

private:
    std::shared_ptr<service::IngredientService> ingredientService_;
};

}  // namespace pos::handler
