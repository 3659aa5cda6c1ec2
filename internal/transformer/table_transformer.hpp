#pragma once
// Conversions between the table routes' shapes (contract) and the domain
// shapes (models).

#include <vector>

#include "internal/contract/paged_list.hpp"
#include "internal/contract/table_contract.hpp"
#include "internal/models/table_model.hpp"

namespace pos::transformer {

models::CreateTableRequest CreateTableRequestToModel(const contract::CreateTableRequest& req);
models::UpdateTableRequest UpdateTableRequestToModel(const contract::UpdateTableRequest& req);
models::OccupyTableRequest OccupyTableRequestToModel(const contract::OccupyTableRequest& req);
models::ReleaseTableRequest ReleaseTableRequestToModel(const contract::ReleaseTableRequest& req);
// Ids that do not parse, and an is_active that is not a boolean, leave their
// filter out; empty texts give no filter.
models::ListTablesRequest ListTablesQueryToModel(const contract::ListTablesQuery& query);

// The table view as the routes write it; its order carries only its own columns.
class TableTransformer {
public:
    static contract::TableResponse ToContract(const models::TableResponse& table);
    static std::vector<contract::TableResponse> ToContract(const std::vector<models::TableResponse>& tables);
    static contract::PagedList<contract::TableResponse> ToContract(const models::ListTablesResponse& page);
};

}  // namespace pos::transformer
