/*
 * Declares the product operations as an abstract class and one implementation that holds a shared
 * product processor. Callers can work against the abstract class alone and hand over the processor
 * once, at construction. Each call takes the request context as an argument, so the service object
 * keeps no per-request state.
 */
#pragma once
// The product service: maps between the reply/request shapes and the domain
// shapes and answers every operation as an envelope (failures with code "900",
// entity "product_service").

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/product_contract.hpp"
#include "internal/processor/product_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class ProductService {
public:
    // Needed so that an implementation can be deleted through a pointer to this class.
    virtual ~ProductService() = default;
    virtual util::Response CreateProduct(const appcontext::Context& ctx, const contract::CreateProductRequest& req) = 0;
    virtual util::Response DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetProductByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response ListProducts(const appcontext::Context& ctx, const contract::ListProductsRequest& req) = 0;
    virtual util::Response UpdateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                         const contract::UpdateProductRequest& req) = 0;
};

class ProductServiceImpl : public ProductService {
public:
    // Takes its own share of the processor and moves it into the field; explicit stops a processor
    // pointer from turning into a service by implicit conversion.
    explicit ProductServiceImpl(std::shared_ptr<processor::ProductProcessor> productProcessor)
        : productProcessor_(std::move(productProcessor)) {}

    util::Response CreateProduct(const appcontext::Context& ctx, const contract::CreateProductRequest& req) override;
    util::Response DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetProductByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response ListProducts(const appcontext::Context& ctx, const contract::ListProductsRequest& req) override;
    util::Response UpdateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                 const contract::UpdateProductRequest& req) override;

private:
    // Shared ownership keeps the processor alive at least as long as this service. It is the only
    // state the class has.
    std::shared_ptr<processor::ProductProcessor> productProcessor_;
};

}  // namespace pos::service
