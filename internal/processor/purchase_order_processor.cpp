/*
 * Manages purchase orders from creation to receipt, including the stock bookings a receipt causes.
 * Creation and update first check everything the request refers to, then write the order, its
 * lines and its attachment links in one transaction, and finally answer through readBack.
 * UpdatePurchaseOrderStatus locks the order and, when it moves to received, lets receive turn each
 * line into an ingredient movement before the new status is stored. Errors are wrapped where they
 * occur, so those coming out of a transaction are passed on unchanged.
 */
#include "internal/processor/purchase_order_processor.hpp"

#include <string>

#include "internal/entities/inventory_movement_entity.hpp"
#include "internal/mappers/purchase_order_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

namespace {

// Shared by creation and update, so both report a taken number in the same words.
std::string po_number_taken(const std::string& number) {
    return "purchase order with PO number " + number + " already exists in this organization";
}

// The index is printed as it is, counting from zero: "unit not found for item 2" means the third
// item of the request.
std::string item_text(const char* what, std::size_t i) { return std::string(what) + " " + std::to_string(i); }

// One line of a receipt, worked out before anything is booked.
struct Booking {
    util::Uuid ingredient_id{};
    // In the ingredient's own unit, after any conversion from the unit on the order line.
    double quantity = 0;
    // Cost of one of the ingredient's own units, not of one unit as ordered.
    double unit_cost = 0;
};

}  // namespace

// Stops at the first file that cannot be read. It writes nothing, and both callers run it before
// opening their transaction, so a bad file id is refused before any row changes.
Status PurchaseOrderProcessorImpl::checkAttachmentFiles(const appcontext::Context& ctx,
                                                        const util::Uuid& organization_id,
                                                        const std::vector<util::Uuid>& file_ids) {
    for (const auto& file_id : file_ids) {
        // Another organization's file answers as a missing one.
        auto file = fileRepo_->GetByID(ctx, file_id, organization_id);
        if (!file) {
            const auto what = "attachment file " + util::to_string(file_id);
            // Both branches keep the underlying error and differ only in text, so a failed lookup
            // is not reported as a missing file.
            return fail(file.error().is_not_found() ? file.error().wrap(what + " not found")
                                                    : file.error().wrap("failed to get " + what));
        }
    }
    return ok();
}

// Adds one link per file id, in the order given. It neither checks the files nor opens a
// transaction: callers run checkAttachmentFiles first and pass their transaction's context.
Status PurchaseOrderProcessorImpl::createAttachments(const appcontext::Context& ctx,
                                                     const util::Uuid& purchase_order_id,
                                                     const std::vector<util::Uuid>& file_ids) {
    for (const auto& file_id : file_ids) {
        entities::PurchaseOrderAttachment a;
        a.purchase_order_id = purchase_order_id;
        a.file_id = file_id;
        if (auto st = purchaseOrderRepo_->CreateAttachment(ctx, a); !st) {
            return fail(st.error().wrap("failed to create purchase order attachment"));
        }
    }
    return ok();
}

// Builds the response from the stored order rather than from the entity just written. The failure
// text comes from the caller, because the same lookup serves both plain reads and the last step of
// a write.
Result<models::PurchaseOrderResponse> PurchaseOrderProcessorImpl::readBack(const appcontext::Context& ctx,
                                                                           const util::Uuid& id,
                                                                           const util::Uuid& organization_id,
                                                                           const char* failure) {
    auto po = purchaseOrderRepo_->GetByIDAndOrganizationID(ctx, id, organization_id);
    if (!po) return fail(po.error().wrap(failure));
    return mappers::PurchaseOrderEntityToResponse(*po);
}

