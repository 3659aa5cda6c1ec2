// The inventory report: the report operations of InventoryRepositoryImpl
// (declared in inventory_repository.hpp). Read-only; every count, sum and list is
// a statement of its own, so a report taken while stock changes may mix states.

#include <cmath>
#include <string>
#include <vector>

#include "internal/db/statement_cache.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/repository/scan.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

namespace {

// An unknown outlet gives no row here, and the summary turns that into a not-found error before it
// runs any count.
const db::Statement kSelectOutletName{"inventory_report_outlet_name",
                                      "SELECT name FROM outlets WHERE id = $1 ORDER BY id LIMIT 1"};
// Counts stock rows. The inner join leaves out a row whose product_id matches no product, such as
// one that holds the id of an ingredient.
const db::Statement kCountOutletProducts{"inventory_report_count_products",
    "SELECT count(*) FROM inventory JOIN products ON inventory.product_id = products.id "
    "WHERE inventory.outlet_id = $1"};
// Ingredients are counted in their own table, so one without a stock row still counts. The summary
// binds $2 to true.
const db::Statement kCountOutletIngredients{"inventory_report_count_ingredients",
    "SELECT count(*) FROM ingredients WHERE outlet_id = $1 AND is_active = $2"};
// A row at 0 belongs to the zero-stock count, so the two counts share no row. With a reorder level
// of 5, a quantity of 5 counts here, 6 does not, and 0 counts as zero stock.
const db::Statement kCountLowStockProducts{"inventory_report_count_low_stock_products",
    "SELECT count(*) FROM inventory JOIN products ON inventory.product_id = products.id "
    "WHERE inventory.outlet_id = $1 AND inventory.quantity <= inventory.reorder_level AND inventory.quantity > 0"};
// Stock rows whose product id is the id of an ingredient.
const db::Statement kCountLowStockIngredients{"inventory_report_count_low_stock_ingredients",
    "SELECT count(*) FROM inventory JOIN ingredients ON inventory.product_id = ingredients.id "
    "WHERE inventory.outlet_id = $1 AND inventory.quantity <= inventory.reorder_level AND inventory.quantity > 0"};
const db::Statement kCountZeroStockProducts{"inventory_report_count_zero_stock_products",
    "SELECT count(*) FROM inventory JOIN products ON inventory.product_id = products.id "
    "WHERE inventory.outlet_id = $1 AND inventory.quantity = 0"};
// Looks at the stock column of the ingredient itself, while the low-stock count for ingredients
// above looks at inventory rows.
const db::Statement kCountZeroStockIngredients{"inventory_report_count_zero_stock_ingredients",
    "SELECT count(*) FROM ingredients WHERE outlet_id = $1 AND is_active = $2 AND stock = 0"};
// Values stock at the product's own cost, while the product list prefers a variant's cost, so the
// listed values need not add up to this sum. A row whose cost is NULL adds nothing.
const db::Statement kSumTotalValue{"inventory_report_total_value",
    "SELECT SUM(inventory.quantity * products.cost) AS total FROM inventory "
    "JOIN products ON inventory.product_id = products.id WHERE inventory.outlet_id = $1"};

// The movement sums, each with the time bounds that are set; every shape runs
// prepared (the per-row sums run once per listed row).
constexpr const char* kSumSold =
    "SELECT COALESCE(SUM(ABS(quantity)), 0) AS total FROM inventory_movements "
    "WHERE outlet_id = $1 AND item_type = $2 AND movement_type = $3 AND quantity < 0";
// Per listed row: what came in and what went out, all movement types.
constexpr const char* kSumIn =
    "SELECT COALESCE(SUM(quantity), 0) AS total FROM inventory_movements "
    "WHERE item_id = $1 AND outlet_id = $2 AND item_type = $3 AND quantity > 0";
// ABS makes the total positive: movements of -3 and -2 give 5. COALESCE gives 0 when no movement
// matches.
constexpr const char* kSumOut =
    "SELECT COALESCE(SUM(ABS(quantity)), 0) AS total FROM inventory_movements "
    "WHERE item_id = $1 AND outlet_id = $2 AND item_type = $3 AND quantity < 0";
// Movement-time bounds, added when set.
constexpr const char* kCreatedFrom = " AND created_at >= ";
// Both bounds are inclusive. Each begins with AND because it is appended to a sum that already
// ends in its WHERE clause; a sum with anything after WHERE could not take them.
constexpr const char* kCreatedTo = " AND created_at <= ";

// One row per variant of the product (the variant's cost), or one with the
// product's cost when it has none.
constexpr const char* kProductDetailsColumns =
    "inventory.id, inventory.product_id, products.name as product_name, categories.name as category_name, "
    "inventory.quantity, inventory.reorder_level, COALESCE(product_variants.cost, products.cost) as unit_cost, "
    "(COALESCE(product_variants.cost, products.cost) * inventory.quantity) as total_value, inventory.updated_at";
// The LEFT JOINs keep a product that has no category or no variants. The variant join repeats the
// whole stock quantity on each variant's row: a quantity of 10 with variant costs 2 and 3 gives
// two rows worth 20 and 30.
constexpr const char* kProductDetailsFrom =
    "inventory JOIN products ON inventory.product_id = products.id "
    "LEFT JOIN categories ON products.category_id = categories.id "
    "LEFT JOIN product_variants ON products.id = product_variants.product_id";
// The two ids settle the order between equal names and between the variants of one stock row.
// Without them a row could move between pages read with limit and offset.
constexpr const char* kProductDetailsOrder = "products.name ASC, inventory.id, product_variants.id";

// The ingredient's own id serves as both ids, and its stock is renamed to quantity. The aliases
// are the names that the scan function below reads, so the two must change together.
constexpr const char* kIngredientDetailsColumns =
    "ingredients.id, ingredients.id as ingredient_id, ingredients.name as ingredient_name, "
    "units.name as unit_name, ingredients.stock as quantity, 0 as reorder_level, ingredients.cost as unit_cost, "
    "(ingredients.cost * ingredients.stock) as total_value, ingredients.updated_at";
// An ingredient whose unit row is missing stays in the list, with a NULL unit name.
constexpr const char* kIngredientDetailsFrom = "ingredients LEFT JOIN units ON ingredients.unit_id = units.id";
constexpr const char* kIngredientDetailsOrder = "ingredients.name ASC, ingredients.id";

// Reads the columns by the names and aliases in kProductDetailsColumns. The in and out totals are
// not part of the row; products_details fills them in afterwards.
models::InventoryProductDetail ScanInventoryProductDetailRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    models::InventoryProductDetail d;
    d.ID = r.uuid("id");
    d.ProductID = r.uuid("product_id");
    d.ProductName = r.text("product_name");
    d.CategoryName = r.text("category_name");  // "" when the category row is missing
    d.Quantity = r.integer("quantity");
    d.ReorderLevel = r.integer("reorder_level");
    d.UnitCost = r.number("unit_cost");
    d.TotalValue = r.number("total_value");
    d.UpdatedAt = r.time("updated_at");
    // Same tests as the list's SQL filters, so flags and filters agree. A quantity of 0 sets only
    // the zero flag, and a negative one sets neither.
    d.IsLowStock = d.Quantity <= d.ReorderLevel && d.Quantity > 0;
    d.IsZeroStock = d.Quantity == 0;
    return d;
}

