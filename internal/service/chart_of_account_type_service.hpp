/*
 * Defines the operations on chart-of-account types and the class that carries them out through a
 * shared processor. Requests for create and update arrive as contract types, but the list filters
 * are already a models type, so the caller prepares them. Answers come back as a Result or, for
 * deletion, a Status, and must be tested before use.
 */
#pragma once
// The chart-of-account type service: requests from their wire shapes into the
// rules, answers back to wire shapes; failures pass through unchanged.

#include <cstdint>
#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/chart_of_account_type_contract.hpp"
#include "internal/contract/total_list.hpp"
#include "internal/models/chart_of_account_type_model.hpp"
#include "internal/processor/chart_of_account_type_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Unlike the chart-of-account service, no method here takes an organization or outlet argument;
// whatever scope applies has to come from ctx or the filters.
class ChartOfAccountTypeService {
public:
    // Needed because implementations may be owned and deleted through this base type.
    virtual ~ChartOfAccountTypeService() = default;
    virtual Result<contract::ChartOfAccountTypeResponse> CreateChartOfAccountType(
        const appcontext::Context& ctx, const contract::CreateChartOfAccountTypeRequest& req) = 0;
    // Returns success or an error and no copy of the deleted type.
    virtual Status DeleteChartOfAccountType(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::ChartOfAccountTypeResponse> GetChartOfAccountTypeByID(const appcontext::Context& ctx,
                                                                                   const util::Uuid& id) = 0;
    // The page of types with the count of every match, and page and limit as given.
    virtual Result<contract::TotalList<contract::ChartOfAccountTypeResponse>> ListChartOfAccountTypes(
        const appcontext::Context& ctx, const models::ChartOfAccountTypeFilters& filters, std::int64_t page,
        std::int64_t limit) = 0;
    // The target is chosen by id alone; req supplies the content that the transformer turns into a
    // model.
    virtual Result<contract::ChartOfAccountTypeResponse> UpdateChartOfAccountType(
        const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateChartOfAccountTypeRequest& req) = 0;
};

// A thin layer with a single member, so it has no cached types that could grow stale after an
// update or delete.
class ChartOfAccountTypeServiceImpl : public ChartOfAccountTypeService {
public:
    // The pointer is moved into place, which avoids an extra reference count change. Pass a
    // non-null processor, as the methods use it without checking.
    explicit ChartOfAccountTypeServiceImpl(std::shared_ptr<processor::ChartOfAccountTypeProcessor> typeProcessor)
        : typeProcessor_(std::move(typeProcessor)) {}

    Result<contract::ChartOfAccountTypeResponse> CreateChartOfAccountType(
        const appcontext::Context& ctx, const contract::CreateChartOfAccountTypeRequest& req) override;
    Status DeleteChartOfAccountType(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::ChartOfAccountTypeResponse> GetChartOfAccountTypeByID(const appcontext::Context& ctx,
                                                                           const util::Uuid& id) override;
    Result<contract::TotalList<contract::ChartOfAccountTypeResponse>> ListChartOfAccountTypes(
        const appcontext::Context& ctx, const models::ChartOfAccountTypeFilters& filters, std::int64_t page,
        std::int64_t limit) override;
    Result<contract::ChartOfAccountTypeResponse> UpdateChartOfAccountType(
        const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateChartOfAccountTypeRequest& req) override;

private:
    // Keeps the processor alive for the life of this service.
    std::shared_ptr<processor::ChartOfAccountTypeProcessor> typeProcessor_;
};

}  // namespace pos::service
