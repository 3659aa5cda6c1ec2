/*
 * Declares the analytics operations as an abstract interface, along with the implementation that
 * answers them from a repository. Each operation takes the caller's context and a request, and
 * returns either a filled response or an error. The implementation's only member is the repository
 * pointer, so no result is carried from one call to the next and the methods can be called in any
 * order.
 */
#pragma once
// The analytics rules: defaults, the store's figures, and the totals, averages
// and percentages computed from them; the dashboard combines four reads.

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/analytics_model.hpp"
#include "internal/repository/analytics_repository.hpp"
#include "internal/util/error.hpp"

namespace pos::processor {

// Code that depends on this type alone can be given another implementation. Requests are passed as
// pointers, and the implementation below reads through them at once without a null test, so req
// must point to a request that lives for the whole call.
class AnalyticsProcessor {
public:
    // Virtual so that deleting an implementation through a pointer to this interface runs the
    // right destructor.
    virtual ~AnalyticsProcessor() = default;
    virtual Result<models::DashboardAnalyticsResponse> GetDashboardAnalytics(
        const appcontext::Context& ctx, const models::DashboardAnalyticsRequest* req) = 0;
    virtual Result<models::PaymentMethodAnalyticsResponse> GetPaymentMethodAnalytics(
        const appcontext::Context& ctx, const models::PaymentMethodAnalyticsRequest* req) = 0;
    virtual Result<models::ProductAnalyticsResponse> GetProductAnalytics(
        const appcontext::Context& ctx, const models::ProductAnalyticsRequest* req) = 0;
    virtual Result<models::ProductAnalyticsPerCategoryResponse> GetProductAnalyticsPerCategory(
        const appcontext::Context& ctx, const models::ProductAnalyticsPerCategoryRequest* req) = 0;
    virtual Result<models::ProfitLossAnalyticsResponse> GetProfitLossAnalytics(
        const appcontext::Context& ctx, const models::ProfitLossAnalyticsRequest* req) = 0;
    virtual Result<models::SalesAnalyticsResponse> GetSalesAnalytics(const appcontext::Context& ctx,
                                                                     const models::SalesAnalyticsRequest* req) = 0;
};

// The dashboard method calls the product, payment method and sales methods of this same object, so
// a change to their defaults or errors also shows in the dashboard.
class AnalyticsProcessorImpl : public AnalyticsProcessor {
public:
    explicit AnalyticsProcessorImpl(std::shared_ptr<repository::AnalyticsRepository> analyticsRepo)
        : analyticsRepo_(std::move(analyticsRepo)) {}

    Result<models::DashboardAnalyticsResponse> GetDashboardAnalytics(
        const appcontext::Context& ctx, const models::DashboardAnalyticsRequest* req) override;
    Result<models::PaymentMethodAnalyticsResponse> GetPaymentMethodAnalytics(
        const appcontext::Context& ctx, const models::PaymentMethodAnalyticsRequest* req) override;
    Result<models::ProductAnalyticsResponse> GetProductAnalytics(const appcontext::Context& ctx,
                                                                 const models::ProductAnalyticsRequest* req) override;
    Result<models::ProductAnalyticsPerCategoryResponse> GetProductAnalyticsPerCategory(
        const appcontext::Context& ctx, const models::ProductAnalyticsPerCategoryRequest* req) override;
    Result<models::ProfitLossAnalyticsResponse> GetProfitLossAnalytics(
        const appcontext::Context& ctx, const models::ProfitLossAnalyticsRequest* req) override;
    Result<models::SalesAnalyticsResponse> GetSalesAnalytics(const appcontext::Context& ctx,
                                                             const models::SalesAnalyticsRequest* req) override;

private:
    // Must hold a repository before the first call, since the methods use it without a test.
    // Shared ownership keeps it alive as long as this object.
    std::shared_ptr<repository::AnalyticsRepository> analyticsRepo_;
};

}  // namespace pos::processor
