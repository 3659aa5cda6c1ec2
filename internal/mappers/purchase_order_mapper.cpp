/*
 * Turns purchase orders loaded from the store into domain replies. The order conversion copies its
 * own columns, then hands each loaded relation to its converter: the vendor mapper, the line
 * conversion or the attachment conversion, which in turn uses the file mapper. Relations are
 * tested before they are read, so the same code serves reads that load everything and reads that
 * load little.
 */
#include "internal/mappers/purchase_order_mapper.hpp"

#include "internal/mappers/file_mapper.hpp"
#include "internal/mappers/vendor_mapper.hpp"

namespace pos::mappers {

std::vector<models::PurchaseOrderItemResponse> PurchaseOrderItemEntitiesToResponses(
    const std::vector<entities::PurchaseOrderItem>& items) {
    std::vector<models::PurchaseOrderItemResponse> out;
    out.reserve(items.size());
    for (const auto& it : items) {
        models::PurchaseOrderItemResponse r;
        r.id = it.id;
        r.purchase_order_id = it.purchase_order_id;
        r.ingredient_id = it.ingredient_id;
        r.description = it.description;
        r.quantity = it.quantity;
        r.unit_id = it.unit_id;
        r.amount = it.amount;
        r.created_at = it.created_at;
        r.updated_at = it.updated_at;
        // The short form is built only when the ingredient was loaded; otherwise ingredient_id
        // above still tells which one the line refers to. The unit below works the same way.
        if (it.ingredient) r.ingredient = models::PurchaseOrderIngredientRef{it.ingredient->id, it.ingredient->name};
        if (it.unit) r.unit = models::PurchaseOrderUnitRef{it.unit->id, it.unit->name};
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<models::PurchaseOrderAttachmentResponse> PurchaseOrderAttachmentEntitiesToResponses(
    const std::vector<entities::PurchaseOrderAttachment>& attachments) {
    std::vector<models::PurchaseOrderAttachmentResponse> out;
    out.reserve(attachments.size());
    for (const auto& a : attachments) {
        models::PurchaseOrderAttachmentResponse r;
        r.id = a.id;
        r.purchase_order_id = a.purchase_order_id;
        r.file_id = a.file_id;
        r.created_at = a.created_at;
        // Without a loaded file the link is still returned, with its file_id but no file details.
        if (a.file) {
            // An attachment shows the file without its owner, path or metadata.
            auto f = FileEntityToResponse(*a.file);
            // f is a separate reply object, so blanking it leaves the loaded record untouched.
            // FileEntityToResponse fills these fields for its other callers, so any further field
            // that attachments must not show has to be reset here as well.
            f.organization_id = util::Uuid{};
            f.user_id = util::Uuid{};
            f.upload_path.clear();
            f.metadata = util::JsonMap::object();
            r.file = std::move(f);
        }
        out.push_back(std::move(r));
    }
    return out;
}

models::PurchaseOrderResponse PurchaseOrderEntityToResponse(const entities::PurchaseOrder& po) {
    models::PurchaseOrderResponse r;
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
    if (po.vendor) r.vendor = VendorEntityToResponse(*po.vendor);
    // The test is for presence, not for content: a loaded list of zero lines gives a present,
    // empty list, and a list that was not loaded leaves r.items unset.
    if (po.items) r.items = PurchaseOrderItemEntitiesToResponses(*po.items);
    if (po.attachments) r.attachments = PurchaseOrderAttachmentEntitiesToResponses(*po.attachments);
    return r;
}

// One reply per order, in the order given, so the store's sorting survives.
std::vector<models::PurchaseOrderResponse> PurchaseOrderEntitiesToResponses(
    const std::vector<entities::PurchaseOrder>& pos) {
    std::vector<models::PurchaseOrderResponse> out;
    out.reserve(pos.size());
    for (const auto& po : pos) out.push_back(PurchaseOrderEntityToResponse(po));
    return out;
}

}  // namespace pos::mappers
