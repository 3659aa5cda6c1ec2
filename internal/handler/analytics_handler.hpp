/*
 * Declares the handlers that answer the analytics reads, each taking one request context and
 * writing its reply into it. They share the service and keep no state per request, so everything
 * about a call lives in the context.
 */
#pragma once
// The analytics routes under /api/v1/analytics.

#include <memory>

#include "internal/service/analytics_service.hpp"
#include "internal/util/response.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class AnalyticsHandler {
public:
    // Both pointers are taken by value and moved in, so the handler shares ownership with whoever
    // built it.
    AnalyticsHandler(std::shared_ptr<service::AnalyticsService> analyticsService,
                     std::shared_ptr<util::SuccessFlagReplier> replier)
        : analyticsService_(std::move(analyticsService)), replier_(std::move(replier)) {}

    void GetPaymentMethodAnalytics(web::Context& c);
    void GetSalesAnalytics(web::Context& c);
    void GetProductAnalytics(web::Context& c);
    void GetProductAnalyticsPerCategory(web::Context& c);
    void GetDashboardAnalytics(web::Context& c);
    void GetProfitLossAnalytics(web::Context& c);

private:
    std::shared_ptr<service::AnalyticsService> analyticsService_;
    std::shared_ptr<util::SuccessFlagReplier> replier_;
};

}  // namespace pos::handler
