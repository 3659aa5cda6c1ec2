/*
 * Declares the outlet operations as an interface plus an implementation built on a shared
 * processor. Callers pass a context and contract types and get a util::Response back, for failures
 * as well as successes, so there is no separate error channel to check.
 */
#pragma once
// The outlet service: maps the reply and request shapes and answers every
// operation as an envelope (failures with code "900", entity "outlet_service").

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/outlet_contract.hpp"
#include "internal/processor/outlet_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// The boundary that callers can depend on without knowing the processor. Its methods are pure
// virtual, so an implementation that leaves one out cannot be instantiated.
class OutletService {
public:
    virtual ~OutletService() = default;
    virtual util::Response CreateOutlet(const appcontext::Context& ctx, const contract::CreateOutletRequest& req) = 0;
    virtual util::Response DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetOutletByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The request supplies the page and limit; the implementation clamps both before use.
    virtual util::Response ListOutlets(const appcontext::Context& ctx, const contract::ListOutletsRequest& req) = 0;
    virtual util::Response UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                        const contract::UpdateOutletRequest& req) = 0;
};

class OutletServiceImpl : public OutletService {
public:
    explicit OutletServiceImpl(std::shared_ptr<processor::OutletProcessor> outletProcessor)
        : outletProcessor_(std::move(outletProcessor)) {}

    util::Response CreateOutlet(const appcontext::Context& ctx, const contract::CreateOutletRequest& req) override;
    util::Response DeleteOutlet(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetOutletByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response ListOutlets(const appcontext::Context& ctx, const contract::ListOutletsRequest& req) override;
    util::Response UpdateOutlet(const appcontext::Context& ctx, const util::Uuid& id,
                                const contract::UpdateOutletRequest& req) override;

private:
    // Set once by the constructor and dereferenced without a check in each operation, so it must
    // not be null. It is the only state the service holds.
    std::shared_ptr<processor::OutletProcessor> outletProcessor_;
};

}  // namespace pos::service
