/*
 * Voucher reads go through the voucher processor in three steps: call, return the error if there
 * is one, otherwise map the model to its contract shape. The two random draws first build a small
 * model record from the request, while the lookups and the paged list pass their plain arguments
 * along.
 */
#include "internal/service/voucher_service.hpp"

#include "internal/mappers/voucher_mapper.hpp"

namespace pos::service {

Result<contract::ListVouchersByRowsResponse> VoucherServiceImpl::GetRandomVouchersByRows(
    const appcontext::Context& ctx, const contract::ListVouchersByRowsRequest& req) {
    // The record is filled by position, so rows must stay before winner_number. Reordering the
    // fields of the model would swap the two numbers without a compile error if their types match.
    auto r = voucherProcessor_->GetRandomVouchersByRows(ctx, models::ListVouchersByRowsRequest{req.rows, req.winner_number});
    if (!r) return fail(r.error());
    return mappers::ListVouchersByRowsResponseToContract(*r);
}

Result<contract::ListVouchersForSpinResponse> VoucherServiceImpl::GetRandomVouchersForSpin(
    const appcontext::Context& ctx, const contract::ListVouchersForSpinRequest& req) {
    // Only the limit is passed on, and it is not bounded here.
    auto r = voucherProcessor_->GetRandomVouchersForSpin(ctx, models::ListVouchersForSpinRequest{req.limit});
    if (!r) return fail(r.error());
    return mappers::ListVouchersForSpinResponseToContract(*r);
}

Result<contract::VoucherResponse> VoucherServiceImpl::GetVoucherByCode(const appcontext::Context& ctx,
                                                                       const std::string& code) {
    auto r = voucherProcessor_->GetVoucherByCode(ctx, code);
    // Must precede the mapping, as dereferencing a failed Result is not allowed.
    if (!r) return fail(r.error());
    return mappers::VoucherResponseToContract(*r);
}

Result<contract::VoucherResponse> VoucherServiceImpl::GetVoucherByID(const appcontext::Context& ctx, std::int64_t id) {
    auto r = voucherProcessor_->GetVoucherByID(ctx, id);
    if (!r) return fail(r.error());
    return mappers::VoucherResponseToContract(*r);
}

Result<contract::PaginatedVoucherResponse> VoucherServiceImpl::ListVouchers(const appcontext::Context& ctx,
                                                                            std::int64_t page, std::int64_t limit) {
    // Both numbers reach the processor as received, with no clamping in between.
    auto r = voucherProcessor_->ListVouchers(ctx, page, limit);
    if (!r) return fail(r.error());
    return mappers::PaginatedVoucherResponseToContract(*r);
}

}  // namespace pos::service
