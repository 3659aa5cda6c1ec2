/*
 * Plain data carriers with no logic: a request gives the organization, an optional outlet and a
 * time window, and the matching response repeats these through a common base and adds rows and,
 * for some reports, totals. Several names are aliases of one struct, so a field added to it
 * appears in each of those reports. Nothing here computes or checks a value; totals, averages and
 * shares stay 0 until the code that builds the response sets them.
 */
#pragma once
// The analytics requests and results passed between the handler, the service
// and the processor. Row records are the store's records (the same fields and
// JSON keys); the payment-method row adds its share of the total.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/entities/analytics_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::models {

// ---- requests ----
struct PaymentMethodAnalyticsRequest {
    // The sales and profit-loss requests are this very type, so functions cannot be overloaded on
    // the three names.
    util::Uuid OrganizationID{};
    // Empty means that no outlet was named, which is distinct from an all-zero id.
    std::optional<util::Uuid> OutletID;
    util::Timestamp DateFrom{};
    util::Timestamp DateTo{};
    std::string GroupBy;
};
using SalesAnalyticsRequest = PaymentMethodAnalyticsRequest;
using ProfitLossAnalyticsRequest = PaymentMethodAnalyticsRequest;

struct ProductAnalyticsRequest {
    util::Uuid OrganizationID{};
    std::optional<util::Uuid> OutletID;
    util::Timestamp DateFrom{};
    util::Timestamp DateTo{};
    // Starts at 0, so the code that builds the request has to choose a limit or the reader has to
    // handle 0.
    std::int64_t Limit = 0;
};

// Also serves as the dashboard request; it has neither a grouping nor a limit.
struct ProductAnalyticsPerCategoryRequest {
    util::Uuid OrganizationID{};
    std::optional<util::Uuid> OutletID;
    util::Timestamp DateFrom{};
    util::Timestamp DateTo{};
};
using DashboardAnalyticsRequest = ProductAnalyticsPerCategoryRequest;

// ---- rows ----
struct PaymentMethodAnalyticsData {
    util::Uuid PaymentMethodID{};
    std::string PaymentMethodName;
    std::string PaymentMethodType;
    double TotalAmount = 0;
    std::int64_t OrderCount = 0;
    std::int64_t PaymentCount = 0;
    // Derived from the other rows as well as this one, so it has to be recomputed when rows are
    // added or removed.
    double Percentage = 0;
};
using SalesAnalyticsData = entities::SalesAnalytics;
using ProductAnalyticsData = entities::ProductAnalytics;
using ProductAnalyticsPerCategoryData = entities::ProductAnalyticsPerCategory;
using DashboardOverview = entities::DashboardOverview;
using ProfitLossSummary = entities::ProfitLossSummary;
using ProfitLossData = entities::ProfitLossData;
using ProductProfitData = entities::ProductProfitData;

// ---- summaries ----
struct PaymentMethodSummary {
    double TotalAmount = 0;
    std::int64_t TotalOrders = 0;
    std::int64_t TotalPayments = 0;
    double AverageOrderValue = 0;
};

struct SalesSummary {
    double TotalSales = 0;
    std::int64_t TotalOrders = 0;
    std::int64_t TotalItems = 0;
    double AverageOrderValue = 0;
    double TotalTax = 0;
    double TotalDiscount = 0;
    double NetSales = 0;
};

// ---- results; the window is the request's ----
struct AnalyticsWindow {
    // As a base class it comes first in aggregate initialization and takes its own braces:
    // {{organization, outlet, from, to}, ...}. Its fields are read directly on each response.
    util::Uuid OrganizationID{};
    std::optional<util::Uuid> OutletID;
    util::Timestamp DateFrom{};
    util::Timestamp DateTo{};
};

struct PaymentMethodAnalyticsResponse : AnalyticsWindow {
    std::string GroupBy;
    PaymentMethodSummary Summary;
    std::vector<PaymentMethodAnalyticsData> Data;
};

struct SalesAnalyticsResponse : AnalyticsWindow {
    std::string GroupBy;
    SalesSummary Summary;
    std::vector<SalesAnalyticsData> Data;
};

struct ProductAnalyticsResponse : AnalyticsWindow {
    std::vector<ProductAnalyticsData> Data;
};

struct ProductAnalyticsPerCategoryResponse : AnalyticsWindow {
    std::vector<ProductAnalyticsPerCategoryData> Data;
};

// Reuses the row types of the single reports, so a change to one of those rows also changes the
// dashboard.
struct DashboardAnalyticsResponse : AnalyticsWindow {
    DashboardOverview Overview;
    std::vector<ProductAnalyticsData> TopProducts;
    std::vector<PaymentMethodAnalyticsData> PaymentMethods;
    std::vector<SalesAnalyticsData> RecentSales;
};

struct ProfitLossAnalyticsResponse : AnalyticsWindow {
    std::string GroupBy;
    ProfitLossSummary Summary;
    std::vector<ProfitLossData> Data;
    std::vector<ProductProfitData> ProductData;
};

}  // namespace pos::models
