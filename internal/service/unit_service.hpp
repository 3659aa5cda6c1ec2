#pragma once
// The unit service: passes every call and result of the unit rules through.
// It exists as the handler's one dependency, so that the handler never reaches
// the rules directly and rules of other domains (which call the unit rules
// themselves) can join here without the handler changing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/processor/unit_processor.hpp"

namespace pos::service {

// The handler-side interface has exactly the operations of the unit rules.
using UnitService = processor::UnitProcessor;

class UnitServiceImpl : public UnitService {
public:
    explicit UnitServiceImpl(std::shared_ptr<processor::UnitProcessor> unitProcessor)
        : unitProcessor_(std::move(unitProcessor)) {}

    Result<models::UnitResponse> CreateUnit(const appcontext::Context& ctx,
                                            const models::CreateUnitRequest& req) override {
        return unitProcessor_->CreateUnit(ctx, req);
    }
    Status DeleteUnit(const appcontext::Context& ctx, const util::Uuid& id) override {
        return unitProcessor_->DeleteUnit(ctx, id);
    }
    Result<models::UnitResponse> GetUnitByID(const appcontext::Context& ctx, const util::Uuid& id) override {
        return unitProcessor_->GetUnitByID(ctx, id);
    }
    Result<models::PaginatedResponse<models::UnitResponse>> ListUnits(const appcontext::Context& ctx,
                                                                      const std::optional<util::Uuid>& outlet_id,
                                                                      std::int64_t page, std::int64_t limit,
                                                                      const std::string& search) override {
        return unitProcessor_->ListUnits(ctx, outlet_id, page, limit, search);
    }
    Result<models::UnitResponse> UpdateUnit(const appcontext::Context& ctx, const util::Uuid& id,
                                            const models::UpdateUnitRequest& req) override {
        return unitProcessor_->UpdateUnit(ctx, id, req);
    }

private:
    std::shared_ptr<processor::UnitProcessor> unitProcessor_;
};

}  // namespace pos::service
