#pragma once
// The rules of product stock per outlet: stock rows, adjustment, restock of
// products and ingredients with their ledger rows, and the inventory report.
//
// Tenancy: a stock row belongs to the organization of its outlet. Every
// operation serves only outlets, products and ingredients of the caller's
// organization, taken from the request context; another organization's is
// answered exactly as a missing one ("record not found" under the operation's failure text).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/inventory_contract.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/models/inventory_model.hpp"
#include "internal/repository/filters.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/inventory_movement_repository.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

class InventoryProcessor {
public:
    virtual ~InventoryProcessor() = default;

    // Adds delta to the product's row at the outlet (0 in place of a negative
    // result), creating the row when there is none. The outlet and the product
    // must be the organization's ("invalid outlet: ...", "invalid product: ...").
    virtual Result<models::InventoryResponse> AdjustQuantity(const appcontext::Context& ctx,
                                                             const util::Uuid& product_id,
                                                             const util::Uuid& outlet_id,
                                                             std::int64_t delta) = 0;
    virtual Result<models::InventoryResponse> Create(const appcontext::Context& ctx,
                                                     const models::CreateInventoryRequest& req) = 0;
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::InventoryResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<models::InventoryResponse>> GetByOutlet(const appcontext::Context& ctx,
                                                                       const util::Uuid& outlet_id) = 0;
    virtual Result<std::vector<models::InventoryResponse>> GetByProduct(const appcontext::Context& ctx,
                                                                        const util::Uuid& product_id) = 0;
    virtual Result<models::InventoryResponse> GetByProductAndOutlet(const appcontext::Context& ctx,
                                                                    const util::Uuid& product_id,
                                                                    const util::Uuid& outlet_id) = 0;
    // The report of an outlet of the organization with every product and ingredient.
    virtual Result<models::InventoryReportDetail> GetInventoryReportDetails(
        const appcontext::Context& ctx, const models::InventoryReportFilter& filter) = 0;
    virtual Result<models::InventoryReportSummary> GetInventoryReportSummary(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const std::optional<util::Timestamp>& date_from, const std::optional<util::Timestamp>& date_to) = 0;
    // Rows of the outlet at or below their reorder level; an outlet that is not
    // the organization's gives an empty list.
    virtual Result<std::vector<models::InventoryResponse>> GetLowStock(const appcontext::Context& ctx,
                                                                       const util::Uuid& outlet_id) = 0;
    virtual Result<std::vector<models::InventoryResponse>> GetZeroStock(const appcontext::Context& ctx,
                                                                        const util::Uuid& outlet_id) = 0;
    // One page of the rows matching the store's filters; the filters must name an
    // outlet of the organization ("outlet_id"), otherwise the page is empty.
    virtual Result<repository::PagedRows<models::InventoryResponse>> List(const appcontext::Context& ctx,
                                                                          const repository::Filters& filters,
                                                                          std::int64_t limit, std::int64_t offset) = 0;
    // Adds every item to the outlet's stock, each on its own; the organization
    // and user come from the context.
    virtual Result<contract::RestockInventoryResponse> RestockInventory(const appcontext::Context& ctx,
                                                                        const util::Uuid& outlet_id,
                                                                        const std::vector<contract::RestockItem>& items,
                                                                        const std::string& reason) = 0;
    virtual Result<models::InventoryResponse> SetQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                          const util::Uuid& outlet_id,
                                                          std::int64_t quantity) = 0;
    virtual Result<models::InventoryResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const models::UpdateInventoryRequest& req) = 0;
    virtual Status UpdateReorderLevel(const appcontext::Context& ctx, const util::Uuid& id,
                                      std::int64_t reorder_level) = 0;
};

class InventoryProcessorImpl : public InventoryProcessor {
public:
    InventoryProcessorImpl(std::shared_ptr<repository::InventoryRepository> inventoryRepo,
                           std::shared_ptr<repository::ProductRepository> productRepo,
                           std::shared_ptr<repository::OutletRepository> outletRepo,
                           std::shared_ptr<repository::IngredientRepository> ingredientRepo,
                           std::shared_ptr<repository::InventoryMovementRepository> inventoryMovementRepo,
                           std::shared_ptr<db::TxManager> txManager)
        : inventoryRepo_(std::move(inventoryRepo)),
          productRepo_(std::move(productRepo)),
          outletRepo_(std::move(outletRepo)),
          ingredientRepo_(std::move(ingredientRepo)),
          inventoryMovementRepo_(std::move(inventoryMovementRepo)),
          txManager_(std::move(txManager)) {}

