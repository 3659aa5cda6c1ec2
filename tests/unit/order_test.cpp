// Pure rules of orders: ingredient-use quantities, order numbers, the domain
// predicates and the views of orders read with and without their relations.

#include <gtest/gtest.h>

#include "internal/entities/order_entity.hpp"
#include "internal/mappers/order_mapper.hpp"
#include "internal/models/order_model.hpp"
#include "internal/models/order_ingredient_transaction_model.hpp"
#include "internal/repository/order_repository.hpp"
#include "internal/service/order_service.hpp"
#include "internal/transformer/order_transformer.hpp"
#include "internal/util/json.hpp"

namespace pos {
namespace {

// Net is recipe times quantity, gross adds the waste percentage to the unrounded net, and both are
// rounded to three decimals before waste is taken as their difference. For 2 at 12.5 percent and
// one unit: net 2, gross 2 * 1.125 = 2.25, waste 0.25.
TEST(IngredientUse, RoundsNetAndGrossAndTakesWasteBetweenThem) {
    struct Case {
        double recipe, waste_pct;
        std::int64_t qty;
        double net, gross, waste;
    } cases[] = {
        {0.1, 10, 3, 0.3, 0.33, 0.03},
        {2, 12.5, 1, 2, 2.25, 0.25},
        {0.1, 0, 3, 0.3, 0.3, 0},
        // The unrounded waste (0.00042) would round to 0 while gross and net
        // round 0.001 apart: the ledger's rule would refuse the record.
        {0.0014, 30, 1, 0.001, 0.002, 0.001},
    };
    for (const auto& c : cases) {
        auto use = service::CalculateIngredientUse(c.recipe, c.waste_pct, c.qty);
        EXPECT_DOUBLE_EQ(use.net, c.net);
        EXPECT_DOUBLE_EQ(use.gross, c.gross);
        EXPECT_DOUBLE_EQ(use.waste, c.waste);
        EXPECT_EQ(models::BrokenQuantityRule(use.gross, use.net, use.waste), models::QuantityRule::None);
    }
}

// The counter is padded to six digits and not cut: 42 becomes 000042, 1234567 keeps its seven
// digits. The month is padded to two, so March gives 202403.
TEST(OrderNumber, YearMonthAndAtLeastSixDigits) {
    EXPECT_EQ(repository::FormatOrderNumber(2024, 3, 42), "ORD/202403/000042");
    EXPECT_EQ(repository::FormatOrderNumber(2024, 12, 1234567), "ORD/202412/1234567");
}

// The stored row and the domain order answer differently: a preparing order can be modified by the
// domain's rule but not by the row's, so the two predicates are not interchangeable.
TEST(OrderRecords, PredicatesOfRowAndDomainOrder) {
    entities::Order row;
    row.total_amount = 10;
    EXPECT_FALSE(row.IsFullyPaid());   // payments not loaded: 0 paid
    row.total_amount = 0;
    EXPECT_TRUE(row.IsFullyPaid());
    row.status = "preparing";
    EXPECT_TRUE(row.CanBeCancelled());
    EXPECT_FALSE(row.CanBeModified());
    models::Order domain;
    domain.status = "preparing";
    EXPECT_TRUE(domain.CanBeModified());
    domain.status = "completed";
    EXPECT_FALSE(domain.CanBeCancelled());
    domain.subtotal = 100;
    domain.discount_amount = 5;
    // Tax is taken on the subtotal before the discount: 100 + 100 * 0.1 - 5 = 105; taxing the
    // discounted 95 would give 104.5.
    EXPECT_DOUBLE_EQ(domain.CalculateTotalAmount(0.1), 105);
    EXPECT_TRUE(models::IsValidOrderType("takeout"));
    EXPECT_FALSE(models::IsValidOrderType("takeaway"));

    entities::Order unnumbered;
    unnumbered.BeforeCreate();
    EXPECT_EQ(unnumbered.order_number.rfind("ORD/", 0), 0u);
    EXPECT_FALSE(util::is_nil(unnumbered.id));
}

// Relations that were not loaded leave their keys out of the JSON, whereas notes stays present as
// null and the payment totals read 0.
TEST(OrderViews, OrderWithoutRelationsOmitsListsAndCountsNothing) {
    entities::Order o;
    o.id = util::new_uuid();
    auto json = transformer::OrderModelToContract(mappers::OrderEntityToResponse(o)).to_json();
    EXPECT_FALSE(json.contains("order_items"));
    EXPECT_FALSE(json.contains("payments"));
    EXPECT_FALSE(json.contains("split_type"));
    EXPECT_FALSE(json.contains("metadata"));
    EXPECT_TRUE(json["notes"].is_null());
    EXPECT_EQ(json["total_paid"], 0);
    EXPECT_EQ(json["payment_count"], 0);
}

TEST(OrderViews, TotalsPaymentsAndPaidUnitsFromLoadedPayments) {
    entities::Order o;
    entities::OrderItem line;
    line.id = util::new_uuid();
    o.order_items = std::vector<entities::OrderItem>{line};
    auto payment = [](double amount, const char* status) {
        entities::Payment p;
        p.amount = amount;
        p.status = status;
        // Marks the payment's lines as loaded and empty; the push_back further down needs this,
        // since it dereferences the optional.
        p.payment_order_items.emplace();
        return p;
    };
    o.payments = std::vector<entities::Payment>{payment(40, "completed"), payment(10, "refunded"),
                                                payment(5, "pending")};
    (*o.payments)[1].split_type = "ITEM";
    (*o.payments)[1].split_total = 2;
    (*o.payments)[1].payment_order_items->push_back({util::new_uuid(), util::new_uuid(), line.id, 2, 10, {}, {}});
    auto view = mappers::OrderEntityToResponse(o);
    // Only the completed payment counts as paid: 40, without the refunded 10 or the pending 5.
    // payment_count covers all three.
    EXPECT_DOUBLE_EQ(view.total_paid, 40);
    EXPECT_EQ(view.payment_count, 3);
    EXPECT_EQ(view.split_type, std::optional<std::string>("ITEM"));
    ASSERT_EQ(view.order_items.size(), 1u);
    // Paid units are matched to the order line by line.id. The 2 units belong to the refunded
    // payment, so this count does not depend on status as total_paid does.
    EXPECT_EQ(view.order_items[0].paid_quantity, 2);
    auto json = transformer::OrderModelToContract(view).to_json();
    EXPECT_EQ(json["payments"][1]["payment_order_items"][0].size(), 6u);   // no units on the wire
}

}  // namespace
}  // namespace pos
