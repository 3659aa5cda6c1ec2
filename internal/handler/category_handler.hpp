#pragma once
// HTTP handlers of the category routes: checks of the request (entity
// "request"), then one service call whose envelope is written as it is.

#include <memory>

#include "internal/service/category_service.hpp"
#include "internal/validator/category_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class CategoryHandler {
public:
    CategoryHandler(std::shared_ptr<service::CategoryService> categoryService,
                    std::shared_ptr<validator::CategoryValidator> categoryValidator)
        : categoryService_(std::move(categoryService)), categoryValidator_(std::move(categoryValidator)) {}

    void CreateCategory(web::Context& c);   // POST /categories
    void ListCategories(web::Context& c);   // GET /categories
    void GetCategory(web::Context& c);      // GET /categories/:id
    void UpdateCategory(web::Context& c);   // PUT /categories/:id
    void DeleteCategory(web::Context& c);   // DELETE /categories/:id

private:
    std::shared_ptr<service::CategoryService> categoryService_;
    std::shared_ptr<validator::CategoryValidator> categoryValidator_;
};

}  // namespace pos::handler
