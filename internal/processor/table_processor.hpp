/*
 * Separates the table operations, which callers see as an abstract class, from an implementation
 * built on two shared stores. The table store serves the operations in general, while the order
 * store is consulted only when a table is being occupied. The context passed to a method supplies
 * the caller's organization, so it has to be the context of the request being served. Outcomes
 * come back as Result or Status values, which a caller must test before using what they hold.
 */
#pragma once
// The table rules: tables of the caller's organization are created, read,
// changed, listed, deleted (never while occupied), occupied by an order of
// their organization (only from "available" or "cleaning") and released (only
// when "occupied"). Store errors are passed on unwrapped.

#include <memory>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/entities/order_entity.hpp"
#include "internal/models/table_model.hpp"
#include "internal/repository/table_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

// What the table rules need of the order store: an order by id within one
// organization (not found when it is another organization's).
class TableOrderRepository {
public:
    // Virtual, so that deleting an implementation through a pointer to this interface runs its own
    // destructor too.
    virtual ~TableOrderRepository() = default;
    // The organization is part of the lookup, which spares the caller a comparison of its own.
    // OccupyTable looks only at whether an order came back, not at its fields.
    virtual Result<entities::Order> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) = 0;
};

// None of these methods has an organization parameter: a caller can choose the organization only
// through ctx.
class TableProcessor {
public:
    virtual ~TableProcessor() = default;
    virtual Result<models::TableResponse> Create(const appcontext::Context& ctx, const models::CreateTableRequest& req) = 0;
    virtual Result<models::TableResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Fields absent from req stay as they are stored, so a caller sends just what should change.
    virtual Result<models::TableResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const models::UpdateTableRequest& req) = 0;
    // A table missing from the start is an error, while one that disappears during the call still
    // counts as deleted.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id) = 0;
    // Returns one page of tables together with the totals a caller needs for paging.
    virtual Result<models::ListTablesResponse> List(const appcontext::Context& ctx,
                                                    const models::ListTablesRequest& req) = 0;
    // req names the order that takes the table; its start time may be left at zero.
    virtual Result<models::TableResponse> OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                      const models::OccupyTableRequest& req) = 0;
    virtual Result<models::TableResponse> ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                                       const models::ReleaseTableRequest& req) = 0;
    // Returns the whole list for the outlet without paging, unlike List.
    virtual Result<std::vector<models::TableResponse>> GetAvailableTables(const appcontext::Context& ctx,
                                                                          const util::Uuid& outlet_id) = 0;
    virtual Result<std::vector<models::TableResponse>> GetOccupiedTables(const appcontext::Context& ctx,
                                                                         const util::Uuid& outlet_id) = 0;
};

// Holds nothing but the two store pointers. No table is cached between calls, so state checks work
// on a row read in the same call.
class TableProcessorImpl : public TableProcessor {
public:
    // Both pointers are used later without a null test, so both must be set when the processor is
    // built.
    TableProcessorImpl(std::shared_ptr<repository::TableRepositoryInterface> tableRepo,
                       std::shared_ptr<TableOrderRepository> orderRepo)
        : tableRepo_(std::move(tableRepo)), orderRepo_(std::move(orderRepo)) {}

    Result<models::TableResponse> Create(const appcontext::Context& ctx, const models::CreateTableRequest& req) override;
    Result<models::TableResponse> GetByID(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::TableResponse> Update(const appcontext::Context& ctx, const util::Uuid& id,
                                         const models::UpdateTableRequest& req) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id) override;
    Result<models::ListTablesResponse> List(const appcontext::Context& ctx,
                                            const models::ListTablesRequest& req) override;
    Result<models::TableResponse> OccupyTable(const appcontext::Context& ctx, const util::Uuid& id,
                                              const models::OccupyTableRequest& req) override;
    Result<models::TableResponse> ReleaseTable(const appcontext::Context& ctx, const util::Uuid& id,
                                               const models::ReleaseTableRequest& req) override;
    Result<std::vector<models::TableResponse>> GetAvailableTables(const appcontext::Context& ctx,
                                                                  const util::Uuid& outlet_id) override;
    Result<std::vector<models::TableResponse>> GetOccupiedTables(const appcontext::Context& ctx,
                                                                 const util::Uuid& outlet_id) override;

private:
    // Shared ownership keeps the store alive for at least as long as this processor.
    std::shared_ptr<repository::TableRepositoryInterface> tableRepo_;
    // Used by OccupyTable alone; the other operations work without it.
    std::shared_ptr<TableOrderRepository> orderRepo_;
};

}  // namespace pos::processor
