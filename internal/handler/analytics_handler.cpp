/*
 * Answers the analytics reads, all by the same path: bind the query, fix its scope to the caller,
 * turn it into a service model, call the service and turn the result back into its contract form.
 * bind and reply hold the shared ends of that path, and the handlers differ in their route, query
 * keys and transformers. Profit and loss departs from it twice: the outlet stays the client's
 * choice, and its transformation can fail.
 */
#include "internal/handler/analytics_handler.hpp"

#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/analytics_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/transformer/analytics_transformer.hpp"
#include "internal/util/error_codes.hpp"

namespace pos::handler {

namespace {

// Every refusal and failure is one error naming the route as its entity, with a
// textual code (status 500); the envelope writer is the only one to log it.
constexpr Route route(std::string_view method) {
    return Route{.method = method, .refuse = &RefuseNamingRoute, .quiet = true};
}

// The name given here is sent to clients as the entity of an error, so renaming one changes the
// answer as well as the log.
constexpr Route kPaymentMethods = route("AnalyticsHandler::GetPaymentMethodAnalytics");
constexpr Route kSales = route("AnalyticsHandler::GetSalesAnalytics");
constexpr Route kProducts = route("AnalyticsHandler::GetProductAnalytics");
constexpr Route kCategories = route("AnalyticsHandler::GetProductAnalyticsPerCategory");
constexpr Route kDashboard = route("AnalyticsHandler::GetDashboardAnalytics");
constexpr Route kProfitLoss = route("AnalyticsHandler::GetProfitLossAnalytics");

constexpr const char* kBindingFailed = "query binding failed";
constexpr const char* kServiceFailed = "service failed";

// Binds the query, sets the caller's organization and (outlet_bound) the
// caller's outlet over whatever the query held; a binding failure is answered.
std::optional<contract::AnalyticsQuery> bind(web::Context& c, const Route& r, contract::AnalyticsQueryKeys keys,
                                             bool outlet_bound) {
    // The keys say which optional parameters this route takes part in; they come from the handler,
    // never from the request.
    auto q = contract::BindAnalyticsQuery(c, keys);
    if (!q) {
        Refuse(c, r, util::kCodeInvalidRequest, q.error().text(), q.error(), kBindingFailed);
        return std::nullopt;
    }
    // Has to follow the binding, since it overwrites the organization. Moved before it, a value
    // from the query could replace the caller's own and show another organization's figures.
    q->OrganizationID = appcontext::CallerOrganizationID(c.app_context());
    // A caller without an outlet carries the all-zero id, which matches no order.
    if (outlet_bound) q->OutletID = appcontext::FromGinContext(c).OutletID;
    // The query is moved out of the result, which is not used again.
    return std::move(*q);
}

// Resp is deduced from both the service result and the transformer, so a transformer for another
// response type does not compile. The lambda only turns the reference that ReplyResultWith hands
// over into the pointer the transformers take.
template <class Resp>
void reply(web::Context& c, const Route& r, const Result<Resp>& out, util::Json (*to_contract)(const Resp*)) {
    ReplyResultWith(c, r, out, [&](const Resp& v) { return to_contract(&v); }, kServiceFailed,
                    FailNamingRoute(r, util::kCodeInternalError));
}

}  // namespace

void AnalyticsHandler::GetPaymentMethodAnalytics(web::Context& c) {
    // Keys not named in the braces keep the defaults of AnalyticsQueryKeys. The last argument,
    // true, pins the query to the caller's outlet.
    auto q = bind(c, kPaymentMethods, {.group_by = true, .organization_id = true}, true);
    if (!q) return;
    auto req = transformer::PaymentMethodAnalyticsContractToModel(*q);
    // req is a local passed by address, so the pointer is good only until this handler returns.
    reply(c, kPaymentMethods, analyticsService_->GetPaymentMethodAnalytics(c.app_context(), &req),
          transformer::PaymentMethodAnalyticsModelToContract);
}

void AnalyticsHandler::GetSalesAnalytics(web::Context& c) {
    auto q = bind(c, kSales, {.group_by = true}, true);
    if (!q) return;
    auto req = transformer::SalesAnalyticsContractToModel(*q);
    reply(c, kSales, analyticsService_->GetSalesAnalytics(c.app_context(), &req),
          transformer::SalesAnalyticsModelToContract);
}

void AnalyticsHandler::GetProductAnalytics(web::Context& c) {
    auto q = bind(c, kProducts, {.limit = true}, true);
    if (!q) return;
    auto req = transformer::ProductAnalyticsContractToModel(*q);
    reply(c, kProducts, analyticsService_->GetProductAnalytics(c.app_context(), &req),
          transformer::ProductAnalyticsModelToContract);
}

void AnalyticsHandler::GetProductAnalyticsPerCategory(web::Context& c) {
    auto q = bind(c, kCategories, {}, true);
    if (!q) return;
    auto req = transformer::ProductAnalyticsPerCategoryContractToModel(*q);
    reply(c, kCategories, analyticsService_->GetProductAnalyticsPerCategory(c.app_context(), &req),
          transformer::ProductAnalyticsPerCategoryModelToContract);
}

void AnalyticsHandler::GetDashboardAnalytics(web::Context& c) {
    auto q = bind(c, kDashboard, {}, true);
    if (!q) return;
    auto req = transformer::DashboardAnalyticsContractToModel(*q);
    reply(c, kDashboard, analyticsService_->GetDashboardAnalytics(c.app_context(), &req),
          transformer::DashboardAnalyticsModelToContract);
}

void AnalyticsHandler::GetProfitLossAnalytics(web::Context& c) {
    // Organization only: the outlet is the query's, none meaning every outlet.
    auto q = bind(c, kProfitLoss, {.group_by = true}, false);
    if (!q) return;
    // This conversion returns a result, not a plain model, and must be checked before it is
    // dereferenced. A failure is answered like a binding failure, with the invalid request code,
    // and the service is not called.
    auto req = transformer::ProfitLossAnalyticsContractToModel(*q);
    if (!req) return Refuse(c, kProfitLoss, util::kCodeInvalidRequest, req.error().text(), req.error(), kBindingFailed);
    reply(c, kProfitLoss, analyticsService_->GetProfitLossAnalytics(c.app_context(), &*req),
          transformer::ProfitLossAnalyticsModelToContract);
}

}  // namespace pos::handler
