#pragma once
// The customer rules, always inside the caller's organization: one customer
// per e-mail address, one default customer (moved, never removed: the default
// cannot be deleted).

#include <memory>

#include "internal/appcontext/appcontext.hpp"
#include "internal/models/customer_model.hpp"
#include "internal/repository/customer_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

class CustomerProcessor {
public:
    explicit CustomerProcessor(std::shared_ptr<repository::CustomerRepository> repo) : customerRepo_(std::move(repo)) {}

    Result<models::CustomerResponse> CreateCustomer(const appcontext::Context& ctx,
                                                    const models::CreateCustomerRequest& req);
    Status DeleteCustomer(const appcontext::Context& ctx, const util::Uuid& id);
    Result<models::CustomerResponse> GetCustomer(const appcontext::Context& ctx, const util::Uuid& id);
    Result<models::CustomerResponse> GetDefaultCustomer(const appcontext::Context& ctx);
    // A page below 1 becomes 1; a limit below 1 becomes 10, above 100 becomes 100.
    Result<models::PaginatedCustomers> ListCustomers(const appcontext::Context& ctx,
                                                     const models::ListCustomersQuery& query);
    Result<models::CustomerResponse> SetDefaultCustomer(const appcontext::Context& ctx, const util::Uuid& id);
    Result<models::CustomerResponse> UpdateCustomer(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const models::UpdateCustomerRequest& req);

private:
    std::shared_ptr<repository::CustomerRepository> customerRepo_;
};

}  // namespace pos::processor
