/*
 * Builds the HTTP engine: global middleware first, then the table that ties each method and path
 * to a handler operation. Init makes a new engine and passes it to addAppRoutes, which registers
 * the health check, the public routes under /api/v1 and then the routes behind authentication.
 * Access follows from the group a route is registered on: protectedApi asks for a login, guarded
 * adds an admin or manager role, and managing organizations asks for a super admin. A feature
 * under /api/v1 whose handler is null gets no routes, so its paths are simply unknown.
 */
#include "internal/router/router.hpp"

#include "internal/handler/auth_handler.hpp"
#include "internal/handler/category_handler.hpp"
#include "internal/handler/customer_handler.hpp"
#include "internal/handler/file_handler.hpp"
#include "internal/handler/health_handler.hpp"
#include "internal/handler/ingredient_handler.hpp"
#include "internal/handler/ingredient_unit_converter_handler.hpp"
#include "internal/handler/inventory_handler.hpp"
#include "internal/handler/order_handler.hpp"
#include "internal/handler/order_ingredient_transaction_handler.hpp"
#include "internal/handler/organization_handler.hpp"
#include "internal/handler/outlet_handler.hpp"
#include "internal/handler/outlet_setting_handler.hpp"
#include "internal/handler/payment_method_handler.hpp"
#include "internal/handler/product_handler.hpp"
#include "internal/handler/product_recipe_handler.hpp"
#include "internal/handler/table_handler.hpp"
#include "internal/handler/unit_handler.hpp"
#include "internal/handler/user_handler.hpp"
#include "internal/handler/vendor_handler.hpp"
#include "internal/handler/purchase_order_handler.hpp"
// Analytics and the daily report.
#include "internal/handler/analytics_handler.hpp"
#include "internal/handler/report_handler.hpp"
#include "internal/handler/voucher_handler.hpp"
#include "internal/middleware/middleware.hpp"
// Accounting.
#include "internal/handler/account_handler.hpp"
#include "internal/handler/chart_of_account_handler.hpp"
#include "internal/handler/chart_of_account_type_handler.hpp"