models::InventoryIngredientDetail ScanInventoryIngredientDetailRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    models::InventoryIngredientDetail d;
    d.ID = r.uuid("id");
    d.IngredientID = r.uuid("ingredient_id");
    d.IngredientName = r.text("ingredient_name");
    d.UnitName = r.text("unit_name");  // "" when the unit row is missing
    // Stock can be a fraction, so the uncut value is kept for the zero test below. A stock of 0.4
    // shows as quantity 0 but is not marked as zero stock, which matches the SQL filter on the
    // stock column.
    const double stock = r.number("quantity");
    d.Quantity = static_cast<std::int64_t>(std::trunc(stock));  // cut toward zero
    d.ReorderLevel = r.integer("reorder_level");
    d.UnitCost = r.number("unit_cost");
    d.TotalValue = r.number("total_value");
    d.UpdatedAt = r.time("updated_at");
    d.IsLowStock = false;
    d.IsZeroStock = stock == 0;
    return d;
}

// The time-bound conditions of the movement sums.
std::string bounds(const std::optional<util::Timestamp>& from, const std::optional<util::Timestamp>& to,
                   db::Params& p) {
    std::string out;
    // The placeholder is taken before its value is added, because its number follows from the
    // params already bound. After three params, a set start becomes $4 and the end $5; with only
    // the end set, the end is $4.
    if (from) {
        out += kCreatedFrom + p.next_placeholder();
        p.add(*from);
    }
    if (to) {
        out += kCreatedTo + p.next_placeholder();
        p.add(*to);
    }
    // With neither bound set this is empty, and the sum covers all recorded movements.
    return out;
}

