/*
 * Stores and reads product variants through parameterized PostgreSQL statements, each run in a
 * session that db_->run supplies or, for the queued read, handed to db_->queue. Statements that
 * read or write whole rows share one column list, and ScanProductVariantRow turns every such row
 * into a record, so the list and that function must change together. Create and Update take the
 * stored row back through RETURNING and overwrite the caller's record with it. Reads by id and
 * Delete check the organization through the parent product; the other operations rely on the ids
 * they are given.
 */
#include "internal/repository/product_variant_repository.hpp"

#include "internal/repository/scan.hpp"

#include <string>

namespace pos::repository {

namespace {

// $7 is bound once and fills both created_at and updated_at, so a new row starts with equal times:
// eight columns, seven parameters.
const db::Statement kInsertVariant{"product_variant_insert",
    std::string("INSERT INTO product_variants (id, product_id, name, price_modifier, cost, metadata, created_at, "
                "updated_at) VALUES ($1, $2, $3, $4, $5, $6::jsonb, $7, $7) RETURNING ") +
    kProductVariantColumns};
// The subquery ties the variant to the organization, so an id under another organization's product
// matches no row and nothing is deleted.
const db::Statement kDeleteVariant{"product_variant_delete",
    "DELETE FROM product_variants WHERE id = $1 AND product_id IN (SELECT id FROM products WHERE organization_id = $2)"};
// A null $3 turns the exclusion off; without the IS NULL test, "id <> NULL" would be null and the
// count would come out 0. With a variant's own id as $3, its present name does not count against
// it.
const db::Statement kCountVariantsByName{"product_variant_count_by_name",
    "SELECT count(*) FROM product_variants WHERE product_id = $1 AND name = $2 AND ($3::uuid IS NULL OR id <> $3)"};
// A variant belongs to the organization of its product.
const db::Statement kSelectOrganizationVariantById{
    "product_variant_get_by_id_in_organization",
    std::string("SELECT ") + kProductVariantColumns +
        " FROM product_variants WHERE id = $1 AND product_id IN (SELECT id FROM products WHERE organization_id = $2) "
        "ORDER BY id LIMIT 1"};
// Ordering by id makes the pick repeatable should two variants of a product share a name.
const db::Statement kSelectVariantByProductAndName{"product_variant_by_product_and_name",
    std::string("SELECT ") + kProductVariantColumns +
    " FROM product_variants WHERE product_id = $1 AND name = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectVariantsByProduct{"product_variant_by_product",
    std::string("SELECT ") + kProductVariantColumns +
                                             " FROM product_variants WHERE product_id = $1 ORDER BY " +
                                             kProductVariantOrder};
// Matches on id alone and leaves created_at as it was. An id with no row returns an empty result,
// not an error, and Update depends on that.
const db::Statement kUpdateVariant{"product_variant_update",
    std::string("UPDATE product_variants SET product_id = $2, name = $3, price_modifier = $4, cost = $5, "
                "metadata = $6::jsonb, updated_at = now() WHERE id = $1 RETURNING ") +
    kProductVariantColumns};

// An empty metadata value is stored as the empty object.
const util::JsonMap& stored_metadata(const util::JsonMap& m) {
    // Static because the function returns a reference, which must outlive the call. Only a null
    // value is replaced; other values pass through by reference to the argument.
    static const util::JsonMap empty = util::JsonMap::object();
    return m.is_null() ? empty : m;
}

Result<std::vector<entities::ProductVariant>> scan_variants(const db::Rows& res) {
    return ScanRows(res, ScanProductVariantRow);
}

}  // namespace

// The prefix lets the same reader serve queries that select the variant columns under aliases,
// such as joins.
Result<entities::ProductVariant> ScanProductVariantRow(const db::Row& r, std::string_view prefix) {
    RowReader rr(r, prefix);
    entities::ProductVariant v;
    v.id = rr.uuid("id");
    v.product_id = rr.uuid("product_id");
    v.name = rr.text("name");
    v.price_modifier = rr.number("price_modifier");
    v.cost = rr.number("cost");
    // Metadata is the one column whose read is checked here; if it fails, the whole row fails with
    // that error.
    auto md = rr.metadata("metadata");
    if (!md) return fail(md.error());
    v.metadata = std::move(*md);
    v.created_at = rr.time("created_at");
    v.updated_at = rr.time("updated_at");
    return v;
}

// If the insert fails, the caller's record keeps whatever BeforeCreate set on it, as the stored
// row is copied in only on success.
Status ProductVariantRepositoryImpl::Create(const appcontext::Context& ctx, entities::ProductVariant& variant) {
    // Must come before the parameters are bound, so that the values it sets are the ones inserted.
    variant.BeforeCreate();
    auto stored = db_->run<entities::ProductVariant>(ctx, [&](db::Session& s) -> Result<entities::ProductVariant> {
        // The order of the add calls is the numbering of the placeholders: id is $1, metadata $6
        // and the time $7.
        db::Params p;
        p.add(variant.id).add(variant.product_id).add(variant.name).add(variant.price_modifier).add(variant.cost)
            .add_json(stored_metadata(variant.metadata)).add(util::now_local());
        // A successful insert of one VALUES row returns that row, hence the direct use of index 0.
        return ScanProductVariantRow(s.exec(kInsertVariant, p)[0]);
    });
    if (!stored) return fail(stored.error());
    variant = std::move(*stored);
    return ok();
}

Status ProductVariantRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) {
        // The statement succeeds even when it matches nothing, so the affected rows decide the
        // status.
        return RequireAffected(s.exec(kDeleteVariant, db::Params().add(id).add(organization_id)));
    });
}

