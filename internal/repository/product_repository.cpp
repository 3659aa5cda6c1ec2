/*
 * Stores and reads products with SQL statements prepared as constants, and offers two helpers, the
 * row scanner and the uuid array builder, to other stores. A read scans plain columns first; the
 * methods that promise relations then pass the fresh products to one loader, which adds category
 * and variants with one statement each, however many products there are. Insert and update bind
 * the same fourteen leading values and take the stored row back, so the caller's record ends up as
 * the database has it. Count and List share one set of filter rules and so agree on which products
 * match. Some reads are bound to an organization and others select by id, category or business
 * type alone, which matters when choosing one.
 */
#include "internal/repository/product_repository.hpp"

#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"

#include <array>
#include <string>
#include <unordered_map>

#include "internal/repository/category_repository.hpp"
#include "internal/repository/filters.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "internal/repository/order_item_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"

namespace pos::repository {

namespace {

// $1 to $14 come from row_params and $15 is the creation time, written to both time columns.
// is_active is the literal true, so a new product starts active whatever the record says. NULLIF
// turns an empty string into NULL and COALESCE then supplies the default: a printer type of "" is
// stored as 'kitchen', while "bar" stays "bar".
const db::Statement kInsertProduct{"product_insert",
    std::string("INSERT INTO products (id, organization_id, category_id, sku, name, description, price, cost, "
                "business_type, image_url, printer_type, unit_id, has_ingredients, metadata, is_active, created_at, "
                "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, COALESCE(NULLIF($9, ''), 'restaurant'), $10, "
                "COALESCE(NULLIF($11, ''), 'kitchen'), $12, $13, $14::jsonb, true, $15, $15) RETURNING ") +
    kProductColumns};
const db::Statement kDeleteProduct{"product_delete", "DELETE FROM products WHERE id = $1 AND organization_id = $2"};
// A NULL $3 switches the exclusion off and counts every product with the name. With an id, that
// product is left out, so saving a product under its own unchanged name does not count as a clash.
const db::Statement kCountProductsByName{"product_count_by_name",
    "SELECT count(*) FROM products WHERE organization_id = $1 AND name = $2 AND ($3::uuid IS NULL OR id <> $3)"};
const db::Statement kCountProductsBySku{"product_count_by_sku",
    "SELECT count(*) FROM products WHERE organization_id = $1 AND sku = $2 AND ($3::uuid IS NULL OR id <> $3)"};
// Oldest first, with the id as tie-breaker, so products created at the same instant keep a fixed
// order from one read to the next. The other product lists here sort alike.
const db::Statement kSelectActiveByCategory{"product_active_by_category",
    std::string("SELECT ") + kProductColumns +
        " FROM products WHERE category_id = $1 AND is_active = true ORDER BY created_at, id"};
// No condition on the organization, so the list covers the products of all of them.
const db::Statement kSelectByBusinessType{"product_by_business_type",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE business_type = $1 ORDER BY created_at, id"};
const db::Statement kSelectByCategory{"product_by_category",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE category_id = $1 ORDER BY created_at, id"};
// Looks the product up by id alone. The statement below it adds the organization for the reads
// that are given one.
const db::Statement kSelectProductById{"product_get_by_id",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE id = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectOrganizationProductById{
    "product_get_by_id_in_organization",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// The same row, held until the carried transaction ends (read-modify-write).
const db::Statement kLockOrganizationProductById{
    "product_get_by_id_in_organization_for_update",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE id = $1 AND organization_id = $2 FOR UPDATE"};
// The name is compared exactly, including case. If several products of the organization share it,
// the one with the lowest id is returned, so repeated reads give the same answer.
const db::Statement kSelectByName{"product_by_name",
    std::string("SELECT ") + kProductColumns +
        " FROM products WHERE organization_id = $1 AND name = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectByOrganization{"product_by_organization",
    std::string("SELECT ") + kProductColumns + " FROM products WHERE organization_id = $1 ORDER BY created_at, id"};
const db::Statement kSelectBySku{"product_by_sku",
    std::string("SELECT ") + kProductColumns +
        " FROM products WHERE organization_id = $1 AND sku = $2 ORDER BY id LIMIT 1"};
// The bound is inclusive: with a limit of 10, a product costing exactly 10 is listed. Inactive
// products are left out.
const db::Statement kSelectLowCost{"product_low_cost",
    std::string("SELECT ") + kProductColumns +
        " FROM products WHERE organization_id = $1 AND cost <= $2 AND is_active = true ORDER BY created_at, id"};
// $1 to $14 are the same as in the insert, but $15 is is_active here and the creation time there,
// so each caller appends its own last value. The defaults of the insert do not apply: an empty
// business type or printer type is written as it is. created_at is not touched, and no returned
// row means that the id does not exist.
const db::Statement kUpdateProduct{"product_update",
    std::string("UPDATE products SET organization_id = $2, category_id = $3, sku = $4, name = $5, description = $6, "
                "price = $7, cost = $8, business_type = $9, image_url = $10, printer_type = $11, unit_id = $12, "
                "has_ingredients = $13, metadata = $14::jsonb, is_active = $15, updated_at = now() "
                "WHERE id = $1 RETURNING ") +
    kProductColumns};
// Writes the flag and updated_at only, so switching a product on or off cannot overwrite other
// columns with old values from a record.
const db::Statement kUpdateProductActive{"product_update_active",
    "UPDATE products SET is_active = $2, updated_at = now() WHERE id = $1"};

// Relations, read for many products at once.
const db::Statement kSelectCategoriesByIds{"product_categories_by_ids",
    std::string("SELECT ") + kCategoryColumns + " FROM categories WHERE id = ANY($1::uuid[])"};
// Reads the variants of many products in one result. The sort decides the order of each product's
// variants too, because the loader appends them as they come.
const db::Statement kSelectVariantsByProducts{"product_variants_by_products",
    std::string("SELECT ") + kProductVariantColumns +
                                              " FROM product_variants WHERE product_id = ANY($1::uuid[]) ORDER BY " +
                                              kProductVariantOrder};
const db::Statement kSelectInventoryByProduct{"product_inventory",
    std::string("SELECT ") + kInventoryColumns + " FROM inventory WHERE product_id = $1 ORDER BY id"};
const db::Statement kSelectOrderItemsByProduct{"product_order_items",
    std::string("SELECT ") + kOrderItemColumns + " FROM order_items WHERE product_id = $1 ORDER BY created_at, id"};

// Count and List: one condition per filter key. A hot list: each shape of it
// runs prepared.
constexpr std::array<FilterRule, 7> kListFilters = {{
    {"business_type", "business_type = {p}"},
    {"category_id", "category_id = {p}"},
    {"is_active", "is_active = {p}"},
    {"organization_id", "organization_id = {p}"},
    {"price_max", "price <= {p}"},
    {"price_min", "price >= {p}"},
    {"search", "(name ILIKE {p} OR description ILIKE {p} OR sku ILIKE {p})", FilterValue::Contains},
}};
// Count and List both build their query from this. The id at the end of the order makes it total:
// without it, products with the same created_at could swap places between two pages and be shown
// twice or skipped.
const FilteredList kList{.from = "products",
                         .columns = kProductColumns,
                         .rules = kListFilters,
                         .order = "created_at, id",
                         .prepared_as = "product"};

// Gives the list reads one place where rows become products. As scanning a product can fail, the
// result is a Result and not a plain list.
Result<std::vector<entities::Product>> scan_products(const db::Rows& res) {
    return ScanRows(res, ScanProductRow);
}

// Fills the category and the variants of every product: one statement per relation.
Status load_category_and_variants(db::Session& s, std::vector<entities::Product>& products) {
    // Avoids two statements with empty id arrays, for instance when a page of List has no rows.
    if (products.empty()) return ok();
    std::vector<util::Uuid> category_ids, product_ids;
    category_ids.reserve(products.size());
    product_ids.reserve(products.size());
    // Maps a product id to its position in the list, so that each variant row finds its product
    // directly. The positions hold because the list is neither resized nor sorted while the rows
    // are handed out.
    std::unordered_map<util::Uuid, std::size_t, UuidHash> by_id;
    for (std::size_t i = 0; i < products.size(); ++i) {
        category_ids.push_back(products[i].category_id);
        product_ids.push_back(products[i].id);
        by_id.emplace(products[i].id, i);
    }

    std::unordered_map<util::Uuid, entities::Category, UuidHash> categories;
    for (const auto& r : s.exec(kSelectCategoriesByIds,
                                         db::Params().add(UuidArrayParam(category_ids)))) {
        auto c = ScanCategoryRow(r);
        if (!c) return fail(c.error());
        // Products of the same category send its id repeatedly, yet the database returns the
        // category once, so the map holds one entry for it.
        categories.emplace(c->id, std::move(*c));
    }
    for (auto& p : products) {
        // The category is copied, since several products can share it. A product whose category
        // was not found keeps the category value it had, without an error.
        if (auto it = categories.find(p.category_id); it != categories.end()) p.category = it->second;
    }

    for (const auto& r : s.exec(kSelectVariantsByProducts,
                                         db::Params().add(UuidArrayParam(product_ids)))) {
        auto v = ScanProductVariantRow(r);
        if (!v) return fail(v.error());
        // Variants are appended, not replaced, so the products passed in must not have any yet;
        // the callers here pass products they have just scanned. Each variant belongs to one
        // product and can be moved. The lookup reads product_id before the move empties the
        // variant.
        if (auto it = by_id.find(v->product_id); it != by_id.end()) products[it->second].variants.push_back(std::move(*v));
    }
    return ok();
}

// An empty metadata value is stored as the empty object.
const util::JsonMap& stored_metadata(const util::JsonMap& m) {
    // A static object, because the function returns a reference and a local one would be gone by
    // then. It is built once, on the first call, and never changed.
    static const util::JsonMap empty = util::JsonMap::object();
    // Without this a null value would be bound as it is, instead of an empty object. A value that
    // is not null is passed through unchanged, by reference and without a copy.
    return m.is_null() ? empty : m;
}

// The order of these calls is the numbering of the placeholders: id is $1 and metadata is $14 in
// both the insert and the update. Adding or moving a field means renumbering both statements,
// including the $15 that each caller appends.
db::Params row_params(const entities::Product& p) {
    db::Params params;
    params.add(p.id).add(p.organization_id).add(p.category_id).add(p.sku).add(p.name).add(p.description)
        .add(p.price).add(p.cost).add(p.business_type).add(p.image_url).add(p.printer_type).add(p.unit_id)
        .add(p.has_ingredients).add_json(stored_metadata(p.metadata));
    return params;
}

}  // namespace

// Builds the text form of a PostgreSQL array, such as {a,b} for two ids, which lets a whole list
// travel as one parameter for "= ANY($1::uuid[])". The ids need no quotes because a uuid's text
// has only hex digits and hyphens. An empty list gives {}, a valid array that matches no row.
std::string UuidArrayParam(const std::vector<util::Uuid>& ids) {
    std::string out = "{";
    // Room for the two braces and, per id, 36 characters and a comma. Two ids reserve 76 and use
    // 75, as the first has no comma before it, so the string does not have to grow on the way.
    out.reserve(2 + ids.size() * 37);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The comma goes before every id but the first, so none is left over at the end.
        if (i) out += ',';
        out += util::to_string(ids[i]);
    }
    out += '}';
    return out;
}

// Fills the plain columns only; category, variants, inventory and order items are left at their
// defaults for the relation loads. The prefix goes to the row reader, which looks the columns up
// with it.
Result<entities::Product> ScanProductRow(const db::Row& r, std::string_view prefix) {
    RowReader rr(r, prefix);
    entities::Product p;
    p.id = rr.uuid("id");
    p.organization_id = rr.uuid("organization_id");
    p.category_id = rr.uuid("category_id");
    p.sku = rr.opt_text("sku");
    p.name = rr.text("name");
    p.description = rr.opt_text("description");
    p.price = rr.number("price");
    p.cost = rr.number("cost");
    p.business_type = rr.text("business_type");
    p.image_url = rr.opt_text("image_url");
    p.printer_type = rr.text("printer_type");
    p.unit_id = rr.opt_uuid("unit_id");
    p.has_ingredients = rr.boolean("has_ingredients");
    // The one column here whose reading can fail, and the reason why this function returns a
    // Result. The error is passed on rather than replaced by empty metadata, which a later Update
    // would write over the stored value.
    auto md = rr.metadata("metadata");
    if (!md) return fail(md.error());
    p.metadata = std::move(*md);
    p.is_active = rr.boolean("is_active");
    p.created_at = rr.time("created_at");
    p.updated_at = rr.time("updated_at");
    return p;
}

// The filters are checked and turned into conditions before the database is involved, so a filter
// that is refused costs no statement.
Result<std::int64_t> ProductRepositoryImpl::Count(const appcontext::Context& ctx, const Filters& filters) {
    auto q = FilteredQuery(kList, filters);
    if (!q) return fail(q.error());
    return db_->run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> { return q->count(s); });
}

// A created_at set in the record is ignored: the time comes from the clock at the insert. On
// success the whole record is replaced by the stored row, which brings in the defaults the
// database filled but drops any relations the caller had loaded.
Status ProductRepositoryImpl::Create(const appcontext::Context& ctx, entities::Product& product) {
    product.BeforeCreate();
    auto stored = db_->run<entities::Product>(ctx, [&](db::Session& s) -> Result<entities::Product> {
        auto params = row_params(product);
        // Becomes $15, so it has to follow the fourteen values of row_params.
        params.add(util::now_local());
        // The insert has a single VALUES row, so a successful one returns exactly one row and
        // index 0 exists.
        return ScanProductRow(s.exec(kInsertProduct, params)[0]);
    });
    if (!stored) return fail(stored.error());
    product = std::move(*stored);
    return ok();
}

// The organization is part of the condition, so a product of another one is not touched.
// RequireAffected derives the outcome from the statement's result.
Status ProductRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                     const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) {
        return RequireAffected(s.exec(kDeleteProduct, db::Params().add(id).add(organization_id)));
    });
}

// The answer is only a snapshot: another transaction can insert the same name right after it, so
// true or false holds for the moment of the read. An empty exclude_id compares with every product,
// as a creation needs; an update passes the product's own id.
Result<bool> ProductRepositoryImpl::ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                 const std::string& name,
                                                 const std::optional<util::Uuid>& exclude_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        return ScanCount(s.exec(kCountProductsByName,
                                             db::Params().add(organization_id).add(name).add(exclude_id))) > 0;
    });
}

