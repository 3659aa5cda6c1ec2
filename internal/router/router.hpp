#pragma once
// The route table: every method and path bound to its handler, with the groups
// and guards in front of them.

#include <memory>

#include "config/config.hpp"
#include "internal/web/engine.hpp"

namespace pos::middleware {
class AuthMiddleware;
}
namespace pos::handler {
class HealthHandler;
class AuthHandler;
class UserHandler;
class OrganizationHandler;
class OutletHandler;
class OutletSettingHandlerImpl;
class CategoryHandler;
class ProductHandler;
class InventoryHandler;
class FileHandler;
class UnitHandler;
class IngredientHandler;
class ProductRecipeHandler;
class IngredientUnitConverterHandler;
class OrderIngredientTransactionHandler;
class OrderHandler;
class PaymentMethodHandler;
class CustomerHandler;
class TableHandler;
// Accounting.
class ChartOfAccountTypeHandler;
class ChartOfAccountHandler;
class AccountHandler;
class VendorHandler;
class PurchaseOrderHandler;
// Analytics and the daily report.
class AnalyticsHandler;
class ReportHandler;
class VoucherHandler;
}  // namespace pos::handler

namespace pos::router {

// The handlers the route table binds; a domain whose handler is not built
// leaves its field empty and registers no routes.
struct Handlers {
    std::shared_ptr<handler::HealthHandler> healthHandler;
    std::shared_ptr<handler::AuthHandler> authHandler;
    std::shared_ptr<handler::UserHandler> userHandler;
    std::shared_ptr<handler::OrganizationHandler> organizationHandler;
    std::shared_ptr<handler::OutletHandler> outletHandler;
    std::shared_ptr<handler::OutletSettingHandlerImpl> outletSettingHandler;
    std::shared_ptr<handler::CategoryHandler> categoryHandler;
    std::shared_ptr<handler::ProductHandler> productHandler;
    std::shared_ptr<handler::InventoryHandler> inventoryHandler;
    std::shared_ptr<handler::FileHandler> fileHandler;
    std::shared_ptr<handler::UnitHandler> unitHandler;
    std::shared_ptr<handler::IngredientHandler> ingredientHandler;
    std::shared_ptr<handler::ProductRecipeHandler> productRecipeHandler;
    std::shared_ptr<handler::IngredientUnitConverterHandler> unitConverterHandler;
    std::shared_ptr<handler::OrderIngredientTransactionHandler> orderIngredientTransactionHandler;
    std::shared_ptr<handler::OrderHandler> orderHandler;
    std::shared_ptr<handler::PaymentMethodHandler> paymentMethodHandler;
    std::shared_ptr<handler::CustomerHandler> customerHandler;
    std::shared_ptr<handler::TableHandler> tableHandler;
    // Accounting.
    std::shared_ptr<handler::ChartOfAccountTypeHandler> chartOfAccountTypeHandler;
    std::shared_ptr<handler::ChartOfAccountHandler> chartOfAccountHandler;
    std::shared_ptr<handler::AccountHandler> accountHandler;
    std::shared_ptr<handler::VendorHandler> vendorHandler;
    std::shared_ptr<handler::PurchaseOrderHandler> purchaseOrderHandler;
    // Analytics and the daily report.
    std::shared_ptr<handler::AnalyticsHandler> analyticsHandler;
    std::shared_ptr<handler::ReportHandler> reportHandler;
    std::shared_ptr<handler::VoucherHandler> voucherHandler;
};

class Router {
public:
    Router(const config::Config& cfg, Handlers handlers, std::shared_ptr<middleware::AuthMiddleware> auth);

    // The engine with the global chain and every route.
    std::unique_ptr<web::Engine> Init() const;

private:
    void addAppRoutes(web::Engine& engine) const;

    config::Config config_;
    Handlers h_;
    std::shared_ptr<middleware::AuthMiddleware> authMiddleware_;
};

}  // namespace pos::router
