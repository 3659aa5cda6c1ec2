/*
 * Declares the operations on unit converters, as an interface with one implementation that
 * combines the converter, ingredient and unit repositories. The converter repository holds the
 * factors and does the conversions, while the other two confirm that the ids in a request exist
 * and supply the names and units for replies. The caller's organization and user come from the
 * context, not from parameters, so each call needs the context of its own request.
 */
#pragma once
// The unit converter rules: converters belong to an ingredient and two live
// units of the caller's organization, one active converter per ingredient and
// unit pair on creation, conversions on request, and the units an ingredient can
// be counted in. Failures are wrapped with the texts clients read.

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/ingredient_unit_converter_model.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/ingredient_unit_converter_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// One page of converters along with the count the repository reports for the query. Page and limit
// are not included, so a caller that shows them must keep its own values.
struct IngredientUnitConverterPage {
    std::vector<models::IngredientUnitConverterResponse> converters;
    // Comes from the repository and not from the size of the vector above, which holds only the
    // rows of this page.
    std::int64_t total = 0;
};

class IngredientUnitConverterProcessor {
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~IngredientUnitConverterProcessor() = default;
    // Needs the ingredient and both units to be readable in the caller's organization, even when a
    // factor for the pair exists.
    virtual Result<models::ConvertUnitResponse> ConvertUnit(const appcontext::Context& ctx,
                                                            const models::ConvertUnitRequest& req) = 0;
    // The active flag may be left out and then counts as true. An existing converter for the same
    // ingredient and units is answered with a conflict error.
    virtual Result<models::IngredientUnitConverterResponse> CreateIngredientUnitConverter(
        const appcontext::Context& ctx,
        const models::CreateIngredientUnitConverterRequest& req) = 0;
    virtual Status DeleteIngredientUnitConverter(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<models::IngredientUnitConverterResponse>> GetConvertersForIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id) = 0;
    virtual Result<models::IngredientUnitConverterResponse> GetIngredientUnitConverterByID(
        const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The reply has at least one entry, the base unit, also for an ingredient without converters.
    // Only direct converters count: chains through other ingredients' converters are not followed.
    virtual Result<models::IngredientUnitsResponse> GetUnitsByIngredientID(const appcontext::Context& ctx,
                                                                           const util::Uuid& ingredient_id) = 0;
    virtual Result<IngredientUnitConverterPage> ListIngredientUnitConverters(
        const appcontext::Context& ctx,
        const repository::IngredientUnitConverterFilters& filters, std::int64_t page, std::int64_t limit) = 0;
    // Fields are optional, unlike in an ingredient update, where every field is replaced.
    virtual Result<models::IngredientUnitConverterResponse> UpdateIngredientUnitConverter(
        const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateIngredientUnitConverterRequest& req) = 0;
};

// Holds no data between calls except the repositories, so every operation reads the rows it needs
// afresh.
class IngredientUnitConverterProcessorImpl : public IngredientUnitConverterProcessor {
public:
    // The pointers are taken by value and moved into the fields. All three must be set, because
    // the methods use them without a null check.
    IngredientUnitConverterProcessorImpl(std::shared_ptr<repository::IngredientUnitConverterRepository> converterRepo,
                                         std::shared_ptr<repository::IngredientRepository> ingredientRepo,
                                         std::shared_ptr<repository::UnitRepository> unitRepo)
        : converterRepo_(std::move(converterRepo)),
          ingredientRepo_(std::move(ingredientRepo)),
          unitRepo_(std::move(unitRepo)) {}

    Result<models::ConvertUnitResponse> ConvertUnit(const appcontext::Context& ctx,
                                                    const models::ConvertUnitRequest& req) override;
    Result<models::IngredientUnitConverterResponse> CreateIngredientUnitConverter(
        const appcontext::Context& ctx,
        const models::CreateIngredientUnitConverterRequest& req) override;
    Status DeleteIngredientUnitConverter(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::IngredientUnitConverterResponse>> GetConvertersForIngredient(
        const appcontext::Context& ctx, const util::Uuid& ingredient_id) override;
    Result<models::IngredientUnitConverterResponse> GetIngredientUnitConverterByID(
        const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::IngredientUnitsResponse> GetUnitsByIngredientID(const appcontext::Context& ctx,
                                                                   const util::Uuid& ingredient_id) override;
    Result<IngredientUnitConverterPage> ListIngredientUnitConverters(
        const appcontext::Context& ctx,
        const repository::IngredientUnitConverterFilters& filters, std::int64_t page, std::int64_t limit) override;
    Result<models::IngredientUnitConverterResponse> UpdateIngredientUnitConverter(
        const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateIngredientUnitConverterRequest& req) override;

private:
    // Source of the stored converters and also of the converted quantities.
    std::shared_ptr<repository::IngredientUnitConverterRepository> converterRepo_;
    // Read only here: confirms the ingredient and gives its name and base unit.
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    // Also just read, to check the units named in requests and to describe them in replies.
    std::shared_ptr<repository::UnitRepository> unitRepo_;
};

}  // namespace pos::processor
