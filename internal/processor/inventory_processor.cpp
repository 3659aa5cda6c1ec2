/*
 * Applies the stock rules of one organization's outlets and turns repository rows into response
 * models. Each public operation takes the organization from the request context, has the outlet,
 * product or stock row checked against it, and then reads or writes through the repositories,
 * adding its own failure text to most errors. Some list reads answer an outlet that is not found
 * with an empty result instead of an error. Restocking differs from the rest: each item runs in
 * its own transaction, which changes the stock first and then writes the ledger row from the
 * levels that change returned, and its failure is reported inside the reply.
 */
#include "internal/processor/inventory_processor.hpp"

#include <cmath>

#include "internal/entities/inventory_movement_entity.hpp"
#include "internal/mappers/inventory_mapper.hpp"
#include "internal/util/time.hpp"

namespace pos::processor {

namespace {

// The mapper takes a pointer, and the address of a reference is not null, so the result is
// dereferenced without a check. This relies on the mapper giving a value for every non-null row.
models::InventoryResponse to_model(const entities::Inventory& row) { return *mappers::InventoryEntityToResponse(&row); }

// Keeps the order of the rows, so a list or page comes out in the order the repository returned
// it. No rows give an empty vector.
std::vector<models::InventoryResponse> to_models(const std::vector<entities::Inventory>& rows) {
    std::vector<models::InventoryResponse> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(to_model(r));
    return out;
}

// A stock quantity as the whole number the restock reply carries (cut toward zero).
std::int64_t whole(double quantity) { return static_cast<std::int64_t>(std::trunc(quantity)); }

// The "purchase" ledger row of one restocked item.
entities::InventoryMovement restock_movement(const entities::Outlet& outlet, const util::Uuid& item_id,
                                             const char* item_type, std::int64_t quantity, double previous,
                                             double next, const std::string& reason, const util::Uuid& user_id) {
    // The caller supplies both levels, and they must come from the stock change itself so that
    // next - previous equals quantity. For example, adding 5 to a stock of 7 is recorded as
    // quantity 5, previous 7, new 12.
    entities::InventoryMovement m;
    m.id = util::new_uuid();
    // Organization and outlet both come from the same outlet entity, so the ledger row cannot pair
    // an outlet with some other organization.
    m.organization_id = outlet.organization_id;
    m.outlet_id = outlet.id;
    m.item_id = item_id;
    m.item_type = item_type;
    m.movement_type = entities::MovementTypePurchase;
    // The ledger holds quantities as doubles because ingredient stock can be fractional. A whole
    // number converts exactly up to 2^53.
    m.quantity = static_cast<double>(quantity);
    m.previous_quantity = previous;
    m.new_quantity = next;
    // The row is marked as a manual entry, and no reference id is set here, since a restock has no
    // source document to point to.
    m.reference_type = entities::ReferenceTypeManual;
    m.reason = reason;  // stored also when empty
    m.user_id = user_id;
    m.created_at = util::now_local();
    return m;
}

}  // namespace

// ---- tenancy ----

Result<entities::Outlet> InventoryProcessorImpl::ownedOutlet(const appcontext::Context& ctx,
                                                             const util::Uuid& outlet_id,
                                                             const util::Uuid& organization_id) {
    // The organization is part of the lookup, so callers need no separate comparison of owners.
    // They must still look at the error: some turn "not found" into an empty list, others into a
    // failure.
    return outletRepo_->GetByID(ctx, outlet_id, organization_id);
}

// Used as a gate before stock is written. AdjustQuantity, Create and SetQuantity only need to know
// that it succeeded, while restockProduct also takes the product's name from it.
Result<entities::Product> InventoryProcessorImpl::ownedProduct(const appcontext::Context& ctx,
                                                               const util::Uuid& product_id,
                                                               const util::Uuid& organization_id) {
    return productRepo_->GetByID(ctx, product_id, organization_id);
}

// Lets operations that receive only a stock row id check ownership before they write. Delete and
// UpdateReorderLevel discard the row it returns, and Update edits it and writes it back.
Result<entities::Inventory> InventoryProcessorImpl::ownedRow(const appcontext::Context& ctx, const util::Uuid& id,
                                                             const util::Uuid& organization_id) {
    return inventoryRepo_->GetByID(ctx, id, organization_id);
}

// Shared body of GetByOutlet, GetLowStock and GetZeroStock. The caller passes the repository
// method as a member pointer along with the failure text, so the ownership check is the same for
// all three.
Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::outletRows(
    const appcontext::Context& ctx, const util::Uuid& outlet_id, const util::Uuid& organization_id,
    Result<std::vector<entities::Inventory>> (repository::InventoryRepository::*read)(const appcontext::Context&,
                                                                                      const util::Uuid&),
    const char* failure) {
    // This check has to come first, because the list methods called through read take only the
    // outlet id and get no organization to filter by.
    auto outlet = ownedOutlet(ctx, outlet_id, organization_id);
    if (!outlet) {
        // Only "not found" becomes an empty list. Any other lookup error, such as a failed query,
        // is still reported, so a failure is not mistaken for an outlet without stock.
        if (outlet.error().is_not_found()) return std::vector<models::InventoryResponse>{};
        return fail(outlet.error().wrap(failure));
    }
    // Calls the chosen list method on the repository object. The parentheses are needed because
    // ->* and .* bind more loosely than a function call.
    auto rows = ((*inventoryRepo_).*read)(ctx, outlet_id);
    if (!rows) return fail(rows.error().wrap(failure));
    return to_models(*rows);
}

// ---- stock rows ----

Result<models::InventoryResponse> InventoryProcessorImpl::AdjustQuantity(const appcontext::Context& ctx,
                                                                         const util::Uuid& product_id,
                                                                         const util::Uuid& outlet_id,
                                                                         std::int64_t delta) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The adjustment below is given no organization, so this check and the product check are what
    // keep it within the caller's own data. The outlet is checked first, so when both ids are
    // wrong the error names the outlet.
    if (auto outlet = ownedOutlet(ctx, outlet_id, organization_id); !outlet) {
        return fail(outlet.error().wrap("invalid outlet"));
    }
    // Only the organization's own products get a stock row.
    if (auto product = ownedProduct(ctx, product_id, organization_id); !product) {
        return fail(product.error().wrap("invalid product"));
    }
    // The repository applies delta as one relative change and returns the resulting row. Reading
    // the quantity here and writing back a sum could lose a change made in between.
    auto row = inventoryRepo_->AdjustQuantity(ctx, product_id, outlet_id, delta);
    if (!row) return fail(row.error().wrap("failed to adjust inventory quantity"));
    return to_model(*row);
}