Result<models::PurchaseOrderResponse> PurchaseOrderProcessorImpl::CreatePurchaseOrder(
    const appcontext::Context& ctx, const models::CreatePurchaseOrderRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    if (auto v = vendorRepo_->GetByIDAndOrganizationID(ctx, req.vendor_id, organization_id); !v) {
        return fail(v.error().wrap("vendor not found"));
    }
    // A failed lookup, for whatever reason, lets the number through.
    if (purchaseOrderRepo_->GetByPONumber(ctx, req.po_number, organization_id)) {
        return fail(Error::conflict(po_number_taken(req.po_number)));
    }
    // Every item is checked before the first write, and the first bad one ends the request with
    // its index in the message.
    for (std::size_t i = 0; i < req.items.size(); ++i) {
        const auto& item = req.items[i];
        if (auto ing = ingredientRepo_->GetByID(ctx, item.ingredient_id, organization_id); !ing) {
            return fail(ing.error().wrap(item_text("ingredient not found for item", i)));
        }
        if (auto unit = unitRepo_->GetByID(ctx, item.unit_id, organization_id); !unit) {
            return fail(unit.error().wrap(item_text("unit not found for item", i)));
        }
    }
    if (auto st = checkAttachmentFiles(ctx, organization_id, req.attachment_file_ids); !st) return fail(st.error());

    // The total is the sum of the line amounts; quantity plays no part, so an amount stands for
    // the whole line. Amounts of 100 and 250 give 350, and an order without items totals 0.
    double total = 0;
    for (const auto& item : req.items) total += item.amount;

    entities::PurchaseOrder po;
    po.organization_id = organization_id;
    po.vendor_id = req.vendor_id;
    po.po_number = req.po_number;
    po.transaction_date = req.transaction_date;
    po.due_date = req.due_date;
    po.reference = req.reference;
    po.message = req.message;
    po.total_amount = total;
    // An order sent without a status starts as a draft.
    po.status = req.status.value_or(entities::PurchaseOrderStatusDraft);

    // The order, its lines and its links are written together or not at all.
    auto written = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        if (auto st = purchaseOrderRepo_->Create(tx, po); !st) {
            return fail(st.error().wrap("failed to create purchase order"));
        }
        for (const auto& item : req.items) {
            entities::PurchaseOrderItem line;
            // po.id is read only after Create has returned, because the lines and links need the
            // stored order's id.
            line.purchase_order_id = po.id;
            line.ingredient_id = item.ingredient_id;
            line.description = item.description;
            line.quantity = item.quantity;
            line.unit_id = item.unit_id;
            line.amount = item.amount;
            if (auto st = purchaseOrderRepo_->CreateItem(tx, line); !st) {
                return fail(st.error().wrap("failed to create purchase order item"));
            }
        }
        return createAttachments(tx, po.id, req.attachment_file_ids);
    });
    if (!written) return fail(written.error());
    // Runs on ctx after the transaction has ended, so an error from here means the answer could
    // not be read, not that the order was rolled back.
    return readBack(ctx, po.id, organization_id, "failed to get created purchase order");
}

Status PurchaseOrderProcessorImpl::DeletePurchaseOrder(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // Locking first also settles whether the order exists in this organization. That matters
        // for the two child deletes below, which are given only the order id.
        auto po = purchaseOrderRepo_->LockByIDAndOrganizationID(tx, id, organization_id);
        if (!po) return fail(po.error().wrap("purchase order not found"));
        // The lines and links go with the order.
        for (auto st : {purchaseOrderRepo_->DeleteItemsByPurchaseOrderID(tx, id),
                        purchaseOrderRepo_->DeleteAttachmentsByPurchaseOrderID(tx, id),
                        purchaseOrderRepo_->Delete(tx, id, organization_id)}) {
            if (!st) return fail(st.error().wrap("failed to delete purchase order"));
        }
        return ok();
    });
}

Result<std::vector<models::PurchaseOrderResponse>> PurchaseOrderProcessorImpl::GetOverduePurchaseOrders(
    const appcontext::Context& ctx) {
    // Which orders count as overdue is decided by the repository; this method supplies only the
    // organization.
    auto rows = purchaseOrderRepo_->GetOverdue(ctx, appcontext::CallerOrganizationID(ctx));
    if (!rows) return fail(rows.error().wrap("failed to get overdue purchase orders"));
    return mappers::PurchaseOrderEntitiesToResponses(*rows);
}