// One statement whose first row's first column is a whole number or a decimal.
Result<std::int64_t> count_of(db::Database& db, const appcontext::Context& ctx, const db::Statement& sql,
                              const db::Params& params) {
    return db.run<std::int64_t>(ctx, [&](db::Session& s) -> Result<std::int64_t> {
        // An aggregate without GROUP BY gives exactly one row, even over no data, so row 0 is read
        // without a test. A statement that can return no row must not be passed in.
        return RowReader(s.exec(sql, params)[0]).integer("count");
    });
}

Result<double> total_of(db::Database& db, const appcontext::Context& ctx, const db::Statement& sql,
                        const db::Params& params) {
    return db.run<double>(ctx, [&](db::Session& s) -> Result<double> {
        // Finds the value under the alias total, so a sum passed in has to carry that name.
        return RowReader(s.exec(sql, params)[0]).number("total");
    });
}

// A movement sum with the bounds that are set, after the params already bound.
Result<double> bounded_total_of(db::Database& db, const appcontext::Context& ctx, const char* name, const char* sum,
                                const std::optional<util::Timestamp>& from, const std::optional<util::Timestamp>& to,
                                db::Params p) {
    // The text must be built before p is handed on, since bounds also appends its values to p. As
    // p is a copy, the caller's params stay as they were and can serve a second sum. One name goes
    // with up to four texts: no bound, start only, end only, or both.
    const std::string sql = sum + bounds(from, to, p);
    return total_of(db, ctx, db::CachedStatement(name, sql), p);
}

// Total in and total out of one item at the outlet within the bounds.
struct InOut {
    // Both are positive amounts; the net change within the bounds is in minus out.
    double in = 0;
    double out = 0;
};

// Runs two sums for one item. A failure of either is returned with the item's id in the message,
// so no half-filled pair gets out.
Result<InOut> in_and_out(db::Database& db, const appcontext::Context& ctx, const util::Uuid& item_id,
                         const util::Uuid& outlet_id, const char* item_type, const models::InventoryReportFilter& f,
                         const std::string& what) {
    InOut io;
    // The order item, outlet, type is the numbering of $1 to $3 in both kSumIn and kSumOut; the
    // time bounds follow from $4.
    const auto key = db::Params().add(item_id).add(outlet_id).add(item_type);
    auto in = bounded_total_of(db, ctx, "inventory_report_total_in", kSumIn, f.DateFrom, f.DateTo, key);
    if (!in) return fail(in.error().wrap("failed to get total in for " + what + " " + util::to_string(item_id)));
    io.in = *in;
    auto out = bounded_total_of(db, ctx, "inventory_report_total_out", kSumOut, f.DateFrom, f.DateTo, key);
    if (!out) return fail(out.error().wrap("failed to get total out for " + what + " " + util::to_string(item_id)));
    io.out = *out;
    return io;
}

// Quantities sold, not money, kept apart by item type.
struct Sold {
    double products = 0;
    double ingredients = 0;
};

// Runs the same sum twice, changing only the item type. Only movements of type sale with a
// negative quantity count, so a sale movement with a positive quantity does not lower the total.
Result<Sold> total_sold_from_movements(db::Database& db, const appcontext::Context& ctx, const util::Uuid& outlet_id,
                                       const std::optional<util::Timestamp>& from,
                                       const std::optional<util::Timestamp>& to) {
    Sold sold;
    auto products = bounded_total_of(db, ctx, "inventory_report_total_sold", kSumSold, from, to,
                                     db::Params().add(outlet_id).add("PRODUCT").add("sale"));
    if (!products) return fail(products.error().wrap("failed to get total sold products"));
    sold.products = *products;
    auto ingredients = bounded_total_of(db, ctx, "inventory_report_total_sold", kSumSold, from, to,
                                        db::Params().add(outlet_id).add("INGREDIENT").add("sale"));
    if (!ingredients) return fail(ingredients.error().wrap("failed to get total sold ingredients"));
    sold.ingredients = *ingredients;
    return sold;
}

