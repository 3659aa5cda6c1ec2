/*
 * Declares the interface through which callers ask for sales, payment, product and profit figures,
 * and the implementation that answers from a database. A call's arguments become statement
 * parameters, the returned rows go through the free Scan functions, and the caller gets an entity
 * or a list wrapped in a Result that may hold an error instead. The Scan functions stand outside
 * the class, so a row can be converted without a repository. The database handle is the only
 * member and is set in the constructor, so no call depends on an earlier one.
 */
#pragma once
// The analytics store: read-only aggregates over the sales tables of one
// organization (optionally one outlet) for a window of time. Each question is
// one statement (three for profit and loss) aggregated by the database.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/analytics_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// Every operation filters on the organization, the window (both bounds
// included) and, when given, the outlet; database errors come back unchanged.
// group_by picks one of a fixed set of bucket expressions ("hour", "week",
// "month"; anything else buckets by day) and never enters the statement text.
class AnalyticsRepository {
public:
    // Virtual so that deleting an implementation through a pointer to this interface runs the
    // derived destructor.
    virtual ~AnalyticsRepository() = default;

    // A window without orders gives zeros, since the figures are aggregated without grouping.
    virtual Result<entities::DashboardOverview> GetDashboardOverview(const appcontext::Context& ctx,
                                                                     const util::Uuid& organizationID,
                                                                     const std::optional<util::Uuid>& outletID,
                                                                     const util::Timestamp& dateFrom,
                                                                     const util::Timestamp& dateTo) = 0;
    // Sorted by amount, largest first. A payment made inside the window counts even when its order
    // was placed before it.
    virtual Result<std::vector<entities::PaymentMethodAnalytics>> GetPaymentMethodAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo) = 0;
    // Sorted by revenue, highest first. limit is bound to the statement's LIMIT as passed: 0 gives
    // no rows, and PostgreSQL refuses a negative value.
    virtual Result<std::vector<entities::ProductAnalytics>> GetProductAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo, std::int64_t limit) = 0;
    // Sorted by revenue, highest first. A category with no lines in the window is left out rather
    // than listed with zeros.
    virtual Result<std::vector<entities::ProductAnalyticsPerCategory>> GetProductAnalyticsPerCategory(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo) = 0;
    // groupBy shapes only the Data series; the summary and the product list cover the window as a
    // whole.
    virtual Result<entities::ProfitLossAnalytics> GetProfitLossAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo, const std::string& groupBy) = 0;
    // Buckets come in ascending order and empty ones are absent, so a caller that needs a
    // continuous series has to fill the gaps. Two windows that share a bound both count an order
    // placed exactly on it.
    virtual Result<std::vector<entities::SalesAnalytics>> GetSalesAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo, const std::string& groupBy) = 0;
};

// Rows of the statements, read by their column aliases.
entities::DashboardOverview ScanDashboardOverviewRow(const db::Row& row, std::string_view prefix = "");
entities::PaymentMethodAnalytics ScanPaymentMethodAnalyticsRow(const db::Row& row, std::string_view prefix = "");
entities::SalesAnalytics ScanSalesAnalyticsRow(const db::Row& row, std::string_view prefix = "");
entities::ProductAnalytics ScanProductAnalyticsRow(const db::Row& row, std::string_view prefix = "");
entities::ProductAnalyticsPerCategory ScanProductAnalyticsPerCategoryRow(const db::Row& row,
                                                                          std::string_view prefix = "");
entities::ProfitLossSummary ScanProfitLossSummaryRow(const db::Row& row, std::string_view prefix = "");
entities::ProfitLossData ScanProfitLossDataRow(const db::Row& row, std::string_view prefix = "");
entities::ProductProfitData ScanProductProfitDataRow(const db::Row& row, std::string_view prefix = "");

class AnalyticsRepositoryImpl : public AnalyticsRepository {
public:
    // Takes a share in the ownership of db, which must not be null because the query methods
    // dereference it without a check.
    explicit AnalyticsRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<entities::DashboardOverview> GetDashboardOverview(const appcontext::Context& ctx,
                                                             const util::Uuid& organizationID,
                                                             const std::optional<util::Uuid>& outletID,
                                                             const util::Timestamp& dateFrom,
                                                             const util::Timestamp& dateTo) override;
    Result<std::vector<entities::PaymentMethodAnalytics>> GetPaymentMethodAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo) override;
    Result<std::vector<entities::ProductAnalytics>> GetProductAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo, std::int64_t limit) override;
    Result<std::vector<entities::ProductAnalyticsPerCategory>> GetProductAnalyticsPerCategory(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo) override;
    Result<entities::ProfitLossAnalytics> GetProfitLossAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo, const std::string& groupBy) override;
    Result<std::vector<entities::SalesAnalytics>> GetSalesAnalytics(
        const appcontext::Context& ctx, const util::Uuid& organizationID, const std::optional<util::Uuid>& outletID,
        const util::Timestamp& dateFrom, const util::Timestamp& dateTo, const std::string& groupBy) override;

private:
    // Keeps the database object alive for as long as the repository exists; the query methods use
    // it but never replace it.
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
