/*
 * Declares the interface for managing chart-of-account types and its implementation over one
 * repository. Methods report failure through the returned Result or Status, which must be tested
 * before a value is read. The implementation holds nothing but the repository pointer, so calls do
 * not depend on one another except through stored data.
 */
#pragma once
// The chart-of-account type rules: a code is unique across all types (exact,
// case-sensitive comparison), a new type is active, and every failure reads as
// the rule's text around the store's.

#include <cstdint>
#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/chart_of_account_type_model.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// One page of types with the total that the repository reports, which can differ from the number
// of types held here.
struct ChartOfAccountTypeList {
    std::vector<models::ChartOfAccountTypeResponse> types;
    std::int64_t total = 0;
};

// The abstract side, which lets callers work without naming the repository.
class ChartOfAccountTypeProcessor {
public:
    // Needed so that deleting through this interface runs the implementation's destructor.
    virtual ~ChartOfAccountTypeProcessor() = default;
    virtual Result<models::ChartOfAccountTypeResponse> CreateChartOfAccountType(
        const appcontext::Context& ctx, const models::CreateChartOfAccountTypeRequest& req) = 0;
    // An unknown id is an error, not a silent success.
    virtual Status DeleteChartOfAccountType(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<models::ChartOfAccountTypeResponse> GetChartOfAccountTypeByID(const appcontext::Context& ctx,
                                                                                 const util::Uuid& id) = 0;
    // The page and limit go to the repository as given, so this layer neither clamps nor checks
    // them.
    virtual Result<ChartOfAccountTypeList> ListChartOfAccountTypes(const appcontext::Context& ctx,
                                                                   const models::ChartOfAccountTypeFilters& filters,
                                                                   std::int64_t page, std::int64_t limit) = 0;
    // Absent fields stay as stored, and resending the type's present code is not a conflict.
    virtual Result<models::ChartOfAccountTypeResponse> UpdateChartOfAccountType(
        const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateChartOfAccountTypeRequest& req) = 0;
};

class ChartOfAccountTypeProcessorImpl : public ChartOfAccountTypeProcessor {
public:
    // The repository must be non-null, as the methods call it without a test.
    explicit ChartOfAccountTypeProcessorImpl(std::shared_ptr<repository::ChartOfAccountTypeRepository> typeRepo)
        : typeRepo_(std::move(typeRepo)) {}

    Result<models::ChartOfAccountTypeResponse> CreateChartOfAccountType(
        const appcontext::Context& ctx, const models::CreateChartOfAccountTypeRequest& req) override;
    Status DeleteChartOfAccountType(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::ChartOfAccountTypeResponse> GetChartOfAccountTypeByID(const appcontext::Context& ctx,
                                                                         const util::Uuid& id) override;
    Result<ChartOfAccountTypeList> ListChartOfAccountTypes(const appcontext::Context& ctx,
                                                           const models::ChartOfAccountTypeFilters& filters,
                                                           std::int64_t page, std::int64_t limit) override;
    Result<models::ChartOfAccountTypeResponse> UpdateChartOfAccountType(
        const appcontext::Context& ctx, const util::Uuid& id, const models::UpdateChartOfAccountTypeRequest& req) override;

private:
    // Shared ownership, so the repository lives at least as long as this processor.
    std::shared_ptr<repository::ChartOfAccountTypeRepository> typeRepo_;
};

}  // namespace pos::processor
