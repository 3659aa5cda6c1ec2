/*
 * Declares an abstract ingredient service and an implementation that forwards to an ingredient
 * processor. Callers can depend on the abstract type alone, while the implementation needs the
 * processor at construction. The operations return a Result or a Status and not a finished reply,
 * so whoever calls them has to test for failure before reading a value and has to build the reply.
 */
#pragma once
// The ingredient service: turns the route shapes into the domain requests, calls
// the ingredient rules and turns their answers into the route shapes; errors are
// passed on as the rules give them. Rules of other domains call the ingredient
// processor themselves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/ingredient_contract.hpp"
#include "internal/processor/ingredient_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class IngredientService {
public:
    // Virtual so that deleting an implementation through a pointer to this type also runs the
    // derived destructor, which releases the processor.
    virtual ~IngredientService() = default;
    virtual Result<contract::IngredientDetailResponse> CreateIngredient(const appcontext::Context& ctx,
                                                                        const contract::CreateIngredientRequest& req) = 0;
    virtual Status DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::IngredientDetailResponse> GetIngredientByID(const appcontext::Context& ctx,
                                                                         const util::Uuid& id) = 0;
    // An empty outlet_id is passed to the processor as it is, as are page, limit and search. No
    // range check or default is applied at this level, so limits on them have to be kept
    // elsewhere.
    virtual Result<contract::ListIngredientsResponse> ListIngredients(const appcontext::Context& ctx,
                                                                      const std::optional<util::Uuid>& outlet_id,
                                                                      std::int64_t page, std::int64_t limit,
                                                                      const std::string& search) = 0;
    virtual Result<contract::IngredientDetailResponse> UpdateIngredient(const appcontext::Context& ctx,
                                                                        const util::Uuid& id,
                                                                        const contract::UpdateIngredientRequest& req) = 0;
};

class IngredientServiceImpl : public IngredientService {
public:
    // Takes the pointer by value and moves it into the member, which saves one change of the
    // reference count. The pointer must not be null, since the methods dereference it without a
    // check.
    explicit IngredientServiceImpl(std::shared_ptr<processor::IngredientProcessor> ingredientProcessor)
        : ingredientProcessor_(std::move(ingredientProcessor)) {}

    Result<contract::IngredientDetailResponse> CreateIngredient(const appcontext::Context& ctx,
                                                                const contract::CreateIngredientRequest& req) override;
    Status DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::IngredientDetailResponse> GetIngredientByID(const appcontext::Context& ctx,
                                                                 const util::Uuid& id) override;
    Result<contract::ListIngredientsResponse> ListIngredients(const appcontext::Context& ctx,
                                                              const std::optional<util::Uuid>& outlet_id,
                                                              std::int64_t page, std::int64_t limit,
                                                              const std::string& search) override;
    Result<contract::IngredientDetailResponse> UpdateIngredient(const appcontext::Context& ctx, const util::Uuid& id,
                                                                const contract::UpdateIngredientRequest& req) override;

private:
    // Shared ownership keeps the processor alive for as long as this service exists, even if its
    // creator lets go of it.
    std::shared_ptr<processor::IngredientProcessor> ingredientProcessor_;
};

}  // namespace pos::service
