#pragma once
// Analytics: query shapes to request models (dates read as whole Asia/Jakarta
// days), and results to their JSON reply records.

#include "internal/contract/analytics_contract.hpp"
#include "internal/models/analytics_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"

namespace pos::transformer {

// A date that does not parse leaves both dates at the zero time (the service's
// checks then refuse the request); an empty date leaves its own side zero.
models::PaymentMethodAnalyticsRequest PaymentMethodAnalyticsContractToModel(const contract::AnalyticsQuery& q);
models::SalesAnalyticsRequest SalesAnalyticsContractToModel(const contract::AnalyticsQuery& q);
models::ProductAnalyticsRequest ProductAnalyticsContractToModel(const contract::AnalyticsQuery& q);
models::ProductAnalyticsPerCategoryRequest ProductAnalyticsPerCategoryContractToModel(const contract::AnalyticsQuery& q);
models::DashboardAnalyticsRequest DashboardAnalyticsContractToModel(const contract::AnalyticsQuery& q);
// Fails with "invalid date format: <parser message>" or
// "both date_from and date_to are required".
Result<models::ProfitLossAnalyticsRequest> ProfitLossAnalyticsContractToModel(const contract::AnalyticsQuery& q);

// Reply records; an absent result gives null. Empty lists are null, except the
// two lists of the profit and loss reply, which are empty arrays.
util::Json PaymentMethodAnalyticsModelToContract(const models::PaymentMethodAnalyticsResponse* m);
util::Json SalesAnalyticsModelToContract(const models::SalesAnalyticsResponse* m);
util::Json ProductAnalyticsModelToContract(const models::ProductAnalyticsResponse* m);
util::Json ProductAnalyticsPerCategoryModelToContract(const models::ProductAnalyticsPerCategoryResponse* m);
util::Json DashboardAnalyticsModelToContract(const models::DashboardAnalyticsResponse* m);
util::Json ProfitLossAnalyticsModelToContract(const models::ProfitLossAnalyticsResponse* m);

}  // namespace pos::transformer
