/*
 * Carries inventory requests to the processor and renders the outcome. The two report methods
 * return a Result, so their caller still handles the error; the others return a finished envelope.
 * Answers made of a single row share one_row and the stock warnings share row_list, which keeps
 * their JSON alike. Listing also translates the request's optional fields into text filters.
 */
#include "internal/service/inventory_service.hpp"

#include "internal/transformer/inventory_transformer.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace {

// The entity name that goes into each envelope built here, kept in one place so that the replies
// agree.
constexpr const char* kEntity = "inventory_service";

// Takes the whole Result, failed or not, so callers can pass the processor's answer straight in
// without testing it. Create, adjust, get and update all end here.
util::Response one_row(const Result<models::InventoryResponse>& row) {
    return util::ServiceEnvelope(row, kEntity, [](const models::InventoryResponse& r) {
        return transformer::InventoryModelResponseToResponse(r).to_json();
    });
}

// For complete lists without paging. ListInventory does not use it because its reply also carries
// page, limit and total.
util::Response row_list(const Result<std::vector<models::InventoryResponse>>& rows) {
    return util::ServiceEnvelope(rows, kEntity, [](const std::vector<models::InventoryResponse>& r) {
        return contract::InventoryResponsesJson(transformer::InventoryToResponses(r));
    });
}

}  // namespace

util::Response InventoryServiceImpl::AdjustInventory(const appcontext::Context& ctx,
                                                     const contract::AdjustInventoryRequest& req) {
    // The model is kept in a local because the processor takes its three fields as separate
    // arguments, not the model itself. Delta is a change to the quantity, whereas UpdateInventory
    // passes a whole update model.
    const auto adjustment = transformer::AdjustInventoryRequestToModel(req);
    return one_row(
        inventoryProcessor_->AdjustQuantity(ctx, adjustment.ProductID, adjustment.OutletID, adjustment.Delta));
}

util::Response InventoryServiceImpl::CreateInventory(const appcontext::Context& ctx,
                                                     const contract::CreateInventoryRequest& req) {
    return one_row(inventoryProcessor_->Create(ctx, transformer::CreateInventoryRequestToModel(req)));
}

util::Response InventoryServiceImpl::DeleteInventory(const appcontext::Context& ctx, const util::Uuid& id) {
    // On success the data is a fixed message and not the deleted row, so the client cannot read
    // the old values from this reply.
    return util::ServiceEnvelope(inventoryProcessor_->Delete(ctx, id), kEntity,
                                 util::MessageData("Inventory deleted successfully"));
}

util::Response InventoryServiceImpl::GetInventoryByID(const appcontext::Context& ctx, const util::Uuid& id) {
    return one_row(inventoryProcessor_->GetByID(ctx, id));
}

Result<contract::InventoryReportDetailResponse> InventoryServiceImpl::GetInventoryReportDetails(
    const appcontext::Context& ctx, const models::InventoryReportFilter& filter) {
    // The filter is already a domain type, so just the answer needs converting. The error is
    // returned bare and not put in an envelope, unlike in the row operations.
    auto detail = inventoryProcessor_->GetInventoryReportDetails(ctx, filter);
    if (!detail) return fail(detail.error());
    return transformer::InventoryReportDetailToResponse(*detail);
}

Result<contract::InventoryReportSummaryResponse> InventoryServiceImpl::GetInventoryReportSummary(
    const appcontext::Context& ctx, const util::Uuid& outlet_id,
    const std::optional<util::Timestamp>& date_from, const std::optional<util::Timestamp>& date_to) {
    auto summary = inventoryProcessor_->GetInventoryReportSummary(ctx, outlet_id, date_from, date_to);
    if (!summary) return fail(summary.error());
    return transformer::InventoryReportSummaryToResponse(*summary);
}

util::Response InventoryServiceImpl::GetLowStockItems(const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    return row_list(inventoryProcessor_->GetLowStock(ctx, outlet_id));
}

util::Response InventoryServiceImpl::GetZeroStockItems(const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    return row_list(inventoryProcessor_->GetZeroStock(ctx, outlet_id));
}

util::Response InventoryServiceImpl::ListInventory(const appcontext::Context& ctx,
                                                   const contract::ListInventoryRequest& req) {
    // Filters are keyed by name with text values, so ids are written out as strings. The keys must
    // match the ones the processor's side looks for; a misspelled key would not be caught by the
    // compiler.
    repository::Filters filters;
    if (req.OutletID) filters["outlet_id"] = util::to_string(*req.OutletID);
    if (req.ProductID) filters["product_id"] = util::to_string(*req.ProductID);
    if (req.CategoryID) filters["category_id"] = util::to_string(*req.CategoryID);
    // An unset flag and an explicit false both leave the key out. With an outlet id, LowStockOnly
    // true and ZeroStockOnly false, the map holds just outlet_id and low_stock. Both flags can be
    // set at once, and then both keys are passed on.
    if (req.LowStockOnly.value_or(false)) filters["low_stock"] = "true";
    if (req.ZeroStockOnly.value_or(false)) filters["zero_stock"] = "true";
    if (!req.Search.empty()) filters["search"] = req.Search;

    // The processor wants a limit and a row offset, in that order, so the page number is converted
    // first. The reply still uses the page number from the request. The lambda captures req by
    // reference and must run before this method returns.
    return util::ServiceEnvelope(
        inventoryProcessor_->List(ctx, filters, req.Limit, util::page_offset(req.Page, req.Limit)),
        kEntity, [&](const auto& page) {
            return contract::ListInventoryResponse{contract::MakePagedList(transformer::InventoryToResponses(page.rows),
                                                                           req.Page, req.Limit, page.total)}
                .to_json();
        });
}

util::Response InventoryServiceImpl::RestockInventory(const appcontext::Context& ctx,
                                                      const contract::RestockInventoryRequest& req) {
    // The request's fields go to the processor without a model in between, and the reply already
    // has its own to_json, so no transformer is involved.
    return util::ServiceEnvelope(inventoryProcessor_->RestockInventory(ctx, req.OutletID, req.Items, req.Reason), kEntity,
                                 [](const auto& reply) { return reply.to_json(); });
}

util::Response InventoryServiceImpl::UpdateInventory(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const contract::UpdateInventoryRequest& req) {
    return one_row(inventoryProcessor_->Update(ctx, id, transformer::UpdateInventoryRequestToModel(req)));
}

}  // namespace pos::service
