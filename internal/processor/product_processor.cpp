/*
 * Creates, reads, changes and deletes products together with the rows that hang on them: variants,
 * and one inventory row per outlet. Create and update run inside a transaction, and their helpers
 * receive the transaction's context, so a failure in a late step also undoes the earlier writes.
 * Checks on category, SKU and name come before the first write, and the answer is built from the
 * product read back with its category. The organization comes from the request context, which
 * keeps lookups by id and lists within the caller's own products.
 */
#include "internal/processor/product_processor.hpp"

#include "internal/mappers/product_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

// Looks the category up within the given organization, so a category of another organization is
// refused just like a missing one. The row itself is dropped; only its existence matters.
Status ProductProcessorImpl::checkCategory(const appcontext::Context& ctx, const util::Uuid& category_id,
                                           const util::Uuid& organization_id) {
    auto category = categoryRepo_->GetByID(ctx, category_id, organization_id);
    if (!category) return fail(category.error().wrap("invalid category"));
    return ok();
}

// Finds the product by id and caller's organization together. DeleteProduct relies on this before
// it calls GetWithRelations, which gets no organization.
Result<entities::Product> ProductProcessorImpl::loadOwned(const appcontext::Context& ctx, const util::Uuid& id) {
    auto product = productRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!product) return fail(product.error().wrap("product not found"));
    return product;
}

// Checks, inserts the product, then its variants, then the optional inventory rows, in that order
// because variants and inventory need the product's id.
Result<models::ProductResponse> ProductProcessorImpl::CreateProduct(const appcontext::Context& ctx,
                                                                    const models::CreateProductRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Carries the response out of the lambda, which can return only a Status. It is filled just
    // before the lambda's single ok().
    std::optional<models::ProductResponse> created;
    // Repository calls in here have to use tx and not ctx, so that they belong to the transaction
    // and see its own uncommitted rows.
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        if (auto c = checkCategory(tx, req.category_id, organization_id); !c) return c;

        // An absent or empty SKU is not checked, so any number of products may go without one.
        if (req.sku && !req.sku->empty()) {
            auto exists = productRepo_->ExistsBySKU(tx, organization_id, *req.sku, std::nullopt);
            if (!exists) return fail(exists.error().wrap("failed to check SKU uniqueness"));
            if (*exists) {
                return fail(Error::conflict("product with SKU '" + *req.sku + "' already exists for this organization"));
            }
        }
        auto name_taken = productRepo_->ExistsByName(tx, organization_id, req.name, std::nullopt);
        if (!name_taken) return fail(name_taken.error().wrap("failed to check product name uniqueness"));
        if (*name_taken) {
            return fail(Error::conflict("product with name '" + req.name + "' already exists for this organization"));
        }

        entities::Product product;
        product.organization_id = organization_id;
        product.category_id = req.category_id;
        product.sku = req.sku;
        product.name = req.name;
        product.description = req.description;
        product.price = req.price;
        // A negative cost is stored as 0.
        product.cost = req.cost > 0 ? req.cost : 0;
        product.business_type = req.business_type.empty() ? std::string("restaurant") : req.business_type;
        product.image_url = req.image_url;
        // The printer type falls back to "kitchen" both when it is absent and when it is an empty
        // string.
        product.printer_type = req.printer_type && !req.printer_type->empty() ? *req.printer_type : "kitchen";
        product.metadata = req.metadata;
        product.is_active = true;
        if (auto c = productRepo_->Create(tx, product); !c) return fail(c.error().wrap("failed to create product"));

        // A failure on any variant returns from the lambda with an error, which takes back the
        // product and the variants inserted before it.
        for (const auto& v : req.variants) {
            // Each name is checked after the earlier variants were inserted, so two entries named
            // "Large" in one request make the second a conflict.
            auto taken = productVariantRepo_->ExistsByName(tx, product.id, v.name, std::nullopt);
            if (!taken) return fail(taken.error().wrap("failed to check variant name uniqueness"));
            if (*taken) return fail(Error::conflict("variant with name '" + v.name + "' already exists for this product"));
            entities::ProductVariant variant;
            variant.product_id = product.id;
            variant.name = v.name;
            variant.price_modifier = v.price_modifier;
            variant.cost = v.cost;
            // Missing metadata becomes an empty JSON object, so the column does not hold a JSON
            // null.
            variant.metadata = v.metadata.is_null() ? util::JsonMap::object() : v.metadata;
            if (auto c = productVariantRepo_->Create(tx, variant); !c) {
                return fail(c.error().wrap("failed to create product variant"));
            }
        }

        // Inventory is created only on request; without the flag, initial_stock and reorder_level
        // have no effect.
        if (req.create_inventory) {
            auto seeded = createInventoryForAllOutlets(tx, product.id, organization_id, req.initial_stock,
                                                       req.reorder_level);
            if (!seeded) return fail(seeded.error().wrap("failed to create inventory records"));
        }

        // Read through tx because the new rows are not yet visible outside the transaction.
        auto stored = productRepo_->GetWithCategory(tx, product.id);
        if (!stored) return fail(stored.error().wrap("failed to retrieve created product"));
        created = mappers::ProductEntityToResponse(std::move(*stored));
        return ok();
    });
    // Once the status is good the optional is filled, so the dereference below is valid.
    if (!st) return fail(st.error());
    return std::move(*created);
}

