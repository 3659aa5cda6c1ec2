#pragma once
// The ingredient-use ledger store. Every operation runs in the transaction the
// context carries, if any (sales records the rows of an order inside the
// order's unit of work), else on a pooled connection. Every read works within
// one organization; a lookup of one row that finds none (also a row of another
// organization) fails with Error::not_found() ("record not found"); database
// errors come back as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/order_ingredient_transaction_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// Conditions of List and GetSummary, all joined by AND with the organization's.
// The dates are RFC 3339 texts compared with transaction_date as timestamps
// (start: on or after, end: on or before).
struct OrderIngredientTransactionFilters {
    std::optional<util::Uuid> order_id;
    std::optional<util::Uuid> order_item_id;
    std::optional<util::Uuid> product_id;
    std::optional<util::Uuid> product_variant_id;
    std::optional<util::Uuid> ingredient_id;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
};

// Rows per multi-row insert of BulkCreate.
inline constexpr std::size_t kOrderIngredientTransactionBatchSize = 100;

class OrderIngredientTransactionRepository {
public:
    virtual ~OrderIngredientTransactionRepository() = default;

    // Multi-row inserts of at most kOrderIngredientTransactionBatchSize rows, in
    // list order; with more than one batch all of them run in one transaction of
    // their own (a savepoint inside a carried one), so every row is written or
    // none. The rows' created_at times increase in list order, so the reads
    // oldest first give them back as sent. An empty list does nothing.
    virtual Status BulkCreate(const appcontext::Context& ctx,
                              std::vector<entities::OrderIngredientTransaction>& transactions) = 0;
    // Inserts one row; a nil id gets a fresh one. created_at and updated_at are
    // the time of the insert.
    virtual Status Create(const appcontext::Context& ctx, entities::OrderIngredientTransaction& transaction) = 0;
    // Deletes the row with this id in the organization; deleting nothing is no error.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    virtual Result<entities::OrderIngredientTransaction> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                                 const util::Uuid& organization_id) = 0;
    // GetByID sent ahead inside a unit of work (db::Database::queue).
    virtual db::Pending<entities::OrderIngredientTransaction> QueueGetByID(const appcontext::Context& ctx,
                                                                           const util::Uuid& id,
                                                                           const util::Uuid& organization_id) = 0;
    // Newest first.
    virtual Result<std::vector<entities::OrderIngredientTransaction>> GetByIngredientID(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) = 0;
    // Oldest first.
    virtual Result<std::vector<entities::OrderIngredientTransaction>> GetByOrderID(
        const appcontext::Context& ctx, const util::Uuid& order_id, const util::Uuid& organization_id) = 0;
    // Oldest first.
    virtual Result<std::vector<entities::OrderIngredientTransaction>> GetByOrderItemID(
        const appcontext::Context& ctx, const util::Uuid& order_item_id, const util::Uuid& organization_id) = 0;
    // Every matching row with its ingredient (of the same organization: an id that
    // names another organization's ingredient loads none), by ingredient id, then
    // oldest first; no paging.
    virtual Result<std::vector<entities::OrderIngredientTransaction>> GetSummary(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const OrderIngredientTransactionFilters& filters) = 0;
    // The count of every matching row, then one page (page >= 1, limit >= 1)
    // newest first. A failed count gives its error and no rows.
    virtual Result<PagedRows<entities::OrderIngredientTransaction>> List(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const OrderIngredientTransactionFilters& filters, std::int64_t page, std::int64_t limit) = 0;
    // Writes every column of the row with the record's id and organization;
    // updated_at becomes now.
    virtual Status Update(const appcontext::Context& ctx, entities::OrderIngredientTransaction& transaction) = 0;
};

class OrderIngredientTransactionRepositoryImpl : public OrderIngredientTransactionRepository {
public:
    explicit OrderIngredientTransactionRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status BulkCreate(const appcontext::Context& ctx,
                      std::vector<entities::OrderIngredientTransaction>& transactions) override;
    Status Create(const appcontext::Context& ctx, entities::OrderIngredientTransaction& transaction) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<entities::OrderIngredientTransaction> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const util::Uuid& organization_id) override;
    db::Pending<entities::OrderIngredientTransaction> QueueGetByID(const appcontext::Context& ctx,
                                                                   const util::Uuid& id,
                                                                   const util::Uuid& organization_id) override;
    Result<std::vector<entities::OrderIngredientTransaction>> GetByIngredientID(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) override;
    Result<std::vector<entities::OrderIngredientTransaction>> GetByOrderID(
        const appcontext::Context& ctx, const util::Uuid& order_id, const util::Uuid& organization_id) override;
    Result<std::vector<entities::OrderIngredientTransaction>> GetByOrderItemID(
        const appcontext::Context& ctx, const util::Uuid& order_item_id, const util::Uuid& organization_id) override;
    Result<std::vector<entities::OrderIngredientTransaction>> GetSummary(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const OrderIngredientTransactionFilters& filters) override;
    Result<PagedRows<entities::OrderIngredientTransaction>> List(const appcontext::Context& ctx,
                                                                 const util::Uuid& organization_id,
                                                                 const OrderIngredientTransactionFilters& filters,
                                                                 std::int64_t page, std::int64_t limit) override;
    Status Update(const appcontext::Context& ctx, entities::OrderIngredientTransaction& transaction) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
