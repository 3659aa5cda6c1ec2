#pragma once
// The charts-of-accounts store. Every operation works inside one organization:
// a row of another organization is not found, and the relations loaded with a
// row (parent, children) are of the row's own organization. The outlet scope
// of a lookup is "outlet_id = the outlet" when one is given and "outlet_id IS
// NULL" when none is. A lookup that matches no row fails with
// Error::not_found(); database errors come back as they are.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/chart_of_account_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The entry columns in record order.
inline constexpr const char* kChartOfAccountColumns =
    "id, organization_id, outlet_id, chart_of_account_type_id, parent_id, name, code, description, is_active, "
    "is_system, created_at, updated_at";
entities::ChartOfAccount ScanChartOfAccountRow(const db::Row& row, std::string_view prefix = "");

// The conditions of a list; each one that is set narrows it.
struct ChartOfAccountFilter {
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::optional<util::Uuid> chart_of_account_type_id;
    std::optional<util::Uuid> parent_id;
};

class ChartOfAccountRepository {
public:
    virtual ~ChartOfAccountRepository() = default;

    // Inserts the record (BeforeCreate gives it its id); afterwards it holds the
    // stored columns. A code already used in its scope fails as a conflict.
    virtual Status Create(const appcontext::Context& ctx, entities::ChartOfAccount& chart) = 0;
    // Removes the organization's row; no such row is no failure.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // The entry with exactly this code in the scope, without relations.
    virtual Result<entities::ChartOfAccount> GetByCode(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                                       const std::string& code,
                                                       const std::optional<util::Uuid>& outlet_id) = 0;
    // The organization's entry with its type, parent and direct children.
    virtual Result<entities::ChartOfAccount> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) = 0;
    // The entries of the scope, each with its type, parent and direct children.
    virtual Result<std::vector<entities::ChartOfAccount>> GetByOrganization(
        const appcontext::Context& ctx, const util::Uuid& organization_id,
        const std::optional<util::Uuid>& outlet_id) = 0;
    virtual Result<std::vector<entities::ChartOfAccount>> GetByType(const appcontext::Context& ctx,
                                                                    const util::Uuid& organization_id,
                                                                    const util::Uuid& type_id,
                                                                    const std::optional<util::Uuid>& outlet_id) = 0;
    // Every matching entry (no paging) with the three relations, and their count.
    virtual Result<PagedRows<entities::ChartOfAccount>> List(const appcontext::Context& ctx,
                                                             const ChartOfAccountFilter& filter) = 0;
    // Writes the row's own columns by id within its organization (updated_at
    // becomes now and is set in the record); the loaded relations are left as
    // they are. No such row fails not-found.
    virtual Status Update(const appcontext::Context& ctx, entities::ChartOfAccount& chart) = 0;
};

class ChartOfAccountRepositoryImpl : public ChartOfAccountRepository {
public:
    explicit ChartOfAccountRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::ChartOfAccount& chart) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<entities::ChartOfAccount> GetByCode(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                               const std::string& code,
                                               const std::optional<util::Uuid>& outlet_id) override;
    Result<entities::ChartOfAccount> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                             const util::Uuid& organization_id) override;
    Result<std::vector<entities::ChartOfAccount>> GetByOrganization(const appcontext::Context& ctx,
                                                                    const util::Uuid& organization_id,
                                                                    const std::optional<util::Uuid>& outlet_id) override;
    Result<std::vector<entities::ChartOfAccount>> GetByType(const appcontext::Context& ctx,
                                                            const util::Uuid& organization_id,
                                                            const util::Uuid& type_id,
                                                            const std::optional<util::Uuid>& outlet_id) override;
    Result<PagedRows<entities::ChartOfAccount>> List(const appcontext::Context& ctx,
                                                     const ChartOfAccountFilter& filter) override;
    Status Update(const appcontext::Context& ctx, entities::ChartOfAccount& chart) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
