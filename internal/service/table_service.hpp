#pragma once
// The table service: converts the route shapes to the domain shapes, calls the
// table rules inside the caller's organization and answers every operation as
// an envelope (failures: code "900", entity "table", the error's text; a read
// by id that fails: "404", "Table not found").

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/table_contract.hpp"
#include "internal/processor/table_processor.hpp"
#include "internal/util/response.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

class TableService {
public:
    virtual ~TableService() = default;
    virtual util::Response CreateTable(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                                       const contract::CreateTableRequest& req) = 0;
    virtual util::Response DeleteTable(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response GetAvailableTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
    virtual util::Response GetOccupiedTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
    virtual util::Response GetTableByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual util::Response ListTables(const appcontext::Context& ctx, const contract::ListTablesQuery& query) = 0;
    virtual util::Response OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::OccupyTableRequest& req) = 0;
    virtual util::Response ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                        const contract::ReleaseTableRequest& req) = 0;
    virtual util::Response UpdateTable(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::UpdateTableRequest& req) = 0;
};

class TableServiceImpl : public TableService {
public:
    explicit TableServiceImpl(std::shared_ptr<processor::TableProcessor> tableProcessor)
        : tableProcessor_(std::move(tableProcessor)) {}

    util::Response CreateTable(const appcontext::Context& ctx, const appcontext::ContextInfo& info,
                               const contract::CreateTableRequest& req) override;
    util::Response DeleteTable(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response GetAvailableTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) override;
    util::Response GetOccupiedTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) override;
    util::Response GetTableByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    util::Response ListTables(const appcontext::Context& ctx, const contract::ListTablesQuery& query) override;
    util::Response OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                               const contract::OccupyTableRequest& req) override;
    util::Response ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                const contract::ReleaseTableRequest& req) override;
    util::Response UpdateTable(const appcontext::Context& ctx, const util::Uuid& id,
                               const contract::UpdateTableRequest& req) override;

private:
    std::shared_ptr<processor::TableProcessor> tableProcessor_;
};

}  // namespace pos::service
