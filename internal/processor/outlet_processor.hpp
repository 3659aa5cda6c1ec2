#pragma once
// The outlet rules. Every by-id operation works inside the caller's
// organization: an outlet of another organization fails exactly as a missing
// one ("outlet not found: record not found").

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/outlet_model.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

struct OutletList {
    std::vector<models::OutletResponse> outlets;
    std::int64_t total = 0;
};

class OutletProcessor {
public:
    virtual ~OutletProcessor() = default;
    // The organization is always the caller's (request context), whatever the request names.
    virtual Result<models::OutletResponse> CreateOutlet(const appcontext::Context& ctx,
                                                        const models::CreateOutletRequest& req) = 0;
    virtual Status DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::OutletResponse> GetOutletByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<OutletList> ListOutletsByOrganization(const appcontext::Context& ctx, std::int64_t page,
                                                         std::int64_t limit) = 0;
    virtual Result<models::OutletResponse> UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                                        const models::UpdateOutletRequest& req) = 0;
};

class OutletProcessorImpl : public OutletProcessor {
public:
    explicit OutletProcessorImpl(std::shared_ptr<repository::OutletRepository> outletRepo)
        : outletRepo_(std::move(outletRepo)) {}

    Result<models::OutletResponse> CreateOutlet(const appcontext::Context& ctx,
                                                const models::CreateOutletRequest& req) override;
    Status DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::OutletResponse> GetOutletByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<OutletList> ListOutletsByOrganization(const appcontext::Context& ctx, std::int64_t page,
                                                 std::int64_t limit) override;
    Result<models::OutletResponse> UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                                const models::UpdateOutletRequest& req) override;

private:
    // The outlet when it exists and belongs to the organization; otherwise
    // "outlet not found: record not found" (or the store's failure, wrapped the same way).
    Result<entities::Outlet> loadOwned(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                       const util::Uuid& id) const;

    std::shared_ptr<repository::OutletRepository> outletRepo_;
};

}  // namespace pos::processor