// Checks the product before the outlet, the reverse of AdjustQuantity and SetQuantity, so when
// both ids are wrong the error is "invalid product". The insert comes only after both checks and
// the duplicate lookup.
Result<models::InventoryResponse> InventoryProcessorImpl::Create(const appcontext::Context& ctx,
                                                                 const models::CreateInventoryRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    if (auto product = ownedProduct(ctx, req.ProductID, organization_id); !product) {
        return fail(product.error().wrap("invalid product"));
    }
    if (auto outlet = ownedOutlet(ctx, req.OutletID, organization_id); !outlet) {
        return fail(outlet.error().wrap("invalid outlet"));
    }
    // A failed lookup counts as no row.
    if (auto existing = inventoryRepo_->GetByProductAndOutlet(ctx, req.ProductID, req.OutletID); existing) {
        // A second row for the same product and outlet is refused as a conflict and the existing
        // row stays untouched. Changing an existing quantity goes through SetQuantity or
        // AdjustQuantity.
        return fail(Error::conflict("inventory already exists for product " + util::to_string(req.ProductID) +
                                    " in outlet " + util::to_string(req.OutletID)));
    }
    auto row = mappers::CreateInventoryRequestToEntity(req);
    if (auto st = inventoryRepo_->Create(ctx, row); !st) return fail(st.error().wrap("failed to create inventory"));
    // The row is read again because the entity built from the request lacks the related data the
    // response is mapped from. If this read fails the call returns an error although the insert
    // has already succeeded.
    auto created = inventoryRepo_->GetWithRelations(ctx, row.id);
    if (!created) return fail(created.error().wrap("failed to retrieve created inventory"));
    return to_model(*created);
}