// Builds one row per outlet and writes them in a single bulk call. With 3 outlets and an initial
// stock of 10, each outlet gets its own 10, so the organization starts with 30 in total.
Status ProductProcessorImpl::createInventoryForAllOutlets(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                          const util::Uuid& organization_id,
                                                          std::optional<std::int64_t> initial_stock,
                                                          std::optional<std::int64_t> reorder_level) {
    auto outlets = outletRepo_->GetByOrganizationID(ctx, organization_id);
    if (!outlets) return fail(outlets.error().wrap("failed to get outlets for organization"));
    // An organization without outlets is an error here, so CreateProduct with create_inventory set
    // fails and leaves no product behind.
    if (outlets->empty()) return fail(Error::not_found("no outlets found for organization"));
    std::vector<entities::Inventory> rows;
    rows.reserve(outlets->size());
    for (const auto& outlet : *outlets) {
        entities::Inventory row;
        row.outlet_id = outlet.id;
        row.product_id = product_id;
        // Omitted amounts start at 0.
        row.quantity = initial_stock.value_or(0);
        row.reorder_level = reorder_level.value_or(0);
        rows.push_back(std::move(row));
    }
    if (auto st = inventoryRepo_->BulkCreate(ctx, rows); !st) {
        return fail(st.error().wrap("failed to bulk create inventory records"));
    }
    return ok();
}

// Refuses to delete a product that inventory or order items still refer to. The ownership check
// runs first, so a foreign product reads as not found and its relations are not revealed.
Status ProductProcessorImpl::DeleteProduct(const appcontext::Context& ctx, const util::Uuid& id) {
    auto owned = loadOwned(ctx, id);
    if (!owned) return fail(owned.error());
    auto product = productRepo_->GetWithRelations(ctx, id);
    if (!product) return fail(product.error().wrap("failed to check product relations"));
    // Any inventory row blocks the deletion, even one with quantity 0, because the test is on the
    // rows and not on the stock.
    if (!product->inventory.empty()) {
        return fail(Error::conflict("cannot delete product: it has inventory records associated with it"));
    }
    if (!product->order_items.empty()) {
        return fail(Error::conflict("cannot delete product: it has order items associated with it"));
    }
    if (auto st = productRepo_->Delete(ctx, id, appcontext::CallerOrganizationID(ctx)); !st) {
        return fail(st.error().wrap("failed to delete product"));
    }
    return ok();
}

// Passes the organization to the lookup itself, so no separate loadOwned call is needed.
Result<models::ProductResponse> ProductProcessorImpl::GetProductByID(const appcontext::Context& ctx,
                                                                     const util::Uuid& id) {
    auto product = productRepo_->GetWithCategory(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!product) return fail(product.error().wrap("product not found"));
    return mappers::ProductEntityToResponse(std::move(*product));
}

Result<ProductList> ProductProcessorImpl::ListProducts(const appcontext::Context& ctx,
                                                       const repository::Filters& filters, std::int64_t page,
                                                       std::int64_t limit) {
    // The filters are copied because the parameter is const. Setting organization_id afterwards
    // replaces any value the caller put there, so a filter cannot widen the list to another
    // organization.
    auto scoped = filters;
    scoped["organization_id"] = util::to_string(appcontext::CallerOrganizationID(ctx));
    auto rows = productRepo_->List(ctx, scoped, limit, util::page_offset(page, limit));
    if (!rows) return fail(rows.error().wrap("failed to list products"));
    ProductList out;
    // The total comes from the repository and is separate from the number of products on this
    // page.
    out.total = rows->total;
    out.products.reserve(rows->rows.size());
    // The loop variable is a non-const reference so that each row can be moved into the mapper.
    for (auto& p : rows->rows) out.products.push_back(mappers::ProductEntityToResponse(std::move(p)));
    return out;
}

Result<models::ProductResponse> ProductProcessorImpl::UpdateProduct(const appcontext::Context& ctx,
                                                                    const util::Uuid& id,
                                                                    const models::UpdateProductRequest& req) {
    // One unit of work with the product row held: the row and the reorder
    // levels change together or not at all, and two changes at once apply one
    // after the other instead of one writing back what the other replaced.
    std::optional<models::ProductResponse> updated;
    // The lambda turns the Result into a Status, since the transaction decides by that; the
    // response travels through the captured optional.
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto r = updateProduct(tx, id, req);
        if (!r) return fail(r.error());
        updated = std::move(*r);
        return ok();
    });
    if (!st) return fail(st.error());
    return std::move(*updated);
}

