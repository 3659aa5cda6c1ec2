#pragma once
// Checks of the table requests. Every failure carries the code "304": the
// field rules' messages ("OutletID is required; Capacity must be at most 20"),
// then the checks of the table name, then the list query's checks.

#include <memory>
#include <optional>

#include "internal/contract/table_contract.hpp"
#include "internal/validator/check_failure.hpp"

namespace pos::validator {

class TableValidator {
public:
    virtual ~TableValidator() = default;
    // Each gives nothing when the request passes, else its failure.
    virtual std::optional<CheckFailure> ValidateCreateTableRequest(const contract::CreateTableRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateUpdateTableRequest(const contract::UpdateTableRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateOccupyTableRequest(const contract::OccupyTableRequest& req) const = 0;
    virtual std::optional<CheckFailure> ValidateReleaseTableRequest(const contract::ReleaseTableRequest& req) const = 0;
    // Brings page (to 1) and limit (to 100) into range without complaint, then
    // checks outlet_id, status and is_active in this order.
    virtual std::optional<CheckFailure> ValidateListTablesQuery(contract::ListTablesQuery& query) const = 0;
};

class TableValidatorImpl : public TableValidator {
public:
    std::optional<CheckFailure> ValidateCreateTableRequest(const contract::CreateTableRequest& req) const override;
    std::optional<CheckFailure> ValidateUpdateTableRequest(const contract::UpdateTableRequest& req) const override;
    std::optional<CheckFailure> ValidateOccupyTableRequest(const contract::OccupyTableRequest& req) const override;
    std::optional<CheckFailure> ValidateReleaseTableRequest(const contract::ReleaseTableRequest& req) const override;
    std::optional<CheckFailure> ValidateListTablesQuery(contract::ListTablesQuery& query) const override;
};

std::shared_ptr<TableValidatorImpl> NewTableValidator();

}  // namespace pos::validator
