/*
 * Callers work against an abstract interface, and the one implementation here forwards to an
 * account processor that it shares with whoever else holds it. Failures travel in the return
 * value: Result carries either a payload or an error, and Status is used where success has nothing
 * to report. Contract types appear in the signatures while the model types stay behind the
 * processor, so a change to the models need not reach the callers.
 */
#pragma once
// The account service: requests from their wire shapes into the rules, answers
// back to wire shapes; failures pass through unchanged.

#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/account_contract.hpp"
#include "internal/contract/total_list.hpp"
#include "internal/processor/account_processor.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Every operation is pure virtual, so another implementation can stand in for the one below, but
// it has to supply all of them.
class AccountService {
public:
    // Virtual so that deleting an implementation through a pointer to this interface runs the
    // right destructor.
    virtual ~AccountService() = default;
    virtual Result<contract::AccountResponse> CreateAccount(const appcontext::Context& ctx,
                                                            const contract::CreateAccountRequest& req) = 0;
    virtual Status DeleteAccount(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The balance is a bare double with no wire type around it, so it needs no mapping on the way
    // out.
    virtual Result<double> GetAccountBalance(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::AccountResponse> GetAccountByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<contract::AccountResponse>> GetAccountsByChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& chart_of_account_id) = 0;
    // An outlet_id of nullopt is a valid argument and is handed to the processor as it is, without
    // a default being filled in here.
    virtual Result<std::vector<contract::AccountResponse>> GetAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) = 0;
    // Every match with their count, and page and limit as given.
    virtual Result<contract::TotalList<contract::AccountResponse>> ListAccounts(
        const appcontext::Context& ctx, const contract::ListAccountsRequest& req) = 0;
    // The id is a separate argument and travels to the processor beside the converted request, not
    // inside it.
    virtual Result<contract::AccountResponse> UpdateAccount(const appcontext::Context& ctx, const util::Uuid& id,
                                                            const contract::UpdateAccountRequest& req) = 0;
    virtual Status UpdateAccountBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                        const contract::UpdateAccountBalanceRequest& req) = 0;
};

// Holds nothing but the processor pointer, so the instance itself carries no data from one call to
// the next.
class AccountServiceImpl : public AccountService {
public:
    // The pointer must not be null: every method dereferences it without a test.
    explicit AccountServiceImpl(std::shared_ptr<processor::AccountProcessor> accountProcessor)
        : accountProcessor_(std::move(accountProcessor)) {}

    Result<contract::AccountResponse> CreateAccount(const appcontext::Context& ctx,
                                                    const contract::CreateAccountRequest& req) override;
    Status DeleteAccount(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<double> GetAccountBalance(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::AccountResponse> GetAccountByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::AccountResponse>> GetAccountsByChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& chart_of_account_id) override;
    Result<std::vector<contract::AccountResponse>> GetAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const std::optional<util::Uuid>& outlet_id) override;
    Result<contract::TotalList<contract::AccountResponse>> ListAccounts(
        const appcontext::Context& ctx, const contract::ListAccountsRequest& req) override;
    Result<contract::AccountResponse> UpdateAccount(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const contract::UpdateAccountRequest& req) override;
    Status UpdateAccountBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                const contract::UpdateAccountBalanceRequest& req) override;

private:
    // Shared ownership keeps the processor alive for at least as long as this service.
    std::shared_ptr<processor::AccountProcessor> accountProcessor_;
};

}  // namespace pos::service