namespace pos::router {

namespace {

// Binds a handler operation to a route.
template <class H>
web::HandlerFunc bind(const std::shared_ptr<H>& h, void (H::*op)(web::Context&)) {
    // The closure keeps its own copy of the shared pointer, so a handler lives at least as long as
    // the routes that use it. Both arguments must agree on H, so an operation inherited from a
    // base class does not fit a pointer to the derived one. A null handler would only be hit when
    // a request arrives, which is why the feature blocks below test the pointer before binding.
    return [h, op](web::Context& c) { ((*h).*op)(c); };
}

}  // namespace

// The handlers and the auth middleware are taken by value and moved into the members, so the
// router shares ownership of them. auth may be null; addAppRoutes then stops after the public
// routes.
Router::Router(const config::Config& cfg, Handlers handlers, std::shared_ptr<middleware::AuthMiddleware> auth)
    : config_(cfg), h_(std::move(handlers)), authMiddleware_(std::move(auth)) {}

// Each call builds a separate engine, which the caller owns. The router itself is not changed, and
// engines from several calls share the same handlers.
std::unique_ptr<web::Engine> Router::Init() const {
    auto engine = std::make_unique<web::Engine>();
    // The global middleware is registered before any route. Keep the order when adding to it:
    // CorrelationID comes ahead of Recover and HTTPStatLogger, and PopulateContext is last.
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
    // Sits outside /api/v1 and its groups, so neither login nor role is asked for. healthHandler
    // is bound without a test and must therefore be set.
    engine.GET("/health", bind(h_.healthHandler, &handler::HealthHandler::HealthCheck));

    // The prefix of every group below: group "/auth" with POST "/login" gives POST
    // /api/v1/auth/login.
    auto api = engine.group("/api/v1");

    // Public routes.
    {
        auto auth = api.group("/auth");
        // The pattern for the whole table: the group is made first and gets routes only if its
        // handler is present. The tests are independent, so one absent feature leaves the others
        // in place.
        if (h_.authHandler) {
            auth.POST("/login", bind(h_.authHandler, &handler::AuthHandler::Login));
            auth.POST("/logout", bind(h_.authHandler, &handler::AuthHandler::Logout));
            auth.POST("/refresh", bind(h_.authHandler, &handler::AuthHandler::RefreshToken));
            // This route and "/profile" are on the public group too, so RequireAuth does not run
            // ahead of them; what happens with a token is up to the handler.
            auth.GET("/validate", bind(h_.authHandler, &handler::AuthHandler::ValidateToken));
            auth.GET("/profile", bind(h_.authHandler, &handler::AuthHandler::GetProfile));
        }
        auto orgs = api.group("/organizations");
        if (h_.organizationHandler) {
            // An empty route path stands for the group's own path, here POST
            // /api/v1/organizations. Creation is the one public operation on organizations; the
            // others are registered under RequireSuperAdmin below.
            orgs.POST("", bind(h_.organizationHandler, &handler::OrganizationHandler::CreateOrganization));
        }
    }

    // The checks below are made by this object, so without it the protected routes are left out
    // altogether instead of being registered unchecked. The return also keeps the following calls
    // from using a null pointer.
    if (!authMiddleware_) return;
    // The empty prefix adds nothing to the path; the group exists to put RequireAuth in front of
    // everything registered through it.
    auto protectedApi = api.group("", {authMiddleware_->RequireAuth()});
    // Nests the role check inside the login check, so a route made through this helper has to pass
    // both. The lambda captures local variables by reference and must not outlive this function.
    auto guarded = [&](std::string_view path) {
        return protectedApi.group(path, {authMiddleware_->RequireAdminOrManager()});
    };

    {
        auto users = protectedApi.group("/users");
        // The same path as users with a role check added. Two groups are needed because one of the
        // routes below does without the role.
        auto admin = users.group("", {authMiddleware_->RequireAdminOrManager()});
        if (h_.userHandler) {
            admin.POST("", bind(h_.userHandler, &handler::UserHandler::CreateUser));
            admin.GET("", bind(h_.userHandler, &handler::UserHandler::ListUsers));
            admin.GET("/:id", bind(h_.userHandler, &handler::UserHandler::GetUser));
            admin.PUT("/:id", bind(h_.userHandler, &handler::UserHandler::UpdateUser));
            admin.DELETE("/:id", bind(h_.userHandler, &handler::UserHandler::DeleteUser));
            admin.PUT("/:id/activate", bind(h_.userHandler, &handler::UserHandler::ActivateUser));
            admin.PUT("/:id/deactivate", bind(h_.userHandler, &handler::UserHandler::DeactivateUser));
            // No user id in the path, unlike the other actions here. No POST "/:id" is registered,
            // so the fixed segment has no rival.
            admin.POST("/select-outlet", bind(h_.userHandler, &handler::UserHandler::UpdateUserOutlet));
            // Registered on users and not on admin: it asks for a login but for no role. Moving it
            // to admin would shut out users who are neither admin nor manager.
            users.PUT("/:id/password", bind(h_.userHandler, &handler::UserHandler::ChangePassword));
        }
    }
    {
        auto orgs = protectedApi.group("/organizations");
        // Shares its path with the public POST above; the method tells them apart.
        // RequireSuperAdmin takes the place of the admin or manager check used for most features.
        auto super = orgs.group("", {authMiddleware_->RequireSuperAdmin()});
        if (h_.organizationHandler) {
            super.GET("", bind(h_.organizationHandler, &handler::OrganizationHandler::ListOrganizations));
            super.GET("/:id", bind(h_.organizationHandler, &handler::OrganizationHandler::GetOrganization));
            super.PUT("/:id", bind(h_.organizationHandler, &handler::OrganizationHandler::UpdateOrganization));
            super.DELETE("/:id", bind(h_.organizationHandler, &handler::OrganizationHandler::DeleteOrganization));
        }
    }
    {
        // The full paths become /api/v1/categories and /api/v1/categories/:id. The braces around
        // each block keep g and H local, so every feature can reuse these names.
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
            // Only a short name for the member. bind copies the pointer into each closure, so the
            // routes do not depend on this reference after the block ends.
            const auto& ih = h_.inventoryHandler;
            g.POST("", bind(ih, &handler::InventoryHandler::CreateInventory));
            g.GET("", bind(ih, &handler::InventoryHandler::ListInventory));
            g.GET("/:id", bind(ih, &handler::InventoryHandler::GetInventory));
            g.PUT("/:id", bind(ih, &handler::InventoryHandler::UpdateInventory));
            g.DELETE("/:id", bind(ih, &handler::InventoryHandler::DeleteInventory));
            // Adjusting and restocking have their own paths beside the general PUT "/:id", and
            // neither carries an item id in the path.
            g.POST("/adjust", bind(ih, &handler::InventoryHandler::AdjustInventory));
            g.POST("/restock", bind(ih, &handler::InventoryHandler::RestockInventory));
            // This and the next three paths have two or three segments, while "/:id" takes exactly
            // one, so they cannot be mistaken for an item id. Their parameter is an outlet, not an
            // inventory item.
            g.GET("/low-stock/:outlet_id", bind(ih, &handler::InventoryHandler::GetLowStockItems));
            g.GET("/zero-stock/:outlet_id", bind(ih, &handler::InventoryHandler::GetZeroStockItems));
            g.GET("/report/summary/:outlet_id", bind(ih, &handler::InventoryHandler::GetInventoryReportSummary));
            g.GET("/report/details/:outlet_id", bind(ih, &handler::InventoryHandler::GetInventoryReportDetails));
        }
    }
    {
        // One handler serves both prefixes, so orders and payments are present or absent together.
        auto orders = guarded("/orders");
        auto payments = guarded("/payments");
        if (h_.orderHandler) {
            using H = handler::OrderHandler;
            const auto& oh = h_.orderHandler;
            orders.GET("", bind(oh, &H::ListOrders));
            orders.GET("/:id", bind(oh, &H::GetOrderByID));
            orders.POST("", bind(oh, &H::CreateOrder));
            orders.POST("/:id/add-items", bind(oh, &H::AddToOrder));
            orders.PUT("/:id", bind(oh, &H::UpdateOrder));
            orders.PUT("/:id/customer", bind(oh, &H::SetOrderCustomer));
            // Voiding and splitting a bill carry no order id in the path, while a refund takes it
            // from ":id". No DELETE is registered for orders.
            orders.POST("/void", bind(oh, &H::VoidOrder));
            orders.POST("/:id/refund", bind(oh, &H::RefundOrder));
            orders.POST("/split-bill", bind(oh, &H::SplitBill));
            payments.POST("", bind(oh, &H::CreatePayment));
            // Has the same shape as the order refund but another meaning of ":id": under /orders
            // it names an order and goes to RefundOrder, here it names a payment and goes to
            // RefundPayment.
            payments.POST("/:id/refund", bind(oh, &H::RefundPayment));
        }
    }
    {
        auto g = guarded("/payment-methods");
        if (h_.paymentMethodHandler) {
            using H = handler::PaymentMethodHandler;
            const auto& pm = h_.paymentMethodHandler;
            g.POST("", bind(pm, &H::CreatePaymentMethod));
            g.GET("", bind(pm, &H::ListPaymentMethods));
            g.GET("/:id", bind(pm, &H::GetPaymentMethod));
            g.PUT("/:id", bind(pm, &H::UpdatePaymentMethod));
            g.DELETE("/:id", bind(pm, &H::DeletePaymentMethod));
            // Three segments, so it does not overlap GET "/:id". The organization is named in the
            // path here.
            g.GET("/organization/:organization_id/active", bind(pm, &H::GetActivePaymentMethodsByOrganization));
        }
    }
    {
        auto g = guarded("/files");
        if (h_.fileHandler) {
            // GET /files/organization and GET /files/user would both fit "/:id" as well. The fixed
            // segments have to win, or the word "user" would be taken for a file id.
            g.GET("/organization", bind(h_.fileHandler, &handler::FileHandler::GetFilesByOrganization));
            g.GET("/user", bind(h_.fileHandler, &handler::FileHandler::GetFilesByUser));
            g.GET("/:id", bind(h_.fileHandler, &handler::FileHandler::GetFileByID));
            // Uses handle directly because this route passes one more argument, a body limit of
            // its own defined with the file handler. Changing it to the POST shorthand used
            // elsewhere would drop that limit.
            g.handle("POST", "/upload", bind(h_.fileHandler, &handler::FileHandler::UploadFile),
                     handler::kUploadBodyLimit);
            g.PUT("/:id", bind(h_.fileHandler, &handler::FileHandler::UpdateFile));
        }
    }
    // Analytics.
    {
        auto g = guarded("/analytics");
        if (h_.analyticsHandler) {
            using H = handler::AnalyticsHandler;
            const auto& ah = h_.analyticsHandler;
            // The analytics routes are all GET and have no path parameters, so whatever narrows a
            // result has to come from elsewhere in the request.
            g.GET("/payment-methods", bind(ah, &H::GetPaymentMethodAnalytics));
            g.GET("/sales", bind(ah, &H::GetSalesAnalytics));
            g.GET("/products", bind(ah, &H::GetProductAnalytics));
            g.GET("/categories", bind(ah, &H::GetProductAnalyticsPerCategory));
            g.GET("/dashboard", bind(ah, &H::GetDashboardAnalytics));
            g.GET("/profit-loss", bind(ah, &H::GetProfitLossAnalytics));
        }
    }
    {
        auto g = guarded("/customers");
        if (h_.customerHandler) {
            using H = handler::CustomerHandler;
            const auto& ch = h_.customerHandler;
            g.POST("", bind(ch, &H::CreateCustomer));
            g.GET("", bind(ch, &H::ListCustomers));
            g.GET("/:id", bind(ch, &H::GetCustomer));
            g.PUT("/:id", bind(ch, &H::UpdateCustomer));
            g.DELETE("/:id", bind(ch, &H::DeleteCustomer));
            // The default customer is set and read through two different fixed paths. This one
            // cannot meet an ":id" route, since none of those takes POST in this group.
            g.POST("/set-default", bind(ch, &H::SetDefaultCustomer));
            // The fixed segment wins over ":id".
            g.GET("/default", bind(ch, &H::GetDefaultCustomer));
        }
    }
    {
        auto g = guarded("/tables");
        if (h_.tableHandler) {
            using H = handler::TableHandler;
            const auto& th = h_.tableHandler;
            g.POST("", bind(th, &H::Create));
            g.GET("", bind(th, &H::List));
            g.GET("/:id", bind(th, &H::GetByID));
            g.PUT("/:id", bind(th, &H::Update));
            g.DELETE("/:id", bind(th, &H::Delete));
            // Occupying and releasing are actions on one table with their own operations, apart
            // from the general PUT "/:id".
            g.POST("/:id/occupy", bind(th, &H::OccupyTable));
            g.POST("/:id/release", bind(th, &H::ReleaseTable));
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
        auto g = guarded("/vendors");
        if (h_.vendorHandler) {
            using H = handler::VendorHandler;
            const auto& v = h_.vendorHandler;
            g.POST("", bind(v, &H::CreateVendor));
            g.GET("", bind(v, &H::ListVendors));
            // Would also fit "/:id": GET /vendors/active has to reach GetActiveVendors and not
            // look for a vendor whose id is "active".
            g.GET("/active", bind(v, &H::GetActiveVendors));
            g.GET("/:id", bind(v, &H::GetVendor));
            g.PUT("/:id", bind(v, &H::UpdateVendor));
            g.DELETE("/:id", bind(v, &H::DeleteVendor));
        }
    }
    {
        auto g = guarded("/purchase-orders");
        if (h_.purchaseOrderHandler) {
            using H = handler::PurchaseOrderHandler;
            const auto& po = h_.purchaseOrderHandler;
            g.POST("", bind(po, &H::CreatePurchaseOrder));
            g.GET("", bind(po, &H::ListPurchaseOrders));
            g.GET("/status/:status", bind(po, &H::GetPurchaseOrdersByStatus));
            // The only fixed GET path here with as many segments as "/:id", so the only one that
            // relies on the fixed segment winning; "/status/:status" has two.
            g.GET("/overdue", bind(po, &H::GetOverduePurchaseOrders));
            g.GET("/:id", bind(po, &H::GetPurchaseOrder));
            g.PUT("/:id", bind(po, &H::UpdatePurchaseOrder));
            // Both the order and its new status are in the path. The GET "/status/:status" above
            // uses the same word, but there it selects a list of orders.
            g.PUT("/:id/status/:status", bind(po, &H::UpdatePurchaseOrderStatus));
            g.DELETE("/:id", bind(po, &H::DeletePurchaseOrder));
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
            // The extra segment "/units" alone separates this from the route above: the same
            // ingredient, but its units in place of its converters.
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
            // No GET is registered on the group's own path, so there is no route for listing all
            // recipes; they are read by id, by product or by ingredient.
            g.GET("/:id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::GetByID));
            g.PUT("/:id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::Update));
            g.DELETE("/:id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::Delete));
            g.GET("/product/:product_id", bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::GetByProductID));
            g.GET("/ingredient/:ingredient_id",
                  bind(h_.productRecipeHandler, &handler::ProductRecipeHandler::GetByIngredientID));
        }
    }
    // Accounting: types shared by all tenants, then charts of accounts and accounts.
    {
        auto g = guarded("/chart-of-account-types");
        if (h_.chartOfAccountTypeHandler) {
            using H = handler::ChartOfAccountTypeHandler;
            // A local alias as in the other blocks; th stood for the table handler earlier, and
            // the block scope keeps the two apart.
            const auto& th = h_.chartOfAccountTypeHandler;
            g.POST("", bind(th, &H::CreateChartOfAccountType));
            g.GET("", bind(th, &H::ListChartOfAccountTypes));
            g.GET("/:id", bind(th, &H::GetChartOfAccountTypeByID));
            g.PUT("/:id", bind(th, &H::UpdateChartOfAccountType));
            g.DELETE("/:id", bind(th, &H::DeleteChartOfAccountType));
        }
    }
    {
        auto g = guarded("/chart-of-accounts");
        if (h_.chartOfAccountHandler) {
            using H = handler::ChartOfAccountHandler;
            const auto& ch = h_.chartOfAccountHandler;
            g.POST("", bind(ch, &H::CreateChartOfAccount));
            g.GET("", bind(ch, &H::ListChartOfAccounts));
            g.GET("/:id", bind(ch, &H::GetChartOfAccountByID));
            g.PUT("/:id", bind(ch, &H::UpdateChartOfAccount));
            g.DELETE("/:id", bind(ch, &H::DeleteChartOfAccount));
            g.GET("/organization/:organization_id", bind(ch, &H::GetChartOfAccountsByOrganization));
            // Narrows the route above by one more pair of segments: first the organization, then a
            // type within it. The different lengths keep the two apart.
            g.GET("/organization/:organization_id/type/:type_id", bind(ch, &H::GetChartOfAccountsByType));
        }
    }
    {
        auto g = guarded("/accounts");
        if (h_.accountHandler) {
            using H = handler::AccountHandler;
            const auto& ah = h_.accountHandler;
            g.POST("", bind(ah, &H::CreateAccount));
            g.GET("", bind(ah, &H::ListAccounts));
            g.GET("/:id", bind(ah, &H::GetAccountByID));
            g.PUT("/:id", bind(ah, &H::UpdateAccount));
            g.DELETE("/:id", bind(ah, &H::DeleteAccount));
            g.GET("/organization/:organization_id", bind(ah, &H::GetAccountsByOrganization));
            g.GET("/chart-of-account/:chart_of_account_id", bind(ah, &H::GetAccountsByChartOfAccount));
            // The balance has its own path beside the general PUT "/:id". GET and PUT share that
            // path, and the method decides between reading and writing.
            g.PUT("/:id/balance", bind(ah, &H::UpdateAccountBalance));
            g.GET("/:id/balance", bind(ah, &H::GetAccountBalance));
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
            // This and the next two routes look up transactions by what they belong to. The fixed
            // word ahead of the parameter says which kind of id follows, so ids of the same form
            // cannot be confused.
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
            // Like "/spin", a draw reached by GET. This group has GET routes only: no path of its
            // own is given to creating, editing or deleting a voucher.
            g.GET("/rows", bind(vh, &H::GetRandomVouchersByRows));
            g.GET("", bind(vh, &H::ListVouchers));
            g.GET("/code/:code", bind(vh, &H::GetVoucherByCode));
            g.GET("/:id", bind(vh, &H::GetVoucherByID));
        }
    }
    {
        // Four handlers share this prefix, each behind its own test, so the outlet routes, printer
        // settings, table lists and report can be present or absent separately.
        auto g = guarded("/outlets");
        if (h_.outletHandler) {
            g.GET("/list", bind(h_.outletHandler, &handler::OutletHandler::ListOutlets));
            // Single outlets are under "/detail/:id", not directly under "/:id". The parameter is
            // called id here but outlet_id in the rest of the group, so keep each name in step
            // with its handler.
            g.GET("/detail/:id", bind(h_.outletHandler, &handler::OutletHandler::GetOutlet));
            g.PUT("/detail/:id", bind(h_.outletHandler, &handler::OutletHandler::UpdateOutlet));
        }
        if (h_.outletSettingHandler) {
            g.GET("/printer-setting/:outlet_id",
                  bind(h_.outletSettingHandler, &handler::OutletSettingHandlerImpl::GetPrinterSettings));
            g.PUT("/printer-setting/:outlet_id",
                  bind(h_.outletSettingHandler, &handler::OutletSettingHandlerImpl::UpdatePrinterSettings));
        }
        // The same handler that serves /tables, here for the tables of one outlet. These paths
        // start with a parameter but have three segments, so they cannot take over "/list" or
        // "/detail/:id".
        if (h_.tableHandler) {
            g.GET("/:outlet_id/tables/available", bind(h_.tableHandler, &handler::TableHandler::GetAvailableTables));
            g.GET("/:outlet_id/tables/occupied", bind(h_.tableHandler, &handler::TableHandler::GetOccupiedTables));
        }
        // The daily report.
        if (h_.reportHandler) {
            // The ".pdf" ending belongs to the fixed last segment and is not a parameter; only the
            // outlet varies in the path.
            g.GET("/:outlet_id/reports/daily-transaction.pdf",
                  bind(h_.reportHandler, &handler::ReportHandler::GetDailyTransactionReportPDF));
        }
    }
}

}  // namespace pos::router
