#pragma once
// The ingredient unit converters store and the quantity conversion over it.
// Every operation runs in the transaction the context carries, if any. A lookup
// of one row that matches nothing in the organization fails with
// Error::not_found() ("record not found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/ingredient_unit_converter_entity.hpp"
#include "internal/repository/filters.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The filters of the converter list; each is applied only when present.
struct IngredientUnitConverterFilters {
    std::optional<util::Uuid> ingredient_id;
    std::optional<util::Uuid> from_unit_id;
    std::optional<util::Uuid> to_unit_id;
    std::optional<bool> is_active;
    // Matched (ILIKE, "%" and "_" act as wildcards) against the ingredient's
    // name and both units' names; ignored when empty.
    std::optional<std::string> search;
};

class IngredientUnitConverterRepository {
public:
    virtual ~IngredientUnitConverterRepository() = default;

    // The quantity in to_unit: unchanged when both units are the same (nothing is
    // read); else times the factor of the ingredient's active converter
    // from -> to; else divided by the factor of its active converter to -> from.
    // No chaining through a third unit. Fails with
    // "no conversion found between units <from> and <to> for ingredient <id>".
    virtual Result<double> ConvertQuantity(const appcontext::Context& ctx, const util::Uuid& ingredient_id,
                                           const util::Uuid& from_unit_id, const util::Uuid& to_unit_id,
                                           const util::Uuid& organization_id, double quantity) = 0;
    // Inserts the record without its id; the database gives it and the record
    // then holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::IngredientUnitConverter& converter) = 0;
    // Deletes the row with this id in the organization; deleting nothing is no error.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // Every active converter of the organization, with ingredient and both units.
    virtual Result<std::vector<entities::IngredientUnitConverter>> GetActiveConverters(
        const appcontext::Context& ctx, const util::Uuid& organization_id) = 0;
    // The converter with this id in the organization, with ingredient and both units.
    virtual Result<entities::IngredientUnitConverter> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                              const util::Uuid& organization_id) = 0;
    // The same as GetByID.
    virtual Result<entities::IngredientUnitConverter> GetByIDAndOrganizationID(
        const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // The first active converter of the ingredient from -> to in the organization,
    // with ingredient and both units.
    virtual Result<entities::IngredientUnitConverter> GetByIngredientAndUnits(const appcontext::Context& ctx,
                                                                              const util::Uuid& ingredient_id,
                                                                              const util::Uuid& from_unit_id,
                                                                              const util::Uuid& to_unit_id,
                                                                              const util::Uuid& organization_id) = 0;
    // The ingredient's active converters in the organization, with both units
    // (not the ingredient).
    virtual Result<std::vector<entities::IngredientUnitConverter>> GetConvertersForIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) = 0;
    // One page (page >= 1, limit >= 1) of the organization's converters, newest
    // first, with ingredient and both units, and the count of every match.
    virtual Result<PagedRows<entities::IngredientUnitConverter>> List(const appcontext::Context& ctx,
                                                                      const util::Uuid& organization_id,
                                                                      const IngredientUnitConverterFilters& filters,
                                                                      std::int64_t page, std::int64_t limit) = 0;
    // Saves every column of the record by its id (updated_at becomes now).
    virtual Status Update(const appcontext::Context& ctx, entities::IngredientUnitConverter& converter) = 0;
};

class IngredientUnitConverterRepositoryImpl : public IngredientUnitConverterRepository {
public:
    explicit IngredientUnitConverterRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<double> ConvertQuantity(const appcontext::Context& ctx, const util::Uuid& ingredient_id,
                                   const util::Uuid& from_unit_id, const util::Uuid& to_unit_id,
                                   const util::Uuid& organization_id, double quantity) override;
    Status Create(const appcontext::Context& ctx, entities::IngredientUnitConverter& converter) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<std::vector<entities::IngredientUnitConverter>> GetActiveConverters(
        const appcontext::Context& ctx, const util::Uuid& organization_id) override;
    Result<entities::IngredientUnitConverter> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const util::Uuid& organization_id) override;
    Result<entities::IngredientUnitConverter> GetByIDAndOrganizationID(const appcontext::Context& ctx,
                                                                       const util::Uuid& id,
                                                                       const util::Uuid& organization_id) override;
    Result<entities::IngredientUnitConverter> GetByIngredientAndUnits(const appcontext::Context& ctx,
                                                                      const util::Uuid& ingredient_id,
                                                                      const util::Uuid& from_unit_id,
                                                                      const util::Uuid& to_unit_id,
                                                                      const util::Uuid& organization_id) override;
    Result<std::vector<entities::IngredientUnitConverter>> GetConvertersForIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id, const util::Uuid& organization_id) override;
    Result<PagedRows<entities::IngredientUnitConverter>> List(const appcontext::Context& ctx,
                                                              const util::Uuid& organization_id,
                                                              const IngredientUnitConverterFilters& filters,
                                                              std::int64_t page, std::int64_t limit) override;
    Status Update(const appcontext::Context& ctx, entities::IngredientUnitConverter& converter) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
