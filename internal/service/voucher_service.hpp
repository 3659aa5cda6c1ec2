/*
 * Offers read access to vouchers through an interface, with an implementation that relies on one
 * voucher processor for the actual selection. Nothing declared here creates, changes or deletes a
 * voucher. Each operation returns a Result, and the draws have reply types of their own, separate
 * from the single voucher and the paged list.
 */
#pragma once
// The voucher service: copies the route shapes into the domain records, calls
// the draw rules and copies their results into the reply shapes. Failures are
// passed up unchanged.

#include <cstdint>
#include <memory>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/contract/voucher_contract.hpp"
#include "internal/processor/voucher_processor.hpp"
#include "internal/util/error.hpp"

namespace pos::service {

// Test each Result before use; an error and a value are never present together.
class VoucherService {
public:
    virtual ~VoucherService() = default;
    // A draw is random, so repeating the same request may give other vouchers; do not treat two
    // calls as pages of one list.
    virtual Result<contract::ListVouchersByRowsResponse> GetRandomVouchersByRows(
        const appcontext::Context& ctx, const contract::ListVouchersByRowsRequest& req) = 0;
    virtual Result<contract::ListVouchersForSpinResponse> GetRandomVouchersForSpin(
        const appcontext::Context& ctx, const contract::ListVouchersForSpinRequest& req) = 0;
    // Looks up by the code text, whereas GetVoucherByID takes a 64-bit integer and not the Uuid
    // that tables, users and vendors use.
    virtual Result<contract::VoucherResponse> GetVoucherByCode(const appcontext::Context& ctx,
                                                               const std::string& code) = 0;
    virtual Result<contract::VoucherResponse> GetVoucherByID(const appcontext::Context& ctx, std::int64_t id) = 0;
    virtual Result<contract::PaginatedVoucherResponse> ListVouchers(const appcontext::Context& ctx, std::int64_t page,
                                                                    std::int64_t limit) = 0;
};

// Holds no record of earlier draws, so any memory between calls would have to be in the processor.
class VoucherServiceImpl : public VoucherService {
public:
    // The processor must be non-null, as the methods call through it unchecked.
    explicit VoucherServiceImpl(std::shared_ptr<processor::VoucherProcessor> voucherProcessor)
        : voucherProcessor_(std::move(voucherProcessor)) {}

    Result<contract::ListVouchersByRowsResponse> GetRandomVouchersByRows(
        const appcontext::Context& ctx, const contract::ListVouchersByRowsRequest& req) override;
    Result<contract::ListVouchersForSpinResponse> GetRandomVouchersForSpin(
        const appcontext::Context& ctx, const contract::ListVouchersForSpinRequest& req) override;
    Result<contract::VoucherResponse> GetVoucherByCode(const appcontext::Context& ctx, const std::string& code) override;
    Result<contract::VoucherResponse> GetVoucherByID(const appcontext::Context& ctx, std::int64_t id) override;
    Result<contract::PaginatedVoucherResponse> ListVouchers(const appcontext::Context& ctx, std::int64_t page,
                                                            std::int64_t limit) override;

private:
    // Shared ownership keeps the processor alive while this service exists.
    std::shared_ptr<processor::VoucherProcessor> voucherProcessor_;
};

}  // namespace pos::service