Result<models::PurchaseOrderResponse> PurchaseOrderProcessorImpl::GetPurchaseOrderByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    return readBack(ctx, id, appcontext::CallerOrganizationID(ctx), "purchase order not found");
}

Result<std::vector<models::PurchaseOrderResponse>> PurchaseOrderProcessorImpl::GetPurchaseOrdersByStatus(
    const appcontext::Context& ctx, const std::string& status) {
    auto rows = purchaseOrderRepo_->GetByStatus(ctx, appcontext::CallerOrganizationID(ctx), status);
    if (!rows) return fail(rows.error().wrap("failed to get purchase orders by status"));
    return mappers::PurchaseOrderEntitiesToResponses(*rows);
}

Result<PurchaseOrderPage> PurchaseOrderProcessorImpl::ListPurchaseOrders(const appcontext::Context& ctx,
                                                                         const models::PurchaseOrderFilters& filters,
                                                                         std::int64_t page, std::int64_t limit) {
    auto rows = purchaseOrderRepo_->List(ctx, appcontext::CallerOrganizationID(ctx), filters, page, limit);
    if (!rows) return fail(rows.error().wrap("failed to list purchase orders"));
    // The page carries a page count worked out from the row total and the limit, not the row total
    // itself.
    return PurchaseOrderPage{mappers::PurchaseOrderEntitiesToResponses(rows->rows),
                             util::total_pages(rows->total, limit)};
}