    Result<models::InventoryResponse> AdjustQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                     const util::Uuid& outlet_id, std::int64_t delta) override;
    Result<models::InventoryResponse> Create(const appcontext::Context& ctx,
                                             const models::CreateInventoryRequest& req) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::InventoryResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::InventoryResponse>> GetByOutlet(const appcontext::Context& ctx,
                                                               const util::Uuid& outlet_id) override;
    Result<std::vector<models::InventoryResponse>> GetByProduct(const appcontext::Context& ctx,
                                                                const util::Uuid& product_id) override;
    Result<models::InventoryResponse> GetByProductAndOutlet(const appcontext::Context& ctx,
                                                            const util::Uuid& product_id,
                                                            const util::Uuid& outlet_id) override;
    Result<models::InventoryReportDetail> GetInventoryReportDetails(const appcontext::Context& ctx,
                                                                    const models::InventoryReportFilter& filter) override;
    Result<models::InventoryReportSummary> GetInventoryReportSummary(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const std::optional<util::Timestamp>& date_from, const std::optional<util::Timestamp>& date_to) override;
    Result<std::vector<models::InventoryResponse>> GetLowStock(const appcontext::Context& ctx,
                                                               const util::Uuid& outlet_id) override;
    Result<std::vector<models::InventoryResponse>> GetZeroStock(const appcontext::Context& ctx,
                                                                const util::Uuid& outlet_id) override;
    Result<repository::PagedRows<models::InventoryResponse>> List(const appcontext::Context& ctx,
                                                                  const repository::Filters& filters,
                                                                  std::int64_t limit, std::int64_t offset) override;
    Result<contract::RestockInventoryResponse> RestockInventory(const appcontext::Context& ctx,
                                                                const util::Uuid& outlet_id,
                                                                const std::vector<contract::RestockItem>& items,
                                                                const std::string& reason) override;
    Result<models::InventoryResponse> SetQuantity(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                  const util::Uuid& outlet_id, std::int64_t quantity) override;
    Result<models::InventoryResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                             const models::UpdateInventoryRequest& req) override;
    Status UpdateReorderLevel(const appcontext::Context& ctx, const util::Uuid& id,
                              std::int64_t reorder_level) override;

private:
    // The outlet when it exists and is the organization's; else "record not found".
    Result<entities::Outlet> ownedOutlet(const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                         const util::Uuid& organization_id);
    // The product when it exists and is the organization's; else "record not found".
    Result<entities::Product> ownedProduct(const appcontext::Context& ctx, const util::Uuid& product_id,
                                           const util::Uuid& organization_id);
    // The stock row (no relations) when its outlet is the organization's; else "record not found".
    Result<entities::Inventory> ownedRow(const appcontext::Context& ctx, const util::Uuid& id,
                                         const util::Uuid& organization_id);
    // The rows of an outlet read by one of the store's outlet lists; an outlet
    // that is not the organization's gives none.
    Result<std::vector<models::InventoryResponse>> outletRows(
        const appcontext::Context& ctx, const util::Uuid& outlet_id, const util::Uuid& organization_id,
        Result<std::vector<entities::Inventory>> (repository::InventoryRepository::*read)(const appcontext::Context&,
                                                                                          const util::Uuid&),
        const char* failure);

    // One restock item each, in a unit of work of its own: the stock change and
    // its ledger row are written together or not at all.
    Status restockProduct(const appcontext::Context& ctx, const entities::Outlet& outlet, const util::Uuid& product_id,
                          std::int64_t quantity, const std::string& reason, const util::Uuid& user_id,
                          contract::RestockItemResult& result);
    Status restockIngredient(const appcontext::Context& ctx, const entities::Outlet& outlet,
                             const util::Uuid& ingredient_id, std::int64_t quantity, const std::string& reason,
                             const util::Uuid& user_id, contract::RestockItemResult& result);
    Result<entities::Ingredient> getIngredientByID(const appcontext::Context& ctx, const util::Uuid& ingredient_id,
                                                   const util::Uuid& organization_id);
    Result<double> updateIngredientStock(const appcontext::Context& ctx, const util::Uuid& ingredient_id, double quantity,
                                 const util::Uuid& organization_id);

    std::shared_ptr<repository::InventoryRepository> inventoryRepo_;
    std::shared_ptr<repository::ProductRepository> productRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    std::shared_ptr<repository::InventoryMovementRepository> inventoryMovementRepo_;
    std::shared_ptr<db::TxManager> txManager_;
};

}  // namespace pos::processor
