#pragma once
// The ingredients store. Every operation runs in the transaction the context
// carries, if any (the movement ledger and purchasing change stock inside their
// units of work). A lookup that matches no row fails with Error::not_found()
// ("record not found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/ingredient_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The ingredient columns in record order, for statements that read whole ingredients.
inline constexpr const char* kIngredientColumns =
    "id, organization_id, outlet_id, name, unit_id, cost, stock, is_semi_finished, is_active, metadata, "
    "created_at, updated_at";
// Reads one row selected with kIngredientColumns (prefix as for ScanUnitRow); the
// unit is not loaded.
Result<entities::Ingredient> ScanIngredientRow(const db::Row& r, std::string_view prefix = "");

class IngredientRepository {
public:
    virtual ~IngredientRepository() = default;

    // Inserts the record (the caller gives it its id); is_active is stored true
    // and metadata {} when the record leaves them at false / empty.
    virtual Status Create(const appcontext::Context& ctx, entities::Ingredient& ingredient) = 0;
    // Hard delete of the row with this id in the organization; none fails with
    // "no rows affected".
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // One page (page >= 1, limit >= 1) of the organization's ingredients, newest
    // first, each with its unit, and the count of every match. A non-empty search
    // matches the name (ILIKE, "%" and "_" act as wildcards).
    virtual Result<PagedRows<entities::Ingredient>> GetAll(const appcontext::Context& ctx,
                                                           const util::Uuid& organization_id,
                                                           const std::optional<util::Uuid>& outlet_id,
                                                           std::int64_t page, std::int64_t limit,
                                                           const std::string& search,
                                                           const std::optional<bool>& is_semi_finished) = 0;
    // The ingredient with this id in the organization, with its unit.
    virtual Result<entities::Ingredient> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id) = 0;
    // GetByID sent ahead inside a unit of work (db::Database::queue).
    virtual db::Pending<entities::Ingredient> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                           const util::Uuid& organization_id) = 0;
    // Writes every column (not the unit relation) of the row with the record's id
    // and organization; updated_at becomes now; none fails with "no rows affected".
    virtual Status Update(const appcontext::Context& ctx, entities::Ingredient& ingredient) = 0;
    // Adds the signed quantity to the stock in one statement ("stock + quantity",
    // so concurrent changes add up) and sets updated_at; no row with this id in the
    // organization fails with "no rows affected". Gives the stock the change
    // started from, so a ledger row can name the levels around it without a read
    // of its own (which a concurrent change could already have passed).
    virtual Result<double> UpdateStock(const appcontext::Context& ctx, const util::Uuid& id, double quantity,
                                       const util::Uuid& organization_id) = 0;
};

class IngredientRepositoryImpl : public IngredientRepository {
public:
    explicit IngredientRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Ingredient& ingredient) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<PagedRows<entities::Ingredient>> GetAll(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                   const std::optional<util::Uuid>& outlet_id, std::int64_t page,
                                                   std::int64_t limit, const std::string& search,
                                                   const std::optional<bool>& is_semi_finished) override;
    Result<entities::Ingredient> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                         const util::Uuid& organization_id) override;
    db::Pending<entities::Ingredient> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                   const util::Uuid& organization_id) override;
    Status Update(const appcontext::Context& ctx, entities::Ingredient& ingredient) override;
    Result<double> UpdateStock(const appcontext::Context& ctx, const util::Uuid& id, double quantity,
                               const util::Uuid& organization_id) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
