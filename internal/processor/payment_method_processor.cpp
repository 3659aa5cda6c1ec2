/*
 * Runs payment method operations as short sequences of repository calls, scoped to the
 * organization found in the request context, and maps the resulting rows to response models.
 * Create and update check the name, write, then read the row again so that the answer comes from
 * the repository. Update and delete load the row first, so an unknown id is reported before
 * anything is written. A failed repository call ends the operation at once, and its error is
 * wrapped with the step that failed.
 */
#include "internal/processor/payment_method_processor.hpp"

#include "internal/mappers/payment_method_mapper.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

namespace {

// Shared by create and update, so a taken name gives the same conflict text in both.
Error duplicate_name(const std::string& name) {
    return Error::conflict("payment method with name '" + name + "' already exists for this organization");
}

}  // namespace

Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::CreatePaymentMethod(
    const appcontext::Context& ctx, const models::CreatePaymentMethodRequest& req) {
    // The organization is taken from the context and not from the request, so a caller cannot
    // create a method for another organization.
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // No id is excluded from the search because the new method has no row yet; UpdatePaymentMethod
    // passes its own id here.
    auto exists = paymentMethodRepo_->ExistsByName(ctx, organization_id, req.name, std::nullopt);
    // A failed lookup and a positive answer are separate outcomes: the first test catches the
    // failed call, the second reads the bool inside the result.
    if (!exists) return fail(exists.error().wrap("failed to check payment method name uniqueness"));
    if (*exists) return fail(duplicate_name(req.name));

    entities::PaymentMethod m;
    m.organization_id = organization_id;
    m.name = req.name;
    m.type = req.type;
    m.processor = req.processor;
    m.configuration = req.configuration;
    // An omitted flag gives an active method; an explicit false is kept.
    m.is_active = req.is_active.value_or(true);
    if (auto st = paymentMethodRepo_->Create(ctx, m); !st) return fail(st.error().wrap("failed to create payment method"));

    // The read uses m.id, so the id has to be set in m by the time Create returns.
    auto stored = paymentMethodRepo_->GetByID(ctx, m.id, m.organization_id);
    if (!stored) return fail(stored.error().wrap("failed to retrieve created payment method"));
    return mappers::PaymentMethodEntityToResponse(*stored);
}

Status PaymentMethodProcessorImpl::DeletePaymentMethod(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // The row is loaded only to prove that it exists in the caller's organization; its content is
    // not used.
    if (auto m = paymentMethodRepo_->GetByID(ctx, id, organization_id); !m) {
        return fail(m.error().wrap("payment method not found"));
    }
    if (auto st = paymentMethodRepo_->Delete(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to delete payment method"));
    }
    return ok();
}

Result<std::vector<models::PaymentMethodResponse>> PaymentMethodProcessorImpl::GetActivePaymentMethodsByOrganization(
    const appcontext::Context& ctx, const util::Uuid& organization_id) {
    std::vector<models::PaymentMethodResponse> out;
    // A foreign organization_id gives a successful empty list, not an error, and the repository is
    // not asked.
    if (organization_id != appcontext::CallerOrganizationID(ctx)) return out;
    auto rows = paymentMethodRepo_->GetActiveByOrganizationID(ctx, organization_id);
    if (!rows) return fail(rows.error().wrap("failed to get active payment methods"));
    out.reserve(rows->size());
    for (const auto& m : *rows) out.push_back(mappers::PaymentMethodEntityToResponse(m));
    return out;
}

Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::GetPaymentMethodByID(
    const appcontext::Context& ctx, const util::Uuid& id) {
    auto m = paymentMethodRepo_->GetByID(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!m) return fail(m.error().wrap("payment method not found"));
    return mappers::PaymentMethodEntityToResponse(*m);
}

Result<models::ListPaymentMethodsResponse> PaymentMethodProcessorImpl::ListPaymentMethods(
    const appcontext::Context& ctx, const models::ListPaymentMethodsRequest& req) {
    // The values are matched to the filter's fields by position, so their order has to follow the
    // struct's declaration.
    repository::PaymentMethodListFilter filter{appcontext::CallerOrganizationID(ctx), req.type, req.is_active, req.search};
    auto page = paymentMethodRepo_->List(ctx, filter, models::PageRequest{req.page, req.limit});
    if (!page) return fail(page.error().wrap("failed to list payment methods"));
    models::ListPaymentMethodsResponse out;
    out.payment_methods.reserve(page->rows.size());
    for (const auto& m : page->rows) out.payment_methods.push_back(mappers::PaymentMethodEntityToResponse(m));
    out.total_count = page->total;
    // Page and limit are echoed as requested, while the total comes from the repository and not
    // from the number of rows on this page.
    out.page = req.page;
    out.limit = req.limit;
    out.total_pages = util::total_pages(page->total, req.limit);
    return out;
}

Result<models::PaymentMethodResponse> PaymentMethodProcessorImpl::UpdatePaymentMethod(
    const appcontext::Context& ctx, const util::Uuid& id, const models::UpdatePaymentMethodRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto m = paymentMethodRepo_->GetByID(ctx, id, organization_id);
    if (!m) return fail(m.error().wrap("payment method not found"));
    // Sending the current name again is not a rename and skips the lookup.
    if (req.name && *req.name != m->name) {
        // The method's own id is excluded, so only another row can count as a duplicate.
        auto exists = paymentMethodRepo_->ExistsByName(ctx, m->organization_id, *req.name, m->id);
        if (!exists) return fail(exists.error().wrap("failed to check payment method name uniqueness"));
        if (*exists) return fail(duplicate_name(*req.name));
    }
    // Absent fields keep their loaded values: a request with just is_active = false changes
    // nothing else. This has to follow the name check, which compares the request with the old
    // name.
    if (req.name) m->name = *req.name;
    if (req.type) m->type = *req.type;
    if (req.processor) m->processor = *req.processor;
    if (req.configuration) m->configuration = *req.configuration;
    if (req.is_active) m->is_active = *req.is_active;
    if (auto st = paymentMethodRepo_->Update(ctx, *m); !st) return fail(st.error().wrap("failed to update payment method"));

    auto stored = paymentMethodRepo_->GetByID(ctx, id, organization_id);
    if (!stored) return fail(stored.error().wrap("failed to retrieve updated payment method"));
    return mappers::PaymentMethodEntityToResponse(*stored);
}

}  // namespace pos::processor
