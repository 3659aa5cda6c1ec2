#pragma once
// The account rules. Every operation works inside the caller's organization
// (from the context): an account, a chart of account or a by-organization read
// of another organization is not found or empty. A number is unique within
// (organization, outlet or none), compared exactly; a new account is active,
// non-system, of the caller's outlet (none when the caller has none) and starts
// with its current balance at the opening balance. The current balance changes
// only when it is set, and a setting replaces it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/account_model.hpp"
#include "internal/repository/account_repository.hpp"
#include "internal/repository/chart_of_account_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

struct AccountList {
    std::vector<models::AccountResponse> accounts;
    std::int64_t total = 0;
};

class AccountProcessor {
public:
    virtual ~AccountProcessor() = default;
    virtual Result<models::AccountResponse> CreateAccount(const appcontext::Context& ctx,
                                                          const models::CreateAccountRequest& req) = 0;
    virtual Status DeleteAccount(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // 0 for an id that names none of the caller's accounts.
    virtual Result<double> GetAccountBalance(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::AccountResponse> GetAccountByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<std::vector<models::AccountResponse>> GetAccountsByChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& chart_of_account_id) = 0;
    virtual Result<std::vector<models::AccountResponse>> GetAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id) = 0;
    virtual Result<AccountList> ListAccounts(const appcontext::Context& ctx, const models::ListAccountsRequest& req) = 0;
    virtual Result<models::AccountResponse> UpdateAccount(const appcontext::Context& ctx, const util::Uuid& id,
                                                          const models::UpdateAccountRequest& req) = 0;
    virtual Status UpdateAccountBalance(const appcontext::Context& ctx, const util::Uuid& id, double amount) = 0;
};

class AccountProcessorImpl : public AccountProcessor {
public:
    AccountProcessorImpl(std::shared_ptr<repository::AccountRepository> accountRepo,
                         std::shared_ptr<repository::ChartOfAccountRepository> chartOfAccountRepo)
        : accountRepo_(std::move(accountRepo)), chartOfAccountRepo_(std::move(chartOfAccountRepo)) {}

    Result<models::AccountResponse> CreateAccount(const appcontext::Context& ctx,
                                                  const models::CreateAccountRequest& req) override;
    Status DeleteAccount(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<double> GetAccountBalance(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::AccountResponse> GetAccountByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<models::AccountResponse>> GetAccountsByChartOfAccount(
        const appcontext::Context& ctx, const util::Uuid& chart_of_account_id) override;
    Result<std::vector<models::AccountResponse>> GetAccountsByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const std::optional<util::Uuid>& outlet_id) override;
    Result<AccountList> ListAccounts(const appcontext::Context& ctx, const models::ListAccountsRequest& req) override;
    Result<models::AccountResponse> UpdateAccount(const appcontext::Context& ctx, const util::Uuid& id,
                                                  const models::UpdateAccountRequest& req) override;
    Status UpdateAccountBalance(const appcontext::Context& ctx, const util::Uuid& id, double amount) override;

private:
    std::shared_ptr<repository::AccountRepository> accountRepo_;
    std::shared_ptr<repository::ChartOfAccountRepository> chartOfAccountRepo_;
};

}  // namespace pos::processor
