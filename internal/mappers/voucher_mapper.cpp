/*
 * Converts vouchers for two uses: spin entries, which show a masked phone number, and full voucher
 * replies, which keep the number as stored. Masking happens once, on the step from record to
 * domain spin entry; the contract conversions after it just copy, whether the entries come as a
 * flat list or grouped in rows.
 */
#include "internal/mappers/voucher_mapper.hpp"

namespace pos::mappers {

namespace {

// Expects the phone number to be masked already by VoucherToSpinResponse and does not mask it
// again.
contract::VoucherSpinResponse SpinToContract(const models::VoucherSpinResponse& v) {
    return contract::VoucherSpinResponse{v.voucher_code, v.name, v.phone_number, v.is_winner};
}

std::vector<contract::VoucherSpinResponse> SpinsToContract(const std::vector<models::VoucherSpinResponse>& vs) {
    std::vector<contract::VoucherSpinResponse> out;
    out.reserve(vs.size());
    for (const auto& v : vs) out.push_back(SpinToContract(v));
    return out;
}

}  // namespace

// Keeps the first two and last two bytes and stars the rest, so the length is unchanged:
// "0812345678" becomes "08******78" and "12345" becomes "12*45".
std::string maskPhoneNumber(std::string_view phone) {
    // Four bytes or fewer would be shown whole by the rule below, so they are starred entirely; ""
    // stays "". This check also keeps size() - 4 from wrapping around, as it is unsigned.
    if (phone.size() <= 4) return std::string(phone.size(), '*');
    std::string out(phone.substr(0, 2));
    out.append(phone.size() - 4, '*');
    out.append(phone.substr(phone.size() - 2));
    return out;
}

models::VoucherSpinResponse VoucherToSpinResponse(const entities::Voucher& v) {
    return models::VoucherSpinResponse{v.voucher_code, v.name, maskPhoneNumber(v.phone_number), v.is_winner};
}

// The phone number and email are copied in full here, so this form is not interchangeable with the
// spin entry.
models::VoucherResponse VoucherToResponse(const entities::Voucher& v) {
    return models::VoucherResponse{v.id, v.name, v.email, v.phone_number, v.voucher_code, v.winner_number, v.is_winner};
}

contract::ListVouchersForSpinResponse ListVouchersForSpinResponseToContract(
    const models::ListVouchersForSpinResponse& r) {
    return contract::ListVouchersForSpinResponse{SpinsToContract(r.vouchers), r.count};
}

contract::ListVouchersByRowsResponse ListVouchersByRowsResponseToContract(const models::ListVouchersByRowsResponse& r) {
    contract::ListVouchersByRowsResponse out;
    out.rows.reserve(r.rows.size());
    // A row without vouchers is kept with an empty list, so row numbers show no gaps from this
    // step.
    for (const auto& row : r.rows) out.rows.push_back(contract::VoucherRow{row.row_number, SpinsToContract(row.vouchers)});
    out.total_rows = r.total_rows;
    out.total_vouchers = r.total_vouchers;
    return out;
}

contract::VoucherResponse VoucherResponseToContract(const models::VoucherResponse& r) {
    return contract::VoucherResponse{r.id, r.name, r.email, r.phone_number, r.voucher_code, r.winner_number,
                                     r.is_winner};
}

contract::PaginatedVoucherResponse PaginatedVoucherResponseToContract(const models::PaginatedVoucherResponse& r) {
    contract::PaginatedVoucherResponse out;
    out.data.reserve(r.data.size());
    for (const auto& v : r.data) out.data.push_back(VoucherResponseToContract(v));
    // The totals describe the whole result, not this page, so they are copied rather than counted
    // from data.
    out.total_count = r.total_count;
    out.page = r.page;
    out.limit = r.limit;
    out.total_pages = r.total_pages;
    return out;
}

}  // namespace pos::mappers