// A partial update: scalar fields change only when the request has them, while items and
// attachments, when given, replace the whole stored set. New lines are prepared and checked before
// the transaction, which then does only the lock and the writes.
Result<models::PurchaseOrderResponse> PurchaseOrderProcessorImpl::UpdatePurchaseOrder(
    const appcontext::Context& ctx, const util::Uuid& id,
    const models::UpdatePurchaseOrderRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto found = purchaseOrderRepo_->GetByIDAndOrganizationID(ctx, id, organization_id);
    if (!found) return fail(found.error().wrap("purchase order not found"));
    auto po = std::move(*found);
    // A copy of the stored lines, taken because they serve as defaults below; an order loaded
    // without lines yields an empty vector.
    const std::vector<entities::PurchaseOrderItem> existing = po.items.value_or(std::vector<entities::PurchaseOrderItem>{});

    if (req.vendor_id) {
        if (auto v = vendorRepo_->GetByIDAndOrganizationID(ctx, *req.vendor_id, organization_id); !v) {
            return fail(v.error().wrap("vendor not found"));
        }
        po.vendor_id = *req.vendor_id;
    }
    // An unchanged number skips the lookup, which would otherwise find this very order and report
    // a conflict.
    if (req.po_number && *req.po_number != po.po_number) {
        if (purchaseOrderRepo_->GetByPONumber(ctx, *req.po_number, organization_id)) {
            return fail(Error::conflict(po_number_taken(*req.po_number)));
        }
        po.po_number = *req.po_number;
    }
    // An omitted field keeps its stored value, so leaving out the reference or message does not
    // clear it.
    if (req.transaction_date) po.transaction_date = *req.transaction_date;
    if (req.due_date) po.due_date = *req.due_date;
    if (req.reference) po.reference = req.reference;
    if (req.status) po.status = *req.status;
    if (req.message) po.message = req.message;

    // The new lines, each field the request leaves out taken from the first
    // existing line; without one, ingredient, unit, quantity and amount must be given.
    std::vector<entities::PurchaseOrderItem> lines;
    if (req.items) {
        // Points into existing, which stays unchanged for the rest of the method, so the pointer
        // remains valid throughout the loop.
        const entities::PurchaseOrderItem* first = existing.empty() ? nullptr : &existing.front();
        for (std::size_t i = 0; i < req.items->size(); ++i) {
            const auto& item = (*req.items)[i];
            if (item.ingredient_id) {
                if (auto ing = ingredientRepo_->GetByID(ctx, *item.ingredient_id, organization_id); !ing) {
                    return fail(ing.error().wrap("ingredient not found"));
                }
            }
            if (item.unit_id) {
                if (auto unit = unitRepo_->GetByID(ctx, *item.unit_id, organization_id); !unit) {
                    return fail(unit.error().wrap("unit not found"));
                }
            }
            // This check is what makes the first-> reads below valid: with no stored line, the
            // four required fields must all come from the request. Description is not among them,
            // as it may stay empty.
            if (!first && (!item.ingredient_id || !item.unit_id || !item.quantity || !item.amount)) {
                return fail(Error::invalid("item " + std::to_string(i) +
                                           " must give ingredient_id, unit_id, quantity and amount"));
            }
            entities::PurchaseOrderItem line;
            line.purchase_order_id = po.id;
            // Defaults come from the first stored line for every item, not from the line at the
            // same position. If that line has quantity 10 and amount 50, an item giving only
            // quantity 4 becomes quantity 4 with amount 50; the amount is not scaled.
            line.ingredient_id = item.ingredient_id ? *item.ingredient_id : first->ingredient_id;
            line.description = item.description ? item.description : (first ? first->description : std::nullopt);
            line.quantity = item.quantity ? *item.quantity : first->quantity;
            line.unit_id = item.unit_id ? *item.unit_id : first->unit_id;
            line.amount = item.amount ? *item.amount : first->amount;
            lines.push_back(std::move(line));
        }
    }
    if (req.attachment_file_ids) {
        if (auto st = checkAttachmentFiles(ctx, organization_id, *req.attachment_file_ids); !st) {
            return fail(st.error());
        }
    }

    // Lines, links and the order's own columns change together or not at all.
    auto written = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // The order may have been deleted since it was read above, so its presence is confirmed
        // again under the lock before any line or link is replaced.
        if (auto locked = purchaseOrderRepo_->LockByIDAndOrganizationID(tx, id, organization_id); !locked) {
            return fail(locked.error().wrap("purchase order not found"));
        }
        // An empty list differs from an absent one: it deletes all lines and sets the total to 0,
        // whereas an absent list leaves lines and total alone.
        if (req.items) {
            if (auto st = purchaseOrderRepo_->DeleteItemsByPurchaseOrderID(tx, po.id); !st) {
                return fail(st.error().wrap("failed to delete existing items"));
            }
            double total = 0;
            for (auto& line : lines) {
                if (auto st = purchaseOrderRepo_->CreateItem(tx, line); !st) {
                    return fail(st.error().wrap("failed to create purchase order item"));
                }
                total += line.amount;
            }
            po.total_amount = total;
        }
        // The same rule holds for links: an empty list removes them all, an absent one keeps them.
        if (req.attachment_file_ids) {
            if (auto st = purchaseOrderRepo_->DeleteAttachmentsByPurchaseOrderID(tx, po.id); !st) {
                return fail(st.error().wrap("failed to delete existing attachments"));
            }
            if (auto st = createAttachments(tx, po.id, *req.attachment_file_ids); !st) return st;
        }
        // Written last, because total_amount is only settled once the replacement lines have been
        // added up.
        if (auto st = purchaseOrderRepo_->Update(tx, po); !st) {
            return fail(st.error().wrap("failed to update purchase order"));
        }
        return ok();
    });
    if (!written) return fail(written.error());
    return readBack(ctx, id, organization_id, "failed to get updated purchase order");
}

