// Tenant isolation over the whole route table. Every route that names a row by
// id (in the path, the query string or the body) is called by organization B
// with a row of organization A, and again with an id that exists nowhere. The
// two replies must be the same (the unknown id written back as A's), and the
// database must be exactly as it was. A route added to the router fails
// RouteTableIsCovered until it is listed here, either as a case or among the
// routes that are not bound to a tenant, with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/web/engine.hpp"
#include "tests/api/auth_helpers.hpp"
#include "tests/api/seed.hpp"

namespace pos::apitest {
namespace {

// One call of the matrix. path and body may hold "{id}" (the row under test:
// A's row, or the unknown id), "{a.<name>}" (another row of A) and
// "{b.<name>}" (a row of B, the caller).
struct Case {
    // Sent as it stands, and forms with route the key that RouteTableIsCovered looks up in the
    // router's table, so it must be spelled as the router spells it. It also goes into the name of
    // the test.
    std::string method;
    // Never requested: it serves the coverage check and the test name, while the call itself uses
    // path. Nothing compares the two fields, so a change to one has to be carried over to the
    // other by hand.
    std::string route;     // the pattern as registered
    // A key of rows_a_, filled by BuildRows. A name that is not there stops the test before a
    // request is sent.
    std::string target;    // the name of A's row that "{id}" stands for
    // Holds the query string too, as in "/api/v1/units?outlet_id={id}", since the request helper
    // is given no separate argument for it.
    std::string path;
    // An empty text stands for a request without a body, and Call then leaves out the Content-Type
    // header as well.
    std::string body;
    // Pins down which answer is meant. Comparing the two replies alone would also pass if both
    // were turned down early for the same unrelated reason, such as a body that does not validate.
    // It is 200 where the route answers an unknown id without an error, as the lists filtered by
    // outlet do.
    long missing_status;   // the status of the reply for an unknown id
};

// GoogleTest finds this overload through the namespace of Case and uses it to print the parameter
// of a failing test; without it the struct would be shown as raw bytes. The placeholders stay
// unfilled, so the first case prints as "GET /api/v1/users/{id}".
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.method << " " << c.path; }

// Routes that name no row of a tenant, with the reason.
const std::map<std::pair<std::string, std::string>, std::string>& NotTenantBound() {
    // The key is the method with the registered pattern, so "/api/v1/organizations" needs an entry
    // for POST and another for GET. A key written twice would not be reported, because a map built
    // from a list keeps one entry per key. The tests look at the keys alone; the reason is there
    // for the reader who has to judge whether the exemption still holds.
    static const std::map<std::pair<std::string, std::string>, std::string> routes = {
        {{"GET", "/health"}, "health check, no data"},
        {{"POST", "/api/v1/auth/login"}, "public: answers for the credentials given"},
        {{"POST", "/api/v1/auth/logout"}, "public: token only"},
        {{"POST", "/api/v1/auth/refresh"}, "public: the caller's own token"},
        {{"GET", "/api/v1/auth/validate"}, "public: the caller's own token"},
        {{"GET", "/api/v1/auth/profile"}, "public: the caller's own token"},
        {{"POST", "/api/v1/organizations"}, "public sign-up of a new organization"},
        {{"GET", "/api/v1/organizations"}, "superadmin administration across organizations"},
        {{"GET", "/api/v1/organizations/:id"}, "superadmin administration across organizations"},
        {{"PUT", "/api/v1/organizations/:id"}, "superadmin administration across organizations"},
        {{"DELETE", "/api/v1/organizations/:id"}, "superadmin administration across organizations"},
        {{"GET", "/api/v1/users"}, "lists the caller's organization only (no id in the request)"},
        {{"POST", "/api/v1/categories"}, "creates in the caller's organization, names no other row"},
        {{"GET", "/api/v1/categories"}, "lists the caller's organization only"},
        {{"POST", "/api/v1/units"}, "creates in the caller's organization, names no other row"},
        {{"GET", "/api/v1/products"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/outlets/list"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/files/organization"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/files/user"}, "lists the caller's own files"},
        {{"POST", "/api/v1/files/upload"}, "stores a file for the caller, names no other row"},
        {{"GET", "/api/v1/unit-converters"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/order-ingredient-transactions"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/order-ingredient-transactions/summary"}, "sums the caller's organization only"},
        {{"GET", "/api/v1/ingredients"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/payment-methods"}, "lists the caller's organization only"},
        {{"POST", "/api/v1/payment-methods"}, "creates in the caller's organization, names no other row"},
        {{"GET", "/api/v1/customers"}, "lists the caller's organization only"},
        {{"POST", "/api/v1/customers"}, "creates in the caller's organization, names no other row"},
        {{"GET", "/api/v1/customers/default"}, "the caller's organization's default customer"},
        {{"GET", "/api/v1/vouchers/spin"}, "vouchers are shared by all tenants"},
        {{"GET", "/api/v1/vouchers/rows"}, "vouchers are shared by all tenants"},
        {{"GET", "/api/v1/vouchers"}, "vouchers are shared by all tenants"},
        {{"GET", "/api/v1/vouchers/:id"}, "vouchers are shared by all tenants"},
        {{"GET", "/api/v1/vouchers/code/:code"}, "vouchers are shared by all tenants"},
        {{"POST", "/api/v1/vendors"}, "creates in the caller's organization, names no other row"},
        {{"GET", "/api/v1/vendors"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/vendors/active"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/purchase-orders"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/purchase-orders/status/:status"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/purchase-orders/overdue"}, "lists the caller's organization only"},
        {{"POST", "/api/v1/chart-of-account-types"}, "chart of account types are shared by all tenants"},
        {{"GET", "/api/v1/chart-of-account-types"}, "chart of account types are shared by all tenants"},
        {{"GET", "/api/v1/chart-of-account-types/:id"}, "chart of account types are shared by all tenants"},
        {{"PUT", "/api/v1/chart-of-account-types/:id"}, "chart of account types are shared by all tenants"},
        {{"DELETE", "/api/v1/chart-of-account-types/:id"}, "chart of account types are shared by all tenants"},
        {{"GET", "/api/v1/chart-of-accounts"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/accounts"}, "lists the caller's organization only"},
        {{"GET", "/api/v1/analytics/payment-methods"}, "figures of the caller's organization and outlet only"},
        {{"GET", "/api/v1/analytics/sales"}, "figures of the caller's organization and outlet only"},
        {{"GET", "/api/v1/analytics/products"}, "figures of the caller's organization and outlet only"},
        {{"GET", "/api/v1/analytics/categories"}, "figures of the caller's organization and outlet only"},
        {{"GET", "/api/v1/analytics/dashboard"}, "figures of the caller's organization and outlet only"},
        {{"GET", "/api/v1/analytics/profit-loss"}, "figures of the caller's organization and outlet only"},
    };
    return routes;
}

// GoogleTest reads this list while it registers the parameterised tests, before a test body has
// run and before a row exists. That is why a case carries row names and placeholders instead of
// ids, which are filled in by each test. RouteTableIsCovered reads the same list, so a new case
// counts as coverage at once.
const std::vector<Case>& Cases() {
    // A route that takes several ids has a case for each id under test, with the other ids filled
    // from rows that do not vary between the two calls. Restock is listed three times: for a
    // product of A, for an ingredient of A, and for A's outlet with a product of B. Where B's own
    // rows fill the rest, the id under test is the only foreign thing in the request, so the
    // answer can be put down to it.
    static const std::vector<Case> cases = {
        // Users.
        {"GET", "/api/v1/users/:id", "user", "/api/v1/users/{id}", "", 500},
        {"PUT", "/api/v1/users/:id", "user", "/api/v1/users/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/users/:id", "user", "/api/v1/users/{id}", "", 500},
        {"PUT", "/api/v1/users/:id/activate", "user", "/api/v1/users/{id}/activate", "", 500},
        {"PUT", "/api/v1/users/:id/deactivate", "user", "/api/v1/users/{id}/deactivate", "", 500},
        {"PUT", "/api/v1/users/:id/password", "user", "/api/v1/users/{id}/password",
         R"({"current_password":"password123","new_password":"another-password"})", 500},
        {"POST", "/api/v1/users", "outlet", "/api/v1/users",
         R"({"name":"New","email":"new.user@example.com","password":"password123","role":"cashier","outlet_id":"{id}"})",
         500},
        {"POST", "/api/v1/users/select-outlet", "outlet", "/api/v1/users/select-outlet",
         R"({"user_id":"{b.admin}","outlet_id":"{id}"})", 500},
        // Outlets and printer settings.
        {"GET", "/api/v1/outlets/detail/:id", "outlet", "/api/v1/outlets/detail/{id}", "", 500},
        {"PUT", "/api/v1/outlets/detail/:id", "outlet", "/api/v1/outlets/detail/{id}", R"({"name":"Renamed"})", 500},
        {"GET", "/api/v1/outlets/printer-setting/:outlet_id", "outlet", "/api/v1/outlets/printer-setting/{id}", "", 500},
        {"PUT", "/api/v1/outlets/printer-setting/:outlet_id", "outlet", "/api/v1/outlets/printer-setting/{id}",
         R"({"printer_name":"Front"})", 500},
        // Files.
        {"GET", "/api/v1/files/:id", "file", "/api/v1/files/{id}", "", 500},
        {"PUT", "/api/v1/files/:id", "file", "/api/v1/files/{id}", R"({"is_public":false})", 500},
        // Categories.
        {"GET", "/api/v1/categories/:id", "category", "/api/v1/categories/{id}", "", 500},
        {"PUT", "/api/v1/categories/:id", "category", "/api/v1/categories/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/categories/:id", "category", "/api/v1/categories/{id}", "", 500},
        // Units.
        {"GET", "/api/v1/units/:id", "unit", "/api/v1/units/{id}", "", 404},
        {"PUT", "/api/v1/units/:id", "unit", "/api/v1/units/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/units/:id", "unit", "/api/v1/units/{id}", "", 500},
        {"GET", "/api/v1/units", "outlet", "/api/v1/units?outlet_id={id}", "", 200},
        // Products.
        {"POST", "/api/v1/products", "category", "/api/v1/products",
         R"({"name":"Tea","price":5,"category_id":"{id}"})", 500},
        {"GET", "/api/v1/products/:id", "product", "/api/v1/products/{id}", "", 500},
        {"PUT", "/api/v1/products/:id", "product", "/api/v1/products/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/products/:id", "product", "/api/v1/products/{id}", "", 500},
        // Inventory.
        {"POST", "/api/v1/inventory", "product", "/api/v1/inventory",
         R"({"outlet_id":"{b.outlet}","product_id":"{id}","quantity":5})", 500},
        {"GET", "/api/v1/inventory", "outlet", "/api/v1/inventory?outlet_id={id}", "", 200},
        {"GET", "/api/v1/inventory/:id", "inventory", "/api/v1/inventory/{id}", "", 500},
        {"PUT", "/api/v1/inventory/:id", "inventory", "/api/v1/inventory/{id}", R"({"quantity":99})", 500},
        {"DELETE", "/api/v1/inventory/:id", "inventory", "/api/v1/inventory/{id}", "", 500},
        {"POST", "/api/v1/inventory/adjust", "product", "/api/v1/inventory/adjust",
         R"({"outlet_id":"{b.outlet}","product_id":"{id}","delta":3,"reason":"count"})", 500},
        {"POST", "/api/v1/inventory/restock", "product", "/api/v1/inventory/restock",
         R"({"outlet_id":"{b.outlet}","items":[{"item_id":"{id}","item_type":"PRODUCT","quantity":3}]})", 200},
        {"POST", "/api/v1/inventory/restock", "ingredient", "/api/v1/inventory/restock",
         R"({"outlet_id":"{b.outlet}","items":[{"item_id":"{id}","item_type":"INGREDIENT","quantity":3}]})", 200},
        {"POST", "/api/v1/inventory/restock", "outlet", "/api/v1/inventory/restock",
         R"({"outlet_id":"{id}","items":[{"item_id":"{b.product}","item_type":"PRODUCT","quantity":3}]})", 500},
        {"GET", "/api/v1/inventory/low-stock/:outlet_id", "outlet", "/api/v1/inventory/low-stock/{id}", "", 200},
        {"GET", "/api/v1/inventory/zero-stock/:outlet_id", "outlet", "/api/v1/inventory/zero-stock/{id}", "", 200},
        {"GET", "/api/v1/inventory/report/summary/:outlet_id", "outlet",
         "/api/v1/inventory/report/summary/{id}?start_date=2024-01-01&end_date=2030-01-01", "", 500},
        {"GET", "/api/v1/inventory/report/details/:outlet_id", "outlet",
         "/api/v1/inventory/report/details/{id}?start_date=01-01-2024&end_date=01-01-2030", "", 500},
        // Ingredients.
        {"POST", "/api/v1/ingredients", "unit", "/api/v1/ingredients", R"({"name":"Salt","unit_id":"{id}"})", 500},
        {"GET", "/api/v1/ingredients/:id", "ingredient", "/api/v1/ingredients/{id}", "", 404},
        {"PUT", "/api/v1/ingredients/:id", "ingredient", "/api/v1/ingredients/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/ingredients/:id", "ingredient", "/api/v1/ingredients/{id}", "", 500},
        // Unit converters.
        {"POST", "/api/v1/unit-converters", "ingredient", "/api/v1/unit-converters",
         R"({"ingredient_id":"{id}","from_unit_id":"{b.unit}","to_unit_id":"{b.unit2}","conversion_factor":1000})", 500},
        {"GET", "/api/v1/unit-converters/ingredient/:ingredient_id", "ingredient",
         "/api/v1/unit-converters/ingredient/{id}", "", 200},
        {"GET", "/api/v1/unit-converters/ingredient/:ingredient_id/units", "ingredient",
         "/api/v1/unit-converters/ingredient/{id}/units", "", 500},
        {"POST", "/api/v1/unit-converters/convert", "ingredient", "/api/v1/unit-converters/convert",
         R"({"ingredient_id":"{id}","from_unit_id":"{a.unit}","to_unit_id":"{a.unit2}","quantity":2})", 500},
        {"GET", "/api/v1/unit-converters/:id", "converter", "/api/v1/unit-converters/{id}", "", 500},
        {"PUT", "/api/v1/unit-converters/:id", "converter", "/api/v1/unit-converters/{id}",
         R"({"conversion_factor":10})", 500},
        {"DELETE", "/api/v1/unit-converters/:id", "converter", "/api/v1/unit-converters/{id}", "", 500},
        // Product recipes.
        {"POST", "/api/v1/product-recipes", "product", "/api/v1/product-recipes",
         R"({"product_id":"{id}","ingredient_id":"{b.ingredient}","quantity":2})", 500},
        {"POST", "/api/v1/product-recipes/bulk", "product", "/api/v1/product-recipes/bulk",
         R"({"product_id":"{id}","recipes":[{"ingredient_id":"{b.ingredient}","quantity":2}]})", 500},
        {"GET", "/api/v1/product-recipes/:id", "recipe", "/api/v1/product-recipes/{id}", "", 404},
        {"PUT", "/api/v1/product-recipes/:id", "recipe", "/api/v1/product-recipes/{id}", R"({"quantity":3})", 500},
        {"DELETE", "/api/v1/product-recipes/:id", "recipe", "/api/v1/product-recipes/{id}", "", 500},
        {"GET", "/api/v1/product-recipes/product/:product_id", "product", "/api/v1/product-recipes/product/{id}", "",
         200},
        {"GET", "/api/v1/product-recipes/ingredient/:ingredient_id", "ingredient",
         "/api/v1/product-recipes/ingredient/{id}", "", 200},
        // Ingredient use per order.
        // The ingredient-use ledger records the order id it is given without reading the order.
        {"POST", "/api/v1/order-ingredient-transactions", "order", "/api/v1/order-ingredient-transactions",
         R"({"order_id":"{id}","product_id":"{b.product}","ingredient_id":"{b.ingredient}","gross_qty":2,"net_qty":2,"waste_qty":0,"unit":"gram"})",
         200},
        {"POST", "/api/v1/order-ingredient-transactions/bulk", "order", "/api/v1/order-ingredient-transactions/bulk",
         R"({"transactions":[{"order_id":"{id}","product_id":"{b.product}","ingredient_id":"{b.ingredient}","gross_qty":2,"net_qty":2,"waste_qty":0,"unit":"gram"}]})",
         200},
        {"GET", "/api/v1/order-ingredient-transactions/:id", "ingredient_use", "/api/v1/order-ingredient-transactions/{id}",
         "", 500},
        {"PUT", "/api/v1/order-ingredient-transactions/:id", "ingredient_use", "/api/v1/order-ingredient-transactions/{id}",
         R"({"gross_qty":3,"net_qty":3,"waste_qty":0})", 500},
        {"DELETE", "/api/v1/order-ingredient-transactions/:id", "ingredient_use",
         "/api/v1/order-ingredient-transactions/{id}", "", 200},
        {"GET", "/api/v1/order-ingredient-transactions/order/:order_id", "order",
         "/api/v1/order-ingredient-transactions/order/{id}", "", 200},
        {"GET", "/api/v1/order-ingredient-transactions/order-item/:order_item_id", "order_item",
         "/api/v1/order-ingredient-transactions/order-item/{id}", "", 200},
        {"GET", "/api/v1/order-ingredient-transactions/ingredient/:ingredient_id", "ingredient",
         "/api/v1/order-ingredient-transactions/ingredient/{id}", "", 200},
        // Orders and payments.
        {"GET", "/api/v1/orders/:id", "order", "/api/v1/orders/{id}", "", 500},
        {"GET", "/api/v1/orders", "outlet", "/api/v1/orders?outlet_id={id}", "", 200},
        {"POST", "/api/v1/orders", "outlet", "/api/v1/orders",
         R"({"outlet_id":"{id}","order_type":"dine_in","order_items":[{"product_id":"{b.product}","quantity":1}]})", 500},
        {"POST", "/api/v1/orders", "product", "/api/v1/orders",
         R"({"outlet_id":"{b.outlet}","order_type":"dine_in","order_items":[{"product_id":"{id}","quantity":1}]})", 500},
        {"POST", "/api/v1/orders", "table", "/api/v1/orders",
         R"({"outlet_id":"{b.outlet}","order_type":"dine_in","table_id":"{id}","order_items":[{"product_id":"{b.product}","quantity":1}]})",
         500},
        {"POST", "/api/v1/orders/:id/add-items", "order", "/api/v1/orders/{id}/add-items",
         R"({"order_items":[{"product_id":"{b.product}","quantity":1}]})", 500},
        {"POST", "/api/v1/orders/:id/add-items", "product", "/api/v1/orders/{b.order}/add-items",
         R"({"order_items":[{"product_id":"{id}","quantity":1}]})", 500},
        {"PUT", "/api/v1/orders/:id", "order", "/api/v1/orders/{id}", R"({"notes":"changed"})", 500},
        {"PUT", "/api/v1/orders/:id/customer", "order", "/api/v1/orders/{id}/customer",
         R"({"customer_id":"{b.customer}"})", 500},
        {"PUT", "/api/v1/orders/:id/customer", "customer", "/api/v1/orders/{b.order}/customer",
         R"({"customer_id":"{id}"})", 500},
        {"POST", "/api/v1/orders/void", "order", "/api/v1/orders/void", R"({"order_id":"{id}","type":"ALL","reason":"x"})",
         500},
        {"POST", "/api/v1/orders/:id/refund", "order", "/api/v1/orders/{id}/refund",
         R"({"refund_amount":1,"reason":"x"})", 500},
        {"POST", "/api/v1/orders/split-bill", "order", "/api/v1/orders/split-bill",
         R"({"order_id":"{id}","payment_method_id":"{b.payment_method}","type":"AMOUNT","amount":1})", 500},
        {"POST", "/api/v1/payments", "order", "/api/v1/payments",
         R"({"order_id":"{id}","payment_method_id":"{b.payment_method}","amount":10})", 500},
        {"POST", "/api/v1/payments", "payment_method", "/api/v1/payments",
         R"({"order_id":"{b.order}","payment_method_id":"{id}","amount":10})", 500},
        {"POST", "/api/v1/payments/:id/refund", "payment", "/api/v1/payments/{id}/refund",
         R"({"refund_amount":1,"reason":"x"})", 500},
        // Payment methods.
        {"GET", "/api/v1/payment-methods/:id", "payment_method", "/api/v1/payment-methods/{id}", "", 500},
        {"PUT", "/api/v1/payment-methods/:id", "payment_method", "/api/v1/payment-methods/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/payment-methods/:id", "payment_method", "/api/v1/payment-methods/{id}", "", 500},
        {"GET", "/api/v1/payment-methods/organization/:organization_id/active", "organization",
         "/api/v1/payment-methods/organization/{id}/active", "", 200},
        // Customers.
        {"GET", "/api/v1/customers/:id", "customer", "/api/v1/customers/{id}", "", 500},
        {"PUT", "/api/v1/customers/:id", "customer", "/api/v1/customers/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/customers/:id", "customer", "/api/v1/customers/{id}", "", 500},
        {"POST", "/api/v1/customers/set-default", "customer", "/api/v1/customers/set-default",
         R"({"customer_id":"{id}"})", 500},
        // Tables.
        {"POST", "/api/v1/tables", "outlet", "/api/v1/tables", R"({"outlet_id":"{id}","table_name":"T9","capacity":4,"position_x":1,"position_y":1})",
         200},
        {"GET", "/api/v1/tables", "outlet", "/api/v1/tables?outlet_id={id}", "", 200},
        {"GET", "/api/v1/tables/:id", "table", "/api/v1/tables/{id}", "", 404},
        {"PUT", "/api/v1/tables/:id", "table", "/api/v1/tables/{id}", R"({"table_name":"T7"})", 500},
        {"DELETE", "/api/v1/tables/:id", "table", "/api/v1/tables/{id}", "", 500},
        {"POST", "/api/v1/tables/:id/occupy", "table", "/api/v1/tables/{id}/occupy", R"({"order_id":"{b.order}","start_time":"2024-01-01T10:00:00Z"})", 500},
        {"POST", "/api/v1/tables/:id/occupy", "order", "/api/v1/tables/{b.table}/occupy", R"({"order_id":"{id}","start_time":"2024-01-01T10:00:00Z"})", 500},
        {"POST", "/api/v1/tables/:id/release", "occupied_table", "/api/v1/tables/{id}/release",
         R"({"payment_amount":10})", 500},
        {"GET", "/api/v1/outlets/:outlet_id/tables/available", "outlet", "/api/v1/outlets/{id}/tables/available", "", 200},
        {"GET", "/api/v1/outlets/:outlet_id/tables/occupied", "outlet", "/api/v1/outlets/{id}/tables/occupied", "", 200},
        // Vendors and purchase orders.
        {"GET", "/api/v1/vendors/:id", "vendor", "/api/v1/vendors/{id}", "", 500},
        {"PUT", "/api/v1/vendors/:id", "vendor", "/api/v1/vendors/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/vendors/:id", "vendor", "/api/v1/vendors/{id}", "", 500},
        {"POST", "/api/v1/purchase-orders", "vendor", "/api/v1/purchase-orders",
         R"({"vendor_id":"{id}","po_number":"PO-9","transaction_date":"2024-01-01","due_date":"2024-01-10","items":[{"ingredient_id":"{b.ingredient}","unit_id":"{b.unit}","quantity":1,"amount":5}]})",
         500},
        {"POST", "/api/v1/purchase-orders", "ingredient", "/api/v1/purchase-orders",
         R"({"vendor_id":"{b.vendor}","po_number":"PO-9","transaction_date":"2024-01-01","due_date":"2024-01-10","items":[{"ingredient_id":"{id}","unit_id":"{b.unit}","quantity":1,"amount":5}]})",
         500},
        {"POST", "/api/v1/purchase-orders", "file", "/api/v1/purchase-orders",
         R"({"vendor_id":"{b.vendor}","po_number":"PO-9","transaction_date":"2024-01-01","due_date":"2024-01-10","items":[{"ingredient_id":"{b.ingredient}","unit_id":"{b.unit}","quantity":1,"amount":5}],"attachment_file_ids":["{id}"]})",
         500},
        {"GET", "/api/v1/purchase-orders/:id", "purchase_order", "/api/v1/purchase-orders/{id}", "", 500},
        {"PUT", "/api/v1/purchase-orders/:id", "purchase_order", "/api/v1/purchase-orders/{id}",
         R"({"reference":"changed"})", 500},
        {"PUT", "/api/v1/purchase-orders/:id/status/:status", "purchase_order",
         "/api/v1/purchase-orders/{id}/status/received", "", 500},
        {"DELETE", "/api/v1/purchase-orders/:id", "purchase_order", "/api/v1/purchase-orders/{id}", "", 500},
        // Charts of accounts and accounts.
        {"POST", "/api/v1/chart-of-accounts", "chart", "/api/v1/chart-of-accounts",
         R"({"chart_of_account_type_id":"{a.account_type}","parent_id":"{id}","name":"Petty","code":"1100"})", 500},
        {"GET", "/api/v1/chart-of-accounts/:id", "chart", "/api/v1/chart-of-accounts/{id}", "", 500},
        {"PUT", "/api/v1/chart-of-accounts/:id", "chart", "/api/v1/chart-of-accounts/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/chart-of-accounts/:id", "chart", "/api/v1/chart-of-accounts/{id}", "", 500},
        {"GET", "/api/v1/chart-of-accounts/organization/:organization_id", "organization",
         "/api/v1/chart-of-accounts/organization/{id}", "", 200},
        {"GET", "/api/v1/chart-of-accounts/organization/:organization_id/type/:type_id", "organization",
         "/api/v1/chart-of-accounts/organization/{id}/type/{a.account_type}", "", 200},
        {"POST", "/api/v1/accounts", "chart", "/api/v1/accounts",
         R"({"chart_of_account_id":"{id}","name":"Till 2","number":"002","account_type":"cash"})", 500},
        {"GET", "/api/v1/accounts/:id", "account", "/api/v1/accounts/{id}", "", 500},
        {"PUT", "/api/v1/accounts/:id", "account", "/api/v1/accounts/{id}", R"({"name":"Renamed"})", 500},
        {"DELETE", "/api/v1/accounts/:id", "account", "/api/v1/accounts/{id}", "", 500},
        {"GET", "/api/v1/accounts/organization/:organization_id", "organization", "/api/v1/accounts/organization/{id}", "",
         200},
        {"GET", "/api/v1/accounts/chart-of-account/:chart_of_account_id", "chart",
         "/api/v1/accounts/chart-of-account/{id}", "", 200},
        {"PUT", "/api/v1/accounts/:id/balance", "account", "/api/v1/accounts/{id}/balance", R"({"amount":99})", 500},
        {"GET", "/api/v1/accounts/:id/balance", "account", "/api/v1/accounts/{id}/balance", "", 200},
        // The daily report.
        {"GET", "/api/v1/outlets/:outlet_id/reports/daily-transaction.pdf", "outlet",
         "/api/v1/outlets/{id}/reports/daily-transaction.pdf?date=2024-01-01", "", 500},
    };
    return cases;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to);

// The reply with its times and the ids of rows it created masked.
std::string Masked(const std::string& body) {
    // These fields are masked on top of what MaskVolatile covers, as the two calls run at
    // different moments. The pattern wants a quoted value, so a null is left alone and a null
    // against a time still counts as a difference. The raw string needs its own delimiter because
    // the pattern contains a closing parenthesis followed by a quote, which would end a plain one.
    static const std::regex times(R"re("(restocked_at|transaction_date)":"[^"]*")re");
    // Where both calls create a row, the new ids differ and would break the comparison. The quote
    // right before id limits the match to a field named exactly "id": "order_id" or "outlet_id"
    // keep their values, so a reference to a wrong row still shows up.
    static const std::regex ids(R"re("id":"[0-9a-f-]{36}")re");
    // The field name is put back through $1, so "transaction_date":"2024-01-01" turns into
    // "transaction_date":"<time>" and a field present in only one reply is still noticed.
    return std::regex_replace(std::regex_replace(MaskVolatile(body), times, "\"$1\":\"<time>\""), ids,
                              "\"id\":\"<id>\"");
}

// Works on its own copy of the text and returns it, so callers can chain calls and keep their
// original. It matches plain text, not a pattern, which lets braces and dots in the placeholders
// stand for themselves.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so the loop below would never reach its
    // end.
    if (from.empty()) return s;
    // The search goes on behind the text just inserted, so a replacement that contains the search
    // text is not replaced again. With "a" to "aa", "aba" becomes "aaba", the search resumes at 2,
    // finds the last "a" at 3 and ends with "aabaa".
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// Shared by the per-case test and the coverage test. The first calls BuildRows and then works with
// Snapshot and Call; the second needs only routes_, so rows are not seeded by the fixture itself
// but by the test that wants them.
class TenantMatrix : public AuthApiTest {
protected:
    // The hook is used here to read and not to add: it copies the engine's route table, the only
    // place where the fixture gets to see the engine. The copy holds what is registered at the
    // moment the hook is called.
    void AddTestRoutes(web::Engine& engine) override { routes_ = engine.routes(); }

    // The rows of organization A that the cases name, and the few rows of B
    // (the caller) that a request needs to pass its own checks.
    void BuildRows() {
        // Both tenants must exist before anything else, as the rows below take their organization,
        // outlet and administrator from them, and Call takes its token from b_.
        a_ = make_tenant("Org A");
        b_ = make_tenant("Org B");
        const auto org = a_.organization_id;
        const auto outlet = a_.outlet_id;
        // The keys set here are the vocabulary of the cases: each can be used as a target and as
        // "{a.<name>}". Rows are seeded in order of dependence. Reading a key before its own line
        // has run would not fail here, because operator[] adds a default value, and the dependent
        // row would then point at the wrong id.
        auto& a = rows_a_;
        a["outlet"] = outlet;
        a["user"] = make_user(org, "cashier", outlet).id;
        a["category"] = seed(seed::Category{.organization_id = org});
        // Two units are needed because a conversion names a source and a destination; the names
        // tell them apart within the organization.
        a["unit"] = seed(seed::Unit{.organization_id = org, .name = "gram"});
        a["unit2"] = seed(seed::Unit{.organization_id = org, .name = "kilogram"});
        a["product"] = seed(seed::Product{.organization_id = org, .category_id = a["category"], .unit_id = a["unit"]});
        // The stored quantity differs from the 99 that the PUT case sends, so an update that got
        // through would change the snapshot.
        a["inventory"] = seed(seed::Inventory{.outlet_id = outlet, .product_id = a["product"], .quantity = 7});
        a["ingredient"] = seed(seed::Ingredient{.organization_id = org, .unit_id = a["unit"]});
        // The stored direction is from unit2 to unit, one kilogram being 1000 grams. The convert
        // case asks for the opposite direction, from {a.unit} to {a.unit2}, with a quantity of 2.
        a["converter"] = seed(seed::IngredientUnitConverter{.organization_id = org,
                                                             .ingredient_id = a["ingredient"],
                                                             .from_unit_id = a["unit2"],
                                                             .to_unit_id = a["unit"],
                                                             .conversion_factor = "1000",
                                                             .created_by = a_.admin.id});
        a["recipe"] = seed(seed::ProductRecipe{
            .organization_id = org, .product_id = a["product"], .ingredient_id = a["ingredient"]});
        a["file"] = seed(seed::File{.organization_id = org, .user_id = a_.admin.id});
        // Subtotal and total agree at 10, and the payment seeded below is for 10 too, so A has an
        // order with a payment that matches its full amount. That gives the refund cases a row
        // with something on it.
        a["order"] = seed(seed::Order{
            .organization_id = org, .outlet_id = outlet, .user_id = a_.admin.id, .subtotal = 10, .total_amount = 10});
        a["order_item"] = seed(seed::OrderItem{.order_id = a["order"], .product_id = a["product"]});
        // Some routes take the organization itself in the path, so its id is a target like that of
        // any other row.
        a["organization"] = org;
        a["payment_method"] = seed(seed::PaymentMethod{.organization_id = org});
        a["customer"] = seed(seed::Customer{.organization_id = org});
        a["table"] = seed(seed::Table{.organization_id = org, .outlet_id = outlet});
        a["payment"] = seed(seed::Payment{.order_id = a["order"], .payment_method_id = a["payment_method"], .amount = 10});
        // The release case needs a table that is in use, so this one is marked occupied and tied
        // to A's order, while "table" stays without an order for the other table cases. It has a
        // name of its own to differ from the first table of the same outlet.
        a["occupied_table"] = seed(seed::Table{
            .organization_id = org, .outlet_id = outlet, .table_name = "T2", .status = "occupied", .order_id = a["order"]});
        a["vendor"] = seed(seed::Vendor{.organization_id = org});
        a["purchase_order"] = seed(seed::PurchaseOrder{.organization_id = org, .vendor_id = a["vendor"]});
        // Seeded without an organization, in line with the account type routes being listed as
        // shared by all tenants. For that reason B may name it through "{a.account_type}" in its
        // requests, and it is not itself a row under test.
        a["account_type"] = seed(seed::ChartOfAccountType{});
        a["chart"] = seed(seed::ChartOfAccount{.organization_id = org, .chart_of_account_type_id = a["account_type"]});
        a["account"] = seed(seed::Account{.organization_id = org, .chart_of_account_id = a["chart"]});
        // Comes last because it refers to the order, the order item, the product and the
        // ingredient made above. It is the target of the cases that read, change or delete a
        // single ledger entry by its id.
        a["ingredient_use"] = seed(seed::OrderIngredientTransaction{.organization_id = org,
                                                                     .outlet_id = outlet,
                                                                     .order_id = a["order"],
                                                                     .order_item_id = a["order_item"],
                                                                     .product_id = a["product"],
                                                                     .ingredient_id = a["ingredient"],
                                                                     .created_by = a_.admin.id});

        const auto borg = b_.organization_id;
        // These names work only as "{b.<name>}": the test looks its target up in rows_a_, so a row
        // added here is never the one under test. A case that needs a further valid id from the
        // caller needs a row here first.
        auto& b = rows_b_;
        b["outlet"] = b_.outlet_id;
        // The caller's own user, which the select-outlet case sends as user_id so that the outlet
        // is the only foreign id in that request.
        b["admin"] = b_.admin.id;
        b["unit"] = seed(seed::Unit{.organization_id = borg, .name = "gram"});
        b["unit2"] = seed(seed::Unit{.organization_id = borg, .name = "kilogram"});
        b["category"] = seed(seed::Category{.organization_id = borg});
        b["product"] = seed(seed::Product{.organization_id = borg, .category_id = b["category"]});
        b["ingredient"] = seed(seed::Ingredient{.organization_id = borg, .unit_id = b["unit"]});
        b["payment_method"] = seed(seed::PaymentMethod{.organization_id = borg});
        b["customer"] = seed(seed::Customer{.organization_id = borg});
        b["table"] = seed(seed::Table{.organization_id = borg, .outlet_id = b_.outlet_id});
        // The total of 10 equals the amount in the payment case that uses this order with A's
        // payment method, so the amount gives no separate ground for refusing it.
        b["order"] = seed(seed::Order{.organization_id = borg, .outlet_id = b_.outlet_id, .user_id = b_.admin.id,
                                      .subtotal = 10, .total_amount = 10});
        b["vendor"] = seed(seed::Vendor{.organization_id = borg});
    }

    // Used for the path and the body alike. A placeholder whose name is in neither map is left in
    // the text and sent literally, so a misspelt name shows up as an odd reply or status and not
    // as an error from here.
    std::string fill(std::string text, const std::string& id) const {
        // The closing brace is part of the search text, which keeps "{a.unit}" from matching the
        // start of "{a.unit2}". The inserted values are ids without braces, so the order of the
        // replacements does not affect the result.
        for (const auto& [name, value] : rows_a_) text = replace_all(text, "{a." + name + "}", util::to_string(value));
        for (const auto& [name, value] : rows_b_) text = replace_all(text, "{b." + name + "}", util::to_string(value));
        return replace_all(text, "{id}", id);
    }

    // Every row of every table but those of the caller's own organization (a
    // route may create rows there), as one text: any other change shows.
    std::string Snapshot() {
        std::string out;
        // The tables are read from the database's own catalogue, so a table added by a later
        // migration is watched without a change here. Views are left out, as they only repeat rows
        // of base tables. The second column tells whether a table has organization_id, which
        // decides how its rows can be filtered. The fixed order makes two snapshots comparable as
        // text.
        auto tables = sql(
            "SELECT t.table_name, EXISTS (SELECT 1 FROM information_schema.columns c WHERE c.table_schema = 'public' "
            "AND c.table_name = t.table_name AND c.column_name = 'organization_id') "
            "FROM information_schema.tables t WHERE t.table_schema = 'public' AND t.table_type = 'BASE TABLE' "
            "ORDER BY t.table_name");
        for (const auto& t : tables) {
            const std::string name = t[0].c_str();
            // PostgreSQL sends a boolean as the text "t" or "f".
            const bool tenant_rows = std::string(t[1].c_str()) == "t";
            // Each row is cast to text as a whole, so a change in any column shows. Sorting is
            // needed since the database promises no row order and an update can move a row. An
            // empty table would give NULL, hence the coalesce. IS DISTINCT FROM keeps rows whose
            // organization_id is NULL, which a plain <> would drop. Tables without that column are
            // taken in full, B's rows included. The parameter is added only when the query
            // contains $1, because the server rejects a count that does not fit.
            out += name + ":" +
                   scalar("SELECT coalesce(string_agg(x::text, E'\\n' ORDER BY x::text), '') FROM \"" + name + "\" x" +
                              (tenant_rows ? " WHERE x.organization_id IS DISTINCT FROM $1" : ""),
                          tenant_rows ? db::Params().add(b_.organization_id) : db::Params()) +
                   "\n";
        }
        return out;
    }

    // The caller is B's administrator in both calls, and the id is the only thing that varies
    // between them. BuildRows has to run first, or there is neither a token nor a row to fill in.
    Reply Call(const Case& c, const std::string& id) {
        RequestHeaders headers = {{"Authorization", "Bearer " + b_.admin.token}};
        // Requests without a body go out without a content type, as an ordinary client would send
        // them.
        if (!c.body.empty()) headers.emplace_back("Content-Type", "application/json");
        return request(c.method, fill(c.path, id), fill(c.body, id), headers);
    }

    // a_ owns the rows under test and b_ makes the calls. Snapshot leaves out b_'s organization,
    // so swapping the roles in one place would mean swapping them in all.
    TestTenant a_, b_;
    // Empty until BuildRows has run, and then unchanged for the rest of the test, so that both
    // calls of a case are filled from the same ids.
    std::map<std::string, util::Uuid> rows_a_, rows_b_;
    // Pairs of method and registered pattern, the same shape as the keys of NotTenantBound, so the
    // two can be compared directly.
    std::vector<std::pair<std::string, std::string>> routes_;
};

// The parameter is added in a derived class so that RouteTableIsCovered, which sits on
// TenantMatrix, runs once and not once per case.
class TenantMatrixCase : public TenantMatrix, public ::testing::WithParamInterface<Case> {};

// Makes the same request twice, with A's id and with an unknown one, and requires the caller to be
// unable to tell them apart. A mere refusal would not be enough: a different status or message for
// A's row would already tell B that the row exists.
TEST_P(TenantMatrixCase, AnotherOrganizationsRowAnswersAsAMissingOne) {
    const Case& c = GetParam();
    BuildRows();
    // An assertion that ends the test, since the at() below would throw for a name that BuildRows
    // does not set.
    ASSERT_TRUE(rows_a_.contains(c.target)) << c.target;
    const std::string theirs = util::to_string(rows_a_.at(c.target));
    // A freshly made id is well formed, so it gets past the parsing of ids and is handled as a
    // missing row, not as a malformed request.
    const std::string unknown = util::to_string(util::new_uuid());

    // Has to be taken after BuildRows, or the seeded rows would themselves count as changes, and
    // before the first call.
    const std::string before = Snapshot();
    const Reply leaked = Call(c, theirs);
    const Reply missing = Call(c, unknown);
    // One comparison after both calls covers the two of them: neither may alter a row outside B's
    // organization. It matters most for cases that expect 200, where the status says nothing about
    // whether a row of A was touched.
    EXPECT_EQ(Snapshot(), before) << "the call changed stored rows";

    // The unknown id is checked against the expected status first, which gives the comparison
    // below a known footing. These are expectations and not assertions, so a failing case reports
    // the status, the body and the stored rows together.
    EXPECT_EQ(missing.status, c.missing_status) << missing.body;
    EXPECT_EQ(leaked.status, missing.status) << leaked.body;
    // A reply may repeat the id it was given, which would differ even when the answers are
    // equivalent. Writing A's id in place of the unknown one removes just that difference. It is
    // done before masking, while the id is still in the text.
    EXPECT_EQ(Masked(leaked.body), Masked(replace_all(missing.body, unknown, theirs)));
}

// Makes one test per case, each with its own rows and snapshots, so a failure names the route and
// the cases do not depend on each other's order.
INSTANTIATE_TEST_SUITE_P(Routes, TenantMatrixCase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The index keeps names unique where several cases share method and
                             // route, as the restock ones do; GoogleTest refuses duplicates. It is
                             // the position in Cases(), so inserting a case in the middle renames
                             // the tests after it.
                             std::string name = std::to_string(info.index) + "_" + info.param.method;
                             // Test names may hold only letters, digits and underscores, so the
                             // other characters of the pattern are replaced. The first case, GET
                             // on "/api/v1/users/:id", becomes "0_GET_api_v1_users__id".
                             for (char ch : info.param.route) {
                                 // The cast is required because isalnum is undefined for negative
                                 // values, which a plain char can have.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// Sends no requests. It compares the router's table with the two lists in both directions, so a
// new route, a removed one and a misspelt pattern each fail with the route named.
TEST_F(TenantMatrix, RouteTableIsCovered) {
    std::set<std::pair<std::string, std::string>> covered;
    // Several cases of one route fall together into a single entry here. Coverage therefore means
    // that a route has at least one case, not that each id it accepts has one; that remains for
    // whoever adds the route.
    for (const auto& c : Cases()) covered.emplace(c.method, c.route);
    std::set<std::pair<std::string, std::string>> registered(routes_.begin(), routes_.end());
    // With an empty table the next loop would have nothing to check, and the cause would be hidden
    // behind a failure for every listed route.
    ASSERT_FALSE(registered.empty());
    for (const auto& r : registered) {
        EXPECT_TRUE(covered.contains(r) || NotTenantBound().contains(r))
            << r.first << " " << r.second << " is neither in the tenant matrix nor listed as not bound to a tenant";
    }
    // Catches a case left behind by a removed or renamed route, and a typing error in Case::route
    // that would otherwise look like coverage.
    for (const auto& r : covered) {
        EXPECT_TRUE(registered.contains(r)) << r.first << " " << r.second << " is in the matrix but not routed";
        // A route belongs to exactly one of the lists. Being in both would mean it is tested as
        // bound to a tenant and excused as not bound at the same time.
        EXPECT_FALSE(NotTenantBound().contains(r)) << r.first << " " << r.second << " is listed twice";
    }
    // Outdated exemptions have to go as well: if the same method and pattern were registered again
    // later, the old entry would excuse the new route without anyone having looked at it.
    for (const auto& [r, reason] : NotTenantBound()) {
        EXPECT_TRUE(registered.contains(r)) << r.first << " " << r.second << " is listed but not routed";
    }
}

}  // namespace
}  // namespace pos::apitest
