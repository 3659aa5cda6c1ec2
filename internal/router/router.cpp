#include "internal/router/router.hpp"

#include "internal/handler/auth_handler.hpp"
#include "internal/handler/category_handler.hpp"
#include "internal/handler/file_handler.hpp"
#include "internal/handler/health_handler.hpp"
#include "internal/handler/ingredient_handler.hpp"
#include "internal/handler/ingredient_unit_converter_handler.hpp"
#include "internal/handler/inventory_handler.hpp"
#include "internal/handler/order_ingredient_transaction_handler.hpp"
#include "internal/handler/organization_handler.hpp"
#include "internal/handler/outlet_handler.hpp"
#include "internal/handler/outlet_setting_handler.hpp"
#include "internal/handler/product_handler.hpp"
#include "internal/handler/product_recipe_handler.hpp"
#include "internal/handler/unit_handler.hpp"
#include "internal/handler/user_handler.hpp"
#include "internal/handler/voucher_handler.hpp"
#include "internal/middleware/middleware.hpp"

namespace pos::router {

namespace {

// Binds a handler operation to a route.
template <class H>
web::HandlerFunc bind(const std::shared_ptr<H>& h, void (H::*op)(web::Context&)) {
    return [h, op](web::Context& c) { ((*h).*op)(c); };
}

}  // namespace

Router::Router(const config::Config& cfg, Handlers handlers, std::shared_ptr<middleware::AuthMiddleware> auth)
    : config_(cfg), h_(std::move(handlers)), authMiddleware_(std::move(auth)) {}

std::unique_ptr<web::Engine> Router::Init() const {
    auto engine = std::make_unique<web::Engine>();
    engine->use(middleware::JsonAPI);
    engine->use(middleware::CORS);
    engine->use(middleware::CorrelationID);
    engine->use(middleware::Recover);
    engine->use(middleware::HTTPStatLogger);
    engine->use(middleware::PopulateContext);
    addAppRoutes(*engine);
    return engine;
}

void Router::addAppRoutes(web::Engine& engine) const {
    engine.GET("/health", bind(h_.healthHandler, &handler::HealthHandler::HealthCheck));

    auto api = engine.group("/api/v1");

    // Public routes.
    {
        auto auth = api.group("/auth");
        if (h_.authHandler) {
            auth.POST("/login", bind(h_.authHandler, &handler::AuthHandler::Login));
            auth.POST("/logout", bind(h_.authHandler, &handler::AuthHandler::Logout));
            auth.POST("/refresh", bind(h_.authHandler, &handler::AuthHandler::RefreshToken));
            auth.GET("/validate", bind(h_.authHandler, &handler::AuthHandler::ValidateToken));
            auth.GET("/profile", bind(h_.authHandler, &handler::AuthHandler::GetProfile));
        }
        auto orgs = api.group("/organizations");
        if (h_.organizationHandler) {
            orgs.POST("", bind(h_.organizationHandler, &handler::OrganizationHandler::CreateOrganization));
        }
    }

    if (!authMiddleware_) return;
    auto protectedApi = api.group("", {authMiddleware_->RequireAuth()});
    auto guarded = [&](std::string_view path) {
        return protectedApi.group(path, {authMiddleware_->RequireAdminOrManager()});
    };

    {
        auto users = protectedApi.group("/users");
        auto admin = users.group("", {authMiddleware_->RequireAdminOrManager()});
        if (h_.userHandler) {
            admin.POST("", bind(h_.userHandler, &handler::UserHandler::CreateUser));
            admin.GET("", bind(h_.userHandler, &handler::UserHandler::ListUsers));
            admin.GET("/:id", bind(h_.userHandler, &handler::UserHandler::GetUser));
            admin.PUT("/:id", bind(h_.userHandler, &handler::UserHandler::UpdateUser));
            admin.DELETE("/:id", bind(h_.userHandler, &handler::UserHandler::DeleteUser));
            admin.PUT("/:id/activate", bind(h_.userHandler, &handler::UserHandler::ActivateUser));
            admin.PUT("/:id/deactivate", bind(h_.userHandler, &handler::UserHandler::DeactivateUser));
            admin.POST("/select-outlet", bind(h_.userHandler, &handler::UserHandler::UpdateUserOutlet));
            users.PUT("/:id/password", bind(h_.userHandler, &handler::UserHandler::ChangePassword));
        }
    }
    {
        auto orgs = protectedApi.group("/organizations");
        auto super = orgs.group("", {authMiddleware_->RequireSuperAdmin()});
        if (h_.organizationHandler) {
            super.GET("", bind(h_.organizationHandler, &handler::OrganizationHandler::ListOrganizations));
            super.GET("/:id", bind(h_.organizationHandler, &handler::OrganizationHandler::GetOrganization));
            super.PUT("/:id", bind(h_.organizationHandler, &handler::OrganizationHandler::UpdateOrganization));
            super.DELETE("/:id", bind(h_.organizationHandler, &handler::OrganizationHandler::DeleteOrganization));
        }
    }
    {
        auto g = guarded("/categories");
        if (h_.categoryHandler) {
            g.POST("", bind(h_.categoryHandler, &handler::CategoryHandler::CreateCategory));
            g.GET("", bind(h_.categoryHandler, &handler::CategoryHandler::ListCategories));
            g.GET("/:id", bind(h_.categoryHandler, &handler::CategoryHandler::GetCategory));
            g.PUT("/:id", bind(h_.categoryHandler, &handler::CategoryHandler::UpdateCategory));
            g.DELETE("/:id", bind(h_.categoryHandler, &handler::CategoryHandler::DeleteCategory));
        }
    }
    {
        auto g = guarded("/units");
        if (h_.unitHandler) {
            g.POST("", bind(h_.unitHandler, &handler::UnitHandler::Create));
            g.GET("", bind(h_.unitHandler, &handler::UnitHandler::GetAll));
            g.GET("/:id", bind(h_.unitHandler, &handler::UnitHandler::GetByID));
            g.PUT("/:id", bind(h_.unitHandler, &handler::UnitHandler::Update));
            g.DELETE("/:id", bind(h_.unitHandler, &handler::UnitHandler::Delete));
        }
    }
    {
        auto g = guarded("/products");
        if (h_.productHandler) {
            g.POST("", bind(h_.productHandler, &handler::ProductHandler::CreateProduct));
            g.GET("", bind(h_.productHandler, &handler::ProductHandler::ListProducts));
            g.GET("/:id", bind(h_.productHandler, &handler::ProductHandler::GetProduct));
            g.PUT("/:id", bind(h_.productHandler, &handler::ProductHandler::UpdateProduct));
            g.DELETE("/:id", bind(h_.productHandler, &handler::ProductHandler::DeleteProduct));
        }
    }
    {
        auto g = guarded("/inventory");
        if (h_.inventoryHandler) {
            const auto& ih = h_.inventoryHandler;
            g.POST("", bind(ih, &handler::InventoryHandler::CreateInventory));
            g.GET("", bind(ih, &handler::InventoryHandler::ListInventory));
            g.GET("/:id", bind(ih, &handler::InventoryHandler::GetInventory));
            g.PUT("/:id", bind(ih, &handler::InventoryHandler::UpdateInventory));
            g.DELETE("/:id", bind(ih, &handler::InventoryHandler::DeleteInventory));
            g.POST("/adjust", bind(ih, &handler::InventoryHandler::AdjustInventory));
            g.POST("/restock", bind(ih, &handler::InventoryHandler::RestockInventory));
            g.GET("/low-stock/:outlet_id", bind(ih, &handler::InventoryHandler::GetLowStockItems));
            g.GET("/zero-stock/:outlet_id", bind(ih, &handler::InventoryHandler::GetZeroStockItems));
            g.GET("/report/summary/:outlet_id", bind(ih, &handler::InventoryHandler::GetInventoryReportSummary));
            g.GET("/report/details/:outlet_id", bind(ih, &handler::InventoryHandler::GetInventoryReportDetails));
        }
    }
    {
        auto g = guarded("/files");
        if (h_.fileHandler) {
            g.GET("/organization", bind(h_.fileHandler, &handler::FileHandler::GetFilesByOrganization));
            g.GET("/user", bind(h_.fileHandler, &handler::FileHandler::GetFilesByUser));
            g.GET("/:id", bind(h_.fileHandler, &handler::FileHandler::GetFileByID));
            g.handle("POST", "/upload", bind(h_.fileHandler, &handler::FileHandler::UploadFile),
                     handler::kUploadBodyLimit);
            g.PUT("/:id", bind(h_.fileHandler, &handler::FileHandler::UpdateFile));
        }
    }
    {
        auto g = guarded("/ingredients");
        if (h_.ingredientHandler) {
            g.POST("", bind(h_.ingredientHandler, &handler::IngredientHandler::Create));
            g.GET("", bind(h_.ingredientHandler, &handler::IngredientHandler::GetAll));
            g.GET("/:id", bind(h_.ingredientHandler, &handler::IngredientHandler::GetByID));
            g.PUT("/:id", bind(h_.ingredientHandler, &handler::IngredientHandler::Update));
            g.DELETE("/:id", bind(h_.ingredientHandler, &handler::IngredientHandler::Delete));
        }
    }
    {
        auto g = guarded("/unit-converters");
        if (h_.unitConverterHandler) {
            using H = handler::IngredientUnitConverterHandler;
            const auto& uc = h_.unitConverterHandler;
            g.POST("", bind(uc, &H::CreateIngredientUnitConverter));
            g.GET("", bind(uc, &H::ListIngredientUnitConverters));
            g.GET("/ingredient/:ingredient_id", bind(uc, &H::GetConvertersForIngredient));
            g.GET("/ingredient/:ingredient_id/units", bind(uc, &H::GetUnitsByIngredientID));
            g.POST("/convert", bind(uc, &H::ConvertUnit));
            g.GET("/:id", bind(uc, &H::GetIngredientUnitConverter));
            g.PUT("/:id", bind(uc, &H::UpdateIngredientUnitConverter));
            g.DELETE("/:id", bind(uc, &H::DeleteIngredientUnitConverter));
        }
    }
    {
        auto g = guarded("/product-recipes");
        if (h_.productRecipeHandler) {
            g.POST("", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::Create));
            g.POST("/bulk", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::BulkCreate));
            g.GET("/:id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::GetByID));
            g.PUT("/:id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::Update));
            g.DELETE("/:id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::Delete));
            g.GET("/product/:product_id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::GetByProductID));
            g.GET("/ingredient/:ingredient_id",
                  bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::GetByIngredientID));
        }
    }
    {
        auto g = guarded("/order-ingredient-transactions");
        if (h_.orderIngredientTransactionHandler) {
            const auto& oit = h_.orderIngredientTransactionHandler;
            using H = handler::OrderIngredientTransactionHandler;
            g.POST("", bind(oit, &H::CreateOrderIngredientTransaction));
            g.GET("", bind(oit, &H::ListOrderIngredientTransactions));
            // The fixed segment before ":id": "/summary" is never read as an id.
            g.GET("/summary", bind(oit, &H::GetOrderIngredientTransactionSummary));
            g.GET("/:id", bind(oit, &H::GetOrderIngredientTransactionByID));
            g.PUT("/:id", bind(oit, &H::UpdateOrderIngredientTransaction));
            g.DELETE("/:id", bind(oit, &H::DeleteOrderIngredientTransaction));
            g.GET("/order/:order_id", bind(oit, &H::GetOrderIngredientTransactionsByOrder));
            g.GET("/order-item/:order_item_id", bind(oit, &H::GetOrderIngredientTransactionsByOrderItem));
            g.GET("/ingredient/:ingredient_id", bind(oit, &H::GetOrderIngredientTransactionsByIngredient));
            g.POST("/bulk", bind(oit, &H::BulkCreateOrderIngredientTransactions));
        }
    }
    {
        auto g = guarded("/vouchers");
        if (h_.voucherHandler) {
            const auto& vh = h_.voucherHandler;
            using H = handler::VoucherHandler;
            // The fixed segments before ":id".
            g.GET("/spin", bind(vh, &H::GetRandomVouchersForSpin));
            g.GET("/rows", bind(vh, &H::GetRandomVouchersByRows));
            g.GET("", bind(vh, &H::ListVouchers));
            g.GET("/code/:code", bind(vh, &H::GetVoucherByCode));
            g.GET("/:id", bind(vh, &H::GetVoucherByID));
        }
    }
    {
        auto g = guarded("/outlets");
        if (h_.outletHandler) {
            g.GET("/list", bind(h_.outletHandler, &handler::OutletHandler::ListOutlets));
            g.GET("/detail/:id", bind(h_.outletHandler, &handler::OutletHandler::GetOutlet));
            g.PUT("/detail/:id", bind(h_.outletHandler, &handler::OutletHandler::UpdateOutlet));
        }
        if (h_.outletSettingHandler) {
            g.GET("/printer-setting/:outlet_id",
                  bind(h_.outletSettingHandler, &handler::OutletSettingHandlerImpl::GetPrinterSettings));
            g.PUT("/printer-setting/:outlet_id",
                  bind(h_.outletSettingHandler, &handler::OutletSettingHandlerImpl::UpdatePrinterSettings));
        }
    }
}

}  // namespace pos::router
