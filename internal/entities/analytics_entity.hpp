#pragma once
// The records the analytics queries fill: one field per result column, read by
// the column alias of the same name.

#include <cstdint>
#include <vector>

#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct PaymentMethodAnalytics {
    util::Uuid PaymentMethodID{};       // payment_method_id
    std::string PaymentMethodName;      // payment_method_name
    std::string PaymentMethodType;      // payment_method_type
    double TotalAmount = 0;             // total_amount
    std::int64_t OrderCount = 0;        // order_count
    std::int64_t PaymentCount = 0;      // payment_count
};

struct SalesAnalytics {
    util::Timestamp Date{};             // date
    double Sales = 0;                   // sales
    std::int64_t Orders = 0;            // orders
    std::int64_t Items = 0;             // items
    double Tax = 0;                     // tax
    double Discount = 0;                // discount
    double NetSales = 0;                // net_sales
};

struct ProductAnalytics {
    util::Uuid ProductID{};             // product_id
    std::string ProductName;            // product_name
    util::Uuid CategoryID{};            // category_id
    std::string CategoryName;           // category_name
    std::int64_t QuantitySold = 0;      // quantity_sold
    double Revenue = 0;                 // revenue
    double AveragePrice = 0;            // average_price
    std::int64_t OrderCount = 0;        // order_count
};

struct ProductAnalyticsPerCategory {
    util::Uuid CategoryID{};            // category_id
    std::string CategoryName;           // category_name
    double TotalRevenue = 0;            // total_revenue
    std::int64_t TotalQuantity = 0;     // total_quantity
    std::int64_t ProductCount = 0;      // product_count
    std::int64_t OrderCount = 0;        // order_count
};

struct DashboardOverview {
    double TotalSales = 0;              // total_sales
    std::int64_t TotalOrders = 0;       // total_orders
    double AverageOrderValue = 0;       // average_order_value
    std::int64_t TotalCustomers = 0;    // total_customers
    std::int64_t VoidedOrders = 0;      // voided_orders
    std::int64_t RefundedOrders = 0;    // refunded_orders
};

struct ProfitLossSummary {
    double TotalRevenue = 0;            // total_revenue
    double TotalCost = 0;               // total_cost
    double GrossProfit = 0;             // gross_profit
    double GrossProfitMargin = 0;       // gross_profit_margin
    double TotalTax = 0;                // total_tax
    double TotalDiscount = 0;           // total_discount
    double NetProfit = 0;               // net_profit
    double NetProfitMargin = 0;         // net_profit_margin
    std::int64_t TotalOrders = 0;       // total_orders
    double AverageProfit = 0;           // average_profit
    double ProfitabilityRatio = 0;      // profitability_ratio
};

struct ProfitLossData {
    util::Timestamp Date{};             // date
    double Revenue = 0;                 // revenue
    double Cost = 0;                    // cost
    double GrossProfit = 0;             // gross_profit
    double GrossProfitMargin = 0;       // gross_profit_margin
    double Tax = 0;                     // tax
    double Discount = 0;                // discount
    double NetProfit = 0;               // net_profit
    double NetProfitMargin = 0;         // net_profit_margin
    std::int64_t Orders = 0;            // orders
};

struct ProductProfitData {
    util::Uuid ProductID{};             // product_id
    std::string ProductName;            // product_name
    util::Uuid CategoryID{};            // category_id
    std::string CategoryName;           // category_name
    std::int64_t QuantitySold = 0;      // quantity_sold
    double Revenue = 0;                 // revenue
    double Cost = 0;                    // cost
    double GrossProfit = 0;             // gross_profit
    double GrossProfitMargin = 0;       // gross_profit_margin
    double AveragePrice = 0;            // average_price
    double AverageCost = 0;             // average_cost
    double ProfitPerUnit = 0;           // profit_per_unit
};

struct ProfitLossAnalytics {
    ProfitLossSummary Summary;
    std::vector<ProfitLossData> Data;
    std::vector<ProductProfitData> ProductData;
};

}  // namespace pos::entities