// The body of UpdateProduct. It has to run inside a transaction, because the row lock taken first
// lasts only as long as the transaction does.
Result<models::ProductResponse> ProductProcessorImpl::updateProduct(const appcontext::Context& ctx,
                                                                    const util::Uuid& id,
                                                                    const models::UpdateProductRequest& req) {
    // Locks the row before reading it, so the comparisons and the write below work on values that
    // no other update can change meanwhile.
    auto product = productRepo_->GetByIDForUpdate(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!product) return fail(product.error().wrap("product not found"));
    const util::Uuid organization_id = product->organization_id;

    if (req.category_id) {
        if (auto c = checkCategory(ctx, *req.category_id, organization_id); !c) return fail(c.error());
    }
    // Only a real change to a non-empty SKU is checked. A product without one compares as "", so a
    // first SKU "A1" is looked up, while sending "A1" again later is not.
    if (req.sku && !req.sku->empty() && *req.sku != product->sku.value_or("")) {
        auto exists = productRepo_->ExistsBySKU(ctx, organization_id, *req.sku, id);
        if (!exists) return fail(exists.error().wrap("failed to check SKU uniqueness"));
        if (*exists) {
            return fail(Error::conflict("product with SKU '" + *req.sku + "' already exists for this organization"));
        }
    }
    if (req.name && *req.name != product->name) {
        // The product's own id is left out of the search, so only another product can cause the
        // conflict.
        auto exists = productRepo_->ExistsByName(ctx, organization_id, *req.name, id);
        if (!exists) return fail(exists.error().wrap("failed to check product name uniqueness"));
        if (*exists) {
            return fail(Error::conflict("product with name '" + *req.name + "' already exists for this organization"));
        }
    }

    // Fields are assigned only after all checks have passed, and absent ones keep their stored
    // values. An empty SKU in the request is written as an empty string.
    if (req.category_id) product->category_id = *req.category_id;
    if (req.sku) product->sku = *req.sku;
    if (req.name) product->name = *req.name;
    if (req.description) product->description = *req.description;
    if (req.price) product->price = *req.price;
    if (req.cost) product->cost = *req.cost;
    if (req.image_url) product->image_url = *req.image_url;
    if (req.printer_type) product->printer_type = *req.printer_type;
    if (req.is_active) product->is_active = *req.is_active;
    // Metadata that is not a JSON object is replaced by an empty one, because the merge below
    // writes by key.
    if (!product->metadata.is_object()) product->metadata = util::JsonMap::object();
    // Metadata is merged, not replaced: stored {"a":1,"b":2} with a request of {"b":3} gives
    // {"a":1,"b":3}. Keys left out of the request stay, so this cannot remove one.
    if (req.metadata.is_object()) {
        for (auto it = req.metadata.begin(); it != req.metadata.end(); ++it) product->metadata[it.key()] = it.value();
    }
    if (auto st = productRepo_->Update(ctx, *product); !st) return fail(st.error().wrap("failed to update product"));

    // The reorder level lives on the inventory rows, not on the product, so it needs its own
    // writes.
    if (req.reorder_level) {
        if (auto st = updateReorderLevelForAllOutlets(ctx, id, *req.reorder_level); !st) {
            return fail(st.error().wrap("failed to update reorder levels"));
        }
    }

    // Read again after the writes so that the answer carries the category that belongs to a
    // changed category_id.
    auto stored = productRepo_->GetWithCategory(ctx, id);
    if (!stored) return fail(stored.error().wrap("failed to retrieve updated product"));
    return mappers::ProductEntityToResponse(std::move(*stored));
}

// Sets the same level on every inventory row of the product, one call per row. A product without
// inventory succeeds with nothing written. A failure part way returns an error, and the
// transaction opened by UpdateProduct then takes back the rows already changed.
Status ProductProcessorImpl::updateReorderLevelForAllOutlets(const appcontext::Context& ctx,
                                                             const util::Uuid& product_id,
                                                             std::int64_t reorder_level) {
    auto rows = inventoryRepo_->GetByProduct(ctx, product_id);
    if (!rows) return fail(rows.error().wrap("failed to get inventory records for product"));
    // Only the reorder level is written, so a stock change made meanwhile stays.
    for (const auto& row : *rows) {
        if (auto st = inventoryRepo_->UpdateReorderLevel(ctx, row.id, appcontext::CallerOrganizationID(ctx), reorder_level); !st) {
            return fail(st.error().wrap("failed to update inventory reorder level"));
        }
    }
    return ok();
}

}  // namespace pos::processor
