/*
 * Declares the ingredient operations as an abstract interface and one implementation on top of the
 * ingredient and unit repositories. Callers can depend on the interface alone and be given another
 * implementation. The organization is not a parameter of any method: it is taken from the context,
 * so a caller must pass the context of the request it serves.
 */
#pragma once
// The ingredient rules: the base unit must be a live unit of the caller's
// organization, every field of an update is replaced, and replies are read back
// from the store with the unit. Store errors are passed on unwrapped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/ingredient_model.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// Operations report failure through Result or Status, so a caller must test the outcome before it
// reads the value.
class IngredientProcessor {
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~IngredientProcessor() = default;
    virtual Result<models::IngredientResponse> CreateIngredient(const appcontext::Context& ctx,
                                                                const models::CreateIngredientRequest& req) = 0;
    virtual Status DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::IngredientResponse> GetIngredientByID(const appcontext::Context& ctx,
                                                                 const util::Uuid& id) = 0;
    // An empty outlet_id sets no outlet. Page and limit may be out of range, as they are clamped
    // before use, and the reply carries the clamped values.
    virtual Result<models::PaginatedResponse<models::IngredientResponse>> ListIngredients(
        const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id,
        std::int64_t page, std::int64_t limit, const std::string& search) = 0;
    // The request must carry the full new state: a caller that wants to change one field has to
    // send the others with their present values.
    virtual Result<models::IngredientResponse> UpdateIngredient(const appcontext::Context& ctx, const util::Uuid& id,
                                                                const models::UpdateIngredientRequest& req) = 0;
};

// Keeps no state between calls apart from the two repositories.
class IngredientProcessorImpl : public IngredientProcessor {
public:
    // Both repositories are dereferenced without a check, so neither pointer may be null.
    IngredientProcessorImpl(std::shared_ptr<repository::IngredientRepository> ingredientRepo,
                            std::shared_ptr<repository::UnitRepository> unitRepo)
        : ingredientRepo_(std::move(ingredientRepo)), unitRepo_(std::move(unitRepo)) {}

    Result<models::IngredientResponse> CreateIngredient(const appcontext::Context& ctx,
                                                        const models::CreateIngredientRequest& req) override;
    Status DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::IngredientResponse> GetIngredientByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::PaginatedResponse<models::IngredientResponse>> ListIngredients(
        const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id,
        std::int64_t page, std::int64_t limit, const std::string& search) override;
    Result<models::IngredientResponse> UpdateIngredient(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const models::UpdateIngredientRequest& req) override;

private:
    // Shared ownership keeps the repository alive as long as this processor, whoever else holds
    // it.
    std::shared_ptr<repository::IngredientRepository> ingredientRepo_;
    // Used just to check that a unit exists before an ingredient is made to refer to it.
    std::shared_ptr<repository::UnitRepository> unitRepo_;
};

}  // namespace pos::processor