Status InventoryProcessorImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Reading the row first gives a missing or foreign id the "inventory not found" text, distinct
    // from a failure of the delete itself. The organization is passed to the delete as well, so
    // both steps are scoped.
    auto row = ownedRow(ctx, id, organization_id);
    if (!row) return fail(row.error().wrap("inventory not found"));
    if (auto st = inventoryRepo_->Delete(ctx, id, organization_id); !st) return fail(st.error().wrap("failed to delete inventory"));
    return ok();
}

Result<models::InventoryResponse> InventoryProcessorImpl::GetByID(const appcontext::Context& ctx,
                                                                  const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The lookup is scoped by organization and loads the relations in the same call, so no
    // separate ownedRow check is needed.
    auto row = inventoryRepo_->GetWithRelations(ctx, id, organization_id);
    if (!row) return fail(row.error().wrap("inventory not found"));
    return to_model(*row);
}

Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::GetByOutlet(const appcontext::Context& ctx,
                                                                                   const util::Uuid& outlet_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return outletRows(ctx, outlet_id, organization_id, &repository::InventoryRepository::GetByOutlet,
                      "failed to get inventory by outlet");
}

Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::GetByProduct(
    const appcontext::Context& ctx, const util::Uuid& product_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // A product's rows can span several outlets, so there is no single outlet to check. The
    // organization id goes into the query call instead.
    auto rows = inventoryRepo_->GetByProduct(ctx, product_id, organization_id);
    if (!rows) return fail(rows.error().wrap("failed to get inventory by product"));
    std::vector<models::InventoryResponse> out;
    out.reserve(rows->size());
    for (const auto& r : *rows) out.push_back(to_model(r));
    return out;
}

Result<models::InventoryResponse> InventoryProcessorImpl::GetByProductAndOutlet(const appcontext::Context& ctx,
                                                                                const util::Uuid& product_id,
                                                                                const util::Uuid& outlet_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    if (auto outlet = ownedOutlet(ctx, outlet_id, organization_id); !outlet) {
        // A missing or foreign outlet is replaced by a plain not-found error, so the reply does
        // not reveal that the outlet, rather than the stock row, was the part not found. Other
        // errors keep their own content.
        return fail((outlet.error().is_not_found() ? Error::not_found() : outlet.error()).wrap("inventory not found"));
    }
    auto row = inventoryRepo_->GetByProductAndOutlet(ctx, product_id, outlet_id);
    if (!row) return fail(row.error().wrap("inventory not found"));
    return to_model(*row);
}

Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::GetLowStock(const appcontext::Context& ctx,
                                                                                   const util::Uuid& outlet_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return outletRows(ctx, outlet_id, organization_id, &repository::InventoryRepository::GetLowStock,
                      "failed to get low stock inventory");
}

Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::GetZeroStock(
    const appcontext::Context& ctx, const util::Uuid& outlet_id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    return outletRows(ctx, outlet_id, organization_id, &repository::InventoryRepository::GetZeroStock,
                      "failed to get zero stock inventory");
}

Result<repository::PagedRows<models::InventoryResponse>> InventoryProcessorImpl::List(
    const appcontext::Context& ctx, const repository::Filters& filters, std::int64_t limit, std::int64_t offset) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    repository::PagedRows<models::InventoryResponse> page;
    // Only rows of an outlet of the organization are listed.
    auto outlet_filter = filters.find("outlet_id");
    // Without an outlet to check there is no proof of ownership, so the filter is mandatory. A
    // missing filter, an id that does not parse and an outlet that is not found all end in the
    // same empty page, not an error.
    if (outlet_filter == filters.end()) return page;
    auto outlet_id = util::parse_uuid(outlet_filter->second);
    if (!outlet_id) return page;
    if (auto outlet = ownedOutlet(ctx, *outlet_id, organization_id); !outlet) {
        if (outlet.error().is_not_found()) return page;
        return fail(outlet.error().wrap("failed to list inventory"));
    }
    // The filters are handed on unchanged, including the outlet_id just checked, so the query is
    // limited to that same outlet.
    auto rows = inventoryRepo_->List(ctx, filters, limit, offset);
    if (!rows) return fail(rows.error().wrap("failed to list inventory"));
    page.rows = to_models(rows->rows);
    // The total is the repository's count and is not derived from the number of rows on this page.
    page.total = rows->total;
    return page;
}

