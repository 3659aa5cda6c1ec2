/*
 * Holds the data passed between the inventory routes and their JSON. Request structs are filled by
 * the Decode functions, or from the query string for the list, and start from defaults that stand
 * when a field is not set. Reply structs are filled by the caller and then written by their
 * to_json, which changes nothing in them. Stock rows and restock replies carry typed ids and
 * times, while the report structs carry both as ready text.
 */
#pragma once
// HTTP shapes of the inventory routes: stock rows per outlet, adjustment,
// restock and the inventory report.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// The braces value-initialise the ids, so an id that the body leaves out has a defined value
// instead of an indeterminate one.
struct CreateInventoryRequest {
    util::Uuid OutletID{};
    util::Uuid ProductID{};
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
};

// An empty optional means the field was not given, which plain integers could not tell from 0.
struct UpdateInventoryRequest {
    std::optional<std::int64_t> Quantity;
    std::optional<std::int64_t> ReorderLevel;
};

// Filled by the list handler from the query string.
struct ListInventoryRequest {
    // An empty optional means no filter value was given, so false remains distinct from absent for
    // the two stock flags.
    std::optional<util::Uuid> OutletID;
    std::optional<util::Uuid> ProductID;
    std::optional<util::Uuid> CategoryID;
    std::optional<bool> LowStockOnly;
    std::optional<bool> ZeroStockOnly;
    std::string Search;
    std::int64_t Page = 1;
    std::int64_t Limit = 10;
};

// Delta is signed, so it can express a decrease as well as an increase.
struct AdjustInventoryRequest {
    util::Uuid ProductID{};
    util::Uuid OutletID{};
    std::int64_t Delta = 0;
    std::string Reason;
};

// One stock row. "product" carries only the product's id and name; "outlet" is never written.
struct InventoryResponse {
    util::Uuid ID{};
    util::Uuid OutletID{};
    util::Uuid ProductID{};
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
    bool IsLowStock = false;
    util::Timestamp UpdatedAt{};
    std::string ProductName;

    util::Json to_json() const;
};

// {"inventory":[...],"total_count","page","limit","total_pages"}
struct ListInventoryResponse : PagedList<InventoryResponse> {
    // The qualified name is needed: this to_json hides the base one that takes the list's key, and
    // an unqualified call with "inventory" would not compile.
    util::Json to_json() const { return PagedList::to_json("inventory"); }
};

util::Json InventoryResponsesJson(const std::vector<InventoryResponse>& rows);

// ---- restock ----

struct RestockItem {
    util::Uuid ItemID{};
    std::string ItemType;  // "PRODUCT" or "INGREDIENT"
    std::int64_t Quantity = 0;
};

// Items is empty both for a body without the list and for one with [], so the two cannot be told
// apart after decoding.
struct RestockInventoryRequest {
    util::Uuid OutletID{};
    std::vector<RestockItem> Items;
    std::string Reason;
};

// The outcome for one item. The three quantities are independent fields that to_json copies as
// they stand, so whoever fills the struct must set all of them; none is worked out from the
// others.
struct RestockItemResult {
    util::Uuid ItemID{};
    std::string ItemType;
    std::string ItemName;
    std::int64_t PreviousQty = 0;
    std::int64_t NewQty = 0;
    std::int64_t AddedQty = 0;
    bool Success = false;
    std::string Error;  // left out when empty

    util::Json to_json() const;
};

struct RestockInventoryResponse {
    util::Uuid OutletID{};
    std::vector<RestockItemResult> Items;
    std::string Reason;
    util::Timestamp RestockedAt{};

    util::Json to_json() const;
};

// ---- inventory report ----

struct InventoryReportSummaryResponse {
    std::int64_t TotalProducts = 0;
    std::int64_t TotalIngredients = 0;
    double TotalValue = 0;
    std::int64_t LowStockProducts = 0;
    std::int64_t LowStockIngredients = 0;
    std::int64_t ZeroStockProducts = 0;
    std::int64_t ZeroStockIngredients = 0;
    double TotalSoldProducts = 0;
    double TotalSoldIngredients = 0;
    std::string OutletID;
    std::string OutletName;
    std::string GeneratedAt;

    util::Json to_json() const;
};

// The members from Quantity to UpdatedAt must keep the same names as in the ingredient row, since
// one shared template writes them for both.
struct InventoryProductDetailResponse {
    std::string ID;
    std::string ProductID;
    std::string ProductName;
    std::string CategoryName;
    std::int64_t Quantity = 0;
    std::int64_t ReorderLevel = 0;
    double UnitCost = 0;
    double TotalValue = 0;
    double TotalIn = 0;
    double TotalOut = 0;
    bool IsLowStock = false;
    bool IsZeroStock = false;
    std::string UpdatedAt;

    util::Json to_json() const;
};

struct InventoryIngredientDetailResponse {
    std::string ID;
    std::string IngredientID;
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
    std::string UpdatedAt;

    util::Json to_json() const;
};

// Summary alone can be missing as a whole; an empty Ingredients list is written as [], just like
// Products.
struct InventoryReportDetailResponse {
    std::optional<InventoryReportSummaryResponse> Summary;  // null when absent
    std::vector<InventoryProductDetailResponse> Products;    // [] when empty
    std::vector<InventoryIngredientDetailResponse> Ingredients;

    util::Json to_json() const;
};

// ---- body decoding (failure texts as the JSON binder words them) ----

Result<CreateInventoryRequest> DecodeCreateInventoryRequest(const nlohmann::json& body);
Result<UpdateInventoryRequest> DecodeUpdateInventoryRequest(const nlohmann::json& body);
Result<AdjustInventoryRequest> DecodeAdjustInventoryRequest(const nlohmann::json& body);
Result<RestockInventoryRequest> DecodeRestockInventoryRequest(const nlohmann::json& body);

}  // namespace pos::contract
