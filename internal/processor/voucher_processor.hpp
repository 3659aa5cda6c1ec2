#pragma once
// The rules of the voucher lucky draw: the spin (a few random vouchers, nothing
// written), the rows draw (candidates dealt into rows, one winner marked per
// non-empty row), single vouchers by id or code, and the paged list.

#include <cstdint>
#include <memory>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/models/voucher_model.hpp"
#include "internal/repository/voucher_repository.hpp"
#include "internal/util/error.hpp"
#include "internal/util/random.hpp"

namespace pos::processor {

class VoucherProcessor {
public:
    VoucherProcessor(std::shared_ptr<repository::VoucherRepository> voucherRepo, std::shared_ptr<db::TxManager> txManager,
                     util::Random& rng)
        : voucherRepo_(std::move(voucherRepo)), txManager_(std::move(txManager)), rng_(rng) {}

    // A limit of 0 or less draws 10, one above 50 draws 50.
    Result<models::ListVouchersForSpinResponse> GetRandomVouchersForSpin(const appcontext::Context& ctx,
                                                                         const models::ListVouchersForSpinRequest& req);
    Result<models::VoucherResponse> GetVoucherByID(const appcontext::Context& ctx, std::int64_t id);
    Result<models::VoucherResponse> GetVoucherByCode(const appcontext::Context& ctx, const std::string& code);
    // page >= 1, limit >= 1.
    Result<models::PaginatedVoucherResponse> ListVouchers(const appcontext::Context& ctx, std::int64_t page,
                                                          std::int64_t limit);
    // Rows of 0 or less become 4, above 10 become 10. The candidate read and every
    // mark run in one transaction: either each non-empty row gets its winner or
    // nothing is marked, and a concurrent draw waits for this one's winners.
    Result<models::ListVouchersByRowsResponse> GetRandomVouchersByRows(const appcontext::Context& ctx,
                                                                       const models::ListVouchersByRowsRequest& req);

private:
    std::shared_ptr<repository::VoucherRepository> voucherRepo_;
    std::shared_ptr<db::TxManager> txManager_;
    util::Random& rng_;
};

}  // namespace pos::processor
