#pragma once
// The chart-of-account types store: one list shared by every organization, so
// no operation takes an organization. Every operation runs in the transaction
// the context carries, if any. A lookup that matches no row fails with
// Error::not_found() ("record not found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/chart_of_account_type_entity.hpp"
#include "internal/models/chart_of_account_type_model.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The type columns in record order.
inline constexpr const char* kChartOfAccountTypeColumns =
    "id, name, code, description, is_active, created_at, updated_at";
// Reads one row selected with kChartOfAccountTypeColumns (prefix: the aliases'
// prefix when the columns were selected under aliases).
entities::ChartOfAccountType ScanChartOfAccountTypeRow(const db::Row& row, std::string_view prefix = "");

class ChartOfAccountTypeRepository {
public:
    virtual ~ChartOfAccountTypeRepository() = default;

    // Inserts the record (BeforeCreate gives it its id); afterwards it holds the stored values.
    virtual Status Create(const appcontext::Context& ctx, entities::ChartOfAccountType& type) = 0;
    // Removes the row; no such row is no failure.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The type with exactly this code (case-sensitive).
    virtual Result<entities::ChartOfAccountType> GetByCode(const appcontext::Context& ctx, const std::string& code) = 0;
    // The type with this id, active or not.
    virtual Result<entities::ChartOfAccountType> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // The matching types with the count of all of them. The rows start at
    // (page - 1) * limit when that is above 0; a negative limit reads every row
    // from there, a limit of 0 none. Oldest first.
    virtual Result<PagedRows<entities::ChartOfAccountType>> List(const appcontext::Context& ctx,
                                                                 const models::ChartOfAccountTypeFilters& filters,
                                                                 std::int64_t page, std::int64_t limit) = 0;
    // Writes every column of the row with the record's id (updated_at becomes
    // now); the record then holds the stored values. No such row fails not-found.
    virtual Status Update(const appcontext::Context& ctx, entities::ChartOfAccountType& type) = 0;
};

class ChartOfAccountTypeRepositoryImpl : public ChartOfAccountTypeRepository {
public:
    explicit ChartOfAccountTypeRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::ChartOfAccountType& type) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<entities::ChartOfAccountType> GetByCode(const appcontext::Context& ctx, const std::string& code) override;
    Result<entities::ChartOfAccountType> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<PagedRows<entities::ChartOfAccountType>> List(const appcontext::Context& ctx,
                                                         const models::ChartOfAccountTypeFilters& filters,
                                                         std::int64_t page, std::int64_t limit) override;
    Status Update(const appcontext::Context& ctx, entities::ChartOfAccountType& type) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
