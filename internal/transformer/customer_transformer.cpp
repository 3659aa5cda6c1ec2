/*
 * Copies customer requests into models, and customer models into replies, mostly through brace
 * lists whose order must match the target type. The paged conversion builds on the single one.
 */
#include "internal/transformer/customer_transformer.hpp"

namespace pos::transformer {

models::CreateCustomerRequest CreateCustomerRequestToModel(const contract::CreateCustomerRequest& req) {
    return {req.name, req.email, req.phone, req.address};
}

models::UpdateCustomerRequest UpdateCustomerRequestToModel(const contract::UpdateCustomerRequest& req) {
    return {req.name, req.email, req.phone, req.address, req.is_active};
}

models::ListCustomersQuery ListCustomersRequestToModel(const contract::ListCustomersRequest& req) {
    // is_active and is_default sit side by side; if their types match, a swap would compile and
    // filter on the wrong flag.
    return {req.page, req.limit, req.search, req.is_active, req.is_default, req.sort_by, req.sort_order};
}

contract::CustomerResponse CustomerResponseToContract(const models::CustomerResponse& c) {
    return {c.id,         c.organization_id, c.name,     c.email,      c.phone,     c.address,
            c.is_default, c.is_active,       c.metadata, c.created_at, c.updated_at};
}

contract::PagedList<contract::CustomerResponse> PaginatedCustomerResponseToContract(
    const models::PaginatedCustomers& page) {
    contract::PagedList<contract::CustomerResponse> out;
    out.items.reserve(page.data.size());
    for (const auto& c : page.data) out.items.push_back(CustomerResponseToContract(c));
    // Paging figures are copied, not counted from items: a page of 3 customers out of 23 keeps
    // total_count 23.
    out.total_count = page.pagination.total_count;
    out.page = page.pagination.page;
    out.limit = page.pagination.limit;
    out.total_pages = page.pagination.total_pages;
    return out;
}

}  // namespace pos::transformer