Result<models::InventoryResponse> InventoryProcessorImpl::SetQuantity(const appcontext::Context& ctx,
                                                                      const util::Uuid& product_id,
                                                                      const util::Uuid& outlet_id,
                                                                      std::int64_t quantity) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // As in AdjustQuantity, the write below carries no organization, so both checks must pass
    // before it runs.
    if (auto outlet = ownedOutlet(ctx, outlet_id, organization_id); !outlet) {
        return fail(outlet.error().wrap("invalid outlet"));
    }
    if (auto product = ownedProduct(ctx, product_id, organization_id); !product) {
        return fail(product.error().wrap("invalid product"));
    }
    // Quantity is the new absolute level, not a change: with 7 in stock, passing 5 leaves 5 here,
    // where AdjustQuantity would give 12. No ledger row is written by this method.
    auto row = inventoryRepo_->SetQuantity(ctx, product_id, outlet_id, quantity);
    if (!row) return fail(row.error().wrap("failed to set inventory quantity"));
    return to_model(*row);
}

Result<models::InventoryResponse> InventoryProcessorImpl::Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                                 const models::UpdateInventoryRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto row = ownedRow(ctx, id, organization_id);
    if (!row) return fail(row.error().wrap("inventory not found"));
    // The mapper edits the fetched entity in place, so the update below starts from the stored row
    // with the request applied to it.
    mappers::UpdateInventoryEntityFromRequest(&*row, &req);
    if (auto st = inventoryRepo_->Update(ctx, *row); !st) return fail(st.error().wrap("failed to update inventory"));
    // No organization is needed for this read, since ownedRow has already accepted the same id. It
    // loads the relations that ownedRow leaves out.
    auto updated = inventoryRepo_->GetWithRelations(ctx, id);
    if (!updated) return fail(updated.error().wrap("failed to retrieve updated inventory"));
    return to_model(*updated);
}

Status InventoryProcessorImpl::UpdateReorderLevel(const appcontext::Context& ctx, const util::Uuid& id,
                                                  std::int64_t reorder_level) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto row = ownedRow(ctx, id, organization_id);
    if (!row) return fail(row.error().wrap("inventory not found"));
    // The repository's status is returned as it is, so a failure here has no operation text in
    // front of it, unlike one from the ownership read above.
    return inventoryRepo_->UpdateReorderLevel(ctx, id, organization_id, reorder_level);
}

// ---- report ----

Result<models::InventoryReportSummary> InventoryProcessorImpl::GetInventoryReportSummary(
    const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::optional<util::Timestamp>& date_from,
    const std::optional<util::Timestamp>& date_to) {
    // Another organization's outlet reads exactly as a missing one.
    if (auto outlet = ownedOutlet(ctx, outlet_id, appcontext::CallerOrganizationID(ctx)); !outlet) {
        // The report query below gets only the outlet id and the dates, so it must not be reached
        // when this lookup fails.
        return fail(outlet.error().wrap("outlet not found"));
    }
    auto summary = inventoryRepo_->GetInventoryReportSummary(ctx, outlet_id, date_from, date_to);
    if (!summary) return fail(summary.error().wrap("failed to get inventory report summary"));
    return summary;
}

Result<models::InventoryReportDetail> InventoryProcessorImpl::GetInventoryReportDetails(
    const appcontext::Context& ctx, const models::InventoryReportFilter& filter) {
    // OutletID is optional in the filter and is dereferenced on the next line, so an absent one
    // has to be rejected first.
    if (!filter.OutletID) return fail(Error::invalid("outlet_id is required for inventory report"));
    if (auto outlet = ownedOutlet(ctx, *filter.OutletID, appcontext::CallerOrganizationID(ctx)); !outlet) {
        return fail(outlet.error().wrap("outlet not found"));
    }
    // The filter goes on whole, and its outlet is the one just checked.
    auto detail = inventoryRepo_->GetInventoryReportDetails(ctx, filter);
    if (!detail) return fail(detail.error().wrap("failed to get inventory report details"));
    return detail;
}

