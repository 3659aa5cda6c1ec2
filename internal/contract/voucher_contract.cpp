/*
 * Writes the voucher replies as JSON. Each list goes through json_list, which calls to_json on its
 * items, so a reply by rows unfolds from rows to vouchers. Counts and page numbers are written as
 * stored, so whoever fills the shapes must keep them in line with the lists.
 */
#include "internal/contract/voucher_contract.hpp"

namespace pos::contract {

namespace {

// Works for any item type with a const to_json. An empty vector gives [], never null.
template <class T>
util::Json json_list(const std::vector<T>& items) {
    util::Json out = util::Json::array();
    for (const auto& item : items) out.push_back(item.to_json());
    return out;
}

}  // namespace

util::Json VoucherSpinResponse::to_json() const {
    util::Json j = util::Json::object();
    j["voucher_code"] = voucher_code;
    j["name"] = name;
    // Written exactly as held, so the number must already be masked when the shape is filled.
    j["phone_number"] = phone_number;
    j["is_winner"] = is_winner;
    return j;
}

util::Json ListVouchersForSpinResponse::to_json() const {
    util::Json j = util::Json::object();
    j["vouchers"] = json_list(vouchers);
    j["count"] = count;
    return j;
}

util::Json VoucherRow::to_json() const {
    util::Json j = util::Json::object();
    j["row_number"] = row_number;
    j["vouchers"] = json_list(vouchers);
    return j;
}

util::Json ListVouchersByRowsResponse::to_json() const {
    util::Json j = util::Json::object();
    // Rows without vouchers still appear, each with its row_number and an empty list.
    j["rows"] = json_list(rows);
    j["total_rows"] = total_rows;
    j["total_vouchers"] = total_vouchers;
    return j;
}

util::Json VoucherResponse::to_json() const {
    util::Json j = util::Json::object();
    j["id"] = id;
    j["name"] = name;
    j["email"] = email;
    j["phone_number"] = phone_number;
    j["voucher_code"] = voucher_code;
    j["winner_number"] = winner_number;
    j["is_winner"] = is_winner;
    return j;
}

util::Json PaginatedVoucherResponse::to_json() const {
    util::Json j = util::Json::object();
    j["data"] = json_list(data);
    j["total_count"] = total_count;
    j["page"] = page;
    j["limit"] = limit;
    j["total_pages"] = total_pages;
    return j;
}

}  // namespace pos::contract
