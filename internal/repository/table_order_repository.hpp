#pragma once
// The order lookup that the table rules hold: an order's own columns by id
// within one organization. The order domain's store can take its place by
// implementing processor::TableOrderRepository.

#include <memory>

#include "internal/db/database.hpp"
#include "internal/processor/table_processor.hpp"

namespace pos::repository {

class TableOrderRepositoryImpl : public processor::TableOrderRepository {
public:
    explicit TableOrderRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Result<entities::Order> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                    const util::Uuid& organization_id) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