// Reads the page of rows first and then two sums for each row, so a page of 50 rows leads to 100
// further statements. The limit therefore also bounds this cost.
Result<std::vector<models::InventoryProductDetail>> products_details(db::Database& db, const appcontext::Context& ctx,
                                                                     const models::InventoryReportFilter& f) {
    PagedQuery q(kProductDetailsFrom, kProductDetailsColumns);
    q.prepared("inventory_report_products");
    // The processor always gives an outlet; without one the list is every outlet's.
    if (f.OutletID) {
        q.where("(inventory.outlet_id = {p})", *f.OutletID);
    } else {
        q.where("TRUE");
    }
    if (f.CategoryID) q.where("(products.category_id = {p})", *f.CategoryID);
    // This condition and the next exclude each other, because low stock requires a quantity above
    // 0.
    if (f.ShowLowStock.value_or(false)) q.where("(inventory.quantity <= inventory.reorder_level AND inventory.quantity > 0)");
    if (f.ShowZeroStock.value_or(false)) q.where("(inventory.quantity = 0)");
    if (f.Search && !f.Search->empty()) {
        // One value serves both placeholders. For a product without a category the second test is
        // NULL, so such a row is found by its product name alone.
        q.where("(products.name ILIKE {p} OR categories.name ILIKE {p})", "%" + *f.Search + "%");
    }
    q.order_by(kProductDetailsOrder);

    auto rows = db.run<std::vector<models::InventoryProductDetail>>(
        ctx, [&](db::Session& s) { return q.run_rows(s, f.Limit, f.Offset, ScanInventoryProductDetailRow); });
    if (!rows) return rows;
    const util::Uuid outlet = f.OutletID.value_or(util::nil_uuid());
    // The sums go by product id, so the rows of several variants of one product carry the same in
    // and out totals.
    for (auto& d : *rows) {
        auto io = in_and_out(db, ctx, d.ProductID, outlet, "PRODUCT", f, "product");
        // A failed sum fails the whole list, so that a missing total is not shown as 0.
        if (!io) return fail(io.error());
        d.TotalIn = io->in;
        d.TotalOut = io->out;
    }
    return rows;
}

// Follows the same steps as products_details, on the ingredients table. The category filter is not
// applied here, so it narrows only the product list.
Result<std::vector<models::InventoryIngredientDetail>> ingredients_details(db::Database& db,
                                                                           const appcontext::Context& ctx,
                                                                           const models::InventoryReportFilter& f) {
    PagedQuery q(kIngredientDetailsFrom, kIngredientDetailsColumns);
    q.prepared("inventory_report_ingredients");
    if (f.OutletID) q.where("(ingredients.outlet_id = {p})", *f.OutletID);
    // The summary's ingredient counts also take active ones only, so list and counts cover the
    // same ingredients.
    q.where("(ingredients.is_active = {p})", true);
    // Ingredients have no reorder level (0), so no row meets this.
    if (f.ShowLowStock.value_or(false)) q.where("(ingredients.stock <= 0 AND ingredients.stock > 0)");
    if (f.ShowZeroStock.value_or(false)) q.where("(ingredients.stock = 0)");
    if (f.Search && !f.Search->empty()) {
        q.where("(ingredients.name ILIKE {p} OR units.name ILIKE {p})", "%" + *f.Search + "%");
    }
    q.order_by(kIngredientDetailsOrder);

    auto rows = db.run<std::vector<models::InventoryIngredientDetail>>(
        ctx, [&](db::Session& s) { return q.run_rows(s, f.Limit, f.Offset, ScanInventoryIngredientDetailRow); });
    if (!rows) return rows;
    const util::Uuid outlet = f.OutletID.value_or(util::nil_uuid());
    for (auto& d : *rows) {
        auto io = in_and_out(db, ctx, d.IngredientID, outlet, "INGREDIENT", f, "ingredient");
        if (!io) return fail(io.error());
        d.TotalIn = io->in;
        d.TotalOut = io->out;
    }
    return rows;
}

}  // namespace

