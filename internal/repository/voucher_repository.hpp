#pragma once
// The voucher store: the draws' reads, reads by id and by code, the paged list
// and the marking of a winner. Vouchers belong to no organization, so no
// statement here names one. Every operation runs in the transaction the
// context carries, if any; a lookup that matches no row fails with
// Error::not_found() ("record not found").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/db/database.hpp"
#include "internal/entities/voucher_entity.hpp"
#include "internal/util/error.hpp"
#include "internal/util/random.hpp"

namespace pos::repository {

// Reads one row selected with the voucher columns.
entities::Voucher ScanVoucherRow(const db::Row& row, std::string_view prefix = "");

// Deals the candidates, in order, into `rows` rows (rows >= 1): each row takes
// ceil(left / rows left) of what is left, so 10 give 3, 3, 2, 2 and 2 give 1, 1, 0, 0.
std::vector<std::vector<entities::Voucher>> DealIntoRows(std::vector<entities::Voucher> candidates,
                                                         std::int64_t rows);

class VoucherRepository {
public:
    VoucherRepository(std::shared_ptr<db::Database> db, util::Random& rng) : db_(std::move(db)), rng_(rng) {}

    Result<entities::Voucher> GetByID(const appcontext::Context& ctx, std::int64_t id);
    // The first voucher with that code (codes are not unique), case-sensitive.
    Result<entities::Voucher> GetByVoucherCode(const appcontext::Context& ctx, const std::string& code);
    // One page in the table's own order, with the count of every voucher.
    Result<std::pair<std::vector<entities::Voucher>, std::int64_t>> List(const appcontext::Context& ctx,
                                                                         std::int64_t offset, std::int64_t limit);
    // Up to limit (>= 1) distinct vouchers: every voucher in table order when
    // there are no more than limit, otherwise vouchers at distinct random
    // positions in id order, in the order drawn (a position whose read fails is
    // skipped).
    Result<std::vector<entities::Voucher>> GetRandomVouchers(const appcontext::Context& ctx, std::int64_t limit);
    // The candidates of a rows draw, shuffled and dealt into `rows` rows (rows >= 1).
    // Candidates are the first non-empty of: the unwon vouchers of the group
    // (when one is named), the unwon vouchers of group 0, every voucher of group
    // 0, every voucher. The candidate rows are locked (FOR UPDATE) until the
    // context's transaction ends, so concurrent draws that mark winners take
    // turns and each sees the winners the other marked.
    Result<std::vector<std::vector<entities::Voucher>>> GetRandomVouchersByRows(
        const appcontext::Context& ctx, std::int64_t rows, const std::optional<std::int64_t>& winner_number);
    // Sets is_winner; no matching row is no error.
    Status MarkAsWinner(const appcontext::Context& ctx, std::int64_t id);

private:
    std::shared_ptr<db::Database> db_;
    util::Random& rng_;
};

}  // namespace pos::repository
