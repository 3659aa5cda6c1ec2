/*
 * Copies inventory requests into models, and stock rows and reports into replies. Stock rows keep
 * their ids and times as the model holds them, while the reports turn both into text with
 * to_string and seconds_text. The detail report reuses the summary conversion and passes its
 * product and ingredient rows through copy_stock_figures, which keeps the shared figures alike in
 * both.
 */
#include "internal/transformer/inventory_transformer.hpp"

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::transformer {

namespace {

// Whole seconds with the zone offset; a time never set reads as Go's zero time.
std::string seconds_text(const util::Timestamp& t) {
    // Tested before formatting, so format_rfc3339_seconds is not called with an unset time.
    if (t.is_zero()) return "0001-01-01T00:00:00Z";
    return util::format_rfc3339_seconds(t);
}

// The figures both report rows carry, from "quantity" to "updated_at".
template <class From, class To>
void copy_stock_figures(const From& from, To& to) {
    // The fields are matched by name, so each row type used here must have all of them; a figure
    // added to both rows belongs here, not in the two loops below.
    to.Quantity = from.Quantity;
    to.ReorderLevel = from.ReorderLevel;
    to.UnitCost = from.UnitCost;
    to.TotalValue = from.TotalValue;
    to.TotalIn = from.TotalIn;
    to.TotalOut = from.TotalOut;
    to.IsLowStock = from.IsLowStock;
    to.IsZeroStock = from.IsZeroStock;
    to.UpdatedAt = seconds_text(from.UpdatedAt);
}

}  // namespace

models::CreateInventoryRequest CreateInventoryRequestToModel(const contract::CreateInventoryRequest& req) {
    // The outlet comes before the product here, the reverse of the adjustment below; mixing up the
    // two orders could swap the ids unnoticed.
    return {req.OutletID, req.ProductID, req.Quantity, req.ReorderLevel};
}

models::UpdateInventoryRequest UpdateInventoryRequestToModel(const contract::UpdateInventoryRequest& req) {
    // Carries only the two figures; the product and outlet are not part of an update.
    return {req.Quantity, req.ReorderLevel};
}

models::InventoryAdjustmentRequest AdjustInventoryRequestToModel(const contract::AdjustInventoryRequest& req) {
    // Delta and Reason are passed on unchecked, so a zero or negative Delta reaches the rules as
    // it is.
    return {req.ProductID, req.OutletID, req.Delta, req.Reason};
}

contract::InventoryResponse InventoryModelResponseToResponse(const models::InventoryResponse& r) {
    contract::InventoryResponse out;
    out.ID = r.ID;
    out.OutletID = r.OutletID;
    out.ProductID = r.ProductID;
    out.Quantity = r.Quantity;
    out.ReorderLevel = r.ReorderLevel;
    out.IsLowStock = r.IsLowStock;
    // Copied as a time, unlike the report rows, where UpdatedAt becomes text.
    out.UpdatedAt = r.UpdatedAt;
    out.ProductName = r.ProductName;
    return out;
}

std::vector<contract::InventoryResponse> InventoryToResponses(const std::vector<models::InventoryResponse>& rows) {
    std::vector<contract::InventoryResponse> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(InventoryModelResponseToResponse(r));
    return out;
}

// Counts and values are copied as they come, with products and ingredients kept apart. The outlet
// id and the time of generation become text, so a report whose GeneratedAt was never set shows
// 0001-01-01T00:00:00Z.
contract::InventoryReportSummaryResponse InventoryReportSummaryToResponse(const models::InventoryReportSummary& s) {
    contract::InventoryReportSummaryResponse out;
    out.TotalProducts = s.TotalProducts;
    out.TotalIngredients = s.TotalIngredients;
    out.TotalValue = s.TotalValue;
    out.LowStockProducts = s.LowStockProducts;
    out.LowStockIngredients = s.LowStockIngredients;
    out.ZeroStockProducts = s.ZeroStockProducts;
    out.ZeroStockIngredients = s.ZeroStockIngredients;
    out.TotalSoldProducts = s.TotalSoldProducts;
    out.TotalSoldIngredients = s.TotalSoldIngredients;
    out.OutletID = util::to_string(s.OutletID);
    out.OutletName = s.OutletName;
    out.GeneratedAt = seconds_text(s.GeneratedAt);
    return out;
}

contract::InventoryReportDetailResponse InventoryReportDetailToResponse(const models::InventoryReportDetail& d) {
    contract::InventoryReportDetailResponse out;
    // The summary is optional: when absent, the reply's Summary keeps its default and both lists
    // are still filled.
    if (d.Summary) out.Summary = InventoryReportSummaryToResponse(*d.Summary);
    out.Products.reserve(d.Products.size());
    for (const auto& p : d.Products) {
        contract::InventoryProductDetailResponse r;
        r.ID = util::to_string(p.ID);
        r.ProductID = util::to_string(p.ProductID);
        r.ProductName = p.ProductName;
        r.CategoryName = p.CategoryName;
        // Fills the remaining figures; only the ids and names differ between the two kinds of row.
        copy_stock_figures(p, r);
        // r is created anew in each pass, so moving it into the list leaves nothing behind for the
        // next row.
        out.Products.push_back(std::move(r));
    }
    out.Ingredients.reserve(d.Ingredients.size());
    // Same steps as for products, with the unit name in place of the category name.
    for (const auto& i : d.Ingredients) {
        contract::InventoryIngredientDetailResponse r;
        r.ID = util::to_string(i.ID);
        r.IngredientID = util::to_string(i.IngredientID);
        r.IngredientName = i.IngredientName;
        r.UnitName = i.UnitName;
        copy_stock_figures(i, r);
        out.Ingredients.push_back(std::move(r));
    }
    return out;
}

}  // namespace pos::transformer
