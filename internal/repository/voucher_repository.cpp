/*
 * Runs fixed, named SQL statements against the vouchers table and turns the rows into Voucher
 * records. Each operation goes through db_->run with a lambda that is given a session; single
 * reads end in ScanOne and lists in ScanRows, both using ScanVoucherRow. The two draws share rng_:
 * one picks random positions and reads a voucher at a time, the other locks a candidate set,
 * shuffles it and deals it out. A draw does not mark winners itself: MarkAsWinner is a separate
 * call and must share the rows draw's transaction for the locks to cover it.
 */
#include "internal/repository/voucher_repository.hpp"

#include <string>
#include <unordered_set>

#include "internal/repository/scan.hpp"

namespace pos::repository {

namespace {

// A macro, because adjacent string literals join at compile time and each statement stays one
// constant. ScanVoucherRow reads by these names, so a column dropped here must be dropped there
// too.
#define VOUCHER_COLUMNS "id, name, email, phone_number, voucher_code, winner_number, is_winner"

const db::Statement kCountVouchers{"voucher_count", "SELECT count(*) FROM vouchers"};
const db::Statement kSelectAllVouchers{"voucher_select_all", "SELECT " VOUCHER_COLUMNS " FROM vouchers"};
// OFFSET counts from 0 over the rows in id order, so the usable positions run from 0 to count - 1:
// with 5 vouchers, position 4 is the last.
const db::Statement kSelectVoucherAtPosition{
    "voucher_select_at_position", "SELECT " VOUCHER_COLUMNS " FROM vouchers ORDER BY id OFFSET $1 LIMIT 1"};
const db::Statement kSelectVoucherById{"voucher_select_by_id",
                                       "SELECT " VOUCHER_COLUMNS " FROM vouchers WHERE id = $1 ORDER BY id LIMIT 1"};
const db::Statement kSelectVoucherByCode{
    "voucher_select_by_code", "SELECT " VOUCHER_COLUMNS " FROM vouchers WHERE voucher_code = $1 ORDER BY id LIMIT 1"};
const db::Statement kListVouchers{"voucher_list", "SELECT " VOUCHER_COLUMNS " FROM vouchers OFFSET $1 LIMIT $2"};
const db::Statement kMarkVoucherAsWinner{"voucher_mark_as_winner", "UPDATE vouchers SET is_winner = true WHERE id = $1"};

// The rows draw's candidate reads, most specific first. Rows are locked in id
// order, so two draws never wait on each other in a cycle.
const db::Statement kCandidatesUnwonOfGroup{
    "voucher_candidates_unwon_of_group",
    "SELECT " VOUCHER_COLUMNS " FROM vouchers WHERE winner_number = $1 AND is_winner = $2 ORDER BY id FOR UPDATE"};
const db::Statement kCandidatesOfGroup{
    "voucher_candidates_of_group",
    "SELECT " VOUCHER_COLUMNS " FROM vouchers WHERE winner_number = $1 ORDER BY id FOR UPDATE"};
const db::Statement kCandidatesAll{"voucher_candidates_all",
                                   "SELECT " VOUCHER_COLUMNS " FROM vouchers ORDER BY id FOR UPDATE"};

#undef VOUCHER_COLUMNS

// One step of the fallback chain in GetRandomVouchersByRows. The pointer refers to one of the
// statement constants above, which live as long as the program; the parameters are held by value.
struct CandidateRead {
    const db::Statement* statement;
    db::Params params;
};

}  // namespace

entities::Voucher ScanVoucherRow(const db::Row& row, std::string_view prefix) {
    RowReader r(row, prefix);
    entities::Voucher v;
    v.id = r.integer("id");
    v.name = r.text("name");
    v.email = r.text("email");
    v.phone_number = r.text("phone_number");
    v.voucher_code = r.text("voucher_code");
    v.winner_number = r.integer("winner_number");
    v.is_winner = r.boolean("is_winner");
    return v;
}

std::vector<std::vector<entities::Voucher>> DealIntoRows(std::vector<entities::Voucher> candidates,
                                                         std::int64_t rows) {
    // All rows exist from the start, so when the candidates run out early the remaining rows are
    // empty rather than absent. A negative count would become a huge size in this cast, hence rows
    // >= 1.
    std::vector<std::vector<entities::Voucher>> out(static_cast<std::size_t>(rows));
    const auto n = static_cast<std::int64_t>(candidates.size());
    std::int64_t start = 0;
    for (std::int64_t i = 0; i < rows && start < n; ++i) {
        // Ceiling division in integers. For 7 candidates in 3 rows: (7+3-1)/3 = 3, then (4+2-1)/2
        // = 2, then (2+1-1)/1 = 2.
        const std::int64_t size = (n - start + (rows - i) - 1) / (rows - i);
        const std::int64_t end = std::min(start + size, n);
        auto& row = out[static_cast<std::size_t>(i)];
        row.assign(std::make_move_iterator(candidates.begin() + start), std::make_move_iterator(candidates.begin() + end));
        start = end;
    }
    return out;
}

Result<entities::Voucher> VoucherRepository::GetByID(const appcontext::Context& ctx, std::int64_t id) {
    return db_->run<entities::Voucher>(ctx, [&](db::Session& s) -> Result<entities::Voucher> {
        return ScanOne(s.exec(kSelectVoucherById, db::Params().add(id)), ScanVoucherRow);
    });
}

Result<entities::Voucher> VoucherRepository::GetByVoucherCode(const appcontext::Context& ctx,
                                                              const std::string& code) {
    return db_->run<entities::Voucher>(ctx, [&](db::Session& s) -> Result<entities::Voucher> {
        return ScanOne(s.exec(kSelectVoucherByCode, db::Params().add(code)), ScanVoucherRow);
    });
}

Result<std::pair<std::vector<entities::Voucher>, std::int64_t>> VoucherRepository::List(
    const appcontext::Context& ctx, std::int64_t offset, std::int64_t limit) {
    using Page = std::pair<std::vector<entities::Voucher>, std::int64_t>;
    return db_->run<Page>(ctx, [&](db::Session& s) -> Result<Page> {
        // Counts the whole table, not the page, so an offset past the end gives an empty page with
        // the full total.
        const auto total = ScanCount(s.exec(kCountVouchers));
        auto rows = ScanRows(s.exec(kListVouchers, db::Params().add(offset).add(limit)), ScanVoucherRow);
        if (!rows) return fail(rows.error());
        return Page{std::move(*rows), total};
    });
}

Result<std::vector<entities::Voucher>> VoucherRepository::GetRandomVouchers(const appcontext::Context& ctx,
                                                                           std::int64_t limit) {
    auto total = db_->run<std::int64_t>(
        ctx, [&](db::Session& s) -> Result<std::int64_t> { return ScanCount(s.exec(kCountVouchers)); });
    if (!total) return fail(total.error());
    if (*total == 0) return std::vector<entities::Voucher>{};
    // Leaves the loop below only the case limit < total, where there are more positions than
    // vouchers wanted.
    if (limit >= *total) {
        return db_->run<std::vector<entities::Voucher>>(
            ctx, [&](db::Session& s) -> Result<std::vector<entities::Voucher>> {
                return ScanRows(s.exec(kSelectAllVouchers), ScanVoucherRow);
            });
    }

    std::vector<entities::Voucher> picked;
    std::unordered_set<std::int64_t> used;
    // The second condition ends the loop once every position was tried but failed reads left
    // picked short; without it, repeats would keep it spinning forever.
    while (static_cast<std::int64_t>(picked.size()) < limit && static_cast<std::int64_t>(used.size()) < *total) {
        const std::int64_t position = rng_.Intn(*total);
        // A repeated position costs another draw but no query: with total 5 and limit 3, the draws
        // 4, 4, 1, 0 read positions 4, 1 and 0.
        if (!used.insert(position).second) continue;
        auto voucher = db_->run<entities::Voucher>(ctx, [&](db::Session& s) -> Result<entities::Voucher> {
            return ScanOne(s.exec(kSelectVoucherAtPosition, db::Params().add(position)), ScanVoucherRow);
        });
        // A position that no longer reads (the table shrank) is skipped.
        if (voucher) picked.push_back(std::move(*voucher));
    }
    return picked;
}

Result<std::vector<std::vector<entities::Voucher>>> VoucherRepository::GetRandomVouchersByRows(
    const appcontext::Context& ctx, std::int64_t rows, const std::optional<std::int64_t>& winner_number) {
    std::vector<CandidateRead> reads;
    // The list order is the fallback order. Without a winner number the chain starts at group 0,
    // using the same statement.
    if (winner_number) reads.push_back({&kCandidatesUnwonOfGroup, db::Params().add(*winner_number).add(false)});
    reads.push_back({&kCandidatesUnwonOfGroup, db::Params().add(std::int64_t{0}).add(false)});
    reads.push_back({&kCandidatesOfGroup, db::Params().add(std::int64_t{0})});
    reads.push_back({&kCandidatesAll, db::Params()});

    auto candidates = db_->run<std::vector<entities::Voucher>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::Voucher>> {
            for (const auto& read : reads) {
                auto found = ScanRows(s.exec(*read.statement, read.params), ScanVoucherRow);
                // Stops at the first read that fails or finds rows; an empty result has locked
                // nothing and falls through to the next, wider read.
                if (!found || !found->empty()) return found;
            }
            return std::vector<entities::Voucher>{};
        });
    if (!candidates) return fail(candidates.error());
    // Dealing keeps the order it is given, so the shuffle has to come first: it alone makes the
    // rows random.
    util::Shuffle(*candidates, rng_);
    return DealIntoRows(std::move(*candidates), rows);
}

Status VoucherRepository::MarkAsWinner(const appcontext::Context& ctx, std::int64_t id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of changed rows is not looked at, so an unknown id also ends in ok().
        s.exec(kMarkVoucherAsWinner, db::Params().add(id));
        return ok();
    });
}

}  // namespace pos::repository
