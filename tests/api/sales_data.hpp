/*
 * Gives test fixtures one-line calls that write categories, products, orders, order lines and
 * payments. Each helper fills a builder from seed.hpp, runs it through the fixture's seed() and,
 * where later rows need it, returns the new id as text. Ids therefore travel between helpers as
 * strings: a category's id goes into product(), and an order's into line() and payment().
 */
#pragma once
// Sales rows for the analytics and report tests, through the seed builders:
// short forms for the many orders a figure is worked out from. org_ and user_
// are the defaults of the organization and the order's user.

#include <optional>
#include <string>

#include "tests/api/auth_helpers.hpp"
#include "tests/api/seed.hpp"

namespace pos::apitest {

// Base for fixtures that check figures. Amounts are stored exactly as passed, so a test must keep
// subtotal, tax, total and order lines consistent itself.
class SalesDataTest : public AuthApiTest {
protected:
    static util::Uuid id(const std::string& s) { return util::parse_uuid_or_nil(s); }
    std::string text(const util::Uuid& u) { return util::to_string(u); }
    // An empty org falls back to org_; a test passes another organization's id to write rows that
    // should stay out of its figures.
    util::Uuid org_or_default(const std::string& org) { return id(org.empty() ? org_ : org); }

    std::string category(const std::string& name, std::string org = "") {
        return text(seed(seed::Category{.organization_id = org_or_default(org), .name = name}));
    }
    std::string product(const std::string& name, const std::string& category_id, std::string org = "") {
        return text(seed(seed::Product{.organization_id = org_or_default(org), .category_id = id(category_id),
                                       .name = name}));
    }
    // created is a timestamptz text; customer "" means none.
    std::string order(const std::string& outlet, const std::string& created, const std::string& status,
                      const std::string& payment_status, double subtotal, double tax, double discount, double total,
                      double cost, bool is_void, bool is_refund, const std::string& customer, std::string org = "") {
        const auto order_id = seed(seed::Order{
            .organization_id = org_or_default(org),
            .outlet_id = id(outlet),
            .user_id = user_,
            .customer_id = customer.empty() ? std::nullopt : std::optional<util::Uuid>(id(customer)),
            .status = status,
            .subtotal = subtotal,
            .tax_amount = tax,
            .discount_amount = discount,
            .total_amount = total,
            .total_cost = cost,
            .payment_status = payment_status,
            .created_at = created,
        });
        // The Order builder has no fields for these two flags, so a second statement sets them
        // once the row exists.
        sql("UPDATE orders SET is_void = $2, is_refund = $3 WHERE id = $1",
            db::Params().add(order_id).add(is_void).add(is_refund));
        return text(order_id);
    }
    // Both totals are worked out from the quantity: 5 at a price of 10000 and a cost of 3000 store
    // 50000 and 15000. The order's own totals are not touched.
    void line(const std::string& order_id, const std::string& product_id, int qty, double price, double unit_cost) {
        seed(seed::OrderItem{.order_id = id(order_id), .product_id = id(product_id), .quantity = qty,
                             .unit_price = price, .total_price = price * qty, .unit_cost = unit_cost,
                             .total_cost = unit_cost * qty});
    }
    std::string payment_method(const std::string& name, const std::string& type) {
        return text(seed(seed::PaymentMethod{.organization_id = id(org_), .name = name, .type = type}));
    }
    void payment(const std::string& order_id, const std::string& method, double amount, const std::string& status,
                 const std::string& at) {
        seed(seed::Payment{.order_id = id(order_id), .payment_method_id = id(method), .amount = amount,
                           .status = status, .created_at = at});
    }

    // Nothing in this class fills these two, so the derived fixture must set them before its first
    // helper call.
    std::string org_;
    util::Uuid user_{};
};

}  // namespace pos::apitest