// Works like ExistsByName on the sku. Products without one have NULL there, which equals nothing
// in SQL, so they are not counted.
Result<bool> ProductRepositoryImpl::ExistsBySKU(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                const std::string& sku, const std::optional<util::Uuid>& exclude_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        return ScanCount(s.exec(kCountProductsBySku,
                                             db::Params().add(organization_id).add(sku).add(exclude_id))) > 0;
    });
}

// Selects by category alone and returns bare products, without loading category or variants.
Result<std::vector<entities::Product>> ProductRepositoryImpl::GetActiveByCategoryID(const appcontext::Context& ctx,
                                                                                   const util::Uuid& category_id) {
    return db_->run<std::vector<entities::Product>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Product>> {
        return scan_products(s.exec(kSelectActiveByCategory, db::Params().add(category_id)));
    });
}

Result<std::vector<entities::Product>> ProductRepositoryImpl::GetByBusinessType(const appcontext::Context& ctx,
                                                                               const std::string& business_type) {
    return db_->run<std::vector<entities::Product>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Product>> {
        return scan_products(s.exec(kSelectByBusinessType, db::Params().add(business_type)));
    });
}

Result<std::vector<entities::Product>> ProductRepositoryImpl::GetByCategory(const appcontext::Context& ctx,
                                                                           const util::Uuid& category_id) {
    return db_->run<std::vector<entities::Product>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Product>> {
        return scan_products(s.exec(kSelectByCategory, db::Params().add(category_id)));
    });
}

