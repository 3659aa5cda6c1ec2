/*
 * Declares the chart-of-account operations as an abstract interface, together with the
 * implementation that runs them over an entry repository and a type repository. Callers pass the
 * request context with each call, and the processor keeps no per-request state between calls.
 * Results carry either response models or an error, so a caller must test the result before using
 * its value.
 */
#pragma once
// The chart-of-account rules. Every operation works inside the caller's
// organization (from the context): an entry, a parent or a by-organization read
// of another organization is not found or empty. A code is unique within
// (organization, outlet or none), compared exactly; a new entry is active,
// non-system and of the caller's outlet (none when the caller has none).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/chart_of_account_model.hpp"
#include "internal/repository/chart_of_account_repository.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// One listing result. The total is the count reported by the repository and is kept apart from
// charts, so it need not be derived from the vector's size.
struct ChartOfAccountList {
    std::vector<models::ChartOfAccountResponse> charts;
    std::int64_t total = 0;
};

// Callers can depend on this type alone, without knowing the repositories behind it.
class ChartOfAccountProcessor {
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~ChartOfAccountProcessor() = default;
    // Rules are tested in the order code, parent, type, and the first failure is the one reported.
    // A taken code with an unknown parent therefore reads as a code conflict.
    virtual Result<models::ChartOfAccountResponse> CreateChartOfAccount(
        const appcontext::Context& ctx, const models::CreateChartOfAccountRequest& req) = 0;
    // A system entry is refused with an invalid error, a missing one with the wrapped lookup
    // error.
    virtual Status DeleteChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::ChartOfAccountResponse> GetChartOfAccountByID(const appcontext::Context& ctx,
                                                                         const util::Uuid& id) = 0;
    // An empty vector can mean no entries or a foreign organization id; an error means that the
    // repository read failed.
    virtual Result<std::vector<models::ChartOfAccountResponse>> GetChartOfAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) = 0;
    virtual Result<std::vector<models::ChartOfAccountResponse>> GetChartOfAccountsByType(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
        const std::optional<util::Uuid>& outlet_id) = 0;
    // A nil outlet_id in the request means no restriction by outlet.
    virtual Result<ChartOfAccountList> ListChartOfAccounts(const appcontext::Context& ctx,
                                                           const models::ListChartOfAccountsRequest& req) = 0;
    // A partial update: an absent field keeps its stored value.
    virtual Result<models::ChartOfAccountResponse> UpdateChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateChartOfAccountRequest& req) = 0;
};

class ChartOfAccountProcessorImpl : public ChartOfAccountProcessor {
public:
    // Both pointers must be non-null, since the methods use them without a test.
    ChartOfAccountProcessorImpl(std::shared_ptr<repository::ChartOfAccountRepository> chartOfAccountRepo,
                                std::shared_ptr<repository::ChartOfAccountTypeRepository> chartOfAccountTypeRepo)
        : chartOfAccountRepo_(std::move(chartOfAccountRepo)), chartOfAccountTypeRepo_(std::move(chartOfAccountTypeRepo)) {}

    Result<models::ChartOfAccountResponse> CreateChartOfAccount(const appcontext::Context& ctx,
                                                                const models::CreateChartOfAccountRequest& req) override;
    Status DeleteChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::ChartOfAccountResponse> GetChartOfAccountByID(const appcontext::Context& ctx,
                                                                 const util::Uuid& id) override;
    Result<std::vector<models::ChartOfAccountResponse>> GetChartOfAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const std::optional<util::Uuid>& outlet_id) override;
    Result<std::vector<models::ChartOfAccountResponse>> GetChartOfAccountsByType(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const util::Uuid& type_id,
        const std::optional<util::Uuid>& outlet_id) override;
    Result<ChartOfAccountList> ListChartOfAccounts(const appcontext::Context& ctx,
                                                   const models::ListChartOfAccountsRequest& req) override;
    Result<models::ChartOfAccountResponse> UpdateChartOfAccount(const appcontext::Context& ctx, const util::Uuid& id,
                                                                const models::UpdateChartOfAccountRequest& req) override;

private:
    // Shared ownership keeps the repository alive for as long as this processor exists.
    std::shared_ptr<repository::ChartOfAccountRepository> chartOfAccountRepo_;
    // Used just to confirm that a named type exists on create and update; types are not written
    // from here.
    std::shared_ptr<repository::ChartOfAccountTypeRepository> chartOfAccountTypeRepo_;
};

}  // namespace pos::processor
