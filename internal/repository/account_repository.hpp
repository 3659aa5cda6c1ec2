#pragma once
// The accounts store. Every operation works inside one organization: a row of
// another organization is not found (its balance reads as 0), and the chart of
// account loaded with a row is of the row's own organization, with its type.
// The outlet scope of a lookup is "outlet_id = the outlet" when one is given
// and "outlet_id IS NULL" when none is. A lookup that matches no row fails with
// Error::not_found(); database errors come back as they are.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/account_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The account columns in record order.
inline constexpr const char* kAccountColumns =
    "id, organization_id, outlet_id, chart_of_account_id, name, number, account_type, opening_balance, "
    "current_balance, description, is_active, is_system, created_at, updated_at";
entities::Account ScanAccountRow(const db::Row& row, std::string_view prefix = "");

// The conditions of a list; each one that is set narrows it.
struct AccountFilter {
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::optional<util::Uuid> chart_of_account_id;
    std::optional<std::string> account_type;
};

class AccountRepository {
public:
    virtual ~AccountRepository() = default;

    // Inserts the record (BeforeCreate gives it its id); id and times are set
    // from the stored row, the rest stays as given. A number already used in
    // its scope fails as a conflict.
    virtual Status Create(const appcontext::Context& ctx, entities::Account& account) = 0;
    // Removes the organization's row; no such row is no failure.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // The current balance of the organization's account; 0 when there is none.
    virtual Result<double> GetBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                      const util::Uuid& organization_id) = 0;
    virtual Result<std::vector<entities::Account>> GetByChartOfAccount(const appcontext::Context& ctx,
                                                                       const util::Uuid& chart_of_account_id,
                                                                       const util::Uuid& organization_id) = 0;
    virtual Result<entities::Account> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                              const util::Uuid& organization_id) = 0;
    // The account with exactly this number in the scope, without its chart.
    virtual Result<entities::Account> GetByNumber(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                  const std::string& number,
                                                  const std::optional<util::Uuid>& outlet_id) = 0;
    virtual Result<std::vector<entities::Account>> GetByOrganization(const appcontext::Context& ctx,
                                                                     const util::Uuid& organization_id,
                                                                     const std::optional<util::Uuid>& outlet_id) = 0;
    // Every matching account (no paging) with its chart, and their count.
    virtual Result<PagedRows<entities::Account>> List(const appcontext::Context& ctx, const AccountFilter& filter) = 0;
    // Writes the row's own columns but the current balance, by id within its
    // organization (updated_at becomes now and is set in the record). No such
    // row fails not-found.
    virtual Status Update(const appcontext::Context& ctx, entities::Account& account) = 0;
    // Sets the current balance to the amount (not added to it) in one
    // statement; no such account fails not-found.
    virtual Status UpdateBalance(const appcontext::Context& ctx, const util::Uuid& id,
                                 const util::Uuid& organization_id, double amount) = 0;
};

class AccountRepositoryImpl : public AccountRepository {
public:
    explicit AccountRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::Account& account) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<double> GetBalance(const appcontext::Context& ctx, const util::Uuid& id,
                              const util::Uuid& organization_id) override;
    Result<std::vector<entities::Account>> GetByChartOfAccount(const appcontext::Context& ctx,
                                                               const util::Uuid& chart_of_account_id,
                                                               const util::Uuid& organization_id) override;
    Result<entities::Account> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                      const util::Uuid& organization_id) override;
    Result<entities::Account> GetByNumber(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                          const std::string& number,
                                          const std::optional<util::Uuid>& outlet_id) override;
    Result<std::vector<entities::Account>> GetByOrganization(const appcontext::Context& ctx,
                                                             const util::Uuid& organization_id,
                                                             const std::optional<util::Uuid>& outlet_id) override;
    Result<PagedRows<entities::Account>> List(const appcontext::Context& ctx, const AccountFilter& filter) override;
    Status Update(const appcontext::Context& ctx, entities::Account& account) override;
    Status UpdateBalance(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id,
                         double amount) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
