/*
 * Bridges the contract types of the routes and the model types of the purchase-order processor. A
 * request with a body is converted first, then the processor is called, and its result goes back
 * through a transformer. Errors split along the same path: a failed request conversion is passed
 * on as it is, while a processor error is rebuilt as an internal one that keeps only its text. The
 * helpers one and many hold that second half for single orders and for lists.
 */
#include "internal/service/purchase_order_service.hpp"

#include "internal/transformer/purchase_order_transformer.hpp"

namespace pos::service {

namespace {

// The routes answer every failure of the rules alike.
Error rule_failure(const Error& err) { return Error::internal(err.text()); }

// Takes the processor's whole result, so callers can pass the call straight in; the error is
// tested before the value is read.
Result<contract::PurchaseOrderResponse> one(const Result<models::PurchaseOrderResponse>& r) {
    if (!r) return fail(rule_failure(r.error()));
    return transformer::PurchaseOrderModelResponseToResponse(*r);
}

// The list form of one: a single failure replaces the whole list, and an empty list is a success.
Result<std::vector<contract::PurchaseOrderResponse>> many(const Result<std::vector<models::PurchaseOrderResponse>>& r) {
    if (!r) return fail(rule_failure(r.error()));
    return transformer::PurchaseOrderModelResponsesToResponses(*r);
}

}  // namespace

Result<contract::PurchaseOrderResponse> PurchaseOrderServiceImpl::CreatePurchaseOrder(
    const appcontext::Context& ctx, const contract::CreatePurchaseOrderRequest& req) {
    auto model = transformer::CreatePurchaseOrderRequestToModel(req);
    // Returned without rule_failure, so the caller can still tell bad input from a failed rule.
    // The processor has not been called yet, so nothing has been stored.
    if (!model) return fail(model.error());
    return one(purchaseOrderProcessor_->CreatePurchaseOrder(ctx, *model));
}

Status PurchaseOrderServiceImpl::DeletePurchaseOrder(const appcontext::Context& ctx,
                                                     const util::Uuid& id) {
    // The status lives only inside the if; its error is rebuilt like any other processor error.
    if (auto st = purchaseOrderProcessor_->DeletePurchaseOrder(ctx, id); !st) {
        return fail(rule_failure(st.error()));
    }
    return ok();
}

Result<std::vector<contract::PurchaseOrderResponse>> PurchaseOrderServiceImpl::GetOverduePurchaseOrders(
    const appcontext::Context& ctx) {
    return many(purchaseOrderProcessor_->GetOverduePurchaseOrders(ctx));
}

Result<contract::PurchaseOrderResponse> PurchaseOrderServiceImpl::GetPurchaseOrderByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    return one(purchaseOrderProcessor_->GetPurchaseOrderByID(ctx, id));
}

Result<std::vector<contract::PurchaseOrderResponse>> PurchaseOrderServiceImpl::GetPurchaseOrdersByStatus(
    const appcontext::Context& ctx, const std::string& status) {
    return many(purchaseOrderProcessor_->GetPurchaseOrdersByStatus(ctx, status));
}

Result<contract::ListPurchaseOrdersResponse> PurchaseOrderServiceImpl::ListPurchaseOrders(
    const appcontext::Context& ctx, const contract::ListPurchaseOrdersRequest& req) {
    // Filters are converted, while page and limit go to the processor as the request gave them;
    // any defaults or bounds must be applied before this call or inside the processor.
    auto page = purchaseOrderProcessor_->ListPurchaseOrders(
        ctx, transformer::ListPurchaseOrdersRequestToFilters(req), req.page, req.limit);
    if (!page) return fail(rule_failure(page.error()));
    contract::ListPurchaseOrdersResponse out;
    out.purchase_orders = transformer::PurchaseOrderModelResponsesToResponses(page->purchase_orders);
    out.total_count = static_cast<std::int64_t>(out.purchase_orders.size());   // this page's orders
    // Page and limit repeat the request, whereas total_pages comes from the processor.
    out.page = req.page;
    out.limit = req.limit;
    out.total_pages = page->total_pages;
    return out;
}

Result<contract::PurchaseOrderResponse> PurchaseOrderServiceImpl::UpdatePurchaseOrder(
    const appcontext::Context& ctx, const util::Uuid& id,
    const contract::UpdatePurchaseOrderRequest& req) {
    auto model = transformer::UpdatePurchaseOrderRequestToModel(req);
    // As on create, a request that cannot be converted stops here with its own error, before the
    // stored order is touched.
    if (!model) return fail(model.error());
    return one(purchaseOrderProcessor_->UpdatePurchaseOrder(ctx, id, *model));
}

Result<contract::PurchaseOrderResponse> PurchaseOrderServiceImpl::UpdatePurchaseOrderStatus(
    const appcontext::Context& ctx, const util::Uuid& id, const std::string& status) {
    // User and outlet are taken from the request context, not from parameters, so a caller of this
    // method cannot name different ones by argument.
    const auto info = appcontext::FromGinContext(ctx);
    return one(purchaseOrderProcessor_->UpdatePurchaseOrderStatus(ctx, id,
                                                                   info.UserID, info.OutletID, status));
}

}  // namespace pos::service