Result<bool> ProductVariantRepositoryImpl::ExistsByName(const appcontext::Context& ctx, const util::Uuid& product_id,
                                                        const std::string& name,
                                                        const std::optional<util::Uuid>& exclude_id) {
    return db_->run<bool>(ctx, [&](db::Session& s) -> Result<bool> {
        auto res = s.exec(kCountVariantsByName,
                                   db::Params().add(product_id).add(name).add(exclude_id));
        return ScanCount(res) > 0;
    });
}

Result<entities::ProductVariant> ProductVariantRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                       const util::Uuid& id,
                                                                       const util::Uuid& organization_id) {
    return db_->run<entities::ProductVariant>(ctx, [&](db::Session& s) {
        return ScanOne(s.exec(kSelectOrganizationVariantById, db::Params().add(id).add(organization_id)),
                       ScanProductVariantRow);
    });
}

db::Pending<entities::ProductVariant> ProductVariantRepositoryImpl::QueueGetByID(const appcontext::Context& ctx,
                                                                                 const util::Uuid& id,
                                                                                 const util::Uuid& organization_id) {
    // The row is decoded later, so the callback captures nothing from this call. It shares its
    // statement with GetByID, which keeps the two lookups alike.
    return db_->queue<entities::ProductVariant>(
        ctx, kSelectOrganizationVariantById, db::Params().add(id).add(organization_id),
        [](const db::Rows& rows) { return ScanOne(rows, ScanProductVariantRow); });
}

Result<entities::ProductVariant> ProductVariantRepositoryImpl::GetByProductAndName(const appcontext::Context& ctx,
                                                                                   const util::Uuid& product_id,
                                                                                   const std::string& name) {
    return db_->run<entities::ProductVariant>(ctx, [&](db::Session& s) -> Result<entities::ProductVariant> {
        return ScanOne(s.exec(kSelectVariantByProductAndName, db::Params().add(product_id).add(name)), ScanProductVariantRow);
    });
}

Result<std::vector<entities::ProductVariant>> ProductVariantRepositoryImpl::GetByProductID(
    const appcontext::Context& ctx, const util::Uuid& product_id) {
    return db_->run<std::vector<entities::ProductVariant>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::ProductVariant>> {
            return scan_variants(
                s.exec(kSelectVariantsByProduct, db::Params().add(product_id)));
        });
}

// Runs the update first and falls back to Create when no row has the id. The fallback is a
// separate db_->run after the first has ended, and it gives the row a new created_at.
Status ProductVariantRepositoryImpl::Update(const appcontext::Context& ctx, entities::ProductVariant& variant) {
    // The optional keeps two outcomes apart: an error is a failed result, while a missing row is a
    // success holding nothing.
    auto stored = db_->run<std::optional<entities::ProductVariant>>(
        ctx, [&](db::Session& s) -> Result<std::optional<entities::ProductVariant>> {
            db::Params p;
            p.add(variant.id).add(variant.product_id).add(variant.name).add(variant.price_modifier).add(variant.cost)
                .add_json(stored_metadata(variant.metadata));
            auto res = s.exec(kUpdateVariant, p);
            // Checked before res[0] is read, since an unmatched id leaves no row to scan.
            if (res.empty()) return std::optional<entities::ProductVariant>{};
            auto v = ScanProductVariantRow(res[0]);
            if (!v) return fail(v.error());
            return std::optional<entities::ProductVariant>(std::move(*v));
        });
    // Errors leave here, so a failed update never leads to an insert.
    if (!stored) return fail(stored.error());
    // Saving a record whose row is gone writes it anew.
    if (!*stored) return Create(ctx, variant);
    // The first dereference opens the result, the second the optional, which is known to hold a
    // row at this point.
    variant = std::move(**stored);
    return ok();
}

}  // namespace pos::repository
