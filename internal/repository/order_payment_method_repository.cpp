/*
 * Looks up one payment method by its id and organization in a single SELECT, so a method of
 * another organization gives the same not-found error as an id that does not exist.
 */
#include "internal/repository/order_payment_method_repository.hpp"

#include "internal/db/statement.hpp"

namespace pos::repository {

namespace {

const db::Statement kSelectMethod{
    "order_payment_method_get_in_org",
    "SELECT id, name, type FROM payment_methods WHERE id = $1 AND organization_id = $2 LIMIT 1"};

}  // namespace

Result<entities::PaymentMethodRef> OrderPaymentMethodRepositoryImpl::GetByID(const appcontext::Context& ctx,
                                                                            const util::Uuid& id,
                                                                            const util::Uuid& organization_id) {
    return db_->run<entities::PaymentMethodRef>(ctx, [&](db::Session& s) -> Result<entities::PaymentMethodRef> {
        auto res = s.exec(kSelectMethod, db::Params().add(id).add(organization_id));
        if (res.empty()) return fail(Error::not_found());
        // The columns are read by name, so the three names here have to stay in step with the
        // SELECT list of kSelectMethod.
        return entities::PaymentMethodRef{db::get_uuid(res[0], "id"), db::get_text(res[0], "name"),
                                          db::get_text(res[0], "type")};
    });
}

}  // namespace pos::repository