// Returns the columns only. A caller who needs category and variants uses GetWithCategory with the
// same two ids.
Result<entities::Product> ProductRepositoryImpl::GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectOrganizationProductById, db::Params().add(id).add(organization_id)), ScanProductRow);
    });
}

// Same statement and same scan as GetByID, so the two agree on what is found; only the moment of
// waiting differs. The scan function captures nothing and can therefore run after this call has
// returned.
db::Pending<entities::Product> ProductRepositoryImpl::QueueGetByID(const appcontext::Context& ctx,
                                                                   const util::Uuid& id,
                                                                   const util::Uuid& organization_id) {
    return db_->queue<entities::Product>(ctx, kSelectOrganizationProductById,
                                         db::Params().add(id).add(organization_id),
                                         [](const db::Rows& rows) { return ScanOne(rows, ScanProductRow); });
}

// For a read followed by Update in the same unit of work. Another transaction that wants to lock
// or change the row waits meanwhile, so the values read here are still current when they are
// written back. The lock helps only if both calls run in one transaction.
Result<entities::Product> ProductRepositoryImpl::GetByIDForUpdate(const appcontext::Context& ctx, const util::Uuid& id,
                                                                  const util::Uuid& organization_id) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kLockOrganizationProductById, db::Params().add(id).add(organization_id)), ScanProductRow);
    });
}

