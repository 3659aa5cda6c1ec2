#pragma once
// The payment methods store. Every operation by id works inside one
// organization ("AND organization_id = $n"): another organization's method
// reads as missing and is never changed. Statements run in the transaction the
// context carries, if any; the store opens none of its own.
//
// A lookup that matches no row fails with Error::not_found() ("record not
// found"); database errors come back as they are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/payment_method_entity.hpp"
#include "internal/repository/paged_query.hpp"
#include "internal/util/error.hpp"
#include "internal/util/uuid.hpp"

namespace pos::repository {

// The filters of a payment method list; each given one narrows it.
struct PaymentMethodListFilter {
    std::optional<util::Uuid> organization_id;
    std::optional<std::string> type;
    std::optional<bool> is_active;
    std::string search;   // ILIKE on name or processor; "%" and "_" act as wildcards
};

// Reads a row selected with the payment method columns.
Result<entities::PaymentMethod> ScanPaymentMethodRow(const db::Row& row, std::string_view prefix = "");

class PaymentMethodRepository {
public:
    virtual ~PaymentMethodRepository() = default;

    // Inserts the row (a nil id gets a random one; an absent configuration is
    // stored as {}; the active flag as given, false included).
    virtual Status Create(const appcontext::Context& ctx, entities::PaymentMethod& method) = 0;
    // No matching row is no failure.
    virtual Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) = 0;
    // Whether the organization has a method with exactly this name (other than exclude_id).
    virtual Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                                      const std::string& name, const std::optional<util::Uuid>& exclude_id) = 0;
    // The organization's active methods, oldest first.
    virtual Result<std::vector<entities::PaymentMethod>> GetActiveByOrganizationID(
        const appcontext::Context& ctx, const util::Uuid& organization_id) = 0;
    virtual Result<entities::PaymentMethod> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                                    const util::Uuid& organization_id) = 0;
    // One page (oldest first) with the count of every match.
    virtual Result<PagedRows<entities::PaymentMethod>> List(const appcontext::Context& ctx,
                                                            const PaymentMethodListFilter& filter,
                                                            const PageRequest& page) = 0;
    // Writes every column of the row with the record's id and organization
    // (updated_at becomes now); no such row fails with the not-found error.
    virtual Status Update(const appcontext::Context& ctx, entities::PaymentMethod& method) = 0;
};

class PaymentMethodRepositoryImpl : public PaymentMethodRepository {
public:
    explicit PaymentMethodRepositoryImpl(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

    Status Create(const appcontext::Context& ctx, entities::PaymentMethod& method) override;
    Status Delete(const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) override;
    Result<bool> ExistsByName(const appcontext::Context& ctx, const util::Uuid& organization_id,
                              const std::string& name, const std::optional<util::Uuid>& exclude_id) override;
    Result<std::vector<entities::PaymentMethod>> GetActiveByOrganizationID(const appcontext::Context& ctx,
                                                                           const util::Uuid& organization_id) override;
    Result<entities::PaymentMethod> GetByID(const appcontext::Context& ctx, const util::Uuid& id,
                                            const util::Uuid& organization_id) override;
    Result<PagedRows<entities::PaymentMethod>> List(const appcontext::Context& ctx,
                                                    const PaymentMethodListFilter& filter,
                                                    const PageRequest& page) override;
    Status Update(const appcontext::Context& ctx, entities::PaymentMethod& method) override;

private:
    std::shared_ptr<db::Database> db_;
};

}  // namespace pos::repository
