/*
 * Each operation takes a model request by pointer and returns either a model response or an error,
 * with no wire types in between. The implementation pairs every public operation with a private
 * validator and reaches the processor only after that validator agrees. Because the checks sit
 * inside the service, a caller that does not come through a route gets the same refusals as one
 * that does.
 */
#pragma once
// The analytics service: each request's checks, then the rules of the same name.
// Also called directly by the daily report.

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/analytics_model.hpp"
#include "internal/processor/analytics_processor.hpp"
#include "internal/util/error.hpp"

namespace pos::service {

// Pure interface: callers can hold it without depending on the processor behind the
// implementation. The request pointers are to const, so an operation leaves the caller's request
// as it was.
class AnalyticsService {
public:
    // Lets an implementation be destroyed correctly through a pointer to this interface.
    virtual ~AnalyticsService() = default;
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

// A failed check reads "validation error: <message>"; a failure of the rules
// "<operation prefix>: <rules' text>".
class AnalyticsServiceImpl : public AnalyticsService {
public:
    // Takes the pointer by value and moves it in, which avoids a second reference count change. It
    // must not be null, as the operations dereference it untested.
    explicit AnalyticsServiceImpl(std::shared_ptr<processor::AnalyticsProcessor> analyticsProcessor)
        : analyticsProcessor_(std::move(analyticsProcessor)) {}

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
    // Also does the work for sales requests, so a change here affects both operations. The
    // validators are const and only read the request, hence repeating a check gives the same
    // answer.
    Status validatePaymentMethodAnalyticsRequest(const models::PaymentMethodAnalyticsRequest* req) const;
    Status validateSalesAnalyticsRequest(const models::SalesAnalyticsRequest* req) const;
    // Adds a row limit of 1 to 100 to the shared window check.
    Status validateProductAnalyticsRequest(const models::ProductAnalyticsRequest* req) const;
    // Checks the window alone: unlike the product request above, no limit is tested.
    Status validateProductAnalyticsPerCategoryRequest(const models::ProductAnalyticsPerCategoryRequest* req) const;
    Status validateDashboardAnalyticsRequest(const models::DashboardAnalyticsRequest* req) const;
    // The strictest about its input, testing the pointer itself before any field.
    Status validateProfitLossAnalyticsRequest(const models::ProfitLossAnalyticsRequest* req) const;

    // Shared, so the processor lives at least as long as this service.
    std::shared_ptr<processor::AnalyticsProcessor> analyticsProcessor_;
};

}  // namespace pos::service