Result<entities::Product> ProductRepositoryImpl::GetByName(const appcontext::Context& ctx,
                                                           const util::Uuid& organization_id, const std::string& name) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) -> Result<entities::Product> {
        return ScanOne(s.exec(kSelectByName, db::Params().add(organization_id).add(name)), ScanProductRow);
    });
}

Result<std::vector<entities::Product>> ProductRepositoryImpl::GetByOrganization(const appcontext::Context& ctx,
                                                                               const util::Uuid& organization_id) {
    return db_->run<std::vector<entities::Product>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Product>> {
        return scan_products(s.exec(kSelectByOrganization, db::Params().add(organization_id)));
    });
}

Result<entities::Product> ProductRepositoryImpl::GetBySKU(const appcontext::Context& ctx,
                                                          const util::Uuid& organization_id, const std::string& sku) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) -> Result<entities::Product> {
        return ScanOne(s.exec(kSelectBySku, db::Params().add(organization_id).add(sku)), ScanProductRow);
    });
}

// Compares cost, not price, and includes products that cost exactly max_cost.
Result<std::vector<entities::Product>> ProductRepositoryImpl::GetLowCostProducts(const appcontext::Context& ctx,
                                                                                const util::Uuid& organization_id,
                                                                                double max_cost) {
    return db_->run<std::vector<entities::Product>>(ctx, [&](db::Session& s) -> Result<std::vector<entities::Product>> {
        return scan_products(s.exec(kSelectLowCost, db::Params().add(organization_id).add(max_cost)));
    });
}

