#pragma once
// The ingredient service: passes every call and result of the ingredient rules through.
// It exists as the handler's one dependency, so that
// the handler never reaches the rules directly; rules of other domains call the
// ingredient processor themselves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/processor/ingredient_processor.hpp"

namespace pos::service {

// The handler-side interface has exactly the operations of the ingredient rules.
using IngredientService = processor::IngredientProcessor;

class IngredientServiceImpl : public IngredientService {
public:
    explicit IngredientServiceImpl(std::shared_ptr<processor::IngredientProcessor> ingredientProcessor)
        : ingredientProcessor_(std::move(ingredientProcessor)) {}

    Result<models::IngredientResponse> CreateIngredient(const appcontext::Context& ctx,
                                                        const models::CreateIngredientRequest& req) override {
        return ingredientProcessor_->CreateIngredient(ctx, req);
    }
    Status DeleteIngredient(const appcontext::Context& ctx, const util::Uuid& id) override {
        return ingredientProcessor_->DeleteIngredient(ctx, id);
    }
    Result<models::IngredientResponse> GetIngredientByID(const appcontext::Context& ctx,
                                                         const util::Uuid& id) override {
        return ingredientProcessor_->GetIngredientByID(ctx, id);
    }
    Result<models::PaginatedResponse<models::IngredientResponse>> ListIngredients(
        const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id,
        std::int64_t page, std::int64_t limit, const std::string& search) override {
        return ingredientProcessor_->ListIngredients(ctx, outlet_id, page, limit, search);
    }
    Result<models::IngredientResponse> UpdateIngredient(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const models::UpdateIngredientRequest& req) override {
        return ingredientProcessor_->UpdateIngredient(ctx, id, req);
    }

private:
    std::shared_ptr<processor::IngredientProcessor> ingredientProcessor_;
};

}  // namespace pos::service
