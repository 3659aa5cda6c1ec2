#pragma once
// Conversions of vouchers: the store's rows to their domain views, the domain
// results to their reply shapes, and the masking of phone numbers in draws.

#include <string>
#include <string_view>

#include "internal/contract/voucher_contract.hpp"
#include "internal/entities/voucher_entity.hpp"
#include "internal/models/voucher_model.hpp"

namespace pos::mappers {

// Counted in bytes: "" stays ""; 1 to 4 bytes become as many "*"; a longer
// number keeps its first 2 and last 2 bytes with one "*" for each byte between.
std::string maskPhoneNumber(std::string_view phone);

// The draw view (masked phone number, no e-mail).
models::VoucherSpinResponse VoucherToSpinResponse(const entities::Voucher& v);
// Every column, phone number as stored.
models::VoucherResponse VoucherToResponse(const entities::Voucher& v);

contract::ListVouchersForSpinResponse ListVouchersForSpinResponseToContract(
    const models::ListVouchersForSpinResponse& r);
// Rows and the vouchers within each row keep their order.
contract::ListVouchersByRowsResponse ListVouchersByRowsResponseToContract(const models::ListVouchersByRowsResponse& r);
contract::VoucherResponse VoucherResponseToContract(const models::VoucherResponse& r);
contract::PaginatedVoucherResponse PaginatedVoucherResponseToContract(const models::PaginatedVoucherResponse& r);

}  // namespace pos::mappers
