/*
 * Turns purchase-order requests into domain values, reading their dates on the way, and turns
 * domain results into replies. Creating needs both dates, while updating accepts either one
 * missing; in both cases the first date that does not read ends the conversion with an error and
 * no partial model. Replies copy the plain fields and then add the vendor, items and attachments
 * that the model holds. Nothing is kept between calls.
 */
#include "internal/transformer/purchase_order_transformer.hpp"

#include "internal/transformer/vendor_transformer.hpp"
#include "internal/util/calendar_date.hpp"

namespace pos::transformer {

namespace {

// Both dates share this one message, so the caller learns that a date was wrong but not which.
Error invalid_date() { return Error::invalid(kInvalidDateFormat); }

// A present non-empty date read; empty or absent gives none.
Result<std::optional<util::Timestamp>> optional_date(const std::optional<std::string>& text) {
    // The result has two layers: failure means unreadable text, and success without a value means
    // no date was given. So "" succeeds with none, while "2024-02-30" fails.
    if (!text || text->empty()) return std::optional<util::Timestamp>{};
    auto d = util::ParseCalendarDate(*text);
    if (!d) return fail(invalid_date());
    return std::optional<util::Timestamp>{*d};
}

}  // namespace

Result<models::CreatePurchaseOrderRequest> CreatePurchaseOrderRequestToModel(
    const contract::CreatePurchaseOrderRequest& req) {
    // Read directly and not through optional_date, because a new order must have its dates: an
    // empty text is not ten characters long and so fails here.
    auto transaction_date = util::ParseCalendarDate(req.transaction_date);
    if (!transaction_date) return fail(invalid_date());
    auto due_date = util::ParseCalendarDate(req.due_date);
    if (!due_date) return fail(invalid_date());
    models::CreatePurchaseOrderRequest m;
    m.vendor_id = req.vendor_id;
    m.po_number = req.po_number;
    m.transaction_date = *transaction_date;
    m.due_date = *due_date;
    m.reference = req.reference;
    m.status = req.status;
    m.message = req.message;
    m.items.reserve(req.items.size());
    for (const auto& it : req.items) {
        // Filled by position, so the order must match the model's item fields.
        m.items.push_back({it.ingredient_id, it.description, it.quantity, it.unit_id, it.amount});
    }
    m.attachment_file_ids = req.attachment_file_ids;
    return m;
}

Result<models::UpdatePurchaseOrderRequest> UpdatePurchaseOrderRequestToModel(
    const contract::UpdatePurchaseOrderRequest& req) {
    models::UpdatePurchaseOrderRequest m;
    auto transaction_date = optional_date(req.transaction_date);
    // This tests whether reading failed, not whether a date is there. An empty date passes and is
    // copied below as no value.
    if (!transaction_date) return fail(transaction_date.error());
    auto due_date = optional_date(req.due_date);
    if (!due_date) return fail(due_date.error());
    m.vendor_id = req.vendor_id;
    m.po_number = req.po_number;
    m.transaction_date = *transaction_date;
    m.due_date = *due_date;
    m.reference = req.reference;
    m.status = req.status;
    m.message = req.message;
    // Keeps "items not sent" apart from "sent as an empty list": without the emplace, [] would
    // look the same as a missing field. With it, [] gives a present list of size 0.
    if (req.items) {
        m.items.emplace();
        m.items->reserve(req.items->size());
        for (const auto& it : *req.items) {
            // Unlike the lines of a new order, these start with the line's own id.
            m.items->push_back({it.id, it.ingredient_id, it.description, it.quantity, it.unit_id, it.amount});
        }
    }
    m.attachment_file_ids = req.attachment_file_ids;
    return m;
}

models::PurchaseOrderFilters ListPurchaseOrdersRequestToFilters(const contract::ListPurchaseOrdersRequest& req) {
    models::PurchaseOrderFilters f;
    // Empty text leaves the filter unset instead of asking for an empty match. The vendor and the
    // dates below are copied as they are.
    if (!req.search.empty()) f.search = req.search;
    if (!req.status.empty()) f.status = req.status;
    f.vendor_id = req.vendor_id;
    f.start_date = req.start_date;
    f.end_date = req.end_date;
    return f;
}

contract::PurchaseOrderResponse PurchaseOrderModelResponseToResponse(const models::PurchaseOrderResponse& po) {
    contract::PurchaseOrderResponse r;
    r.id = po.id;
    r.organization_id = po.organization_id;
    r.vendor_id = po.vendor_id;
    r.po_number = po.po_number;
    r.transaction_date = po.transaction_date;
    r.due_date = po.due_date;
    r.reference = po.reference;
    r.status = po.status;
    r.message = po.message;
    r.total_amount = po.total_amount;
    r.created_at = po.created_at;
    r.updated_at = po.updated_at;
    // The vendor is converted only when the model holds one, since reading an absent one would be
    // undefined.
    if (po.vendor) r.vendor = VendorModelResponseToResponse(*po.vendor);
    // Items that are absent from the model and items that are present but empty give the same
    // empty list in the reply.
    if (po.items) {
        for (const auto& it : *po.items) {
            contract::PurchaseOrderItemResponse ri;
            ri.id = it.id;
            ri.purchase_order_id = it.purchase_order_id;
            ri.ingredient_id = it.ingredient_id;
            ri.description = it.description;
            ri.quantity = it.quantity;
            ri.unit_id = it.unit_id;
            ri.amount = it.amount;
            ri.created_at = it.created_at;
            ri.updated_at = it.updated_at;
            // Only the id and name of the ingredient, and likewise of the unit below, go into the
            // reply.
            if (it.ingredient) ri.ingredient = contract::IngredientResponse{it.ingredient->id, it.ingredient->name};
            if (it.unit) ri.unit = contract::UnitResponse{it.unit->id, it.unit->name};
            r.items.push_back(std::move(ri));
        }
    }
    if (po.attachments) {
        for (const auto& a : *po.attachments) {
            r.attachments.push_back({a.id, a.purchase_order_id, a.file_id, a.created_at, a.file});
        }
    }
    return r;
}

std::vector<contract::PurchaseOrderResponse> PurchaseOrderModelResponsesToResponses(
    const std::vector<models::PurchaseOrderResponse>& pos) {
    std::vector<contract::PurchaseOrderResponse> out;
    out.reserve(pos.size());
    for (const auto& po : pos) out.push_back(PurchaseOrderModelResponseToResponse(po));
    return out;
}

}  // namespace pos::transformer