// ---- restock ----

Result<contract::RestockInventoryResponse> InventoryProcessorImpl::RestockInventory(
    const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::vector<contract::RestockItem>& items,
    const std::string& reason) {
    // The context supplies two things: the user id recorded on each ledger row, and the
    // organization the outlet is looked up under.
    const auto caller = appcontext::FromGinContext(ctx);
    auto outlet = ownedOutlet(ctx, outlet_id, appcontext::CallerOrganizationID(ctx));
    if (!outlet) return fail(outlet.error().wrap("invalid outlet"));
    // Tested after the outlet, so an unknown outlet is reported as such even when the list is
    // empty. These two checks are the only failures that reject the whole request.
    if (items.empty()) return fail(Error::invalid("no items provided for restocking"));

    contract::RestockInventoryResponse reply;
    reply.OutletID = outlet_id;
    reply.Reason = reason;
    reply.RestockedAt = util::now_local();
    // Items are handled one after another in request order, each committed before the next starts.
    // An item listed twice is added twice: with 10 in stock, entries of 5 and 3 report 10 to 15
    // and then 15 to 18.
    for (const auto& item : items) {
        contract::RestockItemResult result;
        result.ItemID = item.ItemID;
        result.ItemType = item.ItemType;
        // Set before the attempt, so this is the requested amount and is present on failed items
        // too. Success tells whether it was really added.
        result.AddedQty = item.Quantity;
        Status st;
        if (item.ItemType == entities::ItemTypeProduct) {
            st = restockProduct(ctx, *outlet, item.ItemID, item.Quantity, reason, caller.UserID, result);
        } else if (item.ItemType == entities::ItemTypeIngredient) {
            st = restockIngredient(ctx, *outlet, item.ItemID, item.Quantity, reason, caller.UserID, result);
        } else {
            // An unknown type fails only its own entry, and the loop goes on with the remaining
            // items.
            st = fail(Error::invalid("unsupported item type: " + item.ItemType));
        }
        if (st) {
            result.Success = true;
        } else {
            // The error becomes text in the item's result, and the method still returns a reply.
            // Callers must therefore check Success on each item, since a successful call can hold
            // failed items.
            result.Error = st.error().text();
        }
        // Pushed for failures as well, so the reply has one result per requested item, in the same
        // order.
        reply.Items.push_back(std::move(result));
    }
    return reply;
}

Status InventoryProcessorImpl::restockProduct(const appcontext::Context& ctx, const entities::Outlet& outlet,
                                              const util::Uuid& product_id, std::int64_t quantity,
                                              const std::string& reason, const util::Uuid& user_id,
                                              contract::RestockItemResult& result) {
    // Refused before any database access. Zero would write an empty ledger row, and a negative
    // amount would record a reduction of stock as a purchase.
    if (quantity <= 0) return fail(Error::invalid("quantity must be greater than 0"));
    // The outlet was fetched under the caller's organization, so its organization_id is the right
    // one to look the product up with. Only the existence and name are used from this read, which
    // is why it can stay outside the transaction.
    auto product = ownedProduct(ctx, product_id, outlet.organization_id);
    if (!product) return fail(product.error().wrap("failed to get product " + util::to_string(product_id)));

    // Declared outside the lambda so that the adjusted row is still available for the result once
    // the transaction has ended.
    entities::Inventory row;
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // One relative change of the row (created when missing), so a concurrent
        // change of the same row is never overwritten.
        auto adjusted = inventoryRepo_->AdjustQuantity(tx, product_id, outlet.id, quantity);
        if (!adjusted) {
            return fail(adjusted.error().wrap("failed to update inventory for product " + util::to_string(product_id)));
        }
        // The row holds the level after the change, so the previous level is found by subtraction.
        // A returned quantity of 12 after adding 5 gives 7, which needs no earlier read that could
        // be out of date.
        row = std::move(*adjusted);
        auto movement = restock_movement(outlet, product_id, entities::ItemTypeProduct, quantity,
                                         static_cast<double>(row.quantity - quantity),
                                         static_cast<double>(row.quantity), reason, user_id);
        // Uses tx and not ctx, which ties the ledger row to the stock change. Returning the
        // failure from the lambda makes the whole unit of work fail, so the stock is not raised
        // without its ledger row.
        if (auto created = inventoryMovementRepo_->Create(tx, movement); !created) {
            return fail(created.error().wrap("failed to create inventory movement record"));
        }
        return ok();
    });
    // The result's name and quantities are filled only past this point, so a failed item does not
    // report levels that were not committed.
    if (!st) return st;
    result.ItemName = product->name;
    result.PreviousQty = row.quantity - quantity;
    result.NewQty = row.quantity;
    return ok();
}

