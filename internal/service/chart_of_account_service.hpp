/*
 * Offers chart-of-account operations as an interface and an implementation backed by one shared
 * processor. Operations that yield data return a Result around contract types, and deletion
 * returns a bare Status, so a caller tests for failure before reading a value. Two lookups take
 * the organization as an argument, whereas ListChartOfAccounts works from the context and request
 * alone.
 */
#pragma once
// The chart-of-account service: requests from their wire shapes into the
// rules, answers back to wire shapes; failures pass through unchanged. The
// list runs for the caller's organization and outlet.

#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/chart_of_account_contract.hpp"
#include "internal/contract/total_list.hpp"
#include "internal/processor/chart_of_account_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Signatures use contract types for requests and answers, which keeps the processor's model types
// away from users of this interface.
class ChartOfAccountService {
public:
    // Lets an implementation be destroyed correctly through a pointer to this interface.
    virtual ~ChartOfAccountService() = default;
    virtual Result<contract::ChartOfAccountResponse> CreateChartOfAccount(
        const appcontext::Context& ctx, const contract::CreateChartOfAccountRequest& req) = 0;
    // Success means only that the processor reported none of its errors; the removed account is
    // not returned.
    virtual Status DeleteChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::ChartOfAccountResponse> GetChartOfAccountByID(const appcontext::Context& ctx,
                                                                           const util::Uuid& id) = 0;
    // The organization is the caller's choice here, and the implementation does not compare it
    // with the one in ctx. An outlet without a value is passed down as such.
    virtual Result<std::vector<contract::ChartOfAccountResponse>> GetChartOfAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) = 0;
    // organization_id and type_id share one type, so the compiler cannot catch them being swapped;
    // keep the order organization, then type.
    virtual Result<std::vector<contract::ChartOfAccountResponse>> GetChartOfAccountsByType(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
        const std::optional<util::Uuid>& outlet_id) = 0;
    // Every match with their count, and page and limit as given.
    virtual Result<contract::TotalList<contract::ChartOfAccountResponse>> ListChartOfAccounts(
        const appcontext::Context& ctx, const contract::ListChartOfAccountsRequest& req) = 0;
    // The id names the account to change and travels apart from req, which holds just the new
    // content.
    virtual Result<contract::ChartOfAccountResponse> UpdateChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateChartOfAccountRequest& req) = 0;
};

// Adds no state beyond the processor pointer, so one instance keeps nothing from one call to the
// next.
class ChartOfAccountServiceImpl : public ChartOfAccountService {
public:
    // Explicit, so a processor pointer does not silently turn into a service. It must be non-null,
    // since the methods dereference it unchecked.
    explicit ChartOfAccountServiceImpl(std::shared_ptr<processor::ChartOfAccountProcessor> chartOfAccountProcessor)
        : chartOfAccountProcessor_(std::move(chartOfAccountProcessor)) {}

    Result<contract::ChartOfAccountResponse> CreateChartOfAccount(
        const appcontext::Context& ctx, const contract::CreateChartOfAccountRequest& req) override;
    Status DeleteChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::ChartOfAccountResponse> GetChartOfAccountByID(const appcontext::Context& ctx,
                                                                   const util::Uuid& id) override;
    Result<std::vector<contract::ChartOfAccountResponse>> GetChartOfAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const std::optional<util::Uuid>& outlet_id) override;
    Result<std::vector<contract::ChartOfAccountResponse>> GetChartOfAccountsByType(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
        const std::optional<util::Uuid>& outlet_id) override;
    Result<contract::TotalList<contract::ChartOfAccountResponse>> ListChartOfAccounts(
        const appcontext::Context& ctx, const contract::ListChartOfAccountsRequest& req) override;
    Result<contract::ChartOfAccountResponse> UpdateChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& id, const contract::UpdateChartOfAccountRequest& req) override;

private:
    // Shared with whoever else holds the processor; the last owner to go destroys it.
    std::shared_ptr<processor::ChartOfAccountProcessor> chartOfAccountProcessor_;
};

}  // namespace pos::service
