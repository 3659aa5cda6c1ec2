/*
 * Declares the unit operations as an abstract class with one implementation that rests on a single
 * unit store. Callers supply the context, ids and request models, and get back reply models or an
 * error, never the stored entities.
 */
#pragma once
// The unit rules: new units get a fresh id, lists clamp their paging, and every
// operation works inside the caller's organization (CallerOrganizationID). Store
// errors are passed on as they are: the unit replies show the store's own text
// ("record not found", "no rows affected").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/models/unit_model.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// The organization is not a parameter of any method here; it follows from ctx.
class UnitProcessor {
public:
    virtual ~UnitProcessor() = default;
    virtual Result<models::UnitResponse> CreateUnit(const appcontext::Context& ctx,
                                                    const models::CreateUnitRequest& req) = 0;
    virtual Status DeleteUnit(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::UnitResponse> GetUnitByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // An unset outlet_id is passed to the store as unset. Page and limit may be out of range,
    // since they are clamped before use.
    virtual Result<models::PaginatedResponse<models::UnitResponse>> ListUnits(
        const appcontext::Context& ctx, const std::optional<util::Uuid>& outlet_id, std::int64_t page,
        std::int64_t limit, const std::string& search) = 0;
    // This is a full replacement, not a patch. A caller who wants to change one field must send
    // the others with their current values: a new name sent with an empty abbreviation leaves a
    // unit that was "kg" without one.
    virtual Result<models::UnitResponse> UpdateUnit(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const models::UpdateUnitRequest& req) = 0;
};

// Keeps no state besides the store pointer, so nothing is remembered from one call to the next.
class UnitProcessorImpl : public UnitProcessor {
public:
    // explicit prevents a store pointer from being converted silently into a processor. The
    // pointer must be set, as the methods use it without a null test.
    explicit UnitProcessorImpl(std::shared_ptr<repository::UnitRepository> unitRepo) : unitRepo_(std::move(unitRepo)) {}

    Result<models::UnitResponse> CreateUnit(const appcontext::Context& ctx, const models::CreateUnitRequest& req) override;
    Status DeleteUnit(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::UnitResponse> GetUnitByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::PaginatedResponse<models::UnitResponse>> ListUnits(const appcontext::Context& ctx,
                                                                      const std::optional<util::Uuid>& outlet_id,
                                                                      std::int64_t page, std::int64_t limit,
                                                                      const std::string& search) override;
    Result<models::UnitResponse> UpdateUnit(const appcontext::Context& ctx, const util::Uuid& id,
                                            const models::UpdateUnitRequest& req) override;

private:
    // Shared with whoever else holds the store, which therefore outlives this processor's use of
    // it.
    std::shared_ptr<repository::UnitRepository> unitRepo_;
};

}  // namespace pos::processor