Result<double> InventoryRepositoryImpl::GetTotalValueByOutlet(const appcontext::Context& ctx,
                                                              const util::Uuid& outlet_id) {
    // SUM over no row is NULL, read as 0.
    auto v = total_of(*db_, ctx, kSumTotalValue, db::Params().add(outlet_id));
    if (!v) return fail(v.error().wrap("failed to get total value"));
    return *v;
}

// The two dates limit only the sold totals; the counts and the value describe stock as it is at
// the time of the call. The first failing step ends the summary, and no partly filled one is
// returned.
Result<models::InventoryReportSummary> InventoryRepositoryImpl::GetInventoryReportSummary(
    const appcontext::Context& ctx, const util::Uuid& outlet_id, const std::optional<util::Timestamp>& date_from,
    const std::optional<util::Timestamp>& date_to) {
    models::InventoryReportSummary s;
    s.OutletID = outlet_id;
    s.GeneratedAt = util::now_local();

    auto name = db_->run<std::string>(ctx, [&](db::Session& session) -> Result<std::string> {
        auto res = session.exec(kSelectOutletName, db::Params().add(outlet_id));
        if (res.empty()) return fail(Error::not_found());
        return RowReader(res[0]).text("name");
    });
    if (!name) return fail(name.error().wrap("failed to get outlet name"));
    s.OutletName = std::move(*name);

    const db::Params outlet = db::Params().add(outlet_id);
    // For the two statements on the ingredients table, which also take the active flag as $2.
    const db::Params outlet_active = db::Params().add(outlet_id).add(true);
    // Ties a count to its params, its error text and the field it fills. The members point at
    // locals and at fields of s, so the table must not outlive this call.
    struct Step {
        const db::Statement& sql;
        const db::Params* params;
        const char* failure;
        std::int64_t* out;
    };
    const Step steps[] = {
        {kCountOutletProducts, &outlet, "failed to count total products", &s.TotalProducts},
        {kCountOutletIngredients, &outlet_active, "failed to count total ingredients", &s.TotalIngredients},
        {kCountLowStockProducts, &outlet, "failed to count low stock products", &s.LowStockProducts},
        {kCountLowStockIngredients, &outlet, "failed to count low stock ingredients", &s.LowStockIngredients},
        {kCountZeroStockProducts, &outlet, "failed to count zero stock products", &s.ZeroStockProducts},
        {kCountZeroStockIngredients, &outlet_active, "failed to count zero stock ingredients",
         &s.ZeroStockIngredients},
    };
    for (const auto& step : steps) {
        auto n = count_of(*db_, ctx, step.sql, *step.params);
        if (!n) return fail(n.error().wrap(step.failure));
        *step.out = *n;
    }

    auto sold = total_sold_from_movements(*db_, ctx, outlet_id, date_from, date_to);
    if (!sold) return fail(sold.error().wrap("failed to get total sold from movements"));
    s.TotalSoldProducts = sold->products;
    s.TotalSoldIngredients = sold->ingredients;

    auto value = GetTotalValueByOutlet(ctx, outlet_id);
    if (!value) return fail(value.error().wrap("failed to get total value"));
    s.TotalValue = *value;
    return s;
}

// Without an outlet the summary keeps its default values and only the lists are read. The same
// limit and offset go to both lists, so a limit of 20 can give 20 products and 20 ingredients.
Result<models::InventoryReportDetail> InventoryRepositoryImpl::GetInventoryReportDetails(
    const appcontext::Context& ctx, const models::InventoryReportFilter& filter) {
    models::InventoryReportDetail detail;
    if (filter.OutletID) {
        auto summary = GetInventoryReportSummary(ctx, *filter.OutletID, filter.DateFrom, filter.DateTo);
        if (!summary) return fail(summary.error().wrap("failed to get report summary"));
        detail.Summary = std::move(*summary);
    }
    auto products = products_details(*db_, ctx, filter);
    if (!products) return fail(products.error().wrap("failed to get products details"));
    detail.Products = std::move(*products);
    auto ingredients = ingredients_details(*db_, ctx, filter);
    if (!ingredients) return fail(ingredients.error().wrap("failed to get ingredients details"));
    detail.Ingredients = std::move(*ingredients);
    return detail;
}

}  // namespace pos::repository
