/*
 * Declares the inventory operations as an abstract type with an implementation over one processor.
 * Two return styles live side by side: row operations give a finished Response, while the report
 * operations give a Result that the caller has to test and turn into a reply. A caller must
 * therefore treat the two groups differently. Nothing is stored between calls apart from the
 * processor pointer.
 */
#pragma once
// The inventory service: converts between the HTTP shapes and the domain shapes
// and builds the reply envelope (a processor failure answers code "900", entity
// "inventory_service", the failure's text as cause).

#include <memory>
#include <optional>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/inventory_contract.hpp"
#include "internal/models/inventory_model.hpp"
#include "internal/processor/inventory_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// The level at which callers and tests can swap the implementation. Adding an operation here means
// adding its override in InventoryServiceImpl as well.
class InventoryService {
public:
    virtual ~InventoryService() = default;
    // Finds the row by the product and outlet named in the request, not by an inventory id as
    // UpdateInventory does.
    virtual util::Response AdjustInventory(const appcontext::Context& ctx, const contract::AdjustInventoryRequest& req) = 0;
    virtual util::Response CreateInventory(const appcontext::Context& ctx, const contract::CreateInventoryRequest& req) = 0;
    virtual util::Response DeleteInventory(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetInventoryByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Returns the report as a typed value, so the caller can still read its fields or render it in
    // another form than JSON. The filter is passed to the processor unchanged.
    virtual Result<contract::InventoryReportDetailResponse> GetInventoryReportDetails(
        const appcontext::Context& ctx, const models::InventoryReportFilter& filter) = 0;
    // Either date may be absent, independently of the other. Neither a default period nor a check
    // that date_from comes before date_to is applied in this service.
    virtual Result<contract::InventoryReportSummaryResponse> GetInventoryReportSummary(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const std::optional<util::Timestamp>& date_from, const std::optional<util::Timestamp>& date_to) = 0;
    // The outlet is required here, in contrast to ListInventory, where the outlet is an optional
    // filter and the low-stock flag can be combined with others.
    virtual util::Response GetLowStockItems(const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
    virtual util::Response GetZeroStockItems(const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
    virtual util::Response ListInventory(const appcontext::Context& ctx, const contract::ListInventoryRequest& req) = 0;
    // Handles several items for one outlet in one processor call, with a single reason for the
    // whole request.
    virtual util::Response RestockInventory(const appcontext::Context& ctx,
                                            const contract::RestockInventoryRequest& req) = 0;
    virtual util::Response UpdateInventory(const appcontext::Context& ctx, const util::Uuid& id,
                                           const contract::UpdateInventoryRequest& req) = 0;
};

class InventoryServiceImpl : public InventoryService {
public:
    // The pointer must be valid, since the methods use it without a null check. Moving it into the
    // member avoids an extra reference count change.
    explicit InventoryServiceImpl(std::shared_ptr<processor::InventoryProcessor> inventoryProcessor)
        : inventoryProcessor_(std::move(inventoryProcessor)) {}

    util::Response AdjustInventory(const appcontext::Context& ctx, const contract::AdjustInventoryRequest& req) override;
    util::Response CreateInventory(const appcontext::Context& ctx, const contract::CreateInventoryRequest& req) override;
    util::Response DeleteInventory(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetInventoryByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::InventoryReportDetailResponse> GetInventoryReportDetails(
        const appcontext::Context& ctx, const models::InventoryReportFilter& filter) override;
    Result<contract::InventoryReportSummaryResponse> GetInventoryReportSummary(
        const appcontext::Context& ctx, const util::Uuid& outlet_id,
        const std::optional<util::Timestamp>& date_from, const std::optional<util::Timestamp>& date_to) override;
    util::Response GetLowStockItems(const appcontext::Context& ctx, const util::Uuid& outlet_id) override;
    util::Response GetZeroStockItems(const appcontext::Context& ctx, const util::Uuid& outlet_id) override;
    util::Response ListInventory(const appcontext::Context& ctx, const contract::ListInventoryRequest& req) override;
    util::Response RestockInventory(const appcontext::Context& ctx, const contract::RestockInventoryRequest& req) override;
    util::Response UpdateInventory(const appcontext::Context& ctx, const util::Uuid& id,
                                   const contract::UpdateInventoryRequest& req) override;

private:
    // Shared so that other holders can use the same processor; it lives at least as long as this
    // service.
    std::shared_ptr<processor::InventoryProcessor> inventoryProcessor_;
};

}  // namespace pos::service