// This overload finds the product by id in whatever organization it is; the one below also
// requires the organization to match.
Result<entities::Product> ProductRepositoryImpl::GetWithCategory(const appcontext::Context& ctx, const util::Uuid& id) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) -> Result<entities::Product> {
        auto res = s.exec(kSelectProductById, db::Params().add(id));
        // Checked before row 0 is read, because an empty result has no such row.
        if (res.empty()) return fail(Error::not_found());
        auto p = ScanProductRow(res[0]);
        if (!p) return fail(p.error());
        // The loader works on lists, so the product travels as a list of one and is moved out
        // again at the end.
        std::vector<entities::Product> one{std::move(*p)};
        if (auto st = load_category_and_variants(s, one); !st) return fail(st.error());
        return std::move(one.front());
    });
}

// Differs from the overload above only in how the row is found: a product of another organization
// gives the same result as an unknown id, and its relations are not read.
Result<entities::Product> ProductRepositoryImpl::GetWithCategory(const appcontext::Context& ctx, const util::Uuid& id,
                                                                 const util::Uuid& organization_id) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) -> Result<entities::Product> {
        auto p = ScanOne(s.exec(kSelectOrganizationProductById, db::Params().add(id).add(organization_id)),
                         ScanProductRow);
        if (!p) return fail(p.error());
        std::vector<entities::Product> one{std::move(*p)};
        if (auto st = load_category_and_variants(s, one); !st) return fail(st.error());
        return std::move(one.front());
    });
}

