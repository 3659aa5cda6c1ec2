/*
 * Passive records for two uses: creating, changing and returning the stock of a product in an
 * outlet, and the report, where a filter goes in and a summary with product and ingredient rows
 * comes out. Optional request fields tell "not given" apart from 0 or false. The flags and totals
 * are stored values that nothing here derives, so the code that fills a record must keep them in
 * step with its quantities.
 */
#pragma once
// Domain shapes of product stock per outlet and of the inventory report.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

struct CreateInventoryRequest {
    util::Uuid OutletID{};
    util::Uuid ProductID{};
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
};

// Absent fields leave the stored values unchanged.
struct UpdateInventoryRequest {
    // Setting the optional to 0 asks for a stock of zero; leaving it empty keeps the stored
    // quantity.
    std::optional<std::int64_t> Quantity;
    std::optional<std::int64_t> ReorderLevel;
};

struct InventoryAdjustmentRequest {
    util::Uuid ProductID{};
    util::Uuid OutletID{};
    // A signed change and not a new level: with 10 in stock, -3 stands for 7 afterwards.
    std::int64_t Delta = 0;
    std::string Reason;
};

struct InventoryResponse {
    util::Uuid ID{};
    util::Uuid OutletID{};
    util::Uuid ProductID{};
    std::string ProductName;  // empty when the row was read without its product
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
    // Not computed from the two numbers above: Quantity 3 with ReorderLevel 5 still reads false
    // until the flag is set.
    bool IsLowStock = false;
    util::Timestamp UpdatedAt{};
};

// ---- inventory report ----

struct InventoryReportFilter {
    std::optional<util::Uuid> OutletID;
    std::optional<util::Uuid> CategoryID;
    // Has three states, so an explicit false can be told from a filter that was not given.
    std::optional<bool> ShowLowStock;
    std::optional<bool> ShowZeroStock;
    std::optional<std::string> Search;
    std::optional<std::int64_t> Limit;
    std::optional<std::int64_t> Offset;
    std::optional<util::Timestamp> DateFrom;
    std::optional<util::Timestamp> DateTo;
};

struct InventoryReportSummary {
    std::int64_t TotalProducts = 0;
    std::int64_t TotalIngredients = 0;
    // Money and sold amounts are doubles, while the counts of products and ingredients are whole
    // numbers.
    double TotalValue = 0;
    std::int64_t LowStockProducts = 0;
    std::int64_t LowStockIngredients = 0;
    std::int64_t ZeroStockProducts = 0;
    std::int64_t ZeroStockIngredients = 0;
    double TotalSoldProducts = 0;
    double TotalSoldIngredients = 0;
    util::Uuid OutletID{};
    std::string OutletName;
    util::Timestamp GeneratedAt{};
};

struct InventoryProductDetail {
    util::Uuid ID{};  // the stock row
    util::Uuid ProductID{};
    std::string ProductName;
    std::string CategoryName;
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
    double UnitCost = 0;
    double TotalValue = 0;
    double TotalIn = 0;
    double TotalOut = 0;
    bool IsLowStock = false;
    // Kept apart from IsLowStock, so a row can carry both flags.
    bool IsZeroStock = false;
    util::Timestamp UpdatedAt{};
};

struct InventoryIngredientDetail {
    util::Uuid ID{};  // the ingredient
    util::Uuid IngredientID{};
    std::string IngredientName;
    std::string UnitName;
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
    double UnitCost = 0;
    double TotalValue = 0;
    double TotalIn = 0;
    double TotalOut = 0;
    bool IsLowStock = false;
    bool IsZeroStock = false;
    util::Timestamp UpdatedAt{};
};

struct InventoryReportDetail {
    // Test it before reading; the two lists below are plain vectors and are simply empty when
    // there are no rows.
    std::optional<InventoryReportSummary> Summary;  // absent when no outlet was given
    std::vector<InventoryProductDetail> Products;
    std::vector<InventoryIngredientDetail> Ingredients;
};

}  // namespace pos::models
