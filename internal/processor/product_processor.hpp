#pragma once
// The product rules: creation with variants and, on request, one stock row per
// outlet of the organization; partial updates with the reorder level pushed to
// every stock row; deletion refused while stock rows or order lines name the
// product; reads and the filtered list. Every operation works inside the
// caller's organization: a product or category of another organization fails
// exactly as a missing one.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/models/product_model.hpp"
#include "internal/repository/category_repository.hpp"
#include "internal/repository/filters.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

struct ProductList {
    std::vector<models::ProductResponse> products;
    std::int64_t total = 0;
};

class ProductProcessor {
public:
    virtual ~ProductProcessor() = default;
    // The product is created in the caller's organization, taken from the request context.
    virtual Result<models::ProductResponse> CreateProduct(const appcontext::Context& ctx,
                                                          const models::CreateProductRequest& req) = 0;
    virtual Status DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::ProductResponse> GetProductByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // filters as the product store takes them; offset (page - 1) * limit.
    virtual Result<ProductList> ListProducts(const appcontext::Context& ctx, const repository::Filters& filters,
                                             std::int64_t page, std::int64_t limit) = 0;
    virtual Result<models::ProductResponse> UpdateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                                          const models::UpdateProductRequest& req) = 0;
};

class ProductProcessorImpl : public ProductProcessor {
public:
    ProductProcessorImpl(std::shared_ptr<repository::ProductRepository> productRepo,
                         std::shared_ptr<repository::CategoryRepository> categoryRepo,
                         std::shared_ptr<repository::ProductVariantRepository> productVariantRepo,
                         std::shared_ptr<repository::InventoryRepository> inventoryRepo,
                         std::shared_ptr<repository::OutletRepository> outletRepo,
                         std::shared_ptr<db::TxManager> txManager)
        : productRepo_(std::move(productRepo)),
          categoryRepo_(std::move(categoryRepo)),
          productVariantRepo_(std::move(productVariantRepo)),
          inventoryRepo_(std::move(inventoryRepo)),
          outletRepo_(std::move(outletRepo)),
          txManager_(std::move(txManager)) {}

    // The product, its variants and its stock rows are written in one transaction:
    // a failure leaves nothing behind.
    Result<models::ProductResponse> CreateProduct(const appcontext::Context& ctx,
                                                  const models::CreateProductRequest& req) override;
    Status DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::ProductResponse> GetProductByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<ProductList> ListProducts(const appcontext::Context& ctx, const repository::Filters& filters,
                                     std::int64_t page, std::int64_t limit) override;
    Result<models::ProductResponse> UpdateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                                  const models::UpdateProductRequest& req) override;

private:
    // One stock row per outlet of the organization (inactive ones too).
    Status createInventoryForAllOutlets(const appcontext::Context& ctx, const util::Uuid& product_id,
                                        const util::Uuid& organization_id, std::optional<std::int64_t> initial_stock,
                                        std::optional<std::int64_t> reorder_level);
    // Sets the reorder level of every stock row of the product, one row at a time.
    Status updateReorderLevelForAllOutlets(const appcontext::Context& ctx, const util::Uuid& product_id,
                                           std::int64_t reorder_level);
    // The category when it exists in the organization; else "invalid category: record not found".
    Status checkCategory(const appcontext::Context& ctx, const util::Uuid& category_id,
                         const util::Uuid& organization_id);
    // The product when it belongs to the caller's organization; else
    // "product not found: record not found" (or the store's failure, wrapped the same way).
    Result<entities::Product> loadOwned(const appcontext::Context& ctx, const util::Uuid& id);
    // UpdateProduct inside its unit of work.
    Result<models::ProductResponse> updateProduct(const appcontext::Context& ctx, const util::Uuid& id,
                                                  const models::UpdateProductRequest& req);

    std::shared_ptr<repository::ProductRepository> productRepo_;
    std::shared_ptr<repository::CategoryRepository> categoryRepo_;
    std::shared_ptr<repository::ProductVariantRepository> productVariantRepo_;
    std::shared_ptr<repository::InventoryRepository> inventoryRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::processor
