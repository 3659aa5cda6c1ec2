/*
 * Adapts customer requests to the processor's models and its answers to contract types. Methods
 * that return one customer end in the same helper, which maps a value or forwards an error. The
 * list method does this for a whole page, and deletion needs no mapping. The context goes along
 * with each call, and no organization id is read from it here.
 */
#include "internal/service/customer_service.hpp"

#include "internal/transformer/customer_transformer.hpp"

namespace pos::service {

namespace {

// Takes the Result by value, which suits the temporaries that the processor calls produce. On
// failure the transformer is not reached, since there is no customer to convert.
Result<contract::CustomerResponse> to_contract(Result<models::CustomerResponse> c) {
    if (!c) return fail(c.error());
    return transformer::CustomerResponseToContract(*c);
}

}  // namespace

Result<contract::CustomerResponse> CustomerServiceImpl::CreateCustomer(const appcontext::Context& ctx,
                                                                       const contract::CreateCustomerRequest& req) {
    return to_contract(
        customerProcessor_->CreateCustomer(ctx, transformer::CreateCustomerRequestToModel(req)));
}

Status CustomerServiceImpl::DeleteCustomer(const appcontext::Context& ctx, const util::Uuid& id) {
    return customerProcessor_->DeleteCustomer(ctx, id);
}

Result<contract::CustomerResponse> CustomerServiceImpl::GetCustomer(const appcontext::Context& ctx,
                                                                    const util::Uuid& id) {
    return to_contract(customerProcessor_->GetCustomer(ctx, id));
}

Result<contract::CustomerResponse> CustomerServiceImpl::GetDefaultCustomer(const appcontext::Context& ctx) {
    // No id is involved: the processor picks the customer from the context. If it reports an
    // error, that error is returned, and no substitute customer is made up here.
    return to_contract(customerProcessor_->GetDefaultCustomer(ctx));
}

Result<contract::PagedList<contract::CustomerResponse>> CustomerServiceImpl::ListCustomers(
    const appcontext::Context& ctx, const contract::ListCustomersRequest& req) {
    auto page = customerProcessor_->ListCustomers(ctx, transformer::ListCustomersRequestToModel(req));
    // The error must be handled before *page is read below.
    if (!page) return fail(page.error());
    // One transformer converts items and paging figures together, so the figures come from the
    // processor's page and not from req.
    return transformer::PaginatedCustomerResponseToContract(*page);
}

Result<contract::CustomerResponse> CustomerServiceImpl::SetDefaultCustomer(const appcontext::Context& ctx,
                                                                           const util::Uuid& id) {
    // Answers with the customer the processor returns, so the caller need not fetch it again.
    return to_contract(customerProcessor_->SetDefaultCustomer(ctx, id));
}

Result<contract::CustomerResponse> CustomerServiceImpl::UpdateCustomer(const appcontext::Context& ctx,
                                                                       const util::Uuid& id,
                                                                       const contract::UpdateCustomerRequest& req) {
    return to_contract(customerProcessor_->UpdateCustomer(ctx, id,
                                                          transformer::UpdateCustomerRequestToModel(req)));
}

}  // namespace pos::service
