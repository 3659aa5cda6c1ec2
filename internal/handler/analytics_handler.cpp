#include "internal/handler/analytics_handler.hpp"

#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/analytics_contract.hpp"
#include "internal/transformer/analytics_transformer.hpp"
#include "internal/util/error_codes.hpp"

namespace pos::handler {

namespace {

// Every failure is one error with the operation as entity and a textual code
// (status 500); the envelope writer is the only one to log it.
void reply_error(web::Context& c, const char* entity, const util::ErrorCode& code, std::string cause) {
    util::HandleResponse(c, util::BuildErrorResponse(code, entity, std::move(cause)), entity);
}

// Binds the query, sets the caller's organization and (outlet_bound) the
// caller's outlet over whatever the query held; a binding failure is answered.
std::optional<contract::AnalyticsQuery> bind(web::Context& c, const char* entity, contract::AnalyticsQueryKeys keys,
                                             bool outlet_bound) {
    const auto info = appcontext::FromGinContext(c);
    auto q = contract::BindAnalyticsQuery(c, keys);
    if (!q) {
        reply_error(c, entity, util::kCodeInvalidRequest, q.error().text());
        return std::nullopt;
    }
    q->OrganizationID = info.OrganizationID;
    // A caller without an outlet carries the all-zero id, which matches no order.
    if (outlet_bound) q->OutletID = info.OutletID;
    return std::move(*q);
}

template <class Resp>
void reply(web::Context& c, const char* entity, const Result<Resp>& out, util::Json (*to_contract)(const Resp*)) {
    if (!out) return reply_error(c, entity, util::kCodeInternalError, out.error().text());
    util::HandleResponse(c, util::BuildSuccessResponse(to_contract(&*out)), entity);
}

}  // namespace

void AnalyticsHandler::GetPaymentMethodAnalytics(web::Context& c) {
    constexpr const char* kEntity = "AnalyticsHandler::GetPaymentMethodAnalytics";
    auto q = bind(c, kEntity, {.group_by = true, .organization_id = true}, true);
    if (!q) return;
    auto req = transformer::PaymentMethodAnalyticsContractToModel(*q);
    reply(c, kEntity, analyticsService_->GetPaymentMethodAnalytics(c.app_context(), &req),
          transformer::PaymentMethodAnalyticsModelToContract);
}

void AnalyticsHandler::GetSalesAnalytics(web::Context& c) {
    constexpr const char* kEntity = "AnalyticsHandler::GetSalesAnalytics";
    auto q = bind(c, kEntity, {.group_by = true}, true);
    if (!q) return;
    auto req = transformer::SalesAnalyticsContractToModel(*q);
    reply(c, kEntity, analyticsService_->GetSalesAnalytics(c.app_context(), &req),
          transformer::SalesAnalyticsModelToContract);
}

void AnalyticsHandler::GetProductAnalytics(web::Context& c) {
    constexpr const char* kEntity = "AnalyticsHandler::GetProductAnalytics";
    auto q = bind(c, kEntity, {.limit = true}, true);
    if (!q) return;
    auto req = transformer::ProductAnalyticsContractToModel(*q);
    reply(c, kEntity, analyticsService_->GetProductAnalytics(c.app_context(), &req),
          transformer::ProductAnalyticsModelToContract);
}

void AnalyticsHandler::GetProductAnalyticsPerCategory(web::Context& c) {
    constexpr const char* kEntity = "AnalyticsHandler::GetProductAnalyticsPerCategory";
    auto q = bind(c, kEntity, {}, true);
    if (!q) return;
    auto req = transformer::ProductAnalyticsPerCategoryContractToModel(*q);
    reply(c, kEntity, analyticsService_->GetProductAnalyticsPerCategory(c.app_context(), &req),
          transformer::ProductAnalyticsPerCategoryModelToContract);
}

void AnalyticsHandler::GetDashboardAnalytics(web::Context& c) {
    constexpr const char* kEntity = "AnalyticsHandler::GetDashboardAnalytics";
    auto q = bind(c, kEntity, {}, true);
    if (!q) return;
    auto req = transformer::DashboardAnalyticsContractToModel(*q);
    reply(c, kEntity, analyticsService_->GetDashboardAnalytics(c.app_context(), &req),
          transformer::DashboardAnalyticsModelToContract);
}

void AnalyticsHandler::GetProfitLossAnalytics(web::Context& c) {
    constexpr const char* kEntity = "AnalyticsHandler::GetProfitLossAnalytics";
    // Organization only: the outlet is the query's, none meaning every outlet.
    auto q = bind(c, kEntity, {.group_by = true}, false);
    if (!q) return;
    auto req = transformer::ProfitLossAnalyticsContractToModel(*q);
    if (!req) return reply_error(c, kEntity, util::kCodeInvalidRequest, req.error().text());
    reply(c, kEntity, analyticsService_->GetProfitLossAnalytics(c.app_context(), &*req),
          transformer::ProfitLossAnalyticsModelToContract);
}

}  // namespace pos::handler
