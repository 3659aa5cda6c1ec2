/*
 * Separates the table operations, as an abstract interface, from the one class here that carries
 * them out, so code holding a TableService can be given another implementation. Signatures use
 * contract types on both sides, which keeps the model types out of callers' hands. The
 * implementation receives its processor at construction and sends each operation through that one
 * pointer.
 */
#pragma once
// The table service: converts the route shapes to the domain shapes and back,
// and calls the table rules inside the caller's organization (from the context).
// Failures of the rules pass through unchanged.

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/table_contract.hpp"
#include "internal/processor/table_processor.hpp"
#include <vector>

#include "internal/contract/paged_list.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {

// Outcomes are reported in the return value, as a Result or a Status, so a caller must test it
// before reading the table, list or page inside. The context comes first in each operation and is
// handed on to the rules.
class TableService {
public:
    // Virtual so that an implementation deleted through a TableService pointer runs its own
    // destructor and releases its processor.
    virtual ~TableService() = default;
    virtual Result<contract::TableResponse> CreateTable(const appcontext::Context& ctx,
                                       const contract::CreateTableRequest& req) = 0;
    // A Status is enough here, since a successful delete has no table to answer.
    virtual Status DeleteTable(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Answers the whole list for one outlet, with no page or limit; ListTables is the paged way
    // in.
    virtual Result<std::vector<contract::TableResponse>> GetAvailableTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
    virtual Result<std::vector<contract::TableResponse>> GetOccupiedTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) = 0;
    virtual Result<contract::TableResponse> GetTableByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    virtual Result<contract::PagedList<contract::TableResponse>> ListTables(const appcontext::Context& ctx, const contract::ListTablesQuery& query) = 0;
    // Both this and ReleaseTable name the table by id and take the remaining details from the
    // body. They answer a table response, not a bare Status.
    virtual Result<contract::TableResponse> OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::OccupyTableRequest& req) = 0;
    virtual Result<contract::TableResponse> ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                        const contract::ReleaseTableRequest& req) = 0;
    virtual Result<contract::TableResponse> UpdateTable(const appcontext::Context& ctx, const util::Uuid& id,
                                       const contract::UpdateTableRequest& req) = 0;
};

// Keeps no data of its own between calls, so whether one instance can serve several threads
// depends on the processor behind it.
class TableServiceImpl : public TableService {
public:
    // The pointer must not be null, as the methods dereference it without a test. Being explicit,
    // the constructor stops a processor pointer from silently turning into a service.
    explicit TableServiceImpl(std::shared_ptr<processor::TableProcessor> tableProcessor)
        : tableProcessor_(std::move(tableProcessor)) {}

    Result<contract::TableResponse> CreateTable(const appcontext::Context& ctx,
                               const contract::CreateTableRequest& req) override;
    Status DeleteTable(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<std::vector<contract::TableResponse>> GetAvailableTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) override;
    Result<std::vector<contract::TableResponse>> GetOccupiedTables(const appcontext::Context& ctx, const util::Uuid& outlet_id) override;
    Result<contract::TableResponse> GetTableByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<contract::PagedList<contract::TableResponse>> ListTables(const appcontext::Context& ctx, const contract::ListTablesQuery& query) override;
    Result<contract::TableResponse> OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                               const contract::OccupyTableRequest& req) override;
    Result<contract::TableResponse> ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                const contract::ReleaseTableRequest& req) override;
    Result<contract::TableResponse> UpdateTable(const appcontext::Context& ctx, const util::Uuid& id,
                               const contract::UpdateTableRequest& req) override;

private:
    // Shared ownership: the processor stays alive at least as long as this service, even if its
    // other owners let go first.
    std::shared_ptr<processor::TableProcessor> tableProcessor_;
};

}  // namespace pos::service
