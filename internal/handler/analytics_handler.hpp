#pragma once
// The analytics routes under /api/v1/analytics.

#include <memory>

#include "internal/service/analytics_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class AnalyticsHandler {
public:
    explicit AnalyticsHandler(std::shared_ptr<service::AnalyticsService> analyticsService)
        : analyticsService_(std::move(analyticsService)) {}

    void GetPaymentMethodAnalytics(web::Context& c);
    void GetSalesAnalytics(web::Context& c);
    void GetProductAnalytics(web::Context& c);
    void GetProductAnalyticsPerCategory(web::Context& c);
    void GetDashboardAnalytics(web::Context& c);
    void GetProfitLossAnalytics(web::Context& c);

private:
    std::shared_ptr<service::AnalyticsService> analyticsService_;
};

}  // namespace pos::handler
