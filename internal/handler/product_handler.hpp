#pragma once
// HTTP handlers of the product routes under "/api/v1/products".

#include <memory>

#include "internal/service/product_service.hpp"
#include "internal/validator/product_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class ProductHandler {
public:
    ProductHandler(std::shared_ptr<service::ProductService> productService,
                   std::shared_ptr<validator::ProductValidator> productValidator)
        : productService_(std::move(productService)), productValidator_(std::move(productValidator)) {}

    void CreateProduct(web::Context& c);  // POST   /products
    void ListProducts(web::Context& c);   // GET    /products
    void GetProduct(web::Context& c);     // GET    /products/:id
    void UpdateProduct(web::Context& c);  // PUT    /products/:id
    void DeleteProduct(web::Context& c);  // DELETE /products/:id

private:
    std::shared_ptr<service::ProductService> productService_;
    std::shared_ptr<validator::ProductValidator> productValidator_;
};

}  // namespace pos::handler
