/*
 * Declares the converter operations as an abstract type and an implementation over one processor.
 * Each operation returns a finished Response, so success and failure have the same return type and
 * a caller learns the outcome from the envelope, not from a Result. The implementation holds
 * nothing but the processor pointer, so calls do not depend on one another or on their order
 * through this class.
 */
#pragma once
// The unit converter service: maps the route shapes to the domain shapes and
// back, passes the caller's organization (and user) to the rules, and answers
// every operation as an envelope (failures with code "900", entity
// "ingredient_unit_converter_service").

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/ingredient_unit_converter_contract.hpp"
#include "internal/processor/ingredient_unit_converter_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Callers depend on this type and not on the processor. Its operations must be overridden with
// exactly these signatures; the override keyword in the implementation makes the compiler report a
// mismatch.
class IngredientUnitConverterService {
public:
    virtual ~IngredientUnitConverterService() = default;
    // The context is handed on whole to the processor. The caller's organization and user travel
    // inside it and are not separate arguments, so the context must be filled in before the call.
    virtual util::Response ConvertUnit(const appcontext::Context& ctx,
                                       const contract::ConvertUnitRequest& req) = 0;
    virtual util::Response CreateIngredientUnitConverter(const appcontext::Context& ctx,
                                                         const contract::CreateIngredientUnitConverterRequest& req) = 0;
    virtual util::Response DeleteIngredientUnitConverter(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Takes the id of an ingredient, while GetIngredientUnitConverter takes the id of a converter.
    // Both are plain Uuid values, so the compiler does not notice when they are mixed up.
    virtual util::Response GetConvertersForIngredient(const appcontext::Context& ctx,
                                                      const util::Uuid& ingredient_id) = 0;
    virtual util::Response GetIngredientUnitConverter(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetUnitsByIngredientID(const appcontext::Context& ctx,
                                                  const util::Uuid& ingredient_id) = 0;
    // Page and limit come from the request and are not checked by this service. They are used for
    // the query and repeated in the reply.
    virtual util::Response ListIngredientUnitConverters(const appcontext::Context& ctx,
                                                        const contract::ListIngredientUnitConvertersRequest& req) = 0;
    virtual util::Response UpdateIngredientUnitConverter(const appcontext::Context& ctx, const util::Uuid& id,
                                                         const contract::UpdateIngredientUnitConverterRequest& req) = 0;
};

class IngredientUnitConverterServiceImpl : public IngredientUnitConverterService {
public:
    // The processor must not be null, because the operations call it without a check. It is marked
    // explicit so that a bare pointer does not turn into a service by accident.
    explicit IngredientUnitConverterServiceImpl(
        std::shared_ptr<processor::IngredientUnitConverterProcessor> converterProcessor)
        : converterProcessor_(std::move(converterProcessor)) {}

    util::Response ConvertUnit(const appcontext::Context& ctx,
                               const contract::ConvertUnitRequest& req) override;
    util::Response CreateIngredientUnitConverter(const appcontext::Context& ctx,
                                                 const contract::CreateIngredientUnitConverterRequest& req) override;
    util::Response DeleteIngredientUnitConverter(const appcontext::Context& ctx,
                                                 const util::Uuid& id) override;
    util::Response GetConvertersForIngredient(const appcontext::Context& ctx,
                                              const util::Uuid& ingredient_id) override;
    util::Response GetIngredientUnitConverter(const appcontext::Context& ctx,
                                              const util::Uuid& id) override;
    util::Response GetUnitsByIngredientID(const appcontext::Context& ctx,
                                          const util::Uuid& ingredient_id) override;
    util::Response ListIngredientUnitConverters(const appcontext::Context& ctx,
                                                const contract::ListIngredientUnitConvertersRequest& req) override;
    util::Response UpdateIngredientUnitConverter(const appcontext::Context& ctx,
                                                 const util::Uuid& id,
                                                 const contract::UpdateIngredientUnitConverterRequest& req) override;

private:
    // Set once by the constructor and not replaced by a method of this class; the service shares
    // ownership of it.
    std::shared_ptr<processor::IngredientUnitConverterProcessor> converterProcessor_;
};

}  // namespace pos::service