// Reads the product, its category, its variants, its inventory rows and its order items, five
// statements one after another. The order items are not limited in number, so the cost grows with
// how often the product was sold. An error in any step discards the whole product.
Result<entities::Product> ProductRepositoryImpl::GetWithRelations(const appcontext::Context& ctx,
                                                                  const util::Uuid& id) {
    return db_->run<entities::Product>(ctx, [&](db::Session& s) -> Result<entities::Product> {
        auto res = s.exec(kSelectProductById, db::Params().add(id));
        if (res.empty()) return fail(Error::not_found());
        auto p = ScanProductRow(res[0]);
        if (!p) return fail(p.error());
        std::vector<entities::Product> one{std::move(*p)};
        if (auto st = load_category_and_variants(s, one); !st) return fail(st.error());
        // Refers to the element inside the list, so the list must not grow while this is in use.
        auto& product = one.front();
        for (const auto& r : s.exec(kSelectInventoryByProduct, db::Params().add(id))) {
            product.inventory.push_back(ScanInventoryRow(r));
        }
        for (const auto& r : s.exec(kSelectOrderItemsByProduct, db::Params().add(id))) {
            // Unlike an inventory row, an order item can fail to scan and is checked before it is
            // added.
            auto item = ScanOrderItemRow(r);
            if (!item) return fail(item.error());
            product.order_items.push_back(std::move(*item));
        }
        // The explicit move is needed because product is a reference, which a plain return would
        // copy together with its lists.
        return std::move(product);
    });
}

// Relations are loaded after the page is cut, for its rows only: a page of 20 out of 5000 products
// asks for the categories and variants of 20. That adds two statements per page whatever its size,
// and none when the page is empty.
Result<PagedRows<entities::Product>> ProductRepositoryImpl::List(const appcontext::Context& ctx,
                                                                 const Filters& filters, std::int64_t limit,
                                                                 std::int64_t offset) {
    auto q = FilteredQuery(kList, filters);
    if (!q) return fail(q.error());
    return db_->run<PagedRows<entities::Product>>(ctx, [&](db::Session& s) -> Result<PagedRows<entities::Product>> {
        auto page = q->run_window(s, limit, offset, ScanProductRow);
        if (!page) return page;
        // Fills the rows in place inside the page, so the rest of the page result is returned as
        // the query gave it.
        if (auto st = load_category_and_variants(s, page->rows); !st) return fail(st.error());
        return page;
    });
}

// The run has three outcomes, which the optional inside the Result keeps apart: a database error,
// no row with this id, and the updated row. The record is replaced only once the new row is
// complete, so a failed update leaves it as the caller passed it.
Status ProductRepositoryImpl::Update(const appcontext::Context& ctx, entities::Product& product) {
    auto stored = db_->run<std::optional<entities::Product>>(
        ctx, [&](db::Session& s) -> Result<std::optional<entities::Product>> {
            auto params = row_params(product);
            // Becomes $15 of the update, the place that the creation time has in the insert.
            params.add(product.is_active);
            auto res = s.exec(kUpdateProduct, params);
            // No row is reported as an empty success and not as an error, so that the decision
            // what to do about it falls after the run has ended.
            if (res.empty()) return std::optional<entities::Product>{};
            auto p = ScanProductRow(res[0]);
            if (!p) return fail(p.error());
            return std::optional<entities::Product>(std::move(*p));
        });
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (!*stored) return Create(ctx, product);
    // The relations the caller loaded stay as they were.
    auto& fresh = **stored;
    // The scanned row has no relations, so they are moved over from the caller's record. This has
    // to come before the assignment below, which overwrites that record and would lose them. They
    // are not read again: after a change of category_id the category object is still the one
    // loaded earlier.
    fresh.category = std::move(product.category);
    fresh.variants = std::move(product.variants);
    fresh.inventory = std::move(product.inventory);
    fresh.order_items = std::move(product.order_items);
    product = std::move(fresh);
    return ok();
}

// The affected rows are not checked, so an unknown id is a success that changes nothing, unlike
// Update, which inserts the product in that case.
Status ProductRepositoryImpl::UpdateActiveStatus(const appcontext::Context& ctx, const util::Uuid& id,
                                                 bool is_active) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kUpdateProductActive, db::Params().add(id).add(is_active));
        return ok();
    });
}

}  // namespace pos::repository
