#pragma once
// Sales rows written with SQL for the analytics and report tests: categories,
// products, orders with their lines, payment methods and payments, each with
// the columns those figures read. org_ and user_ are the defaults of the
// organization and the order's user.

#include <optional>
#include <string>

#include "tests/api/auth_helpers.hpp"

namespace pos::apitest {

class SalesDataTest : public AuthApiTest {
protected:
    std::string category(const std::string& name, std::string org = "") {
        return scalar("INSERT INTO categories (organization_id, name, created_at, updated_at) "
                      "VALUES ($1, $2, now(), now()) RETURNING id",
                      db::Params().add(org.empty() ? org_ : org).add(name));
    }
    std::string product(const std::string& name, const std::string& category_id, std::string org = "") {
        return scalar("INSERT INTO products (organization_id, category_id, name, price, created_at, updated_at) "
                      "VALUES ($1, $2, $3, 1, now(), now()) RETURNING id",
                      db::Params().add(org.empty() ? org_ : org).add(category_id).add(name));
    }
    std::string order(const std::string& outlet, const std::string& created, const std::string& status,
                      const std::string& payment_status, double subtotal, double tax, double discount, double total,
                      double cost, bool is_void, bool is_refund, const std::string& customer, std::string org = "") {
        return scalar(
            "INSERT INTO orders (organization_id, outlet_id, user_id, customer_id, order_number, order_type, status, "
            "subtotal, tax_amount, discount_amount, total_amount, total_cost, payment_status, is_void, is_refund, "
            "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, 'dine_in', $6, $7, $8, $9, $10, $11, $12, $13, "
            "$14, $15, $15) RETURNING id",
            db::Params()
                .add(org.empty() ? org_ : org)
                .add(outlet)
                .add(user_)
                .add(customer.empty() ? std::optional<std::string>() : std::optional<std::string>(customer))
                .add("T-" + util::to_string(util::new_uuid()))
                .add(status)
                .add(subtotal)
                .add(tax)
                .add(discount)
                .add(total)
                .add(cost)
                .add(payment_status)
                .add(is_void)
                .add(is_refund)
                .add(created));
    }
    void line(const std::string& order_id, const std::string& product_id, int qty, double price, double unit_cost) {
        sql("INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price, unit_cost, total_cost, "
            "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, now(), now())",
            db::Params().add(order_id).add(product_id).add(qty).add(price).add(price * qty).add(unit_cost).add(
                unit_cost * qty));
    }
    std::string payment_method(const std::string& name, const std::string& type) {
        return scalar("INSERT INTO payment_methods (organization_id, name, type, created_at, updated_at) "
                      "VALUES ($1, $2, $3, now(), now()) RETURNING id",
                      db::Params().add(org_).add(name).add(type));
    }
    void payment(const std::string& order_id, const std::string& method, double amount, const std::string& status,
                 const std::string& at) {
        sql("INSERT INTO payments (order_id, payment_method_id, amount, status, created_at, updated_at) "
            "VALUES ($1, $2, $3, $4, $5, $5)",
            db::Params().add(order_id).add(method).add(amount).add(status).add(at));
    }

    std::string org_;
    util::Uuid user_{};
};

}  // namespace pos::apitest
