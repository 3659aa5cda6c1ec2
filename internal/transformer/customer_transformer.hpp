#pragma once
// Conversions between the customer routes' shapes (contract) and the domain
// shapes (models): field-for-field copies, and the paged list.

#include "internal/contract/customer_contract.hpp"
#include "internal/contract/paged_list.hpp"
#include "internal/models/customer_model.hpp"

namespace pos::transformer {

models::CreateCustomerRequest CreateCustomerRequestToModel(const contract::CreateCustomerRequest& req);
models::UpdateCustomerRequest UpdateCustomerRequestToModel(const contract::UpdateCustomerRequest& req);
models::ListCustomersQuery ListCustomersRequestToModel(const contract::ListCustomersRequest& req);

contract::CustomerResponse CustomerResponseToContract(const models::CustomerResponse& resp);
// data (written under "data") from the page's customers, total_count from its total, page, limit and
// total_pages from its paging.
contract::PagedList<contract::CustomerResponse> PaginatedCustomerResponseToContract(const models::PaginatedCustomers& page);

}  // namespace pos::transformer
