#pragma once
// The product variants store. Variants are written and read as part of their
// products; a variant has no organization of its own, so callers check the
// organization through the variant's product. Every operation runs in the
// transaction the context carries, if any; a lookup of one row that finds none
// fails with Error::not_found() ("record not found"); database errors come back
// as they are.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/product_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The variant columns in record order, for statements that read whole variants.
inline constexpr const char* kProductVariantColumns =
    "id, product_id, name, price_modifier, cost, metadata, created_at, updated_at";
// The order in which a product's variants are read: the order they were written in.
inline constexpr const char* kProductVariantOrder = "created_at, id";
// Reads one row selected with kProductVariantColumns (prefix: a column-name
// prefix when the columns were selected under aliases).
Result<entities::ProductVariant> ScanProductVariantRow(const db::Row& r, std::string_view prefix = "");

class ProductVariantRepository {
public:
    virtual ~ProductVariantRepository() = default;

    // Inserts the record (a nil id gets a fresh one; empty metadata is stored as {});
    // afterwards it holds the stored row.
    virtual Status Create(const appcontext::Context& ctx, entities::ProductVariant& variant) = 0;
    // Hard delete of a variant of one of the organization's products; any other id
    // fails with "no rows affected".
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // Whether the product has a variant of exactly this name, leaving out exclude_id.
    virtual Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& product_id,
                                      const std::string& name, const std::optional<util::Uuid>& exclude_id) = 0;
    // The variant with this id of one of the organization's products; any other is not found.
    virtual Result<entities::ProductVariant> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                     const util::Uuid& organization_id) = 0;
    // GetByID sent ahead inside a unit of work (db::Database::queue).
    virtual db::Pending<entities::ProductVariant> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                               const util::Uuid& organization_id) = 0;
    virtual Result<entities::ProductVariant> GetByProductAndName(const appcontext::Context& ctx,
                                                                 const util::Uuid& product_id,
                                                                 const std::string& name) = 0;
    // Every variant of the product, in the order they were written.
    virtual Result<std::vector<entities::ProductVariant>> GetByProductID(const appcontext::Context& ctx,
                                                                         const util::Uuid& product_id) = 0;
    // Saves every column by the record's id (updated_at becomes now).
    virtual Status Update(const appcontext::Context& ctx, entities::ProductVariant& variant) = 0;
};

class ProductVariantRepositoryImpl : public ProductVariantRepository {
public:
    explicit ProductVariantRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::ProductVariant& variant) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& product_id, const std::string& name,
                              const std::optional<util::Uuid>& exclude_id) override;
    Result<entities::ProductVariant> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                             const util::Uuid& organization_id) override;
    db::Pending<entities::ProductVariant> QueueGetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                       const util::Uuid& organization_id) override;
    Result<entities::ProductVariant> GetByProductAndName(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                         const std::string& name) override;
    Result<std::vector<entities::ProductVariant>> GetByProductID(const appcontext::Context& ctx,
                                                                 const util::Uuid& product_id) override;
    Status Update(const appcontext::Context& ctx, entities::ProductVariant& variant) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