Status InventoryProcessorImpl::restockIngredient(const appcontext::Context& ctx, const entities::Outlet& outlet,
                                                 const util::Uuid& ingredient_id, std::int64_t quantity,
                                                 const std::string& reason, const util::Uuid& user_id,
                                                 contract::RestockItemResult& result) {
    // The same rule as for products, applied before a transaction is opened.
    if (quantity <= 0) return fail(Error::invalid("quantity must be greater than 0"));
    entities::Ingredient ingredient;
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        // Confirms that the ingredient exists in the outlet's organization and supplies its name.
        // The stock level it carries is replaced further down.
        auto read = getIngredientByID(tx, ingredient_id, outlet.organization_id);
        if (!read) return fail(read.error().wrap("failed to get ingredient " + util::to_string(ingredient_id)));
        ingredient = std::move(*read);

        const double added = static_cast<double>(quantity);
        // The level before the change comes from the change itself (the row is
        // held from there to commit), not from the read above, which a
        // concurrent change may already have passed.
        auto previous = updateIngredientStock(tx, ingredient_id, added, outlet.organization_id);
        if (!previous) return fail(previous.error().wrap("failed to update ingredient stock"));
        // Overwrites the level from the first read with the one the update reported, so the ledger
        // row and the reply both start from the same figure.
        ingredient.stock = *previous;
        auto movement = restock_movement(outlet, ingredient_id, entities::ItemTypeIngredient, quantity,
                                         ingredient.stock, ingredient.stock + added, reason, user_id);
        if (auto created = inventoryMovementRepo_->Create(tx, movement); !created) {
            return fail(created.error().wrap("failed to create inventory movement record"));
        }
        return ok();
    });
    if (!st) return st;
    result.ItemName = ingredient.name;
    // The ledger keeps the fractional levels, while the reply cuts each one separately. With 2.75
    // in stock and 5 added, the ledger has 2.75 and 7.75 and the reply shows 2 and 7.
    result.PreviousQty = whole(ingredient.stock);
    result.NewQty = whole(ingredient.stock + static_cast<double>(quantity));
    return ok();
}

// Called by restockIngredient with its transaction context, so the read belongs to the same unit
// of work as the stock update.
Result<entities::Ingredient> InventoryProcessorImpl::getIngredientByID(const appcontext::Context& ctx,
                                                                       const util::Uuid& ingredient_id,
                                                                       const util::Uuid& organization_id) {
    auto ingredient = ingredientRepo_->GetByID(ctx, ingredient_id, organization_id);
    if (!ingredient) return fail(ingredient.error().wrap("failed to get ingredient " + util::to_string(ingredient_id)));
    return ingredient;
}

// Quantity is the amount to add, and the returned number is the level before the addition. A
// caller that needs the new level adds the amount itself, as restockIngredient does.
Result<double> InventoryProcessorImpl::updateIngredientStock(const appcontext::Context& ctx,
                                                             const util::Uuid& ingredient_id, double quantity,
                                                             const util::Uuid& organization_id) {
    auto stock = ingredientRepo_->UpdateStock(ctx, ingredient_id, quantity, organization_id);
    if (!stock) return fail(stock.error().wrap("failed to update ingredient stock"));
    return stock;
}

}  // namespace pos::processor
