/*
 * Carries out the customer operations for the caller's organization, which is taken from the
 * request context and passed to each repository lookup. Operations on one customer by id read it
 * within that organization first, then check the rules, write and map the result. Two rules shape
 * the flow: an email may not be shared within an organization, and the default customer may not be
 * deleted. Default status is changed through SetDefaultCustomer alone, as create sets it to false
 * and update leaves it untouched.
 */
#include "internal/processor/customer_processor.hpp"

#include "internal/mappers/customer_mapper.hpp"

namespace pos::processor {

namespace {

// Create and update give the same text for a duplicate email.
Error email_taken() { return Error::conflict("email already exists for this organization"); }

}  // namespace

Result<models::CustomerResponse> CustomerProcessor::CreateCustomer(const appcontext::Context& ctx,
                                                                   const models::CreateCustomerRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // A lookup that fails counts as no conflict; the unique index still refuses a duplicate.
    if (req.email && customerRepo_->GetByEmail(ctx, *req.email, organization_id)) return fail(email_taken());
    entities::Customer c;
    c.organization_id = organization_id;
    c.name = req.name;
    c.email = req.email;
    c.phone = req.phone;
    c.address = req.address;
    c.is_default = false;
    c.is_active = true;
    // An empty object, so that metadata holds a JSON object from the start and not null.
    c.metadata = util::JsonMap::object();
    if (auto st = customerRepo_->Create(ctx, c); !st) return fail(st.error().wrap("failed to create customer"));
    return mappers::CustomerEntityToResponse(c);
}

Status CustomerProcessor::DeleteCustomer(const appcontext::Context& ctx, const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto c = customerRepo_->GetByIDAndOrganization(ctx, id, organization_id);
    if (!c) return fail(c.error().wrap("customer not found"));
    // Checked on the row just read, which gives the usual refusal without trying the delete.
    if (c->is_default) return fail(Error::conflict("cannot delete default customer"));
    // Two layers again: an empty result is a failed call, while a false value means that the call
    // worked but removed no customer.
    auto deleted = customerRepo_->Delete(ctx, id, organization_id);
    if (!deleted) return fail(deleted.error().wrap("failed to delete customer"));
    // Made the default between the read and the delete: refused as well.
    if (!*deleted) {
        // The second read tells why nothing was removed. If the customer is now the default, the
        // delete is refused; if it can no longer be read or is not the default, the operation
        // still ends as a success.
        if (auto again = customerRepo_->GetByIDAndOrganization(ctx, id, organization_id); again && again->is_default) {
            return fail(Error::conflict("cannot delete default customer"));
        }
    }
    return ok();
}

Result<models::CustomerResponse> CustomerProcessor::GetCustomer(const appcontext::Context& ctx, const util::Uuid& id) {
    auto c = customerRepo_->GetByIDAndOrganization(ctx, id, appcontext::CallerOrganizationID(ctx));
    if (!c) return fail(c.error().wrap("customer not found"));
    return mappers::CustomerEntityToResponse(*c);
}

Result<models::CustomerResponse> CustomerProcessor::GetDefaultCustomer(const appcontext::Context& ctx) {
    // An organization without a default customer gets an error here; no other customer is picked
    // in its place.
    auto c = customerRepo_->GetDefaultCustomer(ctx, appcontext::CallerOrganizationID(ctx));
    if (!c) return fail(c.error().wrap("default customer not found"));
    return mappers::CustomerEntityToResponse(*c);
}

Result<models::PaginatedCustomers> CustomerProcessor::ListCustomers(const appcontext::Context& ctx,
                                                                    const models::ListCustomersQuery& query) {
    // The clamped values are used for both the query and the pagination block, so the page and
    // limit reported are the ones applied and not the raw ones requested.
    const auto paging = models::ClampPageRequest(query.page, query.limit);
    auto page = customerRepo_->List(ctx, appcontext::CallerOrganizationID(ctx), paging, query.search, query.is_active,
                            query.is_default, query.sort_by, query.sort_order);
    if (!page) return fail(page.error().wrap("failed to list customers"));
    models::PaginatedCustomers out;
    out.data.reserve(page->rows.size());
    for (const auto& c : page->rows) out.data.push_back(mappers::CustomerEntityToResponse(c));
    out.pagination = models::MakePagination(paging.page, paging.limit, page->total);
    return out;
}

Result<models::CustomerResponse> CustomerProcessor::SetDefaultCustomer(const appcontext::Context& ctx,
                                                                       const util::Uuid& id) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    // Confirms that the customer belongs to the caller's organization before the default is moved.
    if (auto c = customerRepo_->GetByIDAndOrganization(ctx, id, organization_id); !c) {
        return fail(c.error().wrap("customer not found"));
    }
    if (auto st = customerRepo_->SetAsDefault(ctx, id, organization_id); !st) {
        return fail(st.error().wrap("failed to set default customer"));
    }
    // Read again because SetAsDefault is given just the ids; the row read before it would still
    // show the old default flag.
    auto c = customerRepo_->GetByIDAndOrganization(ctx, id, organization_id);
    if (!c) return fail(c.error().wrap("failed to get updated customer"));
    return mappers::CustomerEntityToResponse(*c);
}

Result<models::CustomerResponse> CustomerProcessor::UpdateCustomer(const appcontext::Context& ctx,
                                                                   const util::Uuid& id,
                                                                   const models::UpdateCustomerRequest& req) {
    const auto organization_id = appcontext::CallerOrganizationID(ctx);
    auto c = customerRepo_->GetByIDAndOrganization(ctx, id, organization_id);
    if (!c) return fail(c.error().wrap("customer not found"));
    // The lookup runs when the email is new or differs from the stored one. A customer without an
    // email has nothing to compare, so the empty case is tested before the value is read.
    if (req.email && (!c->email || *c->email != *req.email)) {
        // A match counts as a conflict only if it is a different customer. A failed lookup lets
        // the update go on to the store.
        if (auto other = customerRepo_->GetByEmail(ctx, *req.email, organization_id); other && other->id != c->id) {
            return fail(email_taken());
        }
    }
    // Absent fields keep what was loaded. An email can be replaced this way but not removed, since
    // leaving it out means no change.
    if (req.name) c->name = *req.name;
    if (req.email) c->email = *req.email;
    if (req.phone) c->phone = *req.phone;
    if (req.address) c->address = *req.address;
    if (req.is_active) c->is_active = *req.is_active;
    if (auto st = customerRepo_->Update(ctx, *c); !st) return fail(st.error().wrap("failed to update customer"));
    return mappers::CustomerEntityToResponse(*c);
}

}  // namespace pos::processor