// Books the order's lines into the outlet's stock. It must be called with a transaction's context,
// since it returns at the first failure and relies on the caller's rollback to undo movements
// already made. The order's status is left to the caller.
Status PurchaseOrderProcessorImpl::receive(const appcontext::Context& tx, const entities::PurchaseOrder& po,
                                           const util::Uuid& organization_id, const util::Uuid& user_id,
                                           const util::Uuid& outlet_id) {
    auto items = purchaseOrderRepo_->GetItemsByPurchaseOrderID(tx, po.id);
    if (!items) return fail(items.error().wrap("failed to get purchase order with items"));

    // All lines are converted in a first pass and booked in a second, so a missing ingredient or
    // conversion is found before the first movement is created.
    std::vector<Booking> bookings;
    bookings.reserve(items->size());
    for (const auto& line : *items) {
        const auto ingredient_text = util::to_string(line.ingredient_id);
        auto ingredient = ingredientRepo_->GetByID(tx, line.ingredient_id, organization_id);
        if (!ingredient) return fail(ingredient.error().wrap("failed to get ingredient " + ingredient_text));
        double quantity = line.quantity;
        // Stock is booked in the ingredient's own unit. A line already in that unit skips the
        // converter and so needs no conversion to be set up.
        if (ingredient->unit_id != line.unit_id) {
            auto converted = unitConverterRepo_->ConvertQuantity(tx, line.ingredient_id, line.unit_id,
                                                                 ingredient->unit_id, organization_id, line.quantity);
            if (!converted) {
                return fail(converted.error().wrap("failed to convert quantity for ingredient " + ingredient_text +
                                                   " from unit " + util::to_string(line.unit_id) + " to " +
                                                   util::to_string(ingredient->unit_id)));
            }
            quantity = *converted;
        }
        // The line amount is spread over the converted quantity: 2 units ordered for 50000 that
        // convert to 2000 give a unit cost of 25. A quantity of zero or less gets cost 0, which
        // avoids the division.
        bookings.push_back({line.ingredient_id, quantity, quantity > 0 ? line.amount / quantity : 0});
    }

    const std::string reason = "Purchase order " + po.po_number + " received";
    for (const auto& b : bookings) {
        // One movement per order line, even when two lines name the same ingredient. Each carries
        // the order's id as its reference, so the movement can be traced back to the order.
        auto st = inventoryMovementService_->CreateIngredientMovement(
            tx, b.ingredient_id, organization_id, outlet_id, user_id, entities::MovementTypePurchase, b.quantity,
            b.unit_cost, reason, std::string(entities::ReferenceTypePurchaseOrder), po.id);
        if (!st) {
            return fail(st.error().wrap("failed to create inventory movement for ingredient " +
                                        util::to_string(b.ingredient_id)));
        }
    }
    return ok();
}

Result<models::PurchaseOrderResponse> PurchaseOrderProcessorImpl::UpdatePurchaseOrderStatus(
    const appcontext::Context& ctx, const util::Uuid& id,
    const util::Uuid& user_id, const util::Uuid& outlet_id, const std::string& status) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The order stays locked from the status check to the commit: a concurrent
    // receipt waits, then finds it received and books nothing. Any failure rolls
    // back every booking together with the status.
    auto done = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto po = purchaseOrderRepo_->LockByIDAndOrganizationID(tx, id, organization_id);
        if (!po) return fail(po.error().wrap("purchase order not found"));
        // The comparison uses the status read under the lock. Draft to received books the lines;
        // received to received books nothing, yet still goes through the status write below.
        if (status == entities::PurchaseOrderStatusReceived && po->status != entities::PurchaseOrderStatusReceived) {
            if (auto st = receive(tx, *po, organization_id, user_id, outlet_id); !st) return st;
        }
        // The status is stored only after every booking has succeeded.
        if (auto st = purchaseOrderRepo_->UpdateStatus(tx, id, organization_id, status); !st) {
            return fail(st.error().wrap("failed to update purchase order status"));
        }
        return ok();
    });
    if (!done) return fail(done.error());
    return readBack(ctx, id, organization_id, "failed to get updated purchase order");
}

}  // namespace pos::processor
